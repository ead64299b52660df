/*
 * Gives each test an empty active scene, no routines, reset time and a new driver, and records log
 * messages while the test runs. SetUp subscribes a handler that appends to console, Logged
 * searches that record, and TearDown unsubscribes it. A derived fixture calls SetUp first and
 * TearDown last.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/headless/HeadlessDriver.h"

// A clean scene, time at zero and a captured console for every test.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scene::Active().Clear();
        engine::Routines::Clear();
        engine::Runtime::ResetTime();
        engine::Debug::SetEcho(false);
        console.clear();
        driver = engine::headless::HeadlessDriver();
        token_ = engine::Debug::messageReceived() +=
            [this](const std::string& m, const std::string&, engine::LogType t) {
                // Only the message and its type are kept; the second string is dropped.
                console.push_back({t, m});
            };
    }
    void TearDown() override {
        // The handler captures this, so it must go before the fixture does.
        engine::Debug::messageReceived() -= token_;
        engine::Scene::Active().Clear();
        engine::Routines::Clear();
        engine::Debug::SetEcho(true);
    }

    // True only on an exact match of type and whole text.
    bool Logged(engine::LogType type, const std::string& text) const {
        for (auto& [t, m] : console)
            if (t == type && m == text) return true;
        return false;
    }

    struct Line {
        engine::LogType type;
        std::string text;
    };
    std::vector<Line> console;
    engine::headless::HeadlessDriver driver;

private:
    engine::Event<const std::string&, const std::string&, engine::LogType>::Token token_;
};
