#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

// A byte stream the codec reads from and writes to. Read delivers fewer bytes than asked only at the
// end of the stream. A buffer range outside the given buffer, a failed read or write and writing to a
// stream opened for reading raise DataError.
class Stream {
public:
    virtual ~Stream() = default;

    // Up to count bytes into buffer[offset, offset + count); returns how many were read (0 at the end).
    size_t Read(std::span<uint8_t> buffer, size_t offset, size_t count);
    // The next byte as 0..255, or -1 at the end.
    virtual int ReadByte();
    // buffer[offset, offset + count), all of it.
    void Write(std::span<const uint8_t> buffer, size_t offset, size_t count);
    virtual void WriteByte(uint8_t byte);

protected:
    // The raw operations behind the checked ones; the ranges are known to be valid here.
    virtual size_t ReadRaw(uint8_t* dst, size_t count) = 0;
    virtual void WriteRaw(const uint8_t* src, size_t count) = 0;
};

// A growable stream in memory. Writing at the position overwrites and extends; reading starts at
// the position and ends at the length.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    int ReadByte() override;
    void WriteByte(uint8_t byte) override;

    size_t Position() const { return pos_; }
    // Past the length is allowed; a write there fills the gap with zeros.
    void Position(size_t p) { pos_ = p; }
    size_t Length() const { return data_.size(); }
    // A copy of every byte, whatever the position.
    std::vector<uint8_t> ToArray() const { return data_; }
    const std::vector<uint8_t>& buffer() const { return data_; }

protected:
    size_t ReadRaw(uint8_t* dst, size_t count) override;
    void WriteRaw(const uint8_t* src, size_t count) override;

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

// A binary file, opened for reading or created (truncated) for writing.
class FileStream : public Stream {
public:
    enum class Mode { Open, Create };
    // Raises DataError naming the path when the file cannot be opened.
    FileStream(const std::string& path, Mode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Pushes buffered writes to the system; a failure raises DataError.
    void Flush();
    // Flushes and closes; a failure raises DataError, so a caller can tell a complete file from a
    // broken one. The destructor closes too but cannot report.
    void Close();
    const std::string& path() const { return path_; }

protected:
    size_t ReadRaw(uint8_t* dst, size_t count) override;
    void WriteRaw(const uint8_t* src, size_t count) override;

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    Mode mode_;
};
