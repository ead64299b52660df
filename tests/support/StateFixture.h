#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "engine/core/DateTime.h"
#include "engine/core/Random.h"
#include "engine/storage/PlayerPrefs.h"
#include "state/GameData.h"
#include "support/ConfigFixture.h"
#include "support/SceneFixture.h"

// A player on a fresh store in a temporary folder, an event center, a seeded random generator, a
// manual clock, and a record of every event and analytics call.
class StateFixture : public SceneFixture {
protected:
    void SetUp() override {
        // Must come first: it clears the scene, which would take the EvtCenter object created
        // below with it.
        SceneFixture::SetUp();
        // The process id separates parallel runs, and the counter separates tests within one
        // process.
        dir_ = std::filesystem::temp_directory_path() /
               ("bingo-state-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(dir_);
        engine::PlayerPrefs::Open(dir_.string());
        engine::Resources::ClearMemoryAssets();
        ConfigMgr::Instance()->ClearConfig();
        EvtCenter::evtCenter.reset();
        engine::GameObject::Create("EvtCenter")->AddComponent<EvtCenter>();
        EvtCenter::Instance();
        // Only these seven events are recorded, so Count gives 0 for others.
        for (Evt e : {Evt::currency_change, Evt::currency_record, Evt::hp_change, Evt::lv_up,
                      Evt::skin_change, Evt::prize_response, Evt::add_key})
            EvtCenter::On(e, [this, e](const Payload& p) { events.push_back({e, p}); });
        Utils::SetAnalyticsSink([this](const std::string& k, const Utils::AnalyticsMap& m) {
            analytics.push_back({k, m});
        });
        engine::Random::InitState(1234);
        engine::Clock::SetManual(engine::DateTime(2026, 6, 15, 12, 0, 0));
        GameData::levelConfigs.clear();
        GameData::isOrganic = true;
        GameData::SetEffectSeam(nullptr);
    }
    void TearDown() override {
        // The sink captures this and would outlive the fixture if left set.
        Utils::SetAnalyticsSink(nullptr);
        // The store is closed before its folder is deleted.
        engine::PlayerPrefs::Close();
        std::filesystem::remove_all(dir_);
        engine::Resources::ClearMemoryAssets();
        ConfigMgr::Instance()->ClearConfig();
        engine::Clock::ClearManual();
        GameData::isOrganic = true;
        SceneFixture::TearDown();
    }

    struct Emitted {
        Evt evt;
        Payload payload;
    };
    std::vector<Emitted> events;
    std::vector<std::pair<std::string, Utils::AnalyticsMap>> analytics;

    size_t Count(Evt e) const {
        size_t n = 0;
        for (auto& x : events) n += x.evt == e;
        return n;
    }
    // Searches from the newest back; null if none was recorded. The pointer goes into events, so a
    // later event can invalidate it.
    const Emitted* Last(Evt e) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->evt == e) return &*it;
        return nullptr;
    }
    bool Reported(const std::string& key) const {
        for (auto& [k, m] : analytics)
            if (k == key) return true;
        return false;
    }

private:
    std::filesystem::path dir_;
    static inline int counter_ = 0;
};
