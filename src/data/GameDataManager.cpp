#include "data/GameDataManager.h"

#include <climits>
#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "core/ScriptManager.h"
#include "data/DataError.h"
#include "data/Stream.h"
#include "data/Util.h"
#include "engine/app/Application.h"
#include "engine/storage/AtomicFile.h"

BINGO_REGISTER_SCRIPT(GameDataManager, RegisterManager{});

namespace fs = std::filesystem;

// --- Cache ---

const std::vector<uint8_t>* GameDataManager::Cache::Find(const std::string& name) const {
    // The result points into _entries, so adding or removing an entry can leave it dangling; use
    // it before the cache changes again.
    auto it = _index.find(name);
    return it == _index.end() ? nullptr : &_entries[it->second].second;
}

bool GameDataManager::Cache::Add(const std::string& name, std::vector<uint8_t> bytes) {
    // The new entry's place is the size before the append, so the index is filled first. When the
    // name is taken, try_emplace changes nothing and the bytes already stored stay.
    if (!_index.try_emplace(name, _entries.size()).second) return false;
    _entries.emplace_back(name, std::move(bytes));
    return true;
}

void GameDataManager::Cache::Set(const std::string& name, std::vector<uint8_t> bytes) {
    // Replacing in place keeps the entry's position, and with it the block order of the file; only
    // an unknown name goes to the end.
    auto it = _index.find(name);
    if (it != _index.end())
        _entries[it->second].second = std::move(bytes);
    else
        Add(name, std::move(bytes));
}

bool GameDataManager::Cache::Remove(const std::string& name) {
    auto it = _index.find(name);
    if (it == _index.end()) return false;
    // The place is copied out because erasing the index entry invalidates the iterator.
    size_t at = it->second;
    _index.erase(it);
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(at));
    // Entries behind the removed one have moved down by one, so their stored places must follow.
    // With a, b, c at 0, 1, 2, removing b leaves a at 0 and takes c from 2 to 1.
    for (auto& [n, i] : _index)
        if (i > at) --i;
    return true;
}

// --- Lookups ---

const std::string& GameDataManager::DataPath() {
    if (!_dataPath) _dataPath = engine::Application::persistentDataPath() + "/GameData";
    return *_dataPath;
}

IGameData* GameDataManager::FindDataInstance(const std::string& name) const {
    // Null means the name was not registered. The pointer is borrowed: the manager keeps it but
    // does not delete the object.
    auto it = _dataInstances.find(name);
    return it == _dataInstances.end() ? nullptr : it->second;
}

void GameDataManager::UpdateDataCache(const std::string& name, std::vector<uint8_t> bytes) {
    _dataCache.Set(name, std::move(bytes));
}

std::vector<std::string> GameDataManager::CachedNames() const {
    std::vector<std::string> out;
    for (auto& [name, bytes] : _dataCache.Entries()) out.push_back(name);
    return out;
}

std::vector<std::string> GameDataManager::NamesOf(GameDataType kind) const {
    // The result is a separate list in registration order. The at() lookup relies on OnInitialize
    // giving a kind to each name it registers.
    std::vector<std::string> out;
    for (auto& name : _registered)
        if (_dataTypes.at(name) == kind) out.push_back(name);
    return out;
}

void GameDataManager::CacheSaved(const std::string& name, IGameData& data) {
    // An object that returns nothing leaves the bytes cached earlier under its name as they were.
    // An empty vector is different: it is stored, and ExistData then reports the name as present.
    if (auto bytes = data.OnSaveData()) _dataCache.Set(name, std::move(*bytes));
}

// --- Create, load, save, clear ---

void GameDataManager::Create(bool force) {
    for (auto& name : _registered) Create(name, force);
}

void GameDataManager::Create(const std::string& className, bool force) {
    // Cached bytes count as existing data, so without force the object is left alone even if it
    // has not been loaded from them yet.
    if (ExistData(className) && !force) return;
    IGameData* data = FindDataInstance(className);
    if (data == nullptr) return;
    // The object is emptied before it builds its starting state, so nothing from earlier use mixes
    // in; the result goes straight to the cache, not to the disk.
    data->ClearData();
    data->CreateData();
    CacheSaved(className, *data);
}

void GameDataManager::Create(GameDataType kind, bool force) {
    for (auto& name : NamesOf(kind)) Create(name, force);
}

