#pragma once

class Stream;

// An object that writes itself to a byte stream and fills itself from one, in the codec's encoding.
class IStreamData {
public:
    virtual ~IStreamData() = default;
    virtual void WriteStreamData(Stream& stream) = 0;
    virtual void ReadStreamData(Stream& stream) = 0;
};
