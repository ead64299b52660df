// The bot's throughput: a new player's first ten games from the first launch (the tutorial's
// one-card game, then games of 1, 2 or 4 cards, waiting on simulated time for cards to refill),
// as `bingo --autoplay 10 --cards N` plays them. Rates are per wall-clock second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/Autoplay.h"
#include "core/EvtCenter.h"
#include "core/TimerManager.h"
#include "data/ConfigMgr.h"
#include "engine/Engine.h"
#include "engine/core/DateTime.h"
#include "engine/core/Random.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "game/StartScene.h"

namespace {

void BM_Autoplay(benchmark::State& state) {
    namespace fs = std::filesystem;
    const int cards = static_cast<int>(state.range(0));
    fs::path dir = fs::temp_directory_path() / ("bingo-autoplay-bench-" + std::to_string(::getpid()));
    engine::Debug::SetEcho(false);
    double games = 0, simulated = 0, frames = 0;
    for (auto _ : state) {
        fs::remove_all(dir);
        engine::PlayerPrefs::Open(dir.string());
        engine::Clock::SetManual(engine::DateTime(2026, 3, 4, 10, 0, 0));
        engine::Random::InitState(7);
        engine::Scene::Active().Clear();
        engine::Runtime::ResetTime();
        EvtCenter::evtCenter.reset();
        BuildStartScene();
        engine::headless::HeadlessDriver driver;
        autoplay::Options options;
        options.games = 10;
        options.cards = cards;
        auto out = autoplay::Run(options, driver);
        if (!out.ok) state.SkipWithError(out.error.c_str());
        games += out.summary.games;
        simulated += out.summary.sim_seconds;
        frames += static_cast<double>(out.summary.frames);
        engine::Scene::Active().Clear();
        engine::DOTween::Clear();
        TimerManager::StopAllTimer();
        ConfigMgr::Instance()->ClearConfig();
        engine::PlayerPrefs::Close();
    }
    engine::Clock::ClearManual();
    fs::remove_all(dir);
    state.counters["games_per_s"] = benchmark::Counter(games, benchmark::Counter::kIsRate);
    state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Autoplay)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