void GameDataManager::CreateOrLoad(GameDataType kind) {
    // Each object of the kind ends up filled, from its cached bytes if there are some and
    // otherwise with fresh data. One whose OnSaveData returns nothing gets no cache entry from
    // this, so without one it is created anew on the next call.
    for (auto& name : NamesOf(kind)) {
        if (ExistData(name))
            Load(name);
        else
            Create(name, false);
    }
}

void GameDataManager::Load() {
    // Objects without cached bytes are still called, with null. The instance needs no null check,
    // since a name enters _registered only together with a non-null instance. ClearData is not
    // called here, while loading by name or by kind calls it before OnLoadData.
    for (auto& name : _registered) FindDataInstance(name)->OnLoadData(FindData(name));
}

void GameDataManager::Load(const std::string& className) {
    IGameData* data = FindDataInstance(className);
    if (data == nullptr) return;
    data->ClearData();
    data->OnLoadData(FindData(className));
}

void GameDataManager::Load(GameDataType kind) {
    for (auto& name : NamesOf(kind)) Load(name);
}

void GameDataManager::Save() {
    // Only the cache is refreshed; WriteToFile must follow for the data to reach the disk.
    for (auto& name : _registered) CacheSaved(name, *FindDataInstance(name));
}

void GameDataManager::Save(const std::string& className) {
    if (IGameData* data = FindDataInstance(className)) CacheSaved(className, *data);
}

void GameDataManager::Save(GameDataType kind) {
    for (auto& name : NamesOf(kind)) Save(name);
}

void GameDataManager::Clear() {
    // Blocks whose names belong to no registered class go as well, and the objects are cleared
    // whether or not they had cached bytes.
    _dataCache.Clear();
    for (auto& name : _registered) FindDataInstance(name)->ClearData();
}

void GameDataManager::Clear(const std::string& className) {
    // Without cached bytes this returns early, and the object keeps its current state.
    if (!ExistData(className)) return;
    Log::Info("清除缓存数据:" + className);
    _dataCache.Remove(className);
    if (IGameData* data = FindDataInstance(className)) data->ClearData();
}

void GameDataManager::Clear(GameDataType kind) {
    for (auto& name : NamesOf(kind)) Clear(name);
}

bool GameDataManager::ExistData(GameDataType kind, bool isAll) const {
    auto names = NamesOf(kind);
    if (!isAll) {
        for (auto& name : names)
            if (ExistData(name)) return true;
        return false;
    }
    // For a kind with two names of which one is cached, this branch gives false and the one above
    // gives true.
    for (auto& name : names)
        if (!ExistData(name)) return false;
    return !names.empty();
}

// --- The file ---

bool GameDataManager::ExistDataFile() {
    // With the error code overload, a path that cannot be examined counts as no file instead of
    // throwing; a folder of that name does not count either.
    std::error_code ec;
    return fs::is_regular_file(DataPath(), ec);
}

void GameDataManager::DeleteDataFile() {
    std::error_code ec;
    // A file that is not there is no error. The cache and the objects keep their contents.
    if (ExistDataFile() && !fs::remove(DataPath(), ec))
        throw DataError("cannot delete " + DataPath() + ": " + ec.message());
}

namespace {

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    // Opening at the end makes tellg return the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw DataError("cannot open " + path);
    const std::streamoff size = in.tellg();
    if (size < 0) throw DataError("cannot read " + path);
    // Positions in the file are kept as int while decoding, so a larger file could not be indexed.
    if (size > INT_MAX) throw DataError("GameData: the file is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // A file that shrank under us reads as what it now holds.
    bytes.resize(static_cast<size_t>(in.gcount()));
    // A short read sets the end and fail bits but not the bad bit, so only a real read error
    // raises here.
    if (in.bad()) throw DataError("cannot read " + path);
    return bytes;
}

// What is left of the file from index on must hold n more bytes.
void Need(const std::vector<uint8_t>& bytes, int index, int64_t n, const char* what) {
    // A negative length would pass the comparison below, so it is turned away first.
    if (n < 0) throw DataError(std::string("GameData: negative ") + what + " " + std::to_string(n));
    // Subtracting in 64 bits avoids the overflow that index + n could give. With 10 bytes and
    // index 6, n = 4 passes and n = 5 throws.
    if (static_cast<int64_t>(bytes.size()) - index < n)
        throw DataError(std::string("GameData: the file ends inside a ") + what);
}

}  // namespace

