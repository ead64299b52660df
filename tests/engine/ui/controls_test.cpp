/*
 * Checks the layout groups, the scroll view, the input field, toggles and the slider on a real
 * canvas. The tests send pointer, wheel and key events through EventSystem, run frames with the
 * driver, and then compare positions, values and the callbacks recorded. Positions are worked out
 * by hand from sizes, padding and spacing, so a changed size in a fixture changes the numbers
 * expected. Layout and event effects are read after a rebuild or a frame, not straight after the
 * change that causes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UiFixture.h"

using namespace engine;

namespace {

// Adds nothing to its base; it gives the plain control tests a suite name and the scroll and input
// fixtures a common parent.
class ControlsTest : public UiFixture {};

void ExpectNear(Vector2 a, Vector2 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

// The sizeDelta equals the real size only while the child's anchors coincide; with stretched
// anchors it would be added to the parent's size.
GameObject* Child(GameObject* parent, const std::string& name, Vector2 size) {
    auto* g = GameObject::Create(name, parent);
    g->transform().sizeDelta(size);
    return g;
}

// ---- layout ----

TEST_F(ControlsTest, VerticalGroupStacksChildrenWithPaddingSpacingAndAlignment) {
    auto* content = Child(MakeCanvas(), "Content", {400, 1000});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom, as the expected positions below show.
    group->padding({10, 20, 30, 40});
    group->spacing(5);
    auto* a = Child(content, "A", {100, 50});
    // Stands between A and B, so counting it by mistake would push B and C down.
    auto* skipped = Child(content, "Skipped", {10, 10});
    skipped->AddComponent<LayoutElement>()->ignoreLayout(true);
    skipped->transform().anchoredPosition({7, 7});
    auto* b = Child(content, "B", {200, 60});
    // An inactive child takes no room; at 500 wide it would otherwise set the preferred width.
    Child(content, "Off", {500, 500})->SetActive(false);
    auto* c = Child(content, "C", {50, 70});

    LayoutRebuilder::RebuildAll();
    // Anchored at the upper-left corner: x from the left edge, y down from the top (pivots centred).
    ExpectNear(a->transform().anchoredPosition(), {60, -55}, "A");
    // Down the column: 30 padding + 50 for A + 5 spacing + half of B's 60 = 115. Across: 10
    // padding + half of B's 200 = 110.
    ExpectNear(b->transform().anchoredPosition(), {110, -115}, "B");
    ExpectNear(c->transform().anchoredPosition(), {35, -185}, "C");
    ExpectNear(skipped->transform().anchoredPosition(), {7, 7}, "ignored child stays");
    // Width is the widest child plus the sides: 200 + 10 + 20. Height is 50 + 60 + 70, two gaps of
    // 5, and 30 + 40 of padding.
    ExpectNear(group->PreferredSize(), {230, 260}, "preferred");

    group->childAlignment(TextAnchor::UpperCenter);
    LayoutRebuilder::RebuildAll();
    // Inside the padding 370 is left of 400, and A takes 100 of it; half the remaining 270 is 135.
    ExpectNear(a->transform().anchoredPosition(), {10 + 135 + 50, -55}, "centred A");

    // A fitter sizes the content to what the group needs.
    content->AddComponent<ContentSizeFitter>()->verticalFit(ContentSizeFitter::FitMode::PreferredSize);
    // No rebuild is asked for here, so the frame itself has to carry out the pending layout.
    driver.Step();
    EXPECT_NEAR(content->transform().size().y, 260, 1e-3);
}

TEST_F(ControlsTest, HorizontalGroupSharesSpareRoomWhenItControlsWidths) {
    auto* row = Child(MakeCanvas(), "Row", {600, 100});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing(10);
    group->childControlWidth(true);
    group->childForceExpandWidth(true);
    std::vector<GameObject*> kids;
    for (int i = 0; i < 3; ++i) {
        kids.push_back(Child(row, "K" + std::to_string(i), {10, 40}));
        // The group uses this width in place of the child's own 10.
        kids.back()->AddComponent<LayoutElement>()->preferredWidth(100);
    }
    LayoutRebuilder::RebuildAll();
    // Two gaps of 10 leave 580 for three children, about 193.3 each: the preferred 100 plus a
    // third of the 280 to spare.
    float w = (600 - 20) / 3.0f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(kids[i]->transform().size().x, w, 1e-3) << i;
        // The row is centred on a canvas 1080 wide, so its left edge is at 540 - 300 = 240.
        EXPECT_NEAR(kids[i]->transform().GetWorldCorners()[0].x, 240 + i * (w + 10), 1e-2) << i;
        EXPECT_NEAR(kids[i]->transform().size().y, 40, 1e-3) << i;  // height left alone
    }
    group->childForceExpandWidth(false);
    LayoutRebuilder::RebuildAll();
    // Without expansion each child is back at 100, so the third starts two steps of 100 + 10 from
    // the edge.
    EXPECT_NEAR(kids[2]->transform().GetWorldCorners()[0].x, 240 + 2 * 110, 1e-2);
}

TEST_F(ControlsTest, GridFillsRowsOfFixedColumns) {
    auto* grid = Child(MakeCanvas(), "Grid", {800, 800});
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->constraint(GridLayoutGroup::Constraint::FixedColumnCount);
    g->constraintCount(3);
    g->cellSize({100, 80});
    g->spacing({10, 5});
    g->padding({5, 0, 5, 0});
    std::vector<GameObject*> kids;
    // The children's own size of 1 by 1 must not matter, as the grid gives each one the cell size.
    for (int i = 0; i < 7; ++i) kids.push_back(Child(grid, "C" + std::to_string(i), {1, 1}));
    LayoutRebuilder::RebuildAll();
    // Fifth child, index 4: 4 / 3 is row 1 and the remainder is column 1. One step is 110 across
    // (100 + 10) and 85 down (80 + 5), and half a cell leads to its centre.
    ExpectNear(kids[4]->transform().anchoredPosition(), {5 + 110 + 50, -(5 + 85 + 40)}, "row 1, column 1");
    ExpectNear(kids[6]->transform().anchoredPosition(), {5 + 50, -(5 + 170 + 40)}, "row 2, column 0");
    ExpectNear(kids[0]->transform().size(), {100, 80}, "cells sized");
    // Columns first, then rows; seven cells in three columns need a third row, which is only
    // partly filled.
    EXPECT_EQ(g->GridSize(7), (Vector2Int{3, 3}));
    // Left padding 5 + 3 * 100 + 2 * 10 = 325, and top padding 5 + 3 * 80 + 2 * 5 = 255.
    ExpectNear(g->PreferredSize(), {325, 255}, "preferred");

    // A flexible grid fits as many columns as the width allows.
    g->constraint(GridLayoutGroup::Constraint::Flexible);
    // Of 800, 795 is left after padding. Seven columns take 7 * 100 + 6 * 10 = 760, and an eighth
    // would need 870.
    EXPECT_EQ(g->GridSize(7), (Vector2Int{7, 1}));
    grid->transform().sizeDelta({335, 800});
    // At 335 wide, 330 is left: three columns take 320 and a fourth would need 430.
    EXPECT_EQ(g->GridSize(7), (Vector2Int{3, 3}));
}

// ---- scroll view ----

class ScrollTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        auto* canvas = MakeCanvas();
        view = MakeBox("View", canvas, {0, 0}, {400, 400});
        view->AddComponent<RectMask2D>();
        content = GameObject::Create("Content", view);
        // Stretched along the top edge with the pivot at the top, so the content's anchored y is
        // the distance scrolled. With 1000 of content in a view of 400 it runs from 0 to 600.
        content->transform().anchorMin({0, 1});
        content->transform().anchorMax({1, 1});
        content->transform().pivot({0.5f, 1});
        content->transform().sizeDelta({0, 1000});
        scroll = view->AddComponent<ScrollRect>();
        scroll->content(content);
        scroll->horizontal(false);
        // Off by default here, so the content rests exactly where a drag leaves it; the inertia
        // test switches it on.
        scroll->inertia(false);
        item = MakeButton("Item", content, {0, -50}, {300, 80}, &clicks);
        // Anchored to the top of the content, so the button keeps its distance from that edge.
        item->transform().anchorMin({0.5f, 1});
        item->transform().anchorMax({0.5f, 1});
        scroll->onValueChanged += [this](Vector2 p) { changes.push_back(p.y); };
    }
    // Presses, moves in equal steps with a frame after each, and releases. The last step has i
    // equal to steps, so the pointer is at the end point before it is let go.
    void Drag(Vector2 from, Vector2 to, int steps) {
        EventSystem::PointerDown(from, 1);
        for (int i = 1; i <= steps; ++i) {
            EventSystem::PointerMove(from + (to - from) * (static_cast<float>(i) / steps), 1);
            driver.Step();
        }
        EventSystem::PointerUp(to, 1);
        driver.Step();
    }
    GameObject *view = nullptr, *content = nullptr;
    ScrollRect* scroll = nullptr;
    Button* item = nullptr;
    int clicks = 0;
    std::vector<float> changes;
};

TEST_F(ScrollTest, DraggingMovesTheContentWithinItsBoundsAndCancelsTheClick) {
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);  // top shown
    Vector2 itemAt = item->transform().worldCenter();
    Drag(itemAt, itemAt + Vector2{40, 300}, 3);
    EXPECT_NEAR(content->transform().anchoredPosition().y, 300, 1e-3);
    EXPECT_NEAR(content->transform().anchoredPosition().x, 0, 1e-3);  // vertical only
    // 1 means the top and 0 the bottom: 300 of 600 scrolled gives 1 - 300 / 600.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4);
    EXPECT_EQ(clicks, 0);  // the drag took the press from the button
    ASSERT_FALSE(changes.empty());
    EXPECT_NEAR(changes.back(), 0.5f, 1e-4);

    // From 300 this drag would reach 2300, far past the end of the range.
    Drag(Screen({0, 0}), Screen({0, 2000}), 2);
    EXPECT_NEAR(content->transform().anchoredPosition().y, 600, 1e-3);  // clamped at the bottom
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
    Drag(Screen({0, 0}), Screen({0, -5000}), 2);
    EXPECT_NEAR(content->transform().anchoredPosition().y, 0, 1e-3);

    // A short tap still clicks.
    Tap(item->transform().worldCenter(), 1);
    // Also proves that the earlier drags left the button able to take a press.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, WheelAndNormalizedPositionAreClamped) {
    scroll->scrollSensitivity(50);
    EventSystem::Wheel(Screen({0, 0}), {0, 1});  // already at the top
    driver.Step();
    EXPECT_NEAR(content->transform().anchoredPosition().y, 0, 1e-3);
    EventSystem::Wheel(Screen({0, 0}), {0, -2});
    driver.Step();
    // Two notches at a sensitivity of 50; a negative wheel value scrolls towards the end.
    EXPECT_NEAR(content->transform().anchoredPosition().y, 100, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 100 / 600.0f, 1e-4);

    scroll->verticalNormalizedPosition(0.25f);
    // Three quarters of the 600 lie above the view at position 0.25.
    EXPECT_NEAR(content->transform().anchoredPosition().y, 450, 1e-3);
    scroll->verticalNormalizedPosition(-3);
    // The -3 is clamped to 0, which is the bottom.
    EXPECT_NEAR(content->transform().anchoredPosition().y, 600, 1e-3);

    // Content shorter than the view stays at the top however it is pushed.
    content->transform().sizeDelta({0, 200});
    EventSystem::Wheel(Screen({0, 0}), {0, -5});
    driver.Step();
    // The content stood at 600 before it shrank; with no range left to scroll it has to come back
    // to the top as well.
    EXPECT_NEAR(content->transform().anchoredPosition().y, 0, 1e-3);
}

TEST_F(ScrollTest, InertiaGlidesAfterAFlickAndStopsAtTheEdge) {
    scroll->inertia(true);
    // Moves 50 per frame and ends near 200, which leaves about 400 of the range for the glide.
    Drag(Screen({0, -100}), Screen({0, 100}), 4);
    float atRelease = content->transform().anchoredPosition().y;
    driver.RunFor(0.2);
    float gliding = content->transform().anchoredPosition().y;
    EXPECT_GT(gliding, atRelease);
    driver.RunFor(10);
    // An exact comparison: the velocity has to reach zero, not merely become very small.
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
    EXPECT_LE(content->transform().anchoredPosition().y, 600 + 1e-3);
    EXPECT_GE(content->transform().anchoredPosition().y, gliding);
}

// ---- input field ----

class InputFieldTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        canvas = MakeCanvas();
        auto* box = MakeBox("Email", canvas, {0, 300}, {600, 100});
        field = box->AddComponent<InputField>();
        auto* label = GameObject::Create("Text", box);
        // The label shows what the field holds, which the typing test compares after each kind of
        // edit.
        field->textComponent(label->AddComponent<Text>());
        field->onValueChanged += [this](const std::string& s) { changes.push_back(s); };
        field->onEndEdit += [this](const std::string& s) { ends.push_back(s); };
    }
    void Type(const std::string& s) {
        // The text goes to whatever has the focus, so a test taps the field first if it should
        // arrive there.
        EventSystem::TypeText(s);
        driver.Step();
    }
    void Key(KeyCode k) {
        EventSystem::PressKey(k);
        driver.Step();
    }
    GameObject* canvas = nullptr;
    InputField* field = nullptr;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, TypingNeedsFocusAndKeepsToTheCharacterLimit) {
    Type("ignored");
    EXPECT_EQ(field->text(), "");
    Tap(field->transform().worldCenter(), 1);
    EXPECT_TRUE(field->isFocused());
    field->characterLimit(4);
    Type("ab\xE2\x82\xAC");  // a, b, euro sign: three characters, five bytes
    Type("cd");
    // Three characters are in, so of "cd" only the c fits under the limit of 4. Counting bytes
    // would already have refused it.
    EXPECT_EQ(field->text(),
              "ab\xE2\x82\xAC"
              "c");
    EXPECT_EQ(field->textComponent()->text(), field->text());
    Key(KeyCode::Backspace);
    Key(KeyCode::Backspace);  // the whole euro sign goes
    EXPECT_EQ(field->text(), "ab");
    // One entry for each event that changed the text, not for each character; the text typed
    // without focus left none.
    EXPECT_EQ(changes, (std::vector<std::string>{"ab\xE2\x82\xAC",
                                                 "ab\xE2\x82\xAC"
                                                 "c",
                                                 "ab\xE2\x82\xAC", "ab"}));

    // Zero lifts the limit; otherwise the five characters after the paste would not fit in 4.
    field->characterLimit(0);
    Clipboard::SetText("x\ny");
    Key(KeyCode::Paste);
    EXPECT_EQ(field->text(), "abx y");  // a one-line field turns line breaks into spaces
    Key(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    // Return reports the final text once, and the focus is gone, so the z typed next is dropped.
    EXPECT_EQ(ends, (std::vector<std::string>{"abx y"}));
    Type("z");
    EXPECT_EQ(field->text(), "abx y");
}

TEST_F(InputFieldTest, TappingElsewhereEndsTheEntryAndContentTypesFilter) {
    Tap(field->transform().worldCenter(), 1);
    Type("hi");
    // An empty spot far below the field, which stands at 300; pressing where no control is still
    // takes the focus away.
    Tap(Screen({0, -600}), 1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"hi"}));

    field->contentType(InputField::ContentType::IntegerNumber);
    field->text("-12a-3");
    // The filter also applies to text set from code: the leading minus stays, while the letter and
    // the second minus go.
    EXPECT_EQ(field->text(), "-123");
    field->characterLimit(2);
    // Lowering the limit cuts the text already there.
    EXPECT_EQ(field->text(), "-1");
    Clipboard::SetSource([] { return std::string("999"); });
    Tap(field->transform().worldCenter(), 1);
    Key(KeyCode::Paste);
    EXPECT_EQ(field->text(), "-1");  // full
}

// Escape ends the entry; keys then pass to the key listeners again (a dialog's Escape).
TEST_F(InputFieldTest, EscapeEndsTheEntryAndTheNextKeyReachesTheListeners) {
    std::vector<KeyCode> heard;
    uint64_t listener =
        EventSystem::AddKeyListener([&](KeyCode k, const std::string&) { heard.push_back(k); });
    Tap(field->transform().worldCenter(), 1);
    Key(KeyCode::Escape);
    EXPECT_FALSE(field->isFocused());
    // The field used up the first Escape itself, so the listener must not have heard it.
    EXPECT_TRUE(heard.empty());
    Key(KeyCode::Escape);
    EXPECT_EQ(heard, std::vector<KeyCode>{KeyCode::Escape});
    Type("x");
    EXPECT_EQ(field->text(), "");
    // The listener holds a reference to the local vector, so it is removed before the vector goes
    // away.
    EventSystem::RemoveKeyListener(listener);
}

// ---- toggles and sliders ----

TEST_F(ControlsTest, ToggleGroupKeepsExactlyOneOn) {
    auto* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        auto* box = MakeBox("T" + std::to_string(i), canvas, {i * 200.0f - 200, 0}, {150, 150});
        auto* tg = box->AddComponent<Toggle>();
        auto* check = GameObject::Create("Check", box)->AddComponent<Image>();
        // The check lies over its box; as no raycast target it lets the pointer through to the
        // toggle.
        check->raycastTarget(false);
        tg->graphic(check);
        tg->group(group);
        // The index is captured by value because the loop variable is gone by the time a toggle
        // changes.
        tg->onValueChanged += [&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); };
        t.push_back(tg);
    }
    driver.Step();  // the group switches its first toggle on
    EXPECT_TRUE(t[0]->isOn());
    EXPECT_TRUE(t[0]->graphic()->enabled());
    // Drops what the group's own first switch logged, leaving only the click's changes to compare.
    log.clear();

    EXPECT_TRUE(EventSystem::ClickObject(*t[2]->gameObject()));
    // The old toggle is switched off before the new one reports on, so listeners don't see two on
    // at once.
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_FALSE(t[0]->graphic()->enabled());
    EventSystem::ClickObject(*t[2]->gameObject());  // the one on cannot be switched off
    EXPECT_TRUE(t[2]->isOn());
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{t[2]}));

    // Clears the group although switching off is not yet allowed; that rule holds back clicks, not
    // this call.
    group->SetAllTogglesOff(false);
    EXPECT_FALSE(group->AnyTogglesOn());
    group->allowSwitchOff(true);
    // The first click switches the toggle on and the second off again, leaving none on now that
    // this is allowed.
    EventSystem::ClickObject(*t[1]->gameObject());
    EventSystem::ClickObject(*t[1]->gameObject());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, SliderFollowsThePointerInWholeSteps) {
    auto* box = MakeBox("Rating", MakeCanvas(), {0, 0}, {400, 50});
    auto* slider = box->AddComponent<Slider>();
    auto* fill = GameObject::Create("Fill", box);
    slider->fillRect(fill);
    slider->maxValue(8);
    slider->wholeNumbers(true);
    std::vector<float> seen;
    slider->onValueChanged += [&](float v) { seen.push_back(v); };

    // The bar is 400 wide and starts at -200, so the pointer is at 110 / 400 of 8, which is 2.2
    // and rounds to 2.
    EventSystem::PointerDown(Screen({-200 + 110, 0}), 1);  // a little past a quarter
    driver.Step();
    EXPECT_EQ(slider->value(), 2);
    // The fill follows the rounded value, 2 / 8, and not the pointer's 0.275.
    EXPECT_NEAR(fill->transform().anchorMax().x, 0.25f, 1e-6);
    // Far beyond the right end: the slider keeps following a pointer pressed on it and stops at
    // its maximum.
    EventSystem::PointerMove(Screen({900, 0}), 1);
    EventSystem::PointerUp(Screen({900, 0}), 1);
    driver.Step();
    EXPECT_EQ(slider->value(), 8);
    // The release at the same spot changes nothing, so 8 is reported once.
    EXPECT_EQ(seen, (std::vector<float>{2, 8}));
    slider->value(-3);
    EXPECT_EQ(slider->value(), 0);
}

}  // namespace
