#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/UiFixture.h"
#include "ui/DataGrid.h"
#include "ui/ScrollViewHelper.h"

using namespace engine;

namespace {

// How a list is shaped: a single column (or row) of items, or a grid of `columns` per row.
struct Shape {
    int columns = 1;  // 1: a vertical (or horizontal) layout group; more: a grid with that many
    int length = 100;
    float row = 50;    // item extent along the scroll axis
    float view = 400;  // scroll view extent along the scroll axis
    bool vertical = true;
    bool toggles = false;
};

// A scroll view "List" (the DataGrid's object) with Viewport/Content holding the layout group, and an
// item template with a layout element, an image to tap and a label; set up as a template would be.
class DataGridTest : public UiFixture {
protected:
    DataGrid* Build(const Shape& s) {
        canvas = MakeCanvas();
        list = GameObject::Create("List", canvas);
        list->SetActive(false);
        Vector2 across = s.vertical ? Vector2{600, s.view} : Vector2{s.view, 600};
        list->transform().sizeDelta(across);
        list->AddComponent<Image>();
        list->AddComponent<RectMask2D>();
        auto* scroll = list->AddComponent<ScrollRect>();
        scroll->vertical(s.vertical);
        scroll->horizontal(!s.vertical);
        scroll->inertia(false);
        auto* viewport = GameObject::Create("Viewport", list);
        Stretch(*viewport);
        content = GameObject::Create("Content", viewport);
        auto& rt = content->transform();
        if (s.vertical) {
            rt.anchorMin({0, 1});
            rt.anchorMax({1, 1});
            rt.pivot({0.5f, 1});
        } else {
            rt.anchorMin({0, 0});
            rt.anchorMax({0, 1});
            rt.pivot({0, 0.5f});
        }
        rt.sizeDelta({0, 0});
        rt.anchoredPosition({0, 0});
        if (s.columns > 1) {
            auto* grid = content->AddComponent<GridLayoutGroup>();
            grid->cellSize({100, s.row});
            grid->constraint(GridLayoutGroup::Constraint::FixedColumnCount);
            grid->constraintCount(s.columns);
        } else if (s.vertical) {
            content->AddComponent<VerticalLayoutGroup>();
        } else {
            content->AddComponent<HorizontalLayoutGroup>();
        }
        auto* fit = content->AddComponent<ContentSizeFitter>();
        (s.vertical ? fit->verticalFit(ContentSizeFitter::FitMode::PreferredSize)
                    : fit->horizontalFit(ContentSizeFitter::FitMode::PreferredSize));
        scroll->content(content);
        scroll->viewport(viewport);

        item = GameObject::CreateDetached("Item");
        item->transform().sizeDelta(s.vertical ? Vector2{600, s.row} : Vector2{s.row, 600});
        item->AddComponent<Image>();
        auto* le = item->AddComponent<LayoutElement>();
        (s.vertical ? le->preferredHeight(s.row) : le->preferredWidth(s.row));
        if (s.toggles) {
            list->AddComponent<ToggleGroup>();
            item->AddComponent<Toggle>();
        }

        grid = list->AddComponent<DataGrid>();
        grid->maxLength = s.length;
        grid->ItemCell = Ref<GameObject>(item.get());
        list->SetActive(true);
        driver.Step();
        return grid;
    }

    // The data index each pooled item shows, in pool order.
    std::vector<int> Bound() const {
        std::vector<int> out;
        for (auto* r : grid->getItemRenders()) out.push_back(r->m_renderData);
        return out;
    }
    static std::vector<int> Range(int from, int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(from + i);
        return out;
    }
    int ItemsUnderContent() const {
        int n = 0;
        for (size_t i = 0; i < content->childCount(); ++i)
            if (!content->GetChild(i)->destroyPending()) ++n;
        return n;
    }

