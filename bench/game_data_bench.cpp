#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/Singleton.h"
#include "data/GameDataManager.h"
#include "engine/app/Application.h"

namespace {

// A manager over a temporary data folder with `blocks` cached blocks of `size` bytes each.
struct SaveFolder {
    SaveFolder(int64_t blocks, int64_t size) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bingo_game_data_bench_XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer;
        // tmpl then holds the real folder name.
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        engine::Application::persistentDataPath(dir);
        m = GameDataManager::HasExist() ? GameDataManager::Get()
                                        : ManagerFactory::CreateScript<GameDataManager>();
        // The manager may be one that already existed, so it is cleared before the blocks go in.
        m->Clear();
        for (int64_t i = 0; i < blocks; ++i)
            m->UpdateDataCache("Data" + std::to_string(i),
                               std::vector<uint8_t>(static_cast<size_t>(size), 7));
    }
    ~SaveFolder() {
        m->Destroy();
        engine::Application::persistentDataPath("");
        // The error_code overload does not throw on a failed removal; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
    GameDataManager* m = nullptr;
};

// The whole save: build, write beside, flush to the disk, rename, sync the folder.
void BM_GameDataWriteToFile(benchmark::State& state) {
    SaveFolder f(state.range(0), state.range(1));
    for (auto _ : state) f.m->WriteToFile();
    // Only block contents count: Args({3, 256}) gives 768 bytes a pass, without block names or
    // file overhead.
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_GameDataWriteToFile)->Args({3, 256})->Args({3, 64 * 1024})->Unit(benchmark::kMicrosecond);

void BM_GameDataLoadFileToCache(benchmark::State& state) {
    SaveFolder f(state.range(0), state.range(1));
    // One untimed save gives the loop a file to read.
    f.m->WriteToFile();
    for (auto _ : state) f.m->LoadFileToCache();
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_GameDataLoadFileToCache)->Args({3, 256})->Args({3, 64 * 1024})->Unit(benchmark::kMicrosecond);

}  // namespace
