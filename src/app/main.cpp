#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/GameLog.h"
#include "app/PrefsCommand.h"
#include "app/Script.h"
#include "core/Analytics.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBridge.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FrameStats.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/render/Frame.h"
#include "engine/render/Image.h"
#include "engine/sdl/Window.h"
#include "engine/storage/FolderLock.h"
#include "game/StartScene.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_signal = 0;
void OnSignal(int sig) {
    g_signal = sig;
    g_stop = 1;
}

// A script is a small text file: a folder, a device or a pipe is refused before it is read.
constexpr off_t kMaxScriptBytes = 1 << 20;

constexpr double kFrameTime = 1.0 / 60.0;
// A screenshot without --frames or --seconds shows the game this long after start-up: the home
// screen, a second after the loading screen (2 s) has given way to it.
constexpr double kScreenshotSeconds = 3.0;

// Writes the current frame; false with one line on stderr when it cannot.
bool TakeScreenshot(const std::string& file) {
    try {
        engine::render::SaveScreenshot(file);
        return true;
    } catch (const engine::render::ImageError& e) {
        std::fprintf(stderr, "bingo: no screenshot: %s\n", e.what());
        return false;
    }
}

// The loop without a window. With a stop condition it runs on simulated time as fast as it can;
// otherwise it keeps real time until interrupted.
int RunHeadless(const CommandLine& cl) {
    engine::headless::HeadlessDriver driver(kFrameTime);
    std::optional<double> seconds = cl.seconds;
    if (cl.screenshot && !cl.frames && !seconds) seconds = kScreenshotSeconds;
    bool paced = !cl.frames && !seconds;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    while (!g_stop && !engine::Application::isQuitting()) {
        if (cl.frames && driver.frames() >= *cl.frames) break;
        if (seconds && driver.simulatedSeconds() + 1e-9 >= *seconds) break;
        driver.Step();
        if (paced) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    if (cl.screenshot && !TakeScreenshot(*cl.screenshot)) return 1;
    return 0;
}

int RunScriptFile(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        std::fprintf(stderr, "bingo: cannot read the script %s\n", file.c_str());
        return script::kMalformed;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "bingo: cannot read the script %s: not a regular file\n", file.c_str());
        return script::kMalformed;
    }
    if (st.st_size > kMaxScriptBytes) {
        std::fprintf(stderr, "bingo: cannot read the script %s: larger than %ld bytes\n", file.c_str(),
                     static_cast<long>(kMaxScriptBytes));
        return script::kMalformed;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bingo: cannot read the script %s\n", file.c_str());
        return script::kMalformed;
    }
    // Read no more than the limit, even if the file grows meanwhile.
    std::string text(static_cast<size_t>(kMaxScriptBytes) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > static_cast<size_t>(kMaxScriptBytes) || in.bad()) {
        std::fprintf(stderr, "bingo: cannot read the script %s\n", file.c_str());
        return script::kMalformed;
    }
    engine::headless::HeadlessDriver driver(kFrameTime);
    return script::Run(text, driver, stdout, stderr);
}

// The bot's games: one JSON line on stdout, the reason on stderr when the run stopped early.
int RunAutoplay(const CommandLine& cl) {
    engine::headless::HeadlessDriver driver(kFrameTime);
    autoplay::Options options;
    options.games = *cl.autoplay;
    options.cards = cl.cards.value_or(1);
    options.verbose = cl.verbose;
    options.autoDaub = cl.autoDaub;
    options.interrupted = &g_stop;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    autoplay::Outcome outcome = autoplay::Run(options, driver);
    std::printf("%s\n", outcome.summary.ToJson().c_str());
    std::fflush(stdout);
    if (outcome.ok) return 0;
    if (outcome.interrupted) {
        std::fprintf(stderr, "bingo: autoplay: %s (%s)\n", outcome.error.c_str(),
                     g_signal == SIGINT ? "SIGINT" : "SIGTERM");
        return 1;
    }
    std::fprintf(stderr, "bingo: autoplay: %s\n", outcome.error.c_str());
    return 1;
}

// A fresh, empty folder for a player who exists for one run; empty on failure.
std::filesystem::path MakeTempDataDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "bingo-autoplay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

