// The slot machine over a one-card game, its three reels rolling: one frame of the scene (reel motion
// and everything else the frame runs), and drawing that frame in software at the window's size.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "engine/draw/SceneDraw.h"
#include "engine/render/SoftwareRenderer.h"
#include "game/slots/SlotsGame.h"

namespace {

// A game with the machine shown and its reels kept rolling (spins without a win, one after another).
class RollingMachine {
public:
    RollingMachine() : bench_("slots", 1), driver(bench_.driver) {
        // The game's own machine, shown as a paid line shows it.
        engine::GameObject* root = bench_.game->gameObject()->Find("SlotGame");
        root->SetActive(true);
        slots = root->GetComponentInChildren<SlotsGame>();
        driver.Step();
    }
    // Keeps a spin going; the reels roll for about four of every five seconds.
    void KeepRolling() {
        if (slots->rolling()) return;
        slots->ClearWinConfig();
        slots->DoRoll(false);
    }

private:
    BenchGame bench_;

public:
    engine::headless::HeadlessDriver& driver;
    SlotsGame* slots = nullptr;
};

void BM_RollingReelsFrame(benchmark::State& state) {
    RollingMachine m;
    for (auto _ : state) {
        m.KeepRolling();
        m.driver.Step();
    }
}
BENCHMARK(BM_RollingReelsFrame)->Unit(benchmark::kMicrosecond);

void BM_RollingReelsDraw(benchmark::State& state) {
    RollingMachine m;
    m.KeepRolling();
    m.driver.RunFor(0.8);  // all reels moving
    engine::render::DrawList list;
    engine::render::Image target(540, 960);
    engine::render::SoftwareRenderer renderer;
    engine::BuildDrawList(list);
    renderer.Render(list, target);  // pictures are made on first use, not timed
    for (auto _ : state) {
        m.driver.Step();
        engine::BuildDrawList(list);
        renderer.Render(list, target);
    }
    state.counters["items"] = static_cast<double>(list.size());
}
BENCHMARK(BM_RollingReelsDraw)->Unit(benchmark::kMillisecond);

}  // namespace
