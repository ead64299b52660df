// The software renderer on a busy frame: 500 pictures (some rotated, some filled, some greyed) and
// 100 labels, at the window's default size and at the full canvas size; labels upright and turned.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "BenchGame.h"
#include "engine/draw/SceneDraw.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprites.h"
#include "game/bingo/BaseBingoGame.h"

using namespace engine;
using namespace engine::render;

namespace {

// The painter's, not the interface's of the same names.
using Text = engine::render::Text;
using Image = engine::render::Image;

DrawList BusyFrame() {
    static const char* kSprites[] = {"Texture/items/coin",
                                     "Texture/items/qiu11",
                                     "Texture/ui/cell",
                                     "Texture/ui/button_green",
                                     "Texture/items/key",
                                     "Texture/ui/panel",
                                     "",
                                     "Texture/ui/star"};
    DrawList list;
    list.Add(Quad::Rect(0, 0, kCanvasWidth, kCanvasHeight, Color::white(), "Texture/bg/bj"));
    for (int i = 0; i < 499; ++i) {
        float x = float((i * 97) % 980), y = float((i * 53) % 1800), s = 60 + float(i % 5) * 30;
        Quad q = Quad::Rect(x, y, s, s, Color{1, 1, 1, i % 7 == 0 ? 0.6f : 1.f}, kSprites[i % 8]);
        if (i % 11 == 0) {  // turned
            float a = float(i), c = std::cos(a) * s / 2, d = std::sin(a) * s / 2;
            Vector2 m{x + s / 2, y + s / 2};
            q.corners = {m + Vector2{-c + d, -d - c}, m + Vector2{-c - d, -d + c}, m + Vector2{c - d, d + c},
                         m + Vector2{c + d, d - c}};
        }
        if (i % 13 == 0) q.fillAmount = 0.4f, q.fillMethod = FillMethod::Radial360;
        if (i % 17 == 0) q.grey = true;
        list.Add(q);
    }
    for (int i = 0; i < 100; ++i) {
        Text t;
        t.text = i % 3 ? std::to_string(i * 137)
                       : "Collect <color=#FFD23F>" + std::to_string(i) + "</color> coins";
        t.rect = {float((i * 71) % 900), float((i * 181) % 1800), 180, 60};
        t.fontSize = 28 + float(i % 4) * 6;
        t.color = Color::white();
        t.bold = i % 2 == 0;
        list.Add(t);
    }
    return list;
}

// The list painted whole again and again, as if everything had moved each time; pictures and
// characters are made on the first paint, not timed.
void TimeWholeRepaints(benchmark::State& state, const DrawList& list, SoftwareRenderer& renderer, Image& target) {
    renderer.Render(list, target);
    for (auto _ : state) {
        renderer.Invalidate();
        renderer.Render(list, target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
}

void BM_RenderBusyFrame(benchmark::State& state) {
    DrawList list = BusyFrame();
    Image target(int(state.range(0)), int(state.range(1)));
    SpriteLibrary::Shared().FitRecipesTo(Viewport::Fit(target.width, target.height).scale);  // as the window does
    SoftwareRenderer renderer;
    renderer.threads = int(state.range(2));
    TimeWholeRepaints(state, list, renderer, target);
    state.counters["kept_MiB"] = double(renderer.keptNow()) / (1 << 20);
    state.SetLabel(state.range(2) == 1 ? "500 quads + 100 texts, one thread"
                                       : "500 quads + 100 texts, up to 4 threads");
}
BENCHMARK(BM_RenderBusyFrame)
    ->Args({540, 960, 1})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The busy frame painted whole with nothing kept: every picture filtered, tinted and edged anew, as
// the first frame of a screen (or one where everything moved) costs.
void BM_RenderBusyFrameStraight(benchmark::State& state) {
    DrawList list = BusyFrame();
    Image target(540, 960);
    SpriteLibrary::Shared().FitRecipesTo(0.5f);
    SoftwareRenderer renderer;
    renderer.threads = 1;
    renderer.keptBytes = 0;
    TimeWholeRepaints(state, list, renderer, target);
    state.SetLabel("500 quads + 100 texts, nothing kept, one thread");
}
BENCHMARK(BM_RenderBusyFrameStraight)->Unit(benchmark::kMillisecond)->UseRealTime();

// A hundred wheel-cell labels on the backdrop, upright (0) or turned to every angle (1): what turning
// the letters costs over drawing them upright.
void BM_RenderWheelLabels(benchmark::State& state) {
    DrawList list;
    list.Add(Quad::Rect(0, 0, kCanvasWidth, kCanvasHeight, Color::white(), "Texture/bg/bj"));
    for (int i = 0; i < 100; ++i) {
        Text t;
        t.text = "x" + std::to_string(1 + i % 4) + "." + std::to_string(i % 10);
        t.rect = {float((i * 71) % 900), float((i * 181) % 1800), 180, 70};
        t.fontSize = 56;
        t.color = Color::white();
        t.bold = true;
        t.rotation = state.range(0) ? float(i * 45 + 10) : 0.f;
        list.Add(t);
    }
    Image target(540, 960);
    SpriteLibrary::Shared().FitRecipesTo(0.5f);
    SoftwareRenderer renderer;
    renderer.threads = 1;
    TimeWholeRepaints(state, list, renderer, target);
    state.SetLabel(state.range(0) ? "100 turned labels, one thread" : "100 upright labels, one thread");
}
BENCHMARK(BM_RenderWheelLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Painting a recipe into a picture: the cost of a sprite's first use.
void BM_RasterizeRecipe(benchmark::State& state) {
    SpriteSpec spec;
    spec.kind = "ball";
    spec.size = {120, 120};
    spec.label = "B";
    Recipe r = BuildRecipe(spec);
    for (auto _ : state) benchmark::DoNotOptimize(Rasterize(r, 1));
}
BENCHMARK(BM_RasterizeRecipe)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The busy frame once more, unchanged: nothing is painted.
void BM_RenderBusyFrameUnchanged(benchmark::State& state) {
    DrawList list = BusyFrame();
    Image target(540, 960);
    SpriteLibrary::Shared().FitRecipesTo(0.5f);
    SoftwareRenderer renderer;
    renderer.threads = 1;
    renderer.Render(list, target);
    for (auto _ : state) {
        renderer.Render(list, target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
    state.counters["pixels"] = double(renderer.damagedPixels());
}
BENCHMARK(BM_RenderBusyFrameUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A running four-card game as the window paints it: 240 frames of draw lists recorded from the game
// (calls every half second, dollar and coin flights on their way to the top bar), painted one after
// another at 540 x 960 on one thread; "whole" repaints every frame from scratch, "changed" repaints
// what differs from the frame before.
std::vector<DrawList>& GameFrames() {
    static std::vector<DrawList> frames = [] {
        std::vector<DrawList> out;
        BenchGame bench("render", 4);
        GamePanel* game = bench.game;
        game->ballCount = 1000000;
        for (long frame = 0; frame < 240; ++frame) {
            if (frame % 30 == 0) {
                if (game->leftCallBalls.size() < 10) game->RestartGame();
                game->CallBallClick();
                GameData::CollectAward(1, 0.1);
                GameData::CollectAward(2, 500);
            }
            bench.driver.Step();
            DrawList list;
            BuildDrawList(list);
            out.push_back(std::move(list));
        }
        return out;
    }();
    return frames;
}

void BM_RenderFourCardGame(benchmark::State& state) {
    std::vector<DrawList>& frames = GameFrames();
    Image target(540, 960);
    SpriteLibrary::Shared().FitRecipesTo(0.5f);
    SoftwareRenderer renderer;
    renderer.threads = int(state.range(0));
    for (auto& f : frames) renderer.Render(f, target);  // pictures and characters made, not timed
    size_t k = 0;
    long long pixels = 0;
    for (auto _ : state) {
        if (state.range(1)) renderer.Invalidate();
        renderer.Render(frames[k], target);
        pixels += renderer.damagedPixels();
        k = (k + 1) % frames.size();
        benchmark::DoNotOptimize(target.pixels.data());
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
    state.counters["commands"] = double(frames.back().size());
    state.counters["kept_MiB"] = double(renderer.keptNow()) / (1 << 20);
    state.SetLabel(std::string(state.range(1) ? "whole" : "changed") +
                   (state.range(0) == 1 ? ", one thread" : ", up to 4 threads"));
}
BENCHMARK(BM_RenderFourCardGame)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The called numbers of a four-card game pulsing, nothing else moving: two turns of the pulse's
// ticks (every 50 ms), painted over and over at 540 x 960 on one thread. "boxes kept" copies a
// tick's boxes once they came round before; "painted" paints them every time.
void BM_RenderPulseTick(benchmark::State& state) {
    static std::vector<DrawList> frames = [] {
        std::vector<DrawList> out;
        BenchGame bench("render", 4);
        GamePanel* game = bench.game;
        game->ballCount = 1000000;
        for (int i = 0; i < 12; ++i) {
            game->CallBallClick();
            for (int s = 0; s < 150; ++s) bench.driver.Step();
        }
        for (int tick = 0; tick < 32; ++tick) {
            for (int s = 0; s < 3; ++s) bench.driver.Step();
            DrawList list;
            BuildDrawList(list);
            out.push_back(std::move(list));
        }
        return out;
    }();
    Image target(540, 960);
    SpriteLibrary::Shared().FitRecipesTo(0.5f);
    SoftwareRenderer renderer;
    renderer.threads = 1;
    renderer.keptBoxBytes = state.range(0) ? -1 : 0;
    for (int turn = 0; turn < 3; ++turn)
        for (auto& f : frames) renderer.Render(f, target);  // kept as a running game would have
    size_t k = 0;
    long long pixels = 0, copied = 0;
    for (auto _ : state) {
        renderer.Render(frames[k], target);
        pixels += renderer.damagedPixels();
        copied += renderer.boxesCopied();
        k = (k + 1) % frames.size();
        benchmark::DoNotOptimize(target.pixels.data());
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
    state.counters["copied"] = benchmark::Counter(double(copied), benchmark::Counter::kAvgIterations);
    state.SetLabel(state.range(0) ? "boxes kept" : "painted");
}
BENCHMARK(BM_RenderPulseTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One number daubed on a still four-card game: a daub mark appears over one card number, and goes
// again; each frame differs from the one before by that mark alone.
void BM_RenderDaubFrame(benchmark::State& state) {
    DrawList still = GameFrames().back();
    DrawList daubed;
    bool placed = false;
    for (const Command& c : still.commands()) {
        std::visit([&](const auto& cmd) {
            using T = std::decay_t<decltype(cmd)>;
            if constexpr (std::is_same_v<T, PushClip>)
                daubed.PushClipRect(cmd.rect);
            else if constexpr (std::is_same_v<T, PopClip>)
                daubed.PopClipRect();
            else
                daubed.Add(cmd);
            if constexpr (std::is_same_v<T, Text>) {
                if (!placed && cmd.text == "7") {
                    daubed.Add(Quad::Rect(cmd.rect.x, cmd.rect.y, cmd.rect.w, cmd.rect.h, Color{1, 1, 1, 0.9f},
                                          "Texture/items/qiu11"));
                    placed = true;
                }
            }
        }, c);
    }
    Image target(540, 960);
    SpriteLibrary::Shared().FitRecipesTo(0.5f);
    SoftwareRenderer renderer;
    renderer.threads = 1;
    renderer.Render(still, target);
    renderer.Render(daubed, target);
    long long pixels = 0;
    bool on = false;
    for (auto _ : state) {
        renderer.Render(on ? still : daubed, target);
        on = !on;
        pixels += renderer.damagedPixels();
        benchmark::DoNotOptimize(target.pixels.data());
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
    state.SetLabel(placed ? "one daub, one thread" : "no number 7 found: nothing daubed");
}
BENCHMARK(BM_RenderDaubFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
