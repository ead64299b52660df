// One frame of a running four-card game, headless: the cards lit by the last calls, the rack
// sliding, and dollar and coin flights on their way to the top bar.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "engine/render/Frame.h"
#include "engine/ui/Ui.h"
#include "game/bingo/BaseBingoGame.h"

namespace {

void BM_FourCardGameFrame(benchmark::State& state) {
    BenchGame bench("round", 4);
    GamePanel* game = bench.game;
    auto& driver = bench.driver;
    game->ballCount = 1000000;
    long frame = 0;
    for (auto _ : state) {
        if (frame % 30 == 0) {
            if (game->leftCallBalls.size() < 10) game->RestartGame();
            game->CallBallClick();
            GameData::CollectAward(1, 0.1);
            GameData::CollectAward(2, 500);
        }
        driver.Step();
        ++frame;
    }
    state.counters["images"] =
        static_cast<double>(engine::GameObject::FindObjectsOfType<engine::Image>().size());
}
BENCHMARK(BM_FourCardGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// The same running four-card game turned into its draw list, as the window does before painting
// each frame: the walk over the scene and the list's pictures and labels (the frames between are
// stepped untimed).
namespace {

void BM_FourCardGameDrawList(benchmark::State& state) {
    BenchGame bench("drawlist", 4);
    GamePanel* game = bench.game;
    game->ballCount = 1000000;
    for (int i = 0; i < 3; ++i) {
        game->CallBallClick();
        bench.driver.RunFor(0.5);
    }
    engine::render::DrawList list;
    for (auto _ : state) {
        state.PauseTiming();
        bench.driver.Step();
        state.ResumeTiming();
        engine::render::DrawScene(list);
        benchmark::DoNotOptimize(list.commands().data());
    }
    state.counters["commands"] = static_cast<double>(list.size());
}
BENCHMARK(BM_FourCardGameDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
