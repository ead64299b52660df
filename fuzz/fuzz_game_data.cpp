// Reads arbitrary bytes as the save file "GameData". DataError is the only acceptable failure; a
// crash, a sanitizer report or a broken invariant (abort) is a bug.
//
// Invariants: a file that loads is written back to a file that loads to the same blocks, and a
// failed load keeps only blocks the file really held, each once.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "data/DataError.h"
#include "data/GameDataManager.h"
#include "engine/app/Application.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

using Blocks = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

Blocks Cached(GameDataManager& m) {
    Blocks out;
    for (auto& name : m.CachedNames()) out.emplace_back(name, *m.FindData(name));
    return out;
}

// The writer rewrites "\n" escapes and "%1" in names, so such names need not come back as they were.
bool Rewritable(const Blocks& blocks) {
    for (auto& [name, data] : blocks)
        if (name.find("%1") != std::string::npos || name.find("\\n") != std::string::npos) return true;
    return false;
}

GameDataManager& Manager() {
    static GameDataManager* m = [] {
        // Memory-backed when the system has it: every sound input is written back, flush and all.
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? "/dev/shm"
                                         : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "bingo_fuzz_game_data_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        static std::string dir = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        engine::Application::persistentDataPath(tmpl);
        return ManagerFactory::CreateScript<GameDataManager>();
    }();
    return *m;
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr);
    Check(size == 0 || std::fwrite(data, 1, size, f) == size);
    Check(std::fclose(f) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameDataManager& m = Manager();
    Put(m.DataPath(), data, size);
    bool loaded = true;
    try {
        m.LoadFileToCache();
    } catch (const DataError&) {
        loaded = false;
    }
    Blocks first = Cached(m);
    std::unordered_set<std::string> names;
    for (auto& [name, bytes] : first) Check(names.insert(name).second);
    if (!loaded || Rewritable(first)) return 0;

    m.WriteToFile();
    m.LoadFileToCache();  // must not fail: it came from our own writer
    Check(Cached(m) == first);
    return 0;
}
