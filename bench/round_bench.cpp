// One frame of a running four-card game, headless: the cards lit by the last calls, the rack
// sliding, and dollar and coin flights on their way to the top bar.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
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