void GameDataManager::LoadFileToCache() {
    if (!ExistDataFile()) return;
    const std::string& path = DataPath();
    Log::Info("加载数据文件:" + path);
    // This clears the registered objects too, and it happens before the file is read, so a failed
    // read leaves them empty.
    Clear();
    // Read whole, then decoded with every length checked against what is left: a short file is
    // damage to report, never zeros to make up.
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    int index = 0;
    // The layout is a block count, then for each block its name, its length and its bytes. The
    // readers move index forward themselves.
    Need(bytes, index, 4, "block count");
    const int32_t count = Util::ReadIntU(bytes, index);
    if (count < 0) throw DataError("GameData: negative block count " + std::to_string(count));
    for (int32_t i = 0; i < count; ++i) {
        Need(bytes, index, 4, "block name");
        std::string name = Util::ReadStringU(bytes, index).value_or("");
        Need(bytes, index, 4, "block length");
        const int32_t size = Util::ReadIntU(bytes, index);
        // The check must come before the copy, which would otherwise run past the end of the
        // buffer. With index 20 and size 3, bytes 20 to 22 are copied and index becomes 23.
        Need(bytes, index, size, "block");
        std::vector<uint8_t> data(bytes.begin() + index, bytes.begin() + index + size);
        index += size;
        // Add is used rather than Set so that a repeated name is noticed instead of replacing the
        // earlier block.
        if (!_dataCache.Add(name, std::move(data)))
            throw DataError("GameData: the block " + name + " is there twice");
        Log::Info("加载数据文件到缓存:" + name + " Size:" + std::to_string(size));
    }
}

void GameDataManager::WriteToFile() {
    const std::string& path = DataPath();
    // The whole content first, then one atomic replace: the old file is never truncated ahead of it.
    MemoryStream content;
    const auto& entries = _dataCache.Entries();
    // The count is stored as an int32, so a larger number of entries could not be written
    // truthfully.
    if (entries.size() > static_cast<size_t>(INT32_MAX)) throw DataError("GameData: too many blocks");
    Util::WriteInt(content, static_cast<int32_t>(entries.size()));
    for (auto& [name, data] : entries) {
        // Name first, then length and bytes: LoadFileToCache depends on this order. Changes made
        // to an object since its last Save are not included, because only the cache is written.
        Util::WriteString(content, name);
        Util::WriteByteArray(content, data);
        Log::Info("写入数据:" + name + " Size:" + std::to_string(data.size()));
    }
    std::string why;
    if (!engine::AtomicFile::Replace(path, content.buffer(), why))
        throw DataError("cannot write " + path + ": " + why);
    // Replace can succeed and still leave a message, which is logged as a warning and does not
    // fail the write.
    if (!why.empty()) Log::Waring(why);
    Log::Info("写入数据完毕:" + path);
}

void GameDataManager::OnInitialize() {
    SingleScript<GameDataManager>::OnInitialize();
    ScriptManager::Instance()->For([this](const ScriptClass& cls) {
        // A class takes part only if it carries the RegisterGameData mark and has an
        // InitializeInstance operation; others are passed over silently.
        const RegisterGameData* mark = ScriptManager::GetCustomAttribute<RegisterGameData>(cls, true);
        if (mark == nullptr) return;
        const ScriptClass::StaticOperation* init = cls.FindBaseOperation("InitializeInstance", false);
        if (init == nullptr) return;
        std::any made = init->call({});
        // any_cast matches the exact type, so the operation has to return an IGameData* itself; a
        // pointer to the derived class would be skipped.
        IGameData* const* data = std::any_cast<IGameData*>(&made);
        if (data == nullptr || *data == nullptr) return;
        // The runtime class of what BaseGameData<T> makes is T, the registered class.
        const std::string& name = cls.name;
        // The name is listed only the first time it is seen, so running this again cannot
        // duplicate it; the two lines below still refresh its instance and kind.
        if (_dataInstances.try_emplace(name, *data).second) _registered.push_back(name);
        _dataInstances[name] = *data;
        _dataTypes[name] = mark->DataType;
    });
    if (!ExistDataFile()) return;
    try {
        LoadFileToCache();
    } catch (const std::exception& e) {
        Log::Info(e.what());
        Log::Waring("数据损坏,需要重新创建数据!");
        // The player's data stays on the disk, out of the way, for whoever can mend it.
        std::string why;
        if (auto kept = engine::AtomicFile::MoveAside(DataPath(), why))
            Log::Waring("damaged GameData kept as " + *kept);
        else
            Log::Error("damaged GameData could not be moved aside (" + why + "); it stays in place");
    }
}
