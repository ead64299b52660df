#include <benchmark/benchmark.h>

#include "core/TimerManager.h"

namespace {

// Repeating timers that count every step but fire only once in a very long while.
void BM_TimerStepCounting(benchmark::State& state) {
    TimerManager::StopAllTimer();
    int fired = 0;
    for (int64_t i = 0; i < state.range(0); ++i)
        TimerManager::AddTimerEvent(
            1.0e6f, [&fired](int) { ++fired; }, nullptr, -1);
    for (auto _ : state) TimerManager::Step(1.0f / 60.0f);
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    TimerManager::StopAllTimer();
}
BENCHMARK(BM_TimerStepCounting)->Arg(10)->Arg(1000);

// Every timer fires on every step (interval below the frame time).
void BM_TimerStepAllFiring(benchmark::State& state) {
    TimerManager::StopAllTimer();
    int fired = 0;
    for (int64_t i = 0; i < state.range(0); ++i)
        TimerManager::AddTimerEvent(
            0.001f, [&fired](int) { ++fired; }, nullptr, -1);
    for (auto _ : state) TimerManager::Step(1.0f / 60.0f);
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    TimerManager::StopAllTimer();
}
BENCHMARK(BM_TimerStepAllFiring)->Arg(10)->Arg(1000);

}  // namespace
