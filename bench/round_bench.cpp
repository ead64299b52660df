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

// Hit testing a running four-card game at one cell's centre, as a tap does on a scene that changed
// since the last one: the look for the point alone (from the top down), and the whole list of
// raycast targets it replaced (the frames between are stepped untimed).
namespace {

void BM_FourCardGameRaycast(benchmark::State& state) {
    BenchGame bench("raycast", 4);
    GamePanel* game = bench.game;
    game->ballCount = 1000000;
    for (int i = 0; i < 3; ++i) {
        game->CallBallClick();
        bench.driver.RunFor(0.5);
    }
    engine::GameObject* cell = nullptr;
    for (auto* c : engine::GameObject::FindObjectsOfType<TableCell>())
        if (c->gameObject()->activeInHierarchy()) cell = c->gameObject();
    if (!cell) {
        state.SkipWithError("no cell on screen");
        return;
    }
    const engine::Vector2 at = cell->transform().worldCenter();
    const bool whole = state.range(0) != 0;
    std::vector<engine::DrawItem> items;
    for (auto _ : state) {
        state.PauseTiming();
        bench.driver.Step();
        state.ResumeTiming();
        if (whole) {
            engine::UiScene::Collect(items);
            benchmark::DoNotOptimize(engine::UiScene::Raycast(at, items));
        } else {
            benchmark::DoNotOptimize(engine::UiScene::Raycast(at));
        }
    }
    state.SetLabel(whole ? "whole list" : "one point");
}
BENCHMARK(BM_FourCardGameRaycast)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