int RunInWindow(engine::sdl::Window& window, const CommandLine& cl) {
    engine::sdl::RunOptions run;
    if (cl.frames) run.maxFrames = *cl.frames;
    if (cl.seconds) run.maxSeconds = *cl.seconds;
    bool shot = false, shotFailed = false;
    if (cl.screenshot) {
        if (!cl.frames && !cl.seconds) run.maxSeconds = kScreenshotSeconds;
        run.atEnd = [&] {
            shot = true;
            shotFailed = !TakeScreenshot(*cl.screenshot);
        };
    }
    int rc = engine::sdl::Run(window, run);
    if (cl.screenshot && !shot) {
        std::fprintf(stderr, "bingo: no screenshot: the game ended before its frame was due\n");
        return 1;
    }
    return rc != 0 ? rc : shotFailed ? 1 : 0;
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
    // The terminal shows warnings and errors; the game's own lines go to its log file.
    engine::Debug::SetEchoLog(cl.verbose);
    // --jobs: each worker goes on from here as a run of its own share; the parent merges them.
    if (cl.autoplay && cl.jobs.value_or(1) > 1 && cl.rest.empty()) {
        int status = 0;
        auto share = autoplay::SplitIntoWorkers(*cl.jobs, *cl.autoplay, cl.seed, status);
        if (!share) return status;
        cl.autoplay = share->games;
        cl.seed = share->seed;
    }
    if (cl.dataDir) engine::Application::persistentDataPath(*cl.dataDir);
    // Without a data folder the bot plays a new player in a folder of its own, removed at the end.
    std::filesystem::path tempData;
    if (cl.autoplay && !cl.dataDir && cl.rest.empty()) {
        tempData = MakeTempDataDir();
        if (tempData.empty()) {
            std::fprintf(stderr, "bingo: cannot make a temporary data folder for the bot\n");
            return 1;
        }
        engine::Application::persistentDataPath(tempData.string());
    }
    if (!cl.rest.empty() && cl.rest[0] == "prefs")
        return RunPrefsCommand(std::vector<std::string>(cl.rest.begin() + 1, cl.rest.end()), stdout, stderr);
    if (!cl.rest.empty()) {
        std::fprintf(stderr, "bingo: unknown command '%s'\n%s", cl.rest[0].c_str(), CommandLine::Usage());
        return 2;
    }
    if (cl.seed) engine::Random::InitState(*cl.seed);
    if (cl.now)
        engine::Clock::SetManual(*engine::DateTime::Parse(*cl.now));
    else if (cl.autoplay)
        engine::Clock::SetManual(engine::Clock::Now());  // the bot's days pass on game time
    bool headless = cl.headless || cl.script || cl.autoplay;

    // The window first: without a display that is the one thing to say.
    engine::sdl::Window window;
    if (!headless) {
        engine::sdl::Window::Options options;
        options.title = engine::Application::productName();
        options.fitToDisplay = true;
        options.placeFile = engine::Application::configPath() + "/window.json";
        std::string why;
        if (!window.Open(options, why)) {
            std::fprintf(stderr, "bingo: %s\n", why.c_str());
            return 1;
        }
    }

    // One game per data folder: two would overwrite each other's winnings.
    const std::string dataDir = engine::Application::persistentDataPath();
    pid_t holder = 0;
    std::string why;
    switch (engine::FolderLock::Acquire(dataDir, holder, why)) {
        case engine::FolderLock::Result::Taken:
            break;
        case engine::FolderLock::Result::Busy:
            std::fprintf(stderr, "bingo: the data folder %s is in use by another game (process %s)\n",
                         dataDir.c_str(), holder ? std::to_string(holder).c_str() : "unknown");
            return 1;
        case engine::FolderLock::Result::Failed:
            std::fprintf(stderr, "bingo: cannot use the data folder %s: %s\n", dataDir.c_str(), why.c_str());
            return 1;
    }
    // The bot keeps no log file: its player's folder is usually gone at the end, and a million games'
    // lines would cost more than the games.
    if (!cl.autoplay && !gamelog::Open(why)) engine::Debug::LogWarning("no game log: " + why);

    // Opened before anything reads the player's state. Without it nothing won would be kept, so the
    // game does not start (the reason is on the console). The bot's player of one run (no
    // --data-dir) is the exception: its folder goes at the end, so its store stays in memory rather
    // than pay a disk sync for every frame that wins something.
    // The bot's player on a --data-dir keeps what it won through a kill, not a power cut: a disk
    // sync every frame that wins something made it many times slower than its own work.
    if (cl.autoplay) engine::PlayerPrefs::SetDurability(engine::PlayerPrefs::Durability::System);
    if (tempData.empty() && !engine::PlayerPrefs::Open(dataDir)) {
        std::fprintf(stderr, "bingo: the player's data cannot be kept in %s; not starting\n",
                     dataDir.c_str());
        return 1;
    }

    if (cl.logAnalytics)
        Utils::SetAnalyticsSink([](const std::string& key, const Utils::AnalyticsMap& values) {
            std::string line = "analytics " + key + " {";
            bool first = true;
            for (auto& [k, v] : values) {
                line += (first ? "" : ", ") + k + ": " + v;
                first = false;
            }
            // Asked for on the command line, so printed whatever the console shows.
            std::fprintf(stderr, "%s}\n", line.c_str());
        });

    if (cl.frameStats) engine::FrameStats::Enable();
    engine::Application::targetFrameRate(60);
    engine::audio::Audio::Init(!headless);
    engine::InstallSoundMixer();
    BuildStartScene(cl.language.value_or(""));
    int rc = 0;
    if (cl.script)
        rc = RunScriptFile(*cl.script);
    else if (cl.autoplay)
        rc = RunAutoplay(cl);
    else if (headless)
        rc = RunHeadless(cl);
    else
        rc = RunInWindow(window, cl);
    if (cl.frameStats) std::fputs(engine::FrameStats::Report().c_str(), stderr);
    engine::Scene::Active().Clear();
    engine::Audio::SetMixer(nullptr);
    engine::audio::Audio::Shutdown();
    engine::PlayerPrefs::Close();
    gamelog::Close();
    engine::FolderLock::Release();
    if (!tempData.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempData, ec);
    }
    // A bot stopped by a signal ends as the signal would have ended it, after its summary.
    if (cl.autoplay && g_signal) {
        std::signal(g_signal, SIG_DFL);
        std::raise(g_signal);
    }
    return rc;
}
