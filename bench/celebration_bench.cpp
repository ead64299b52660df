// One whole frame of a four-card game as the window shows it (the engine's frame, the draw list,
// painted in software at 540 x 960 on one thread), without (0) and with (1) the celebrations running:
// a full card's shower, a line's confetti on every card and a coin burst on the top bar, started
// again before they end so that every timed frame carries them. Without them the painter has
// nothing new to paint, so (2) paints the same frame whole every time, for a frame where everything
// moved. The frame budget is 16.7 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchGame.h"
#include "engine/render/Frame.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprites.h"
#include "engine/render/Viewport.h"
#include "engine/ui/Particles.h"
#include "engine/ui/Ui.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/home/Celebration.h"

namespace {

size_t Celebrate(GamePanel& game) {
    engine::GameObject& fx = *game.gameObject();
    size_t particles = 0;
    for (auto& card : game.cards()) {
        if (!card) continue;
        std::vector<engine::Vector3> row;
        for (int id = 1; id <= 5; ++id) row.push_back(card->Cell(id)->gameObject()->transform().position());
        particles += Celebration::Line(fx, row)->aliveCount();
    }
    auto& first = game.cards().front();
    engine::Vector3 a = first->Cell(1)->gameObject()->transform().position();
    engine::Vector3 b = first->Cell(25)->gameObject()->transform().position();
    particles += Celebration::FullCard(fx, (a + b) * 0.5f, {500, 600})->aliveCount();
    particles += Celebration::CoinBurst(fx, {540, 1850, 0}, 2)->aliveCount();
    return particles;
}

void BM_GameFrameWithCelebration(benchmark::State& state) {
    BenchGame bench("celebration", 4);
    GamePanel* game = bench.game;
    engine::render::SoftwareRenderer renderer;
    renderer.threads = 1;
    engine::render::Image target(540, 960);
    engine::render::SpriteLibrary::Shared().FitRecipesTo(
        engine::render::Viewport::Fit(target.width, target.height).scale);
    engine::render::DrawList list;
    const bool celebrate = state.range(0) == 1, whole = state.range(0) == 2;
    size_t started = 0;
    long frame = 0;
    bench.driver.Step();
    engine::render::DrawScene(list);
    renderer.Render(list, target);  // pictures are made on first use, not timed
    for (auto _ : state) {
        if (celebrate && frame % 60 == 0) started = Celebrate(*game);
        bench.driver.Step();
        engine::render::DrawScene(list);
        if (whole) renderer.Invalidate();
        renderer.Render(list, target);
        benchmark::DoNotOptimize(target.pixels.data());
        ++frame;
    }
    size_t alive = 0;
    for (auto* ps : engine::GameObject::FindObjectsOfType<engine::ParticleSystem>())
        alive += ps->aliveCount();
    state.counters["particles_started"] = double(started);
    state.counters["particles_alive_at_end"] = double(alive);
    state.counters["commands"] = double(list.size());
    state.SetLabel(celebrate ? "4 cards, celebrations running"
                   : whole   ? "4 cards, no celebration, painted whole"
                             : "4 cards, no celebration");
}
BENCHMARK(BM_GameFrameWithCelebration)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A one-card game with a full card's shower always running, stepped and turned into its draw list
// (no painting): what the particles add before the painter.
void BM_ParticleStepAndDrawList(benchmark::State& state) {
    BenchGame bench("particles", 1);
    engine::GameObject& fx = *bench.game->gameObject();
    engine::render::DrawList list;
    long frame = 0;
    for (auto _ : state) {
        if (frame % 60 == 0) Celebration::FullCard(fx, {540, 900, 0}, {500, 600});
        bench.driver.Step();
        engine::render::DrawScene(list);
        benchmark::DoNotOptimize(list.commands().data());
        ++frame;
    }
}
BENCHMARK(BM_ParticleStepAndDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
