#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ScriptMarks.h"
#include "core/Singleton.h"
#include "data/IGameData.h"

// The saved data objects (classes derived from BaseGameData<T> and registered with
// BINGO_REGISTER_GAME_DATA) and one cache of their bytes, kept in the file "GameData" in the data
// folder. Created only by ManagerCNTR; "Save" refreshes the cache, only WriteToFile touches the disk.
class GameDataManager : public SingleScript<GameDataManager> {
public:
    // The data folder joined with "GameData", worked out on first use.
    const std::string& DataPath();

    bool ExistData(const std::string& name) const { return _dataCache.Find(name) != nullptr; }
    // The cached bytes, or null.
    const std::vector<uint8_t>* FindData(const std::string& name) const { return _dataCache.Find(name); }
    IGameData* FindDataInstance(const std::string& name) const;
    void UpdateDataCache(const std::string& name, std::vector<uint8_t> bytes);

    void Create(bool force);
    void Create(const std::string& className, bool force);
    void Create(GameDataType kind, bool force);
    void CreateOrLoad(GameDataType kind);
    void Load();
    void Load(const std::string& className);
    void Load(GameDataType kind);
    void Save();
    void Save(const std::string& className);
    void Save(GameDataType kind);
    void Clear();
    void Clear(const std::string& className);
    void Clear(GameDataType kind);
    // Without isAll: whether one registered name of that kind has cached bytes. With isAll: whether
    // all of them have, false when the kind has none.
    bool ExistData(GameDataType kind, bool isAll = false) const;

    bool ExistDataFile();
    void DeleteDataFile();
    // Replaces the cache by the file's blocks. A file that cannot be read completely and consistently
    // (short, a negative length, a name twice) raises DataError; the blocks before the failure stay.
    void LoadFileToCache();
    // The cache into the file, replacing it in one step: a failure (DataError) or a crash leaves the
    // old file whole.
    void WriteToFile();

    // Registers the saved data classes the script manager lists and reads the file into the cache.
    // A file that cannot be read is moved aside under a dated name and the game starts without it.
    void OnInitialize() override;

    // The registered class names, in registration order; the cached names in cache order.
    const std::vector<std::string>& RegisteredNames() const { return _registered; }
    std::vector<std::string> CachedNames() const;

private:
    // Insertion order kept: an entry replaced keeps its place, a removed one leaves the others' order.
    class Cache {
    public:
        const std::vector<uint8_t>* Find(const std::string& name) const;
        bool Add(const std::string& name, std::vector<uint8_t> bytes);  // false when taken
        void Set(const std::string& name, std::vector<uint8_t> bytes);
        bool Remove(const std::string& name);
        void Clear() {
            _entries.clear();
            _index.clear();
        }
        const std::vector<std::pair<std::string, std::vector<uint8_t>>>& Entries() const { return _entries; }

    private:
        std::vector<std::pair<std::string, std::vector<uint8_t>>> _entries;
        std::unordered_map<std::string, size_t> _index;  // name -> place in _entries
    };

    std::vector<std::string> NamesOf(GameDataType kind) const;
    void CacheSaved(const std::string& name, IGameData& data);

    Cache _dataCache;
    std::unordered_map<std::string, IGameData*> _dataInstances;
    std::unordered_map<std::string, GameDataType> _dataTypes;
    std::vector<std::string> _registered;
    std::optional<std::string> _dataPath;
};
