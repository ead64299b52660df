#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Focus.h"
#include "engine/ui/ScratchMask.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

class FocusTest : public UiFixture {
protected:
    void TearDown() override {
        Focus::SetScopeProvider(nullptr);
        Focus::SetDefaultProvider(nullptr);
        UiFixture::TearDown();
    }
    void Key(KeyCode k, bool shift = false, std::string text = {}) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = k;
        e.shift = shift;
        e.text = std::move(text);
        EventSystem::Inject(std::move(e));
        driver.Step();
    }
    void Space() { Key(KeyCode::Other, false, "Space"); }
    static std::vector<std::string> Names(const std::vector<GameObject*>& controls) {
        std::vector<std::string> out;
        for (auto* c : controls) out.push_back(c->name());
        return out;
    }
    std::string Focused() const {
        GameObject* go = Focus::RingShown() ? Focus::Current() : nullptr;
        return go ? go->name() : "-";
    }
};

// Reading order: rows top to bottom (y grows upwards), left to right inside a row; a control a little
// higher or lower than its neighbour still reads in its row.
TEST_F(FocusTest, ControlsReadTopToBottomThenLeftToRight) {
    auto* canvas = MakeCanvas();
    MakeButton("BottomRight", canvas, {300, -600}, {200, 100}, nullptr);
    MakeButton("MiddleRight", canvas, {300, 10}, {200, 100}, nullptr);
    MakeButton("Top", canvas, {0, 700}, {600, 120}, nullptr);
    MakeButton("MiddleLeft", canvas, {-300, -20}, {200, 100}, nullptr);  // lower, yet the same row
    MakeButton("MiddleCentre", canvas, {0, 0}, {200, 100}, nullptr);
    MakeButton("BottomLeft", canvas, {-300, -600}, {200, 100}, nullptr);
    driver.Step();
    EXPECT_EQ(Names(Focus::Controls()),
              (std::vector<std::string>{"Top", "MiddleLeft", "MiddleCentre", "MiddleRight", "BottomLeft",
                                        "BottomRight"}));
}

// Only what a tap could press takes focus: inactive, non-interactable, disabled and covered controls
// are passed over.
TEST_F(FocusTest, OnlyReachableInteractableControlsTakeFocus) {
    auto* canvas = MakeCanvas();
    auto* over = MakeCanvas("Over", 5);
    MakeButton("A", canvas, {0, 600}, {200, 100}, nullptr);
    MakeButton("Inactive", canvas, {0, 400}, {200, 100}, nullptr)->gameObject()->SetActive(false);
    MakeButton("Inert", canvas, {0, 200}, {200, 100}, nullptr)->interactable(false);
    MakeButton("Disabled", canvas, {0, 0}, {200, 100}, nullptr)->enabled(false);
    MakeButton("Covered", canvas, {0, -200}, {200, 100}, nullptr);
    MakeBox("Cover", over, {0, -200}, {300, 300});
    MakeButton("B", canvas, {0, -600}, {200, 100}, nullptr);
    auto* group = MakeBox("Group", canvas, {0, -800}, {400, 120});
    group->AddComponent<CanvasGroup>()->interactable(false);
    MakeButton("InGroup", group, {0, 0}, {200, 100}, nullptr);
    // Over draws above Canvas, so with the default scopes (the scene's roots) its box is the top-most
    // root; it has no controls, so the ring stays on Canvas's.
    driver.Step();
    EXPECT_EQ(Names(Focus::Controls()), (std::vector<std::string>{"A", "B"}));
}

// Tab shows the ring on the first control, then walks the order and wraps; Shift+Tab walks back.
TEST_F(FocusTest, TabAndShiftTabWalkTheOrderAndWrap) {
    auto* canvas = MakeCanvas();
    for (int i = 0; i < 3; ++i)
        MakeButton("B" + std::to_string(i), canvas, {0, 300.f - 300 * i}, {200, 100}, nullptr);
    driver.Step();
    EXPECT_EQ(Focused(), "-");
    struct Step {
        bool shift;
        const char* expect;
    } steps[] = {{false, "B0"}, {false, "B1"}, {false, "B2"}, {false, "B0"}, {true, "B2"}, {true, "B1"}};
    for (auto& s : steps) {
        Key(KeyCode::Tab, s.shift);
        EXPECT_EQ(Focused(), s.expect) << (s.shift ? "Shift+Tab" : "Tab");
    }
}

