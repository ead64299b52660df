#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/storage/PlayerPrefs.h"
#include "state/GameData.h"

// The player state reads and writes the store on every access; this compares that with a plain map.

namespace {

// Only one may live at a time: the path is fixed, so a second one would delete the first one's
// directory.
struct Store {
    Store() {
        dir = std::filesystem::temp_directory_path() / "bingo-state-bench";
        // Leftovers of a run that ended without the destructor would otherwise be opened as
        // existing data.
        std::filesystem::remove_all(dir);
        engine::PlayerPrefs::Open(dir.string());
    }
    ~Store() {
        // Closed first, so the store is no longer open when its directory goes.
        engine::PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

void BM_GetDataInt(benchmark::State& state) {
    Store s;
    GameData::SetData<int>("gold", 1234);
    for (auto _ : state) benchmark::DoNotOptimize(GameData::GetData<int>("gold", 0));
}
BENCHMARK(BM_GetDataInt);

void BM_StateMapGetInt(benchmark::State& state) {
    std::unordered_map<std::string, int> m{{"gold", 1234}};
    for (auto _ : state) benchmark::DoNotOptimize(m.find("gold")->second);
}
BENCHMARK(BM_StateMapGetInt);

void BM_SetDataInt(benchmark::State& state) {
    Store s;
    int i = 0;
    // The value grows on each pass, so no write repeats the one before.
    for (auto _ : state) GameData::SetData<int>("gold", ++i);
}
BENCHMARK(BM_SetDataInt);

void BM_StateMapSetInt(benchmark::State& state) {
    std::unordered_map<std::string, int> m;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(m["gold"] = ++i);
}
BENCHMARK(BM_StateMapSetInt);

void BM_GetDataString(benchmark::State& state) {
    Store s;
    GameData::SetData<std::string>("CardSkin", "Texture/skins/card2");
    for (auto _ : state) benchmark::DoNotOptimize(GameData::GetData<std::string>("CardSkin", ""));
}
BENCHMARK(BM_GetDataString);

void BM_StateMapGetString(benchmark::State& state) {
    std::unordered_map<std::string, std::string> m{{"CardSkin", "Texture/skins/card2"}};
    // The copy makes the map pay for a string of its own, not just a lookup.
    for (auto _ : state) benchmark::DoNotOptimize(std::string(m.find("CardSkin")->second));
}
BENCHMARK(BM_StateMapGetString);

void BM_SetDataString(benchmark::State& state) {
    Store s;
    int i = 0;
    // The suffix runs 1 to 7, then 0 (i = 8 gives card0), so neighbouring writes differ; building
    // the text is timed here and in the map's version.
    for (auto _ : state)
        GameData::SetData<std::string>("CardSkin", "Texture/skins/card" + std::to_string(++i % 8));
}
BENCHMARK(BM_SetDataString);

void BM_StateMapSetString(benchmark::State& state) {
    std::unordered_map<std::string, std::string> m;
    int i = 0;
    for (auto _ : state) m["CardSkin"] = "Texture/skins/card" + std::to_string(++i % 8);
}
BENCHMARK(BM_StateMapSetString);

}  // namespace
