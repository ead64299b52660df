// One frame of an interface scene of about 500 nodes, headless: update, layout, hit test.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGame.h"
#include "engine/Engine.h"
#include "engine/core/Debug.h"
#include "engine/draw/SceneDraw.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/Ui.h"
#include "game/bingo/BaseBingoGame.h"

using namespace engine;

namespace {

// A full-screen canvas with a header of buttons and a scroll list of 122 rows of 4 parts each: 500 nodes.
GameObject* BuildScene() {
    Scene::Active().Clear();
    auto* canvas = GameObject::Create("Canvas");
    canvas->transform().anchorMin({0, 0});
    canvas->transform().anchorMax({1, 1});
    canvas->transform().sizeDelta({0, 0});
    canvas->AddComponent<Canvas>();
    auto* header = GameObject::Create("Header", canvas);
    header->transform().sizeDelta({1080, 200});
    header->AddComponent<HorizontalLayoutGroup>()->spacing(10);
    for (int i = 0; i < 8; ++i) {
        auto* b = GameObject::Create("B" + std::to_string(i), header);
        b->transform().sizeDelta({120, 120});
        b->AddComponent<Image>();
        b->AddComponent<Button>();
    }
    auto* view = GameObject::Create("View", canvas);
    view->transform().sizeDelta({1000, 1400});
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    auto* content = GameObject::Create("Content", view);
    content->transform().anchorMin({0, 1});
    content->transform().anchorMax({1, 1});
    content->transform().pivot({0.5f, 1});
    content->AddComponent<VerticalLayoutGroup>()->spacing(8);
    content->AddComponent<ContentSizeFitter>()->verticalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content(content);
    for (int r = 0; r < 122; ++r) {
        auto* row = GameObject::Create("Row" + std::to_string(r), content);
        row->transform().sizeDelta({1000, 120});
        row->AddComponent<Image>();
        auto* icon = GameObject::Create("Icon", row);
        icon->AddComponent<Image>()->spritePath("Texture/items/qiu11");
        auto* label = GameObject::Create("Label", row);
        label->AddComponent<Text>()->text("Row " + std::to_string(r));
        auto* buy = GameObject::Create("Buy", row);
        buy->AddComponent<Image>();
        buy->AddComponent<Button>();
    }
    return canvas;
}

void BM_UiFrame(benchmark::State& state) {
    Debug::SetEcho(false);
    BuildScene();
    std::vector<DrawItem> items;
    int frame = 0;
    for (auto _ : state) {
        // A tap every frame, delivered in the input phase, then the whole frame with its layout pass.
        Vector2 p{540.0f, 900.0f + static_cast<float>(frame++ % 40)};
        EventSystem::PointerDown(p, 1);
        EventSystem::PointerUp(p, 1);
        Runtime::Frame(1.0 / 60);
        UiScene::Collect(items);
        benchmark::DoNotOptimize(UiScene::Raycast(p, items));
    }
    int nodes = 0;
    Scene::Active().ForEachObject([&](GameObject&) { ++nodes; }, true);
    state.counters["nodes"] = nodes;
    Scene::Active().Clear();
    EventSystem::Reset();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

// The layout pass: with nothing marked dirty (what most frames cost), and every layout of the scene
// run again (what a change at the canvas costs, and what every pass cost before dirty marks).
void BM_UiLayoutPass(benchmark::State& state) {
    Debug::SetEcho(false);
    GameObject* canvas = BuildScene();
    LayoutRebuilder::RebuildAll();
    const bool all = state.range(0) != 0;
    for (auto _ : state) {
        if (all)
            LayoutRebuilder::ForceRebuildLayoutImmediate(*canvas);
        else
            LayoutRebuilder::RebuildAll();
    }
    state.SetLabel(all ? "every layout" : "nothing dirty");
    Scene::Active().Clear();
}
BENCHMARK(BM_UiLayoutPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_UiHitTest(benchmark::State& state) {
    Debug::SetEcho(false);
    BuildScene();
    LayoutRebuilder::RebuildAll();
    for (auto _ : state) benchmark::DoNotOptimize(UiScene::Raycast({540, 900}));
    Scene::Active().Clear();
}
BENCHMARK(BM_UiHitTest)->Unit(benchmark::kMicrosecond);

// The same scene turned into a draw list: what every frame costs before painting.
void BM_UiSceneToDrawList(benchmark::State& state) {
    Debug::SetEcho(false);
    BuildScene();
    LayoutRebuilder::RebuildAll();
    render::DrawList list;
    for (auto _ : state) {
        BuildDrawList(list);
        benchmark::DoNotOptimize(list.commands().data());
    }
    state.counters["commands"] = double(list.size());
    Scene::Active().Clear();
}
BENCHMARK(BM_UiSceneToDrawList)->Unit(benchmark::kMicrosecond);

// One whole frame as the window shows it: the engine's frame, the draw list, painted in software at
// the window's size (one thread, and up to four).
void BM_UiFrameDrawn(benchmark::State& state) {
    Debug::SetEcho(false);
    BuildScene();
    render::SoftwareRenderer renderer;
    renderer.threads = int(state.range(0));
    render::Image target(540, 960);
    render::DrawList list;
    Runtime::Frame(1.0 / 60);
    BuildDrawList(list);
    renderer.Render(list, target);  // pictures and characters are made on first use, not timed
    for (auto _ : state) {
        Runtime::Frame(1.0 / 60);
        BuildDrawList(list);
        renderer.Render(list, target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
    state.SetLabel(state.range(0) == 1 ? "500 nodes at 540x960, one thread"
                                       : "500 nodes at 540x960, up to 4 threads");
    Scene::Active().Clear();
}
BENCHMARK(BM_UiFrameDrawn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// ---- a tap on the four-card game ----
// One tap on a cell of the last card of a running four-card game (about 800 objects), from the
// queued press and release to the cell button's click listener: the layout pass, hit testing and
// the handler lookups of the input phase. Once on a scene unchanged since the last tap, once right
// after a frame in which something moved (a marker object nudged), when hit testing has to build its
// list of targets again.
namespace {

engine::Button* LastCardCell(GamePanel* game) {
    if (!game || game->cards().empty()) return nullptr;
    BaseBingoGame* card = game->cards().back().get();
    TableCell* cell = card ? card->Cell(13) : nullptr;  // the middle of the card
    return cell ? cell->gameObject()->GetComponentInChildren<engine::Button>() : nullptr;
}

void BM_FourCardTap(benchmark::State& state) {
    const bool afterFrame = state.range(0) != 0;
    BenchGame bench(afterFrame ? "tap-frame" : "tap", 4);
    bench.game->ballCount = 1000000;
    engine::Button* button = LastCardCell(bench.game);
    if (!button) {
        state.SkipWithError("no cell button on the last card");
        return;
    }
    long clicks = 0;
    auto token = button->onClick += [&] { ++clicks; };
    Vector2 at = button->transform().worldCenter();
    auto* marker = engine::GameObject::Create("Marker");
    long frame = 0;
    for (auto _ : state) {
        if (afterFrame) {
            state.PauseTiming();
            marker->transform().anchoredPosition({static_cast<float>(frame++ % 2), 0});
            bench.driver.Step();
            state.ResumeTiming();
        }
        EventSystem::PointerDown(at, 1);
        EventSystem::PointerUp(at, 1);
        EventSystem::Process();
    }
    button->onClick -= token;
    if (clicks != static_cast<long>(state.iterations())) state.SkipWithError("a tap missed the cell");
    state.SetLabel(afterFrame ? "after a frame" : "unchanged scene");
}
BENCHMARK(BM_FourCardTap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
