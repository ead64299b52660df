#pragma once
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/Frame.h"
#include "engine/ui/EventSystem.h"
#include "redeem/EmailPanel.h"
#include "support/GameHost.h"
#include "ui/SmallPanels.h"

// The game booted to the home screen for the redeem screens, with the tips shown and the console's
// errors recorded. With BINGO_SHOT_DIR set, Shot() writes the screen there as a PNG.
class RedeemHost : public GameHost {
protected:
    void SetUp() override {
        GameHost::SetUp();
        for (int id : {1, 2, 3}) GameData::SetData<int>("Guide_" + std::to_string(id), 1);
        token_ = engine::Debug::messageReceived() +=
            [this](const std::string& m, const std::string&, engine::LogType t) {
                if (t == engine::LogType::Error) errors.push_back(m);
            };
        Boot();
        ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10));
    }
    void TearDown() override {
        engine::Debug::messageReceived() -= token_;
        GameHost::TearDown();
    }

    std::vector<std::string> Tips() const {
        std::vector<std::string> out;
        for (auto* t : engine::GameObject::FindObjectsOfType<TipsPanel>()) out.push_back(t->txt->text());
        return out;
    }
    bool Open(const std::string& panel) const {
        return UIManager::Instance()->FindUIByName(panel) != nullptr;
    }
    BaseUI* Show(const std::string& panel, int layer = 5, const Args& args = {}) {
        BaseUI* ui = UIManager::Instance()->ShowByName(panel, layer, args);
        driver.Step();
        return ui;
    }
    void Shot(const std::string& name) {
        if (const char* dir = std::getenv("BINGO_SHOT_DIR"))
            engine::render::SaveScreenshot(std::string(dir) + "/" + name + ".png");
    }
    void Escape() {
        engine::EventSystem::PressKey(engine::KeyCode::Escape);
        driver.Step();
    }
    // The open request form, or null (Instance() would make one).
    EmailPanel* Form() const {
        auto* go = UIManager::Instance()->FindUI<EmailPanel>();
        return go && !go->destroyPending() ? go->GetComponent<EmailPanel>() : nullptr;
    }
    // Frames run until the request form has its answer, on the wall clock: the server is real.
    bool WaitSent(double seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (Form() && Form()->sending()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver.Step();
            ++framesWhileSending;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        driver.Step();
        return true;
    }

    std::vector<std::string> errors;
    int framesWhileSending = 0;

private:
    engine::Event<const std::string&, const std::string&, engine::LogType>::Token token_{};
};
