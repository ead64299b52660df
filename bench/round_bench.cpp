// One frame of a running four-card game, headless: the cards lit by the last calls, the rack
// sliding, and dollar and coin flights on their way to the top bar.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/TimerManager.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/StartScene.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/GamePanel.h"
#include "game/home/HomePanel.h"
#include "state/GameData.h"
#include "ui/UIManager.h"

namespace {

void BM_FourCardGameFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bingo-round-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    engine::Debug::SetEcho(false);
    engine::PlayerPrefs::Open(dir.string());
    engine::Clock::SetManual(engine::DateTime(2026, 6, 15, 12, 0, 0));
    engine::Random::InitState(42);
    for (const char* k : {"Guide_1", "Guide_2", "Guide_3", "CallBallGuide", "CardBingo"})
        GameData::SetData<int>(k, 1);
    engine::Scene::Active().Clear();
    BuildStartScene();
    engine::headless::HeadlessDriver driver;
    driver.RunFor(3);
    UIManager::Instance()->ClosePanel(HomePanel::Instance());
    auto* game = dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(4)}));
    driver.Step();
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
    engine::Scene::Active().Clear();
    engine::DOTween::Clear();
    TimerManager::StopAllTimer();
    engine::PlayerPrefs::Close();
    engine::Clock::ClearManual();
    fs::remove_all(dir);
}
BENCHMARK(BM_FourCardGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