// On a 5 x 5 grid an arrow goes to the neighbouring cell, and stays at the edge when nothing lies that
// way; off the grid it finds the nearest control in that direction.
TEST_F(FocusTest, ArrowsMoveToTheNeighbouringCell) {
    auto* canvas = MakeCanvas();
    auto* card = MakeBox("Card", canvas, {0, 200}, {800, 800});
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            MakeButton("Cell" + std::to_string(r * 5 + c + 1), card, {-320.f + 160 * c, 320.f - 160 * r},
                       {150, 150}, nullptr);
    MakeButton("Call", canvas, {300, -500}, {240, 120}, nullptr);
    driver.Step();
    ASSERT_TRUE(Focus::Set(GameObject::FindByName("Cell13")));
    struct Move {
        KeyCode key;
        const char* expect;
    } moves[] = {{KeyCode::Right, "Cell14"}, {KeyCode::Up, "Cell9"},    {KeyCode::Left, "Cell8"},
                 {KeyCode::Down, "Cell13"},  {KeyCode::Up, "Cell8"},    {KeyCode::Up, "Cell3"},
                 {KeyCode::Up, "Cell3"},     {KeyCode::Right, "Cell4"}, {KeyCode::Right, "Cell5"},
                 {KeyCode::Right, "Cell5"},  {KeyCode::Down, "Cell10"}, {KeyCode::Down, "Cell15"},
                 {KeyCode::Down, "Cell20"},  {KeyCode::Down, "Cell25"}, {KeyCode::Down, "Call"},
                 {KeyCode::Up, "Cell25"},    {KeyCode::Left, "Cell24"}};
    for (auto& m : moves) {
        Key(m.key);
        EXPECT_EQ(Focused(), m.expect);
    }
}

// Return and Space press the focused control as a tap would; with the ring hidden, Space and Return
// go to the screen's key listeners, and a pointer press hides the ring.
TEST_F(FocusTest, ReturnAndSpacePressTheFocusedControlOnlyWhileTheRingIsShown) {
    auto* canvas = MakeCanvas();
    int a = 0, b = 0;
    MakeButton("A", canvas, {0, 300}, {200, 100}, &a);
    MakeButton("B", canvas, {0, -300}, {200, 100}, &b);
    std::vector<std::string> heard;
    uint64_t listener = EventSystem::AddKeyListener(
        [&](KeyCode k, const std::string& name) { heard.push_back(k == KeyCode::Return ? "Return" : name); });
    driver.Step();
    Space();
    Key(KeyCode::Return);
    EXPECT_EQ(heard, (std::vector<std::string>{"Space", "Return"}));
    EXPECT_EQ(a + b, 0);

    Key(KeyCode::Tab);
    Key(KeyCode::Return);
    EXPECT_EQ(a, 1);
    Key(KeyCode::Tab);
    Space();
    EXPECT_EQ(b, 1);
    EXPECT_EQ(heard.size(), 2u);  // the ring took them

    Tap(Screen({0, 300}));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(Focused(), "-");
    Space();
    EXPECT_EQ(b, 1);
    EXPECT_EQ(heard.back(), "Space");
    EventSystem::RemoveKeyListener(listener);
}

