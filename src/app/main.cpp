#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/PrefsCommand.h"
#include "game/StartScene.h"
#include "core/Utils.h"
#include "engine/Engine.h"
#include "engine/Audio.h"
#include "engine/AudioBridge.h"
#include "engine/audio/Audio.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/sdl/Window.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

// The loop without a window. With a stop condition it runs on simulated time as fast as it can;
// otherwise it keeps real time until interrupted.
int RunHeadless(const CommandLine& cl, bool paced) {
    engine::headless::HeadlessDriver driver(1.0 / 60.0);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    while (!g_stop && !engine::Application::isQuitting()) {
        if (cl.frames && driver.frames() >= *cl.frames) break;
        if (cl.seconds && driver.simulatedSeconds() + 1e-9 >= *cl.seconds) break;
        driver.Step();
        if (paced) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    engine::Scene::Active().Clear();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!cl.Parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::fprintf(stderr, "bingo: %s\n%s", error.c_str(), CommandLine::Usage());
        return 2;
    }
    if (cl.help) {
        std::printf("%s", CommandLine::Usage());
        return 0;
    }
    if (cl.version) {
        std::printf("%s %s\n", engine::Application::productName().c_str(),
                    engine::Application::version().c_str());
        return 0;
    }
    if (cl.dataDir) engine::Application::persistentDataPath(*cl.dataDir);
    if (!cl.rest.empty() && cl.rest[0] == "prefs")
        return RunPrefsCommand(std::vector<std::string>(cl.rest.begin() + 1, cl.rest.end()), stdout, stderr);
    if (!cl.rest.empty()) {
        std::fprintf(stderr, "bingo: unknown command '%s'\n%s", cl.rest[0].c_str(), CommandLine::Usage());
        return 2;
    }
    if (cl.seed) engine::Random::InitState(*cl.seed);
    if (cl.now) engine::Clock::SetManual(*engine::DateTime::Parse(*cl.now));
    // Opened before anything reads the player's state; without it the run keeps nothing.
    engine::PlayerPrefs::Open(engine::Application::persistentDataPath());

    if (cl.logAnalytics)
        Utils::SetAnalyticsSink([](const std::string& key, const Utils::AnalyticsMap& values) {
            std::string line = "analytics " + key + " {";
            bool first = true;
            for (auto& [k, v] : values) {
                line += (first ? "" : ", ") + k + ": " + v;
                first = false;
            }
            engine::Debug::Log(line + "}");
        });

    bool bounded = cl.frames || cl.seconds;
    engine::Application::targetFrameRate(60);
    engine::audio::Audio::Init(!cl.headless);
    engine::InstallSoundMixer();
    BuildStartScene();
    int rc = 0;
    if (cl.headless) {
        rc = RunHeadless(cl, !bounded);
    } else {
        engine::sdl::Window::Options options;
        options.title = engine::Application::productName();
        rc = engine::sdl::RunWindowed(options, cl.frames ? long(*cl.frames) : 0);
        engine::Scene::Active().Clear();
    }
    engine::Audio::SetMixer(nullptr);
    engine::audio::Audio::Shutdown();
    engine::PlayerPrefs::Close();
    return rc;
}
