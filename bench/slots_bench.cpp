// The slot machine over a one-card game, its three reels rolling: one frame of the scene (reel motion
// and everything else the frame runs), and drawing that frame in software at the window's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/TimerManager.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneDraw.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/tween/Tween.h"
#include "game/StartScene.h"
#include "game/bingo/GamePanel.h"
#include "game/home/HomePanel.h"
#include "game/slots/SlotsGame.h"
#include "state/GameData.h"
#include "ui/UIManager.h"

namespace {

// A game with the machine shown and its reels kept rolling (spins without a win, one after another).
class RollingMachine {
public:
    RollingMachine() {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / ("bingo-slots-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        engine::Debug::SetEcho(false);
        engine::PlayerPrefs::Open(dir_.string());
        engine::Clock::SetManual(engine::DateTime(2026, 6, 15, 12, 0, 0));
        engine::Random::InitState(42);
        for (const char* k : {"Guide_1", "Guide_2", "Guide_3", "CallBallGuide", "CardBingo"})
            GameData::SetData<int>(k, 1);
        engine::Scene::Active().Clear();
        BuildStartScene();
        driver.RunFor(3);
        UIManager::Instance()->ClosePanel(HomePanel::Instance());
        auto* game = dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(1)}));
        driver.Step();
        auto tpl = engine::Resources::Load<engine::GameObject>("UI/GameItems/SlotGame");
        engine::GameObject* root = engine::Instantiate(*tpl, game->gameObject());
        root->SetActive(true);
        slots = root->GetComponentInChildren<SlotsGame>();
        driver.Step();
    }
    ~RollingMachine() {
        engine::Scene::Active().Clear();
        engine::DOTween::Clear();
        TimerManager::StopAllTimer();
        engine::PlayerPrefs::Close();
        engine::Clock::ClearManual();
        std::filesystem::remove_all(dir_);
    }
    // Keeps a spin going; the reels roll for about four of every five seconds.
    void KeepRolling() {
        if (slots->rolling()) return;
        slots->ClearWinConfig();
        slots->DoRoll(false);
    }

    engine::headless::HeadlessDriver driver;
    SlotsGame* slots = nullptr;

private:
    std::filesystem::path dir_;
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
