// A scratch card's drag, one frame at a time: a finger moving 25 canvas units a frame (1,500 a
// second) over an 810 x 810 cover with the game's brush of 80.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/core/Debug.h"
#include "engine/draw/SceneDraw.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/ScratchMask.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {

ScratchMask* BuildCard() {
    Scene::Active().Clear();
    auto* canvas = GameObject::Create("Canvas");
    canvas->transform().anchorMin({0, 0});
    canvas->transform().anchorMax({1, 1});
    canvas->transform().sizeDelta({0, 0});
    canvas->AddComponent<Canvas>();
    auto* card = GameObject::Create("Card", canvas);
    card->transform().sizeDelta({900, 900});
    card->AddComponent<Image>();
    auto* go = GameObject::Create("Cover", canvas);
    go->transform().sizeDelta({810, 810});
    auto* mask = go->AddComponent<ScratchMask>();
    mask->brushRadius(80);
    mask->cover("Texture/scratch/cover");
    mask->Sync();
    return mask;
}

// The finger's path in the cover's local space: rows from left to right and back, 25 units a frame.
struct Finger {
    float x = -405, y = 360, dir = 1;
    Vector2 Step() {
        x += 25 * dir;
        if (x > 405 || x < -405) {
            dir = -dir;
            x += 25 * dir;
            y -= 120;
            if (y < -405) y = 360;
        }
        return {x, y};
    }
};

// One frame of the drag: the finger moves on and the brush erases along its segment. The cover is
// made whole again every 200 frames (not timed, with `untimed` run then too), so the brush keeps
// finding cover to take off.
struct Drag {
    explicit Drag(ScratchMask* m) : mask(m) {}
    ScratchMask* mask;
    Finger finger;
    Vector2 last = finger.Step();
    long frame = 0;
    template <class Untimed>
    void Frame(benchmark::State& state, Untimed untimed) {
        if (++frame % 200 == 0) {
            state.PauseTiming();
            mask->Clear();
            untimed();
            state.ResumeTiming();
        }
        Vector2 next = finger.Step();
        mask->Erase(last, next);
        last = next;
    }
};

// The stroke segment and the erased-fraction update, as a drag event makes them.
void BM_ScratchDragStroke(benchmark::State& state) {
    Debug::SetEcho(false);
    ScratchMask* mask = BuildCard();
    int reports = 0;
    mask->onProgress += [&](float) { ++reports; };
    Drag drag{mask};
    for (auto _ : state) {
        drag.Frame(state, [] {});
        benchmark::DoNotOptimize(mask->progress());
    }
    state.counters["reports"] = benchmark::Counter(double(reports), benchmark::Counter::kAvgIterations);
    Scene::Active().Clear();
}
BENCHMARK(BM_ScratchDragStroke)->Unit(benchmark::kMicrosecond);

// The same frame with what drawing it adds: the stroke, the draw list, and the cover's picture redone
// where the stroke changed it (the painting itself is the renderer's benchmark).
void BM_ScratchDragFrameDrawList(benchmark::State& state) {
    Debug::SetEcho(false);
    ScratchMask* mask = BuildCard();
    render::DrawList list;
    BuildDrawList(list);  // the cover's picture is made on first use, not timed
    Drag drag{mask};
    for (auto _ : state) {
        drag.Frame(state, [&] { BuildDrawList(list); });
        BuildDrawList(list);
        benchmark::DoNotOptimize(list.commands().data());
    }
    Scene::Active().Clear();
}
BENCHMARK(BM_ScratchDragFrameDrawList)->Unit(benchmark::kMicrosecond);

// The whole drawn frame of a drag at the window's size, one thread: stroke, draw list, painting.
void BM_ScratchDragFrameDrawn(benchmark::State& state) {
    Debug::SetEcho(false);
    ScratchMask* mask = BuildCard();
    render::SoftwareRenderer renderer;
    renderer.threads = 1;
    render::Image target(540, 960);
    render::DrawList list;
    BuildDrawList(list);
    renderer.Render(list, target);
    Drag drag{mask};
    for (auto _ : state) {
        drag.Frame(state, [] {});
        BuildDrawList(list);
        renderer.Render(list, target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
    Scene::Active().Clear();
}
BENCHMARK(BM_ScratchDragFrameDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
