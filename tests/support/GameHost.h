#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "core/TimerManager.h"
#include "data/ConfigMgr.h"
#include "engine/core/DateTime.h"
#include "engine/core/Random.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "game/StartScene.h"
#include "state/GameData.h"
#include "support/SceneFixture.h"
#include "ui/UIManager.h"

// The whole game on the headless driver: the start scene, a manual clock, a seeded random generator
// and a fresh data folder. Tests seed the store before Boot() to set up a returning player.
class GameHost : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The process id separates test runs going on side by side, the counter the tests within
        // one; remove_all clears leftovers under a reused id.
        dir_ = std::filesystem::temp_directory_path() /
               ("bingo-flow-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(dir_);
        engine::PlayerPrefs::Open(dir_.string());
        engine::Clock::SetManual(engine::DateTime(2026, 6, 15, 12, 0, 0));
        engine::Random::InitState(42);
        TimerManager::StopAllTimer();
        ConfigMgr::Instance()->ClearConfig();
        engine::DOTween::Clear();
        GameData::SetEffectSeam(nullptr);
        GameData::TipsBreak = false;
        Utils::SetAnalyticsSink([this](const std::string& k, const Utils::AnalyticsMap& m) {
            analytics.push_back({k, m});
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is.
        Utils::SetAnalyticsSink(nullptr);
        engine::Scene::Active().Clear();
        engine::DOTween::Clear();
        TimerManager::StopAllTimer();
        // Closed first, so that the folder is not deleted under an open store.
        engine::PlayerPrefs::Close();
        std::filesystem::remove_all(dir_);
        engine::Clock::ClearManual();
        SceneFixture::TearDown();
    }
    void Boot() {
        // Drops the event centre of an earlier boot before the new scene is built.
        EvtCenter::evtCenter.reset();
        BuildStartScene();
        driver.Step();
    }
    // A returning player, done with the first launch's guides, booted to the home screen.
    [[nodiscard]] bool BootToHome() {
        // The guide flags must be stored before Boot starts the game.
        for (int id : {1, 2, 3}) GameData::SetData<int>("Guide_" + std::to_string(id), 1);
        Boot();
        return driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10);
    }
    // Looks up the first path part by name and the rest below it; a path without a slash gives the
    // root itself, or null.
    engine::GameObject* Find(const std::string& path) const {
        auto slash = path.find('/');
        engine::GameObject* root = engine::GameObject::FindByName(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        return root->Find(path.substr(slash + 1));
    }
    // The object at a path under the panel root ("layer:1/HomePanel/PlayBtn1").
    engine::GameObject* UI(const std::string& path) const {
        return path.empty() ? Find("Canvas/UIManager") : Find("Canvas/UIManager/" + path);
    }
    bool Click(const std::string& path) {
        engine::GameObject* go = UI(path);
        if (!go) return false;
        return static_cast<bool>(engine::EventSystem::ClickObject(*go));
    }
    std::string TextAt(const std::string& path) const {
        auto* go = UI(path);
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
    bool ActiveAt(const std::string& path) const {
        auto* go = UI(path);
        return go && go->activeInHierarchy();
    }
    bool Reported(const std::string& key) const {
        for (auto& [k, m] : analytics)
            if (k == key) return true;
        return false;
    }

    std::vector<std::pair<std::string, Utils::AnalyticsMap>> analytics;

private:
    std::filesystem::path dir_;
    static inline int counter_ = 0;
};