// A dialog on top takes the ring; when it closes the ring comes back to where it was underneath.
TEST_F(FocusTest, FocusMovesToTheTopPanelAndBackWhenItCloses) {
    auto* canvas = MakeCanvas();
    auto* home = MakeBox("Home", canvas, {0, 0}, {1080, 1920});
    MakeButton("H1", home, {0, 300}, {200, 100}, nullptr);
    MakeButton("H2", home, {0, -300}, {200, 100}, nullptr);
    auto* dialog = MakeBox("Dialog", canvas, {0, 0}, {1080, 1920});  // later sibling: draws over Home
    MakeButton("Ok", dialog, {-200, 0}, {200, 100}, nullptr);
    MakeButton("Close", dialog, {200, 0}, {200, 100}, nullptr);
    dialog->SetActive(false);
    Focus::SetScopeProvider([&] {
        std::vector<GameObject*> top;
        if (dialog->activeInHierarchy()) top.push_back(dialog);
        top.push_back(home);
        return top;
    });
    driver.Step();
    Key(KeyCode::Tab);
    Key(KeyCode::Tab);
    EXPECT_EQ(Focused(), "H2");
    dialog->SetActive(true);
    driver.Step();
    EXPECT_EQ(Focus::Scope(), dialog);
    EXPECT_EQ(Focused(), "Ok");
    Key(KeyCode::Right);
    EXPECT_EQ(Focused(), "Close");
    // The home screen's controls are covered by the dialog's full-screen box: Tab keeps to the dialog.
    Key(KeyCode::Tab);
    EXPECT_EQ(Focused(), "Ok");
    dialog->SetActive(false);
    driver.Step();
    EXPECT_EQ(Focused(), "H2");
}

// A panel that names a default control gets the ring there whenever the ring comes to it without a
// control to keep: the first Tab, a box opening inside it over the focused control and closing
// again, a dialog closing over it. A dialog's own default beats its first control, and when the
// default moves on (a pick spent) the ring follows it.
TEST_F(FocusTest, TheRingGoesToEachPanelsDefaultControl) {
    auto* canvas = MakeCanvas();
    auto* game = MakeBox("Game", canvas, {0, 0}, {1080, 1920});
    MakeButton("Home", game, {-400, 800}, {120, 120}, nullptr);  // first in reading order
    auto* call = MakeButton("Call", game, {0, 400}, {240, 120}, nullptr)->gameObject();
    MakeButton("Cell", game, {0, 0}, {150, 150}, nullptr);
    auto* slot = MakeBox("Slot", game, {0, 0}, {1080, 1200});  // covers Call and Cell, not Home
    auto* spin = MakeButton("Spin", slot, {0, -300}, {240, 120}, nullptr)->gameObject();
    slot->SetActive(false);
    auto* dialog = MakeBox("Dialog", canvas, {0, 0}, {1080, 1920});
    MakeButton("Info", dialog, {0, 300}, {200, 100}, nullptr);
    std::vector<GameObject*> picks;
    for (int i = 0; i < 3; ++i) {
        auto* pick =
            MakeButton("Pick" + std::to_string(i), dialog, {-300.f + 300 * i, 0}, {200, 100}, nullptr);
        picks.push_back(pick->gameObject());
        GameObject* go = pick->gameObject();
        pick->onClick += [go] { go->SetActive(false); };
    }
    dialog->SetActive(false);
    Focus::SetScopeProvider([&] {
        std::vector<GameObject*> top;
        if (dialog->activeInHierarchy()) top.push_back(dialog);
        top.push_back(game);
        return top;
    });
    Focus::SetDefaultProvider([&](GameObject& scope) -> GameObject* {
        if (&scope == game) return slot->activeSelf() ? spin : call;
        for (GameObject* p : picks)
            if (p->activeSelf()) return p;
        return nullptr;
    });
    driver.Step();
    Key(KeyCode::Tab);
    EXPECT_EQ(Focused(), "Call");
    Key(KeyCode::Down);
    EXPECT_EQ(Focused(), "Cell");
    struct Change {
        const char* what;
        GameObject* box;
        bool on;
        const char* expect;
    } changes[] = {{"the slot opens", slot, true, "Spin"},
                   {"the slot closes", slot, false, "Call"},
                   {"a dialog opens", dialog, true, "Pick0"},
                   {"the dialog closes", dialog, false, "Call"}};
    for (auto& c : changes) {
        if (c.box == dialog && c.on) {
            Key(KeyCode::Down);
            ASSERT_EQ(Focused(), "Cell");
        }
        c.box->SetActive(c.on);
        driver.Step();
        EXPECT_EQ(Focused(), c.expect) << c.what;
        if (c.box == dialog && c.on) {
            // Each pick spent moves the ring to the next one.
            Key(KeyCode::Return);
            EXPECT_EQ(Focused(), "Pick1");
            Key(KeyCode::Right);
            Key(KeyCode::Return);
            EXPECT_EQ(Focused(), "Pick1") << "a spent pick gives the ring to the first one left";
        }
    }
}

