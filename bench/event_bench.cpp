/*
 * Times EvtCenter::Emit for one event with a varying number of listeners. The setup clears the
 * scene and the evtCenter pointer, then adds an EvtCenter component before registering listeners;
 * the loop only emits a payload built beforehand.
 */
#include <benchmark/benchmark.h>

#include "core/EvtCenter.h"
#include "engine/Engine.h"

// Emit with n listeners, half of them bound to a live owner (as panels are), with a one-value payload.
static void BM_EmitListeners(benchmark::State& state) {
    engine::Scene::Active().Clear();
    EvtCenter::evtCenter.reset();
    engine::GameObject::Create("EvtCenter")->AddComponent<EvtCenter>();
    auto* owner = engine::GameObject::Create("Owner");
    const int n = static_cast<int>(state.range(0));
    int sink = 0;
    for (int i = 0; i < n; ++i) {
        // Odd indices get the owner: n = 20 gives ten owned listeners, n = 1 gives none.
        if (i % 2)
            EvtCenter::On(Evt::add_key, owner, [&sink](const Payload& p) { sink += ArgAs<float>(p, 0) > 0; });
        else
            EvtCenter::On(Evt::add_key, [&sink](const Payload& p) { sink += ArgAs<float>(p, 0) > 0; });
    }
    const Payload payload = Args{1.0f};
    for (auto _ : state) {
        EvtCenter::Emit(Evt::add_key, payload);
        benchmark::DoNotOptimize(sink);
    }
    // An item is one emit, however many listeners it reaches.
    state.SetItemsProcessed(state.iterations());
    engine::Scene::Active().Clear();
    EvtCenter::evtCenter.reset();
}
BENCHMARK(BM_EmitListeners)->Arg(1)->Arg(20);
