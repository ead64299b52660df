#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/storage/PlayerPrefs.h"

using engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

constexpr int kKeys = 100;  // about as many as the game keeps

// Callers build the names before their loops, so string formatting is not part of the timing.
std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("key_" + std::to_string(i));
    return keys;
}

// A store in a fresh folder, with every key set, removed afterwards.
class TempStore {
public:
    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "bingo_prefs_bench_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir_ = tmpl;
        if (!PlayerPrefs::Open(dir_.string())) std::abort();
        // Leaves 200 entries: key_0 to key_99 hold 1, and key_0_s to key_99_s hold "some text".
        // The set benchmarks rely on these starting values to know whether a write changes
        // anything.
        for (auto& k : Keys()) PlayerPrefs::SetInt(k, 1), PlayerPrefs::SetString(k + "_s", "some text");
    }
    ~TempStore() {
        // The store is closed before its folder is deleted, so no open store is left using removed
        // files.
        PlayerPrefs::Close();
        fs::remove_all(dir_);
    }

private:
    fs::path dir_;
};

void BM_PrefsGetInt(benchmark::State& state) {
    TempStore store;
    auto keys = Keys();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::GetInt(keys[i++ % kKeys]));
}
BENCHMARK(BM_PrefsGetInt);

void BM_MapGetInt(benchmark::State& state) {
    auto keys = Keys();
    std::unordered_map<std::string, int> map;
    for (auto& k : keys) map[k] = 1;
    size_t i = 0;
    for (auto _ : state) {
        // find does not insert on a miss, unlike operator[], so the map stays as it was filled.
        auto it = map.find(keys[i++ % kKeys]);
        benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
    }
}
BENCHMARK(BM_MapGetInt);

void BM_PrefsGetString(benchmark::State& state) {
    TempStore store;
    auto keys = Keys();
    // The suffix selects the string entries of TempStore; the bare names hold integers.
    for (auto& k : keys) k += "_s";
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::GetString(keys[i++ % kKeys]));
}
BENCHMARK(BM_PrefsGetString);

void BM_MapGetString(benchmark::State& state) {
    auto keys = Keys();
    std::unordered_map<std::string, std::string> map;
    for (auto& k : keys) map[k] = "some text";
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(keys[i++ % kKeys]);
        // Both branches give a std::string by value, so the baseline pays for a copy of the text
        // on each read.
        benchmark::DoNotOptimize(it == map.end() ? std::string() : it->second);
    }
}
BENCHMARK(BM_MapGetString);

// Every set changes the value, so each one is a durable write.
void BM_PrefsSetInt(benchmark::State& state) {
    TempStore store;
    auto keys = Keys();
    int n = 0;
    // The comma operator finishes the set before n grows, so key and value come from the same n:
    // key_0 gets 0, then 100 on the next round, then 200.
    for (auto _ : state) PlayerPrefs::SetInt(keys[n % kKeys], n), ++n;
}
BENCHMARK(BM_PrefsSetInt);

// Setting the value a key already holds writes nothing.
void BM_PrefsSetIntUnchanged(benchmark::State& state) {
    TempStore store;
    auto keys = Keys();
    size_t i = 0;
    // The value must stay equal to the 1 that TempStore stored, or this would time real writes.
    for (auto _ : state) PlayerPrefs::SetInt(keys[i++ % kKeys], 1);
}
BENCHMARK(BM_PrefsSetIntUnchanged);

void BM_MapSetInt(benchmark::State& state) {
    auto keys = Keys();
    std::unordered_map<std::string, int> map;
    int n = 0;
    // The map starts empty, so the first 100 sets insert and later ones overwrite.
    for (auto _ : state) map[keys[n % kKeys]] = n, ++n;
    benchmark::DoNotOptimize(map.size());
}
BENCHMARK(BM_MapSetInt);

void BM_PrefsSetString(benchmark::State& state) {
    TempStore store;
    auto keys = Keys();
    for (auto& k : keys) k += "_s";
    std::vector<std::string> texts = {"other text", "some text"};  // each pass changes every value
    int n = 0;
    // n / kKeys is the round number: sets 0 to 99 write "other text" over the initial "some text",
    // sets 100 to 199 write "some text" back, and so on.
    for (auto _ : state) PlayerPrefs::SetString(keys[n % kKeys], texts[(n / kKeys) % 2]), ++n;
}
BENCHMARK(BM_PrefsSetString);

void BM_MapSetString(benchmark::State& state) {
    auto keys = Keys();
    for (auto& k : keys) k += "_s";
    std::vector<std::string> texts = {"other text", "some text"};
    std::unordered_map<std::string, std::string> map;
    int n = 0;
    for (auto _ : state) map[keys[n % kKeys]] = texts[(n / kKeys) % 2], ++n;
    benchmark::DoNotOptimize(map.size());
}
BENCHMARK(BM_MapSetString);

// A frame that sets N keys (each to a new value): one transaction, one durable commit at its end.
// Against N times BM_PrefsSetInt, where each set outside a frame is its own commit.
void BM_PrefsFrameOfSets(benchmark::State& state) {
    TempStore store;
    auto keys = Keys();
    const int sets = static_cast<int>(state.range(0));
    int n = 0;
    // Read after TempStore has filled the store, so the commits of the setup are not counted.
    long commits = PlayerPrefs::commitCount();
    for (auto _ : state) {
        PlayerPrefs::BeginFrame();
        // The keys within a frame are distinct as long as sets does not exceed kKeys. They all
        // receive n, which grows by one per frame, so each set changes its key: from 1 to 0 in the
        // first frame, then from 0 to 1.
        for (int i = 0; i < sets; ++i) PlayerPrefs::SetInt(keys[i % kKeys], n);
        PlayerPrefs::EndFrame();
        ++n;
    }
    // With one commit per frame this reads 1 for both arguments; if each set committed by itself,
    // Arg(10) would show 10.
    state.counters["commits_per_frame"] =
        static_cast<double>(PlayerPrefs::commitCount() - commits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PrefsFrameOfSets)->Arg(1)->Arg(10);

// The same frames on the bot's store: committed without a disk sync each.
void BM_PrefsBotFrameOfSets(benchmark::State& state) {
    PlayerPrefs::SetDurability(PlayerPrefs::Durability::System);
    BM_PrefsFrameOfSets(state);
    PlayerPrefs::SetDurability(PlayerPrefs::Durability::Disk);
}
BENCHMARK(BM_PrefsBotFrameOfSets)->Arg(10);

}  // namespace
