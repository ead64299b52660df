#pragma once
#include <cstdint>
#include <optional>
#include <vector>

// A saved data object: it turns itself into bytes and back, and can start over.
class IGameData {
public:
    virtual ~IGameData() = default;
    // bytes is null when nothing is cached for the object.
    virtual void OnLoadData(const std::vector<uint8_t>* bytes) = 0;
    // Nothing when the object has nothing to store.
    virtual std::optional<std::vector<uint8_t>> OnSaveData() = 0;
    virtual void CreateData() = 0;
    virtual void ClearData() = 0;
};
