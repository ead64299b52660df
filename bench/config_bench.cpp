#include <benchmark/benchmark.h>

#include <cstdint>

#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"

// The shipped tables from the build's asset folder. LevelConfig is the largest (51 records).

static void BM_LoadConfigNoCache_LevelConfig(benchmark::State& state) {
    ConfigMgr& mgr = *ConfigMgr::Instance();
    size_t records = 0;
    for (auto _ : state) {
        auto table = mgr.LoadConfigNoCache<LevelConfig>();
        records = table.size();
        benchmark::DoNotOptimize(table);
    }
    state.counters["records"] = static_cast<double>(records);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records));
}
BENCHMARK(BM_LoadConfigNoCache_LevelConfig);

static void BM_GetConfig_LevelConfig(benchmark::State& state) {
    ConfigMgr& mgr = *ConfigMgr::Instance();
    const int size = mgr.GetConfigSize<LevelConfig>();
    int32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mgr.GetConfig<LevelConfig>(id));
        id = id + 1 == size ? 0 : id + 1;
    }
}
BENCHMARK(BM_GetConfig_LevelConfig);

// Several game panels list a whole table once per game or spin.
static void BM_GetAllConfig_TurntableConfig(benchmark::State& state) {
    ConfigMgr& mgr = *ConfigMgr::Instance();
    for (auto _ : state) benchmark::DoNotOptimize(mgr.GetAllConfig<TurntableConfig>());
}
BENCHMARK(BM_GetAllConfig_TurntableConfig);
