#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Singleton.h"
#include "data/BaseConfig.h"
#include "data/DataError.h"
#include "data/Util.h"
#include "engine/core/Debug.h"
#include "engine/core/Types.h"

// The records of one class keyed by id, in the order they were added.
template <class T>
class ConfigMap {
public:
    using Record = std::shared_ptr<const T>;

    // False (and nothing added) when the id is taken.
    bool TryAdd(Record record) {
        auto [it, added] = _byId.try_emplace(record->id(), _records.size());
        if (added) _records.push_back(std::move(record));
        return added;
    }
    Record Get(int32_t id) const {
        auto it = _byId.find(id);
        return it == _byId.end() ? nullptr : _records[it->second];
    }
    bool Contains(int32_t id) const { return _byId.count(id) != 0; }
    size_t size() const { return _records.size(); }
    bool empty() const { return _records.empty(); }
    const std::vector<Record>& Records() const { return _records; }
    auto begin() const { return _records.begin(); }
    auto end() const { return _records.end(); }

private:
    std::vector<Record> _records;
    std::unordered_map<int32_t, size_t> _byId;
};

// Reads a table's bytes (record count, then the records) into `into`, record by record, so a failure
// leaves the records read before it. A record whose id is already there is reported and dropped: the
// first one wins. A count of 0 or less reads nothing. Returns the index after the last record; bytes
// that run out first raise DataError.
template <class T>
int ParseConfigTable(std::span<const uint8_t> data, ConfigMap<T>& into) {
    int index = 0;
    const int32_t count = Util::ReadIntU(data, index);
    for (int32_t i = 0; i < count; ++i) {
        auto record = std::make_shared<T>();
        record->Serialize(data, index);
        if (into.Contains(record->id()))
            engine::Debug::LogError("存在重复配置:" + record->ToString());
        else
            into.TryAdd(std::move(record));
    }
    return index;
}

// The config tables: each is read from its asset on its first lookup and kept until ClearConfig.
// Records are shared and read-only. A missing asset or a damaged table raises DataError to the caller
// of the lookup; the class's table was registered before the read, so later lookups see what was read
// before the failure and do not try again.
class ConfigMgr : public NormalSingleScript<ConfigMgr> {
public:
    template <class T>
    std::shared_ptr<const T> GetConfig(int32_t id) {
        return Table<T>().Get(id);
    }
    // A new list of the records in table order.
    template <class T>
    std::vector<std::shared_ptr<const T>> GetAllConfig() {
        return Table<T>().Records();
    }
    template <class T>
    int GetConfigSize() {
        return static_cast<int>(Table<T>().size());
    }
    // By the secondary key, which is 0 in every record: 0 finds the first record (all of them),
    // anything else nothing.
    template <class T>
    std::shared_ptr<const T> FindConfig(int32_t fieldValue) {
        for (const auto& r : Table<T>())
            if (r->sub_id() == fieldValue) return r;
        return nullptr;
    }
    template <class T>
    std::vector<std::shared_ptr<const T>> FindConfigArray(int32_t fieldValue) {
        std::vector<std::shared_ptr<const T>> out;
        for (const auto& r : Table<T>())
            if (r->sub_id() == fieldValue) out.push_back(r);
        return out;
    }
    // Reads T's table afresh, leaving the loaded tables alone.
    template <class T>
    ConfigMap<T> LoadConfigNoCache() {
        ConfigMap<T> table;
        ReadTable<T>(table);
        return table;
    }
    // Reads T's table when it has not been read, and raises its DataError when it is damaged: the
    // first time and every time after (a plain lookup raises it only once, then sees what was read).
    // For a screen that must know its tables whole before it changes anything.
    template <class T>
    void Require() {
        Table<T>();
        if (auto it = m_damaged.find(std::type_index(typeid(T))); it != m_damaged.end())
            throw DataError(it->second);
    }
    // Forgets every table; the next lookup reads its asset again and makes new records.
    void ClearConfig() {
        m_allConfig.clear();
        m_damaged.clear();
    }

private:
    template <class T>
    const ConfigMap<T>& Table() {
        const std::type_index key(typeid(T));
        if (auto it = m_allConfig.find(key); it != m_allConfig.end())
            return *std::static_pointer_cast<ConfigMap<T>>(it->second);
        auto table = std::make_shared<ConfigMap<T>>();
        m_allConfig.emplace(key, table);  // before anything can fail: a table is read at most once
        try {
            ReadTable<T>(*table);
        } catch (const DataError& e) {
            m_damaged[key] = e.what();
            throw;
        }
        return *table;
    }

    template <class T>
    static void ReadTable(ConfigMap<T>& into) {
        const ConfigInfo* info = ConfigInfoOf<T>();
        if (!info) {
            engine::Debug::LogError("加载配置失败:" + std::string(engine::TypeFullName<T>()));
            return;
        }
        auto asset = ConfigData::Load(info->Path);
        if (!asset) throw DataError("config table " + info->Path + " not found");
        CheckConfigTable(info->Path, asset->Datas());
        try {
            ParseConfigTable<T>(asset->Datas(), into);
        } catch (const DataError& e) {
            throw DataError(ConfigTableFile(info->Path) + ": damaged table: " + e.what());
        }
    }

    std::unordered_map<std::type_index, std::shared_ptr<void>> m_allConfig;
    std::unordered_map<std::type_index, std::string> m_damaged;  // the error of each table that failed
};
