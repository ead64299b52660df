#pragma once
// A game for the benchmarks: a fresh player in a temporary data folder, tutorials done, the start
// scene booted on a manual clock and a seeded random, then a game of `cards` opened straight from
// the panel manager. Everything is torn down again with the object.
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/TimerManager.h"
#include "engine/Engine.h"
#include "engine/core/DateTime.h"
#include "engine/core/Random.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "game/StartScene.h"
#include "game/bingo/GamePanel.h"
#include "game/home/HomePanel.h"
#include "state/GameData.h"
#include "ui/UIManager.h"

class BenchGame {
public:
    BenchGame(const std::string& name, int cards)
        : dir_(std::filesystem::temp_directory_path() /
               ("bingo-" + name + "-bench-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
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
        game = dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(cards)}));
        driver.Step();
    }
    ~BenchGame() {
        engine::Scene::Active().Clear();
        engine::DOTween::Clear();
        TimerManager::StopAllTimer();
        engine::PlayerPrefs::Close();
        engine::Clock::ClearManual();
        std::filesystem::remove_all(dir_);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    engine::headless::HeadlessDriver driver;
    GamePanel* game = nullptr;

private:
    std::filesystem::path dir_;
};
