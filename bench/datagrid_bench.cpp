// A 10,000-entry DataGrid scrolled from end to end, headless: the pool stays the rows in view plus one,
// and a frame costs the same at any point of the list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Debug.h"
#include "engine/ui/Ui.h"
#include "ui/DataGrid.h"
#include "ui/ScrollViewHelper.h"

using namespace engine;

namespace {

constexpr int kEntries = 10000;
constexpr float kRow = 120, kView = 1400;

struct GridScene {
    std::unique_ptr<GameObject> item;
    std::unique_ptr<ScrollViewHelper> helper;
    DataGrid* grid = nullptr;
    ScrollRect* scroll = nullptr;
    GameObject* content = nullptr;
};

// A full-screen canvas with a scroll view of 1000 x 1400 holding a vertical list of rows of 120 px,
// each an image with an icon, a label and a buy button, filled through a ScrollViewHelper.
void Build(GridScene& s, bool loop = true) {
    Scene::Active().Clear();
    auto* canvas = GameObject::Create("Canvas");
    canvas->transform().anchorMin({0, 0});
    canvas->transform().anchorMax({1, 1});
    canvas->transform().sizeDelta({0, 0});
    canvas->AddComponent<Canvas>();
    auto* list = GameObject::Create("List", canvas);
    list->SetActive(false);
    list->transform().sizeDelta({1000, kView});
    list->AddComponent<Image>();
    list->AddComponent<RectMask2D>();
    s.scroll = list->AddComponent<ScrollRect>();
    s.scroll->horizontal(false);
    auto* viewport = GameObject::Create("Viewport", list);
    viewport->transform().anchorMin({0, 0});
    viewport->transform().anchorMax({1, 1});
    viewport->transform().sizeDelta({0, 0});
    s.content = GameObject::Create("Content", viewport);
    s.content->transform().anchorMin({0, 1});
    s.content->transform().anchorMax({1, 1});
    s.content->transform().pivot({0.5f, 1});
    s.content->transform().sizeDelta({0, 0});
    s.content->AddComponent<VerticalLayoutGroup>()->spacing(8);
    s.content->AddComponent<ContentSizeFitter>()->verticalFit(ContentSizeFitter::FitMode::PreferredSize);
    s.scroll->content(s.content);
    s.scroll->viewport(viewport);

    s.item = GameObject::CreateDetached("Row");
    s.item->transform().sizeDelta({1000, kRow});
    s.item->AddComponent<Image>();
    s.item->AddComponent<LayoutElement>()->preferredHeight(kRow);
    GameObject* icon = s.item->AdoptChild(GameObject::CreateDetached("Icon"));
    icon->AddComponent<Image>()->spritePath("Texture/items/qiu11");
    GameObject* label = s.item->AdoptChild(GameObject::CreateDetached("Label"));
    label->AddComponent<Text>();
    GameObject* buy = s.item->AdoptChild(GameObject::CreateDetached("Buy"));
    buy->AddComponent<Image>();
    buy->AddComponent<Button>();

    s.grid = list->AddComponent<DataGrid>();
    s.grid->maxLength = 0;
    s.grid->useLoopItems = loop;
    s.grid->ItemCell = Ref<GameObject>(s.item.get());
    list->SetActive(true);
    s.helper = std::make_unique<ScrollViewHelper>(
        s.grid, [](int) {},
        [](ScrollViewHelper::ItemTable& t, int index) {
            if (auto* text = ValueAs<Text*>(t["label"])) text->text("Entry " + std::to_string(index));
        },
        [](GameObject* go) {
            return ScrollViewHelper::ItemTable{{"label", std::any(go->Find("Label")->GetComponent<Text>())}};
        });
    s.helper->SetMaxLength(kEntries);
    Runtime::Frame(1.0 / 60);
}

int CountNodes() {
    int nodes = 0;
    Scene::Active().ForEachObject([&](GameObject&) { ++nodes; }, true);
    return nodes;
}

// One frame of a steady scroll: the content moves 45 px (a brisk finger), the list re-binds what left
// the view, and the frame runs with its layout pass. At the bottom it starts again at the top. Arg 0
// builds every row instead (useLoopItems off), to show what the pool saves.
void BM_DataGridScrollFrame(benchmark::State& state) {
    Debug::SetEcho(false);
    GridScene s;
    bool loop = state.range(0) != 0;
    Build(s, loop);
    size_t maxPool = 0;
    int furthest = 0;
    for (auto _ : state) {
        Vector2 pos = s.content->transform().anchoredPosition();
        float bottom = s.content->transform().rect().height - kView;
        pos.y = pos.y + 45 > bottom ? 0 : pos.y + 45;
        s.scroll->verticalNormalizedPosition(1 - pos.y / bottom);
        Runtime::Frame(1.0 / 60);
        maxPool = std::max(maxPool, s.grid->getItemRenders().size());
        furthest = std::max(furthest, s.grid->startIndex());
    }
    state.counters["pool"] = double(maxPool);
    state.counters["nodes"] = CountNodes();
    state.counters["furthest_entry"] = furthest;
    state.SetLabel(loop ? "10,000 entries pooled, 45 px a frame" : "10,000 entries all built, 45 px a frame");
    s.helper.reset();
    Scene::Active().Clear();
}
BENCHMARK(BM_DataGridScrollFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The whole list top to bottom, one row a frame: about 10,000 frames a pass.
void BM_DataGridEndToEnd(benchmark::State& state) {
    Debug::SetEcho(false);
    GridScene s;
    Build(s);
    size_t maxPool = 0;
    int frames = 0;
    for (auto _ : state) {
        s.grid->ResetScrollPosition(true);
        frames = 0;
        for (int row = 0; row < kEntries; ++row) {
            s.grid->ResetScrollPosition(row);
            Runtime::Frame(1.0 / 60);
            ++frames;
            maxPool = std::max(maxPool, s.grid->getItemRenders().size());
        }
        benchmark::DoNotOptimize(s.grid->startIndex());
    }
    state.counters["pool"] = double(maxPool);
    state.counters["frames"] = frames;
    state.counters["time_per_frame"] =
        benchmark::Counter(double(frames) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    s.helper.reset();
    Scene::Active().Clear();
}
BENCHMARK(BM_DataGridEndToEnd)->Unit(benchmark::kMillisecond);

}  // namespace