    GameObject* canvas = nullptr;
    GameObject* list = nullptr;
    GameObject* content = nullptr;
    std::unique_ptr<GameObject> item;
    DataGrid* grid = nullptr;
};

// ---- pool size ----

struct PoolCase {
    const char* name;
    Shape shape;
    int viewItemCount, dataUnitCount, cacheUnitCount, pool;
};

class PoolSizeTest : public DataGridTest, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(PoolSizeTest, OnlyTheRowsInViewPlusASpareAreBuilt) {
    const PoolCase& c = GetParam();
    Build(c.shape);
    EXPECT_EQ(grid->viewItemCount(), c.viewItemCount);
    EXPECT_EQ(grid->DataUnitCount(), c.dataUnitCount);
    EXPECT_EQ(grid->CacheUnitCount(), c.cacheUnitCount);
    EXPECT_EQ(grid->getItemRenders().size(), static_cast<size_t>(c.pool));
    EXPECT_EQ(ItemsUnderContent(), c.pool);
    EXPECT_EQ(Bound(), Range(0, c.pool));
    // Named after the template with their pool position.
    if (c.pool > 0) {
        EXPECT_EQ(content->GetChild(0)->name(), "Item0");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PoolSizeTest,
    ::testing::Values(
        // Three columns, ten entries, rows of 100 px in a 250 px view: every entry fits in the pool.
        PoolCase{"grid3_len10", {3, 10, 100, 250}, 3, 4, 2, 10},
        PoolCase{"grid3_len100", {3, 100, 100, 250}, 3, 34, 2, 13},
        // One column of 100 rows of 50 px in a 400 px view: 9 items, not 100.
        PoolCase{"column_len100", {1, 100, 50, 400}, 8, 100, 1, 9},
        // Fewer entries than the view holds: one item each.
        PoolCase{"column_len5", {1, 5, 50, 400}, 8, 5, 1, 5}, PoolCase{"empty", {1, 0, 50, 400}, 8, 0, 1, 0},
        // A horizontal list measures its items across: 100 px wide items in a 350 px view.
        PoolCase{"row_len20", {1, 20, 100, 350, false}, 4, 20, 1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- scrolling ----

TEST_F(DataGridTest, ScrollingRebindsThePoolAndPaddingKeepsEveryRowInItsPlace) {
    Build({1, 100, 50, 400});
    std::vector<int> refills;
    for (auto* r : grid->getItemRenders()) r->AddItemSetDataFunc([&](int d) { refills.push_back(d); });
    float contentHeight = content->transform().rect().height;
    EXPECT_FLOAT_EQ(contentHeight, 100 * 50);

    // Half way into row 10: the first item shows entry 10.
    grid->verticalPos(1 - 525.0f / (5000 - 400));
    driver.Step();
    EXPECT_EQ(grid->startIndex(), 10);
    EXPECT_EQ(Bound(), Range(10, 9));
    EXPECT_EQ(grid->getItemRenders().size(), 9u);
    EXPECT_EQ(content->GetComponent<LayoutGroup>()->padding().top, 500);
    EXPECT_EQ(content->GetComponent<LayoutGroup>()->padding().bottom, 50 * 99 - 500 - 400);
    // The content keeps the size of the whole list and each item sits where its entry's row is.
    EXPECT_FLOAT_EQ(content->transform().rect().height, contentHeight);
    for (auto* r : grid->getItemRenders())
        EXPECT_FLOAT_EQ(r->transform().anchoredPosition().y, -(r->m_renderData * 50.0f + 25))
            << r->m_renderData;
    std::sort(refills.begin(), refills.end());
    EXPECT_EQ(refills, Range(10, 9));

    // A small move inside the same row re-binds nothing.
    refills.clear();
    grid->verticalPos(1 - 540.0f / (5000 - 400));
    EXPECT_TRUE(refills.empty());

    // Back to the top.
    grid->verticalPos(1);
    driver.Step();
    EXPECT_EQ(Bound(), Range(0, 9));
    EXPECT_EQ(content->GetComponent<LayoutGroup>()->padding().top, 0);
    EXPECT_EQ(ItemsUnderContent(), 9);
}

TEST_F(DataGridTest, AGridScrollsByWholeRows) {
    Build({3, 100, 100, 250});
    grid->ResetScrollPosition(31);  // row 10
    driver.Step();
    EXPECT_EQ(grid->startIndex(), 30);
    EXPECT_EQ(Bound(), Range(30, 13));
    EXPECT_EQ(content->GetComponent<LayoutGroup>()->padding().top, 1000);
    for (auto* r : grid->getItemRenders())
        EXPECT_FLOAT_EQ(r->transform().anchoredPosition().y, -((r->m_renderData / 3) * 100.0f + 50));
}

// ---- reset position ----

struct ResetCase {
    const char* name;
    int index;
    float verticalPos;
    int startIndex;
};

class ResetScrollTest : public DataGridTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetScrollTest, ARequestedRowIsShownAsFarAsTheListReaches) {
    const ResetCase& c = GetParam();
    Build({1, 100, 50, 400});
    grid->ResetScrollPosition(40);
    grid->ResetScrollPosition(c.index);
    driver.Step();
    EXPECT_NEAR(grid->verticalPos(), c.verticalPos, 1e-4);
    EXPECT_EQ(grid->startIndex(), c.startIndex);
    EXPECT_EQ(Bound(), Range(c.startIndex, 9));
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, ResetScrollTest,
    ::testing::Values(ResetCase{"first", 0, 1, 0}, ResetCase{"row20", 20, 1 - 1000.0f / 4600, 20},
                      // Past the end: clamped to the last start row and shown at the bottom.
                      ResetCase{"maxLength", 100, 0, 91}, ResetCase{"lastRowThatFitsAtTheTop", 92, 0, 91},
                      // Before the start: the top, not the bottom.
                      ResetCase{"negative", -5, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataGridTest, ResetToTopOrBottom) {
    Build({1, 100, 50, 400});
    grid->ResetScrollPosition(false);
    EXPECT_NEAR(grid->verticalPos(), 0, 1e-4);
    EXPECT_EQ(Bound(), Range(91, 9));
    grid->ResetScrollPosition(true);
    EXPECT_NEAR(grid->verticalPos(), 1, 1e-4);
    EXPECT_EQ(Bound(), Range(0, 9));
}

// ---- selection ----

TEST_F(DataGridTest, SelectTakesOnlyEntriesOfTheListAndCallsBackOnAChange) {
    Build({1, 100, 50, 400, true, true});
    std::vector<int> selected;
    grid->AddOnItemSelectedFunc([&](int d) { selected.push_back(d); });
    for (int index : {100, 250, 5, 5, 99, 100}) grid->Select(index);
    EXPECT_EQ(selected, (std::vector<int>{5, 99}));
    EXPECT_EQ(grid->SelectedData(), 99);
}

TEST_F(DataGridTest, TheSelectionIsADataIndexThatSurvivesRebinding) {
    Build({1, 100, 50, 400, true, true});
    auto onItems = [&] {
        std::vector<int> on;
        for (auto* r : grid->getItemRenders())
            if (r->GetComponent<Toggle>()->isOn()) on.push_back(r->m_renderData);
        return on;
    };
    grid->Select(3);
    EXPECT_EQ(onItems(), std::vector<int>{3});
    // Scrolled away: the item that showed entry 3 now shows 23 and is off.
    grid->ResetScrollPosition(20);
    EXPECT_TRUE(onItems().empty());
    EXPECT_EQ(grid->SelectedData(), 3);
    grid->ResetScrollPosition(0);
    EXPECT_EQ(onItems(), std::vector<int>{3});
}

TEST_F(DataGridTest, TappingAnItemSelectsItsEntryUntilItsRelayIsDropped) {
    Build({1, 100, 50, 400, true, true});
    grid->ResetScrollPosition(10);
    driver.Step();
    std::vector<int> selected;
    grid->AddOnItemSelectedFunc([&](int d) { selected.push_back(d); });
    ItemRender* third = grid->getItemRenders()[2];
    Tap(third->transform().worldCenter());
    EXPECT_EQ(selected, std::vector<int>{12});
    EXPECT_TRUE(third->GetComponent<Toggle>()->isOn());
    // A second tap on the selected item keeps it shown as selected.
    Tap(third->transform().worldCenter());
    EXPECT_TRUE(third->GetComponent<Toggle>()->isOn());

    grid->Enable(2, false);
    EXPECT_FALSE(third->GetComponent<Toggle>()->isOn());
    EXPECT_EQ(third->GetComponent<UGUIClickHandler>(), nullptr);
    selected.clear();
    Tap(third->transform().worldCenter());
    EXPECT_TRUE(selected.empty());
    // Enabled again, twice: one listener, one call a tap.
    grid->Enable(2, true);
    grid->Enable(2, true);
    Tap(third->transform().worldCenter());
    EXPECT_EQ(selected, std::vector<int>{12});
}

// ---- item ----

TEST(ItemRenderTest, SetDataCallsBackOnlyForAnotherIndex) {
    ItemRender r;
    std::vector<int> calls;
    r.SetData(3);  // no callback yet: only stored
    EXPECT_EQ(r.m_renderData, 3);
    r.AddItemSetDataFunc([&](int d) { calls.push_back(d); });
    for (int d : {3, 4, 4, 0, 0}) r.SetData(d);
    EXPECT_EQ(calls, (std::vector<int>{4, 0}));
}

// ---- set-up failures ----

TEST_F(DataGridTest, AListOutsideAScrollViewSaysSoAndBuildsNoRows) {
    canvas = MakeCanvas();
    list = GameObject::Create("List", canvas);
    list->SetActive(false);
    GameObject::Create("Content", list)->AddComponent<VerticalLayoutGroup>();
    item = GameObject::CreateDetached("Item");
    grid = list->AddComponent<DataGrid>();
    grid->ItemCell = Ref<GameObject>(item.get());
    list->SetActive(true);
    EXPECT_TRUE(Logged(LogType::Error, "scrollRect is null or verticalLayoutGroup is null"));
    EXPECT_EQ(grid->itemSpace(), 0);
    grid->MaxLength(10);
    // With no row size the pool is one spare row.
    EXPECT_EQ(grid->getItemRenders().size(), 1u);
}

TEST_F(DataGridTest, WithoutLoopItemsEveryEntryHasItsItemAndNothingIsPadded) {
    Build({1, 30, 50, 400});
    grid->useLoopItems = false;
    grid->MaxLength(30);
    EXPECT_EQ(grid->getItemRenders().size(), 30u);
}

// ---- from a template ----

TEST_F(DataGridTest, AListInATemplateSetsItselfUpInEachCopyWithThatCopysItem) {
    const std::string json = R"({"name": "ListPanel", "rect": {"size": [600, 400]}, "children": [
      {"name": "List", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
       "components": [{"type": "Image"}, {"type": "RectMask2D"},
                      {"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport",
                       "horizontal": false},
                      {"type": "DataGrid", "maxLength": 40, "ItemCell": "Item"}],
       "children": [
         {"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
          "children": [{"name": "Content",
                        "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 0]},
                        "components": [{"type": "VerticalLayoutGroup", "spacing": 10},
                                       {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}]}]},
         {"name": "Item", "active": false, "rect": {"size": [600, 90]},
          "components": [{"type": "Image"}, {"type": "LayoutElement", "preferredHeight": 90}]}]}]})";
    Resources::AddMemoryAsset("UI/ListPanel", std::vector<uint8_t>(json.begin(), json.end()), ".json");
    auto tpl = Resources::Load<GameObject>("UI/ListPanel");
    ASSERT_NE(tpl, nullptr);
    canvas = MakeCanvas();
    for (int copy = 0; copy < 2; ++copy) {
        GameObject* panel = Instantiate(*tpl, canvas);
        auto* g = panel->Find("List")->GetComponent<DataGrid>();
        ASSERT_NE(g, nullptr);
        // Rows of 90 px and 10 px spacing in a 400 px view: four rows and a spare.
        EXPECT_EQ(g->itemSpace(), 100);
        ASSERT_EQ(g->getItemRenders().size(), 5u);
        GameObject* c = panel->Find("List/Viewport/Content");
        for (auto* r : g->getItemRenders()) EXPECT_EQ(r->gameObject()->parent(), c);
        EXPECT_EQ(c->GetChild(0)->name(), "Item0");
        EXPECT_TRUE(c->GetChild(0)->activeSelf());
    }
}

// ---- helper ----

class ScrollViewHelperTest : public DataGridTest {
protected:
    void Make() {
        helper = std::make_unique<ScrollViewHelper>(
            grid, [this](int d) { clicked.push_back(d); },
            [this](ScrollViewHelper::ItemTable& t, int d) {
                filled.push_back(d);
                t["shown"] = d;
            },
            [this](GameObject* go) {
                ++created;
                return ScrollViewHelper::ItemTable{{"name", go->name()}};
            });
    }
    int Shown(const ItemRender* r) {
        auto* t = helper->TableOf(r->gameObject());
        return t ? ValueAs<int>((*t)["shown"], -1) : -2;
    }

    std::unique_ptr<ScrollViewHelper> helper;
    std::vector<int> clicked, filled;
    int created = 0;
};

TEST_F(ScrollViewHelperTest, TablesAreMadeOncePerItemAndFilledForTheEntryEachShows) {
    Build({1, 0, 50, 400});
    Make();
    helper->SetMaxLength(100);
    EXPECT_EQ(created, 9);
    EXPECT_EQ(helper->tableCount(), 9u);
    for (auto* r : grid->getItemRenders()) EXPECT_EQ(Shown(r), r->m_renderData);

    // Scrolling refills through the items' callbacks; no new tables.
    helper->SetScrollPosition(40);
    EXPECT_EQ(created, 9);
    for (auto* r : grid->getItemRenders()) EXPECT_EQ(Shown(r), r->m_renderData);
    EXPECT_EQ(Bound(), Range(40, 9));

    // A longer list with the same pool keeps every table; a shorter one drops the lost items' tables.
    helper->SetMaxLength(500);
    EXPECT_EQ(created, 9);
    helper->SetMaxLength(3);
    EXPECT_EQ(helper->tableCount(), 3u);
    for (auto* r : grid->getItemRenders()) EXPECT_EQ(Shown(r), r->m_renderData);

    // Taps reach the helper's click callback.
    grid->Select(2);
    EXPECT_EQ(clicked, std::vector<int>{2});
}

TEST_F(ScrollViewHelperTest, APoolOfMoreThanFiftyItemsKeepsATableForEach) {
    // 20 px rows in a 1200 px view: 61 items.
    Build({1, 0, 20, 1200});
    Make();
    helper->SetMaxLength(1000);
    ASSERT_EQ(grid->getItemRenders().size(), 61u);
    EXPECT_EQ(helper->tableCount(), 61u);
    helper->SetScrollPosition(500);
    for (auto* r : grid->getItemRenders()) EXPECT_EQ(Shown(r), r->m_renderData);
    helper->SetMaxLength(10);
    EXPECT_EQ(helper->tableCount(), 10u);
}

TEST_F(ScrollViewHelperTest, AHelperGoneBeforeItsListIsNotCalled) {
    Build({1, 0, 50, 400});
    Make();
    helper->SetMaxLength(100);
    helper.reset();
    filled.clear();
    grid->ResetScrollPosition(50);
    grid->Select(51);
    EXPECT_TRUE(filled.empty());
    EXPECT_TRUE(clicked.empty());
}

}  // namespace
