// What the frame loop redoes only when something changed: the layout pass runs the layouts whose
// inputs changed (a rectangle, an active flag, a child, a text), and hit testing reuses its list of
// targets only while the scene is unchanged, so a control newly covered in any way loses the tap.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/UiFixture.h"

using namespace engine;

namespace {

// The scene is a vertical group of three 100-high rows with 10 between them, plus a fourth box
// that stays inactive. The rows therefore start at 0, 110 and 220, and the tests read the third
// row's 220 as the settled state.
class DirtyLayoutTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // EachKindOfChange calls SetUp again on the same object, so pointers to the previous
        // scene's rows must go before new ones are added.
        rows.clear();
        canvas = MakeCanvas();
        list = GameObject::Create("List", canvas);
        list->transform().sizeDelta({400, 900});
        group = list->AddComponent<VerticalLayoutGroup>();
        group->spacing(10);
        for (int i = 0; i < 3; ++i) {
            auto* row = MakeBox("Row" + std::to_string(i), list, {}, {400, 100});
            rows.push_back(row);
            // Each turn overwrites label, so it ends up as the text under the last row, two levels
            // below the group.
            label = GameObject::Create("Label", row)->AddComponent<Text>();
        }
        hidden = MakeBox("Hidden", list, {}, {400, 100});
        hidden->SetActive(false);
        // Runs the layouts that building the scene made due, so that a later Pass counts only what
        // the test itself changed.
        LayoutRebuilder::RebuildAll();
    }
    // Layouts run by one pass.
    long Pass() {
        // layoutsRun is a running total, so only the difference across the rebuild tells what this
        // pass did.
        long before = LayoutRebuilder::layoutsRun();
        LayoutRebuilder::RebuildAll();
        return LayoutRebuilder::layoutsRun() - before;
    }
    // The top edge's distance below the group's top.
    float Top(GameObject* g) {
        auto& rt = g->transform();
        // With y growing upwards, a row below its anchor has a negative y, and the pivot lies (1 -
        // pivot.y) of the height under the top edge. For a 100-high row with a centred pivot at y
        // = -270 this gives 270 - 50 = 220. It is the distance from the group's top only for a row
        // anchored to that edge.
        return -rt.anchoredPosition().y - rt.sizeDelta().y * (1 - rt.pivot().y);
    }

    GameObject* canvas = nullptr;
    GameObject* list = nullptr;
    VerticalLayoutGroup* group = nullptr;
    std::vector<GameObject*> rows;
    GameObject* hidden = nullptr;
    Text* label = nullptr;
};

TEST_F(DirtyLayoutTest, AnUnchangedSceneRunsNoLayout) {
    EXPECT_EQ(Pass(), 0);
    // Things that no layout reads: a colour, a turn, a scale, the same value again, a text outside
    // any group, an object outside the group's subtree.
    rows[0]->GetComponent<Image>()->color(Color::black());
    rows[0]->transform().localRotationZ(30);
    rows[0]->transform().localScale({2, 2, 1});
    // Writing back the value just read must not count as a change.
    rows[1]->transform().sizeDelta(rows[1]->transform().sizeDelta());
    label->text("under a row, not a group child");
    MakeBox("Elsewhere", canvas, {300, 0}, {50, 50})->transform().sizeDelta({60, 60});
    EXPECT_EQ(Pass(), 0);
    // The scale and turn given to the first row leave the third where it was, since the spacing
    // goes by unscaled heights.
    EXPECT_EQ(Top(rows[2]), 220);
}

