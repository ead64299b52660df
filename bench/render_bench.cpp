// The software renderer on a busy frame: 500 pictures (some rotated, some filled, some greyed) and
// 100 labels, at the window's default size and at the full canvas size; labels upright and turned.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprites.h"

using namespace engine;
using namespace engine::render;

namespace {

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

void BM_RenderBusyFrame(benchmark::State& state) {
    DrawList list = BusyFrame();
    Image target(int(state.range(0)), int(state.range(1)));
    SoftwareRenderer renderer;
    renderer.threads = int(state.range(2));
    renderer.Render(list, target);  // pictures and characters are made on first use, not timed
    for (auto _ : state) {
        renderer.Render(list, target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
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
    SoftwareRenderer renderer;
    renderer.threads = 1;
    renderer.Render(list, target);
    for (auto _ : state) {
        renderer.Render(list, target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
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
