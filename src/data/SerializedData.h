#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/DataError.h"
#include "data/IStreamData.h"
#include "engine/core/Math.h"

// Named, typed values that stream themselves in the codec's encoding: a building block for saved
// data objects.
//
// Stream: an int32 entry count, then per entry its kind code (int32), its name (string) and its value
// by kind; kinds without a stored value (temporary objects, unknown codes) write nothing after the
// name. Entries with an empty name stay in memory but are neither written nor counted.
//
// Every getter wants exactly the kind it names: an int32 entry read as a float raises DataError rather
// than converting. Entries keep the order they were first added in; replacing one keeps its place.
class SerializedData : public IStreamData {
public:
    // Kind codes, as stored in the stream.
    static constexpr int32_t kInt = 1, kFloat = 2, kVector2 = 3, kVector2Int = 4, kBool = 5, kString = 6,
                             kLong = 7, kVector3 = 8, kIntArray = 9, kStringArray = 10, kFloatArray = 11,
                             kBoolArray = 12, kByteArray = 13, kDouble = 14, kTempObj = -1;

    class Value {
    public:
        int32_t type = 0;
        // The value itself; empty when the entry holds nothing. Numbers and vectors as themselves,
        // strings as std::string, arrays as std::vector, temporary objects as std::shared_ptr<T>.
        std::any data;
    };

    // A map that enumerates in insertion order; a replaced entry keeps its place, a removed one leaves
    // the others' order alone.
    class Map {
    public:
        using Entry = std::pair<const std::string, Value>;
        using iterator = std::list<Entry>::iterator;
        using const_iterator = std::list<Entry>::const_iterator;

        Map() = default;
        Map(const Map& other) { *this = other; }
        Map& operator=(const Map& other);
        Map(Map&&) noexcept = default;
        Map& operator=(Map&&) noexcept = default;

        size_t size() const { return _entries.size(); }
        bool empty() const { return _entries.empty(); }
        bool contains(const std::string& name) const { return _index.count(name) != 0; }
        Value* find(const std::string& name);
        const Value* find(const std::string& name) const;
        // Adds at the end; false (and nothing changed) when the name is already present.
        bool insert(const std::string& name, Value value);
        // The entry of that name, added at the end with an empty value when absent.
        Value& operator[](const std::string& name);
        bool erase(const std::string& name);
        void clear();
        // Removes every entry for which pred(name, value) is true, keeping the others' order.
        template <class Pred>
        void erase_if(Pred pred) {
            for (auto it = _entries.begin(); it != _entries.end();) {
                if (pred(it->first, it->second)) {
                    _index.erase(it->first);
                    it = _entries.erase(it);
                } else {
                    ++it;
                }
            }
        }

        iterator begin() { return _entries.begin(); }
        iterator end() { return _entries.end(); }
        const_iterator begin() const { return _entries.begin(); }
        const_iterator end() const { return _entries.end(); }

    private:
        std::list<Entry> _entries;  // stable iterators, so the index can point into it
        std::unordered_map<std::string, iterator> _index;
    };

    SerializedData() = default;

    // The map itself; it always exists, so callers never see a missing one.
    Map& Datas() { return _datas; }
    const Map& Datas() const { return _datas; }

    void SetInt(const std::string& name, int32_t value);
    void SetFloat(const std::string& name, float value);
    void SetDouble(const std::string& name, double value);
    void SetLong(const std::string& name, int64_t value);
    void SetBool(const std::string& name, bool value);
    // A missing string is held as nothing and written as the empty string.
    void SetString(const std::string& name, std::optional<std::string> value);
    void SetVector2(const std::string& name, engine::Vector2 value);
    void SetVector3(const std::string& name, engine::Vector3 value);
    void SetVector2Int(const std::string& name, engine::Vector2Int value);
    void SetIntArray(const std::string& name, std::vector<int32_t> value);
    void SetFloatArray(const std::string& name, std::vector<float> value);
    void SetBoolArray(const std::string& name, std::vector<bool> value);
    void SetStringArray(const std::string& name, std::vector<std::string> value);
    void SetByteArray(const std::string& name, std::vector<uint8_t> value);

    // Held in memory only: the stream carries the entry's kind and name but never its object, so it
    // reads back as a temporary entry holding nothing. A null pointer is held as nothing.
    template <class T>
    void SaveTempObj(const std::string& name, std::shared_ptr<T> value) {
        std::any data;
        if (value) data = std::move(value);
        SetValue(name, std::move(data), kTempObj);
    }

    // The stored value when the name is present (of exactly that kind, else DataError), or the default.
    int32_t GetInt(const std::string& name, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& name, float defaultValue = 0) const;
    double GetDouble(const std::string& name, double defaultValue = 0) const;
    int64_t GetLong(const std::string& name, int64_t defaultValue = 0) const;
    bool GetBool(const std::string& name, bool defaultValue = false) const;
    engine::Vector2 GetVector2(const std::string& name, engine::Vector2 defaultValue = {}) const;
    engine::Vector3 GetVector3(const std::string& name, engine::Vector3 defaultValue = {}) const;
    engine::Vector2Int GetVector2Int(const std::string& name, engine::Vector2Int defaultValue = {}) const;
    // Nothing when the entry is present but holds nothing.
    std::optional<std::string> GetString(const std::string& name,
                                         std::optional<std::string> defaultValue = std::nullopt) const;
    std::optional<std::vector<uint8_t>> GetByteArray(
        const std::string& name, std::optional<std::vector<uint8_t>> defaultValue = std::nullopt) const;
    // The stored array, or nothing when the name is absent or holds nothing.
    std::optional<std::vector<int32_t>> GetIntArray(const std::string& name) const;
    std::optional<std::vector<float>> GetFloatArray(const std::string& name) const;
    std::optional<std::vector<bool>> GetBoolArray(const std::string& name) const;
    std::optional<std::vector<std::string>> GetStringArray(const std::string& name) const;

    // The stored object, or null when the name is absent or holds nothing; an object of another type
    // raises DataError.
    template <class T>
    std::shared_ptr<T> GetTempObj(const std::string& name) const {
        const Value* v = Datas().find(name);
        if (!v || !v->data.has_value()) return nullptr;
        if (const auto* p = std::any_cast<std::shared_ptr<T>>(&v->data)) return *p;
        FailTempObj(name);
    }

    bool HasData(const std::string& name) const;
    void Remove(const std::string& name);
    void Clear();
    // Drops every temporary object at once.
    void ClearTempObj();

    // Writes nothing at all when an entry cannot be written (a value that does not match its kind, or
    // two names that the writer's text rewriting would turn into one), so a stream is either whole or
    // absent; raises DataError then.
    void WriteStreamData(Stream& stream) override;
    // Adds the stream's entries to what the map holds. A name already present raises DataError; the
    // entries read before it stay.
    void ReadStreamData(Stream& stream) override;

    // A line break, then "key:<name>\tvalue:<text>" and a line break per entry, in map order.
    std::string ToString() const;

private:
    void SetValue(const std::string& name, std::any data, int32_t kind);
    [[noreturn]] static void FailTempObj(const std::string& name);

    Map _datas;
};