TEST_F(DirtyLayoutTest, EachKindOfChangeRunsTheGroupAgainWithTheRightResult) {
    struct Case {
        const char* what;
        // The lambdas capture by reference and read rows, group and hidden only when called, so
        // they act on the scene the loop has just rebuilt and not on the one present when the
        // table was made.
        std::function<void()> change;
        float rowTwoTop;  // where the third row lands afterwards
    };
    // The expected tops follow from heights plus gaps: a first row of 150 gives 150 + 10 + 100 +
    // 10 = 270, one row fewer gives 110, one more in front gives 330, and no spacing gives 200.
    // Where 220 stands, the change leaves the result as it was or the group puts the row back, and
    // the test still wants a layout to run.
    const std::vector<Case> cases = {
        {"a child's size", [&] { rows[0]->transform().sizeDelta({400, 150}); }, 270},
        {"a child's active flag", [&] { rows[1]->SetActive(false); }, 110},
        {"a child shown", [&] { hidden->SetActive(true), hidden->SetAsFirstSibling(); }, 330},
        {"a new child", [&] { GameObject::Create("New", list)->SetAsFirstSibling(); }, 330},
        {"a child moved out", [&] { rows[0]->SetParent(canvas); }, 110},
        {"a child destroyed", [&] { DestroyImmediate(rows[1]); }, 110},
        {"the children's order", [&] { rows[2]->SetAsFirstSibling(); }, 0},
        {"a child moved by hand", [&] { rows[2]->transform().anchoredPosition({0, 0}); }, 220},
        {"the group's spacing", [&] { group->spacing(0); }, 200},
        {"a child's text", [&] { rows[1]->AddComponent<Text>(), rows[1]->GetComponent<Text>()->text("x"); },
         220},
        {"a layout element on a child", [&] { rows[0]->AddComponent<LayoutElement>()->ignoreLayout(true); },
         110},
        {"the group switched off and on", [&] { group->enabled(false), group->enabled(true); }, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh scene. Tearing down first pairs with the SetUp that the
        // test framework ran before the body, and the last SetUp is paired with the framework's
        // own TearDown.
        TearDown();
        SetUp();
        ASSERT_EQ(Top(rows[2]), 220);
        c.change();
        EXPECT_GT(Pass(), 0);
        EXPECT_EQ(Top(rows[2]), c.rowTwoTop);
        // The positions and sizes the group writes while laying out must not mark it as changed
        // again, or every frame would repeat the work.
        EXPECT_EQ(Pass(), 0) << "a second pass found more to do";
    }
}

TEST_F(DirtyLayoutTest, ARectangleAboveTheGroupResizesWhatItLaysOut) {
    // The list stretches across its parent: the parent's new width reaches the rows through the group.
    auto* holder = GameObject::Create("Holder", canvas);
    holder->transform().sizeDelta({600, 900});
    list->SetParent(holder);
    list->transform().anchorMin({0, 0});
    list->transform().anchorMax({1, 1});
    // With the anchors on the parent's corners, a zero sizeDelta makes the list exactly as large
    // as the holder, 600 wide at first.
    list->transform().sizeDelta({0, 0});
    group->childControlWidth(true);
    group->childForceExpandWidth(true);
    LayoutRebuilder::RebuildAll();
    EXPECT_EQ(rows[0]->transform().sizeDelta().x, 600);
    EXPECT_EQ(Pass(), 0);
    // Only the holder is written here. The group's own sizeDelta stays zero, so the change has to
    // be noticed through the parent's rectangle.
    holder->transform().sizeDelta({800, 900});
    EXPECT_GT(Pass(), 0);
    EXPECT_EQ(rows[0]->transform().sizeDelta().x, 800);
}

TEST_F(DirtyLayoutTest, AForcedRebuildRunsEverythingAsBefore) {
    long before = LayoutRebuilder::layoutsRun();
    LayoutRebuilder::ForceRebuildLayoutImmediate(*canvas);
    // SetUp has left nothing to redo, yet the forced call still runs the canvas's single group
    // once.
    EXPECT_EQ(LayoutRebuilder::layoutsRun() - before, 1);
}

// ---- hit testing ----

class CachedHitTest : public UiFixture {};

TEST_F(CachedHitTest, ATapOnACoveredControlReachesTheControlOnTop) {
    struct Case {
        const char* how;
        std::function<void(GameObject& cover, GameObject& canvasTop)> coverIt;
    };
    // The loop below prepares the scene by a case's position in this table, so a case inserted or
    // moved here needs the index checks changed with it.
    const std::vector<Case> cases = {
        {"a cover made on top", [](GameObject&, GameObject&) {}},
        {"a cover shown", [](GameObject& c, GameObject&) { c.SetActive(true); }},
        {"a cover's graphic switched on", [](GameObject& c, GameObject&) { c.GetComponent<Image>()->enabled(true); }},
        {"a cover moved over it", [](GameObject& c, GameObject&) { c.transform().anchoredPosition({0, 0}); }},
        {"a cover grown over it", [](GameObject& c, GameObject&) { c.transform().sizeDelta({2000, 2000}); }},
        {"a cover brought to the front", [](GameObject& c, GameObject&) { c.SetAsLastSibling(); }},
        {"the cover's canvas sorted above",
         [](GameObject&, GameObject& top) { top.GetComponent<Canvas>()->sortingOrder(5); }},
        {"a cover's canvas group blocking again",
         [](GameObject& c, GameObject&) { c.GetComponent<CanvasGroup>()->blocksRaycasts(true); }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].how);
        TearDown();
        SetUp();
        // The upper canvas starts at order -1, beneath the lower one at 0, so in case 6 its cover
        // lies under the button until the order becomes 5.
        auto* canvasTop = MakeCanvas("Upper", -1);
        auto* canvas = MakeCanvas("Lower", 0);
        int under = 0, over = 0;
        auto* button = MakeButton("Under", canvas, {0, 0}, {200, 200}, &under);
        GameObject* coverParent = i == 6 ? canvasTop : canvas;
        GameObject* cover = nullptr;
        // Case 0 has no cover yet; it is made between the two taps, before cover is dereferenced
        // for coverIt.
        if (i != 0) {
            cover = MakeButton("Cover", coverParent, {0, 0}, {300, 300}, &over)->gameObject();
            cover->AddComponent<CanvasGroup>();
            // From here each case puts the cover out of the way in its own manner. In case 3 a
            // 300-wide cover at x = 600 starts at 450, clear of the button's edge at 100; in case
            // 4 a 10-wide one at 300 later grows to 2000 and spans -700 to 1300.
            if (i == 5) cover->SetAsFirstSibling();
            if (i == 1) cover->SetActive(false);
            if (i == 2) cover->GetComponent<Image>()->enabled(false);
            if (i == 3) cover->transform().anchoredPosition({600, 0});
            if (i == 4) cover->transform().sizeDelta({10, 10}), cover->transform().anchoredPosition({300, 0});
            if (i == 7) cover->GetComponent<CanvasGroup>()->blocksRaycasts(false);
        }
        // The first tap builds the list of targets; the control is uncovered.
        Tap(Screen({0, 0}));
        EXPECT_EQ(under, 1);
        if (i == 0) cover = MakeButton("Cover", canvas, {0, 0}, {300, 300}, &over)->gameObject();
        cases[i].coverIt(*cover, *canvasTop);
        Tap(Screen({0, 0}));
        // The count stays at the 1 from the first tap, so a list reused from before the change
        // would show up here as 2.
        EXPECT_EQ(under, 1) << "the covered control took the tap";
        EXPECT_EQ(over, 1);
        // A click sent straight to the button's object is refused as well while something covers
        // it.
        EXPECT_FALSE(EventSystem::ClickObject(*button->gameObject()));
    }
}