// A text field being typed into keeps Tab and the arrows; once its entry ends they move the ring.
TEST_F(FocusTest, AFieldBeingTypedIntoKeepsItsKeys) {
    auto* canvas = MakeCanvas();
    MakeButton("Before", canvas, {0, 400}, {300, 100}, nullptr);
    auto* fieldGo = MakeBox("Field", canvas, {0, 0}, {400, 100});
    auto* textGo = GameObject::Create("Text", fieldGo);
    Stretch(*textGo);
    auto* text = textGo->AddComponent<Text>();
    text->raycastTarget(false);
    auto* field = fieldGo->AddComponent<InputField>();
    field->textComponent(text);
    driver.Step();
    Tap(field->transform().worldCenter(), 1);
    ASSERT_TRUE(field->isFocused());
    Key(KeyCode::Tab);
    EXPECT_EQ(Focused(), "-");
    Key(KeyCode::Escape);
    EXPECT_FALSE(field->isFocused());
    Key(KeyCode::Tab);
    EXPECT_EQ(Focused(), "Before");
}

// The ring is drawn on its own canvas above everything, around the focused control, and never takes
// a tap.
TEST_F(FocusTest, TheRingOutlinesTheFocusedControlOnTop) {
    auto* canvas = MakeCanvas();
    canvas->AddComponent<FocusRing>();
    auto* top = MakeCanvas("Top", 50);
    int clicks = 0;
    MakeButton("A", canvas, {100, 200}, {300, 120}, &clicks);
    MakeBox("Glass", top, {0, 0}, {10, 10})->GetComponent<Image>()->raycastTarget(false);
    driver.Step();
    GameObject* ring = canvas->GetComponent<FocusRing>()->ring();
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->activeInHierarchy());
    Key(KeyCode::Tab);
    driver.Step();
    ASSERT_TRUE(ring->activeInHierarchy());
    auto c = ring->transform().GetWorldCorners();
    auto a = GameObject::FindByName("A")->transform().GetWorldCorners();
    EXPECT_NEAR(c[0].x, a[0].x - FocusRing::kPadding, 0.5f);
    EXPECT_NEAR(c[0].y, a[0].y - FocusRing::kPadding, 0.5f);
    EXPECT_NEAR(c[2].x, a[2].x + FocusRing::kPadding, 0.5f);
    EXPECT_NEAR(c[2].y, a[2].y + FocusRing::kPadding, 0.5f);
    EXPECT_GT(ring->GetComponent<Canvas>()->sortingOrder(), 50);
    Tap(Screen({100, 200}));
    EXPECT_EQ(clicks, 1);
    driver.Step();
    EXPECT_FALSE(ring->activeInHierarchy());
}

}  // namespace

namespace {

// A scratch card's cover takes the ring; each Return rubs the next band off, top to bottom, until
// none is left, and a cover that takes no input passes the ring by.
TEST_F(FocusTest, ReturnRubsAScratchCoverBandByBand) {
    auto* canvas = MakeCanvas();
    auto* go = GameObject::Create("Cover", canvas);
    go->transform().sizeDelta({600, 400});
    auto* mask = go->AddComponent<ScratchMask>();
    mask->brushRadius(50);
    driver.Step();
    Key(KeyCode::Tab);
    ASSERT_EQ(Focused(), "Cover");
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        Key(KeyCode::Return);
        seen.push_back(mask->progress());
    }
    for (size_t i = 1; i < 4; ++i) EXPECT_GT(seen[i], seen[i - 1]) << "press " << i + 1;
    EXPECT_TRUE(mask->CellErased(0, 0));
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    mask->Clear();
    mask->inputEnabled(false);
    driver.Step();
    EXPECT_TRUE(Focus::Controls().empty());
}

}  // namespace