TEST_F(CachedHitTest, ADestroyedTargetIsNeverHit) {
    auto* canvas = MakeCanvas();
    int under = 0, over = 0;
    MakeButton("Under", canvas, {0, 0}, {200, 200}, &under);
    auto* cover = MakeButton("Cover", canvas, {0, 0}, {300, 300}, &over)->gameObject();
    // This tap leaves the cover as the top-most entry in the list of targets, which the
    // destruction must then invalidate.
    Tap(Screen({0, 0}));
    EXPECT_EQ(over, 1);
    DestroyImmediate(cover);
    Tap(Screen({0, 0}));
    EXPECT_EQ(under, 1);
}

// ---- the active flag, cached ----

TEST_F(CachedHitTest, ActiveInHierarchyFollowsEveryChangeAboveIt) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", a);
    auto* c = GameObject::Create("C", b);
    auto* other = GameObject::Create("Other");
    // Takes the expected flags of a, b and c in that order, whatever their parents are at the
    // time.
    auto expect = [&](bool ea, bool eb, bool ec) {
        EXPECT_EQ(a->activeInHierarchy(), ea);
        EXPECT_EQ(b->activeInHierarchy(), eb);
        EXPECT_EQ(c->activeInHierarchy(), ec);
    };
    expect(true, true, true);
    a->SetActive(false);
    expect(false, false, false);
    // Switched off while already inactive through a, c must remember its own flag: when a comes
    // back, c stays off.
    c->SetActive(false);
    a->SetActive(true);
    expect(true, true, false);
    c->SetActive(true);
    other->SetActive(false);
    b->SetParent(other);  // under an inactive parent
    expect(true, false, false);
    other->SetActive(true);
    expect(true, true, true);
    b->SetActive(false);
    b->SetParent(nullptr);  // to the root, still off itself
    expect(true, false, false);
    // By now b has left a, so the copy is of a single active object, held outside the scene.
    auto copy = CloneDetached(*a);
    copy->SetActive(false);
    EXPECT_FALSE(copy->activeInHierarchy());
    // The instance takes over the copy's own off flag, so it is inactive under an active parent
    // until switched on itself.
    auto* inScene = Instantiate(*copy, other);
    EXPECT_FALSE(inScene->activeInHierarchy());
    inScene->SetActive(true);
    EXPECT_TRUE(inScene->activeInHierarchy());
}

}  // namespace
