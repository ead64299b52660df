#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// One list for all probes, so the order of events across different objects can be compared, not
// just the order within one object. It outlives a single test, which is why SetUp clears it.
std::vector<std::string> g_events;

// Writes every pointer event it gets as "name:Kind".
class PointerProbe : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerExitHandler {
public:
    // Finger count seen from inside the click handler. It starts at -1 so that a click that never
    // came can't pass for one that saw no fingers.
    int touchesAtClick = -1;
    void OnPointerDown(PointerEventData&) override { g_events.push_back(name() + ":Down"); }
    void OnPointerUp(PointerEventData&) override { g_events.push_back(name() + ":Up"); }
    void OnPointerClick(PointerEventData&) override {
        touchesAtClick = Input::touchCount();
        g_events.push_back(name() + ":Click");
    }
    void OnPointerExit(PointerEventData&) override { g_events.push_back(name() + ":Exit"); }
};
BINGO_REGISTER_COMPONENT(PointerProbe);

class PointerTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        g_events.clear();
    }
};

TEST_F(PointerTest, HitTestTakesTheTopMostTargetInDrawingOrder) {
    // Two canvases: the higher order draws last even though it comes first in the hierarchy.
    auto* top = MakeCanvas("Top", 10);
    auto* bottom = MakeCanvas("Bottom", 1);
    auto* a = MakeBox("A", bottom, {0, 0}, {400, 400});
    // B spans x -100 to 300 and A spans -200 to 200, so x 150 lies in both and the later sibling
    // wins.
    auto* b = MakeBox("B", bottom, {100, 0}, {400, 400});  // later sibling: on top of A
    auto* child = MakeBox("AChild", a, {-150, 0}, {50, 50});
    EXPECT_EQ(UiScene::Raycast(Screen({150, 0})), b);
    EXPECT_EQ(UiScene::Raycast(Screen({-150, 0})), child);  // children draw over their parent
    // This point is left of B and above the child, which spans x -175 to -125 and y -25 to 25, so
    // A is the one box under it.
    EXPECT_EQ(UiScene::Raycast(Screen({-120, 150})), a);

    auto* cover = MakeBox("Cover", top, {0, 0}, {100, 100});
    EXPECT_EQ(UiScene::Raycast(Screen({0, 0})), cover);
    // Not a target, inactive, disabled, or letting rays through: what lies below is hit.
    cover->GetComponent<Image>()->raycastTarget(false);
    EXPECT_EQ(UiScene::Raycast(Screen({0, 0})), b);
    b->SetActive(false);
    EXPECT_EQ(UiScene::Raycast(Screen({0, 0})), a);
    a->GetComponent<Image>()->enabled(false);
    EXPECT_EQ(UiScene::Raycast(Screen({0, 0})), nullptr);
    // Enabled again first, so that the canvas group added next is the one thing that can make the
    // ray miss A.
    a->GetComponent<Image>()->enabled(true);
    a->AddComponent<CanvasGroup>()->blocksRaycasts(false);
    EXPECT_EQ(UiScene::Raycast(Screen({0, 0})), nullptr);

    // A nested canvas that overrides sorting is drawn by its own order.
    auto* raised = MakeBox("Raised", bottom, {0, 0}, {100, 100});
    auto* lowCanvas = MakeBox("Low", top, {0, 0}, {100, 100});
    // Raised still draws with Bottom at order 1, below Top at order 10. Cover lies here too but
    // stopped being a target above.
    EXPECT_EQ(UiScene::Raycast(Screen({0, 0})), lowCanvas);
    auto* cv = raised->AddComponent<Canvas>();
    cv->overrideSorting(true);
    // 11 is just above Top's 10, so Raised now wins although its parent canvas keeps order 1.
    cv->sortingOrder(11);
    EXPECT_EQ(UiScene::Raycast(Screen({0, 0})), raised);
}

TEST_F(PointerTest, MasksClipWhatCanBeTouched) {
    auto* canvas = MakeCanvas();
    auto* port = MakeBox("Port", canvas, {0, 0}, {200, 200});
    port->AddComponent<RectMask2D>();
    port->GetComponent<Image>()->raycastTarget(false);
    // The port spans y -100 to 100 and the item 50 to 150. Height 75 is inside both; 130 is still
    // on the item but beyond the port's edge, so the ray finds nothing.
    auto* inside = MakeBox("Item", port, {0, 100}, {100, 100});  // half outside the port
    EXPECT_EQ(UiScene::Raycast(Screen({0, 75})), inside);
    EXPECT_EQ(UiScene::Raycast(Screen({0, 130})), nullptr);
}

// A tap looks for its one point from the top down; that must name what the whole list of targets
// names, at every point of a scene with every rule the order has: equal canvas orders, nested
// overriding canvases, masks inside masks (one wholly outside the other), rotation, zero scale, a
// group that lets rays through, edges shared exactly. Which canvases draw on their own is kept
// between taps, so it is checked again after each kind of change, the point looked up just before.
TEST_F(PointerTest, OnePointHitsWhatTheWholeListHits) {
    auto* first = MakeCanvas("First", 5);
    auto* second = MakeCanvas("Second", 5);
    auto* low = MakeCanvas("Low", -1);
    MakeBox("Floor", low, {0, 0}, {600, 600});
    auto* firstBox = MakeBox("FirstBox", first, {-100, -100}, {200, 200});
    auto* under = MakeBox("Under", second, {-50, -50}, {200, 200});
    auto* raised = MakeBox("Raised", under, {20, 20}, {60, 60});
    auto* cv = raised->AddComponent<Canvas>();
    cv->overrideSorting(true);
    cv->sortingOrder(5);
    MakeBox("OnRaised", raised, {10, 0}, {30, 30});
    auto* port = MakeBox("Port", second, {100, 100}, {200, 200});
    port->AddComponent<RectMask2D>();
    MakeBox("Spill", port, {0, 100}, {100, 100});
    auto* inner = MakeBox("Inner", port, {150, 0}, {100, 100});  // half out of the port
    inner->AddComponent<RectMask2D>();
    MakeBox("InnerItem", inner, {0, 0}, {300, 50});
    auto* beyond = MakeBox("Beyond", port, {200, 0}, {100, 100});  // wholly right of the port
    beyond->AddComponent<RectMask2D>();
    MakeBox("BeyondItem", beyond, {-50, 0}, {100, 100});
    auto* turned = MakeBox("Turned", second, {-150, 150}, {150, 40});
    turned->transform().localRotationZ(30);
    MakeBox("Flat", second, {150, -150}, {100, 100})->transform().localScale({0, 1, 1});
    auto* glass = MakeBox("Glass", second, {0, 0}, {120, 120});
    glass->AddComponent<CanvasGroup>()->blocksRaycasts(false);
    MakeBox("UnderGlass", glass, {0, 0}, {60, 60});
    MakeBox("Edge", second, {-250, 0}, {100, 100});  // its left edge is Floor's, on the grid
    driver.Step();

    auto sameEverywhere = [&](const std::string& after) {
        std::vector<DrawItem> items;
        UiScene::Collect(items);
        int hits = 0, checked = 0;
        for (float y = -325; y <= 325; y += 12.5f)
            for (float x = -325; x <= 325; x += 12.5f) {
                Vector2 p = Screen({x, y});
                GameObject* whole = UiScene::Raycast(p, items);
                EXPECT_EQ(UiScene::Raycast(p), whole)
                    << after << ", at " << x << ", " << y << ": the list has "
                    << (whole ? whole->name() : std::string("nothing"));
                if (UiScene::Raycast(p) != whole) return;
                hits += whole != nullptr;
                ++checked;
            }
        EXPECT_GT(hits, checked / 8) << after << ": the grid does cross the scene";
    };
    sameEverywhere("as built");
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"a box moved over another",
         [&] {
             firstBox->transform().anchoredPosition({60, 40});
         }},
        {"a canvas drawn on its own moved",
         [&] {
             raised->transform().anchoredPosition({-40, 60});
         }},
        {"a canvas deactivated", [&] { raised->SetActive(false); }},
        {"it activated again", [&] { raised->SetActive(true); }},
        {"a root canvas deactivated", [&] { second->SetActive(false); }},
        {"and activated", [&] { second->SetActive(true); }},
        {"a canvas disabled", [&] { cv->enabled(false); }},
        {"and enabled", [&] { cv->enabled(true); }},
        {"a nested canvas no longer drawn on its own", [&] { cv->overrideSorting(false); }},
        {"drawn on its own again, below the others",
         [&] {
             cv->overrideSorting(true);
             cv->sortingOrder(-2);
         }},
        {"a root canvas raised above all", [&] { low->GetComponent<Canvas>()->sortingOrder(9); }},
        {"siblings reordered", [&] { port->SetSiblingIndex(0); }},
        {"canvases of one order reordered", [&] { second->SetSiblingIndex(0); }},
        {"a new object on top",
         [&] {
             MakeBox("New", second, {-100, 50}, {150, 150});
         }},
        {"a new canvas drawn on its own",
         [&] {
             auto* lid = MakeBox("Lid", port, {0, 0}, {120, 60});
             auto* c = lid->AddComponent<Canvas>();
             c->overrideSorting(true);
             c->sortingOrder(20);
         }},
        {"a canvas drawn on its own removed", [&] { DestroyImmediate(raised); }},
        {"a root canvas removed at the end of the frame",
         [&] {
             Destroy(low);
             driver.Step();
         }},
        {"a new root canvas",
         [&] {
             MakeBox("Top", MakeCanvas("Top", 30), {0, 0}, {90, 90});
         }},
    };
    for (auto& [what, change] : changes) {
        UiScene::Raycast(Screen({0, 0}));  // the order as it was, kept
        change();
        sameEverywhere("after " + what);
    }
}

TEST_F(PointerTest, ClickNeedsDownAndUpOnTheSameObject) {
    auto* canvas = MakeCanvas();
    MakeBox("A", canvas, {-200, 0}, {100, 100})->AddComponent<PointerProbe>();
    MakeBox("B", canvas, {200, 0}, {100, 100})->AddComponent<PointerProbe>();

    // The Exit at the end comes from lifting finger 1: a touch that is gone no longer points at
    // anything.
    Tap(Screen({-200, 0}), 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"A:Down", "A:Up", "A:Click", "A:Exit"}));

    g_events.clear();
    // All three calls are queued before one Step, and they are still handled in the order they
    // were made: the move gives A its Exit before the release gives it its Up. B was not pressed,
    // so it hears neither Down nor Up.
    EventSystem::PointerDown(Screen({-200, 0}), 1);
    EventSystem::PointerMove(Screen({200, 0}), 1);
    EventSystem::PointerUp(Screen({200, 0}), 1);
    driver.Step();
    // The press stays with A (it hears the release) but no click happens anywhere; leaving A is told,
    // and the lifted finger leaves B.
    EXPECT_EQ(g_events, (std::vector<std::string>{"A:Down", "A:Exit", "A:Up", "B:Exit"}));

    // The mouse (finger 0) keeps hovering after a release.
    g_events.clear();
    Tap(Screen({200, 0}), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"B:Down", "B:Up", "B:Click"}));
}

TEST_F(PointerTest, EventsWaitForTheInputPhaseAndTouchCountCountsFingers) {
    auto* canvas = MakeCanvas();
    auto* probe = MakeBox("A", canvas, {0, 0}, {300, 300})->AddComponent<PointerProbe>();
    EventSystem::PointerDown(Screen({0, 0}), 1);
    EXPECT_TRUE(g_events.empty());  // queued until the frame
    EXPECT_EQ(Input::touchCount(), 0);
    EventSystem::PointerDown(Screen({10, 0}), 2);
    driver.Step();
    EXPECT_EQ(Input::touchCount(), 2);
    // The click of one finger of a two-finger tap still sees both.
    EventSystem::PointerUp(Screen({0, 0}), 1);
    driver.Step();
    // The lifted finger still counts while its click is delivered and is taken off by the end of
    // the step: the handler saw 2, and the count read after the frame is 1. The last finger goes
    // the same way, from 1 to 0.
    EXPECT_EQ(probe->touchesAtClick, 2);
    EXPECT_EQ(Input::touchCount(), 1);
    EventSystem::PointerUp(Screen({10, 0}), 2);
    driver.Step();
    EXPECT_EQ(probe->touchesAtClick, 1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(PointerTest, ClickObjectReachesOnlyWhatCanReallyBeTapped) {
    auto* canvas = MakeCanvas();
    int clicks = 0;
    auto* button = MakeButton("Play", canvas, {0, 0}, {300, 100}, &clicks);
    auto* label = GameObject::Create("Label", button->gameObject());
    label->AddComponent<Text>()->raycastTarget(false);

    EXPECT_TRUE(EventSystem::ClickObject(*button->gameObject()));
    // The label takes no rays itself; the click counts because it lands on the button the label
    // belongs to.
    EXPECT_TRUE(EventSystem::ClickObject(*label));  // a part of the button
    EXPECT_EQ(clicks, 2);

    button->interactable(false);
    // The result tests as true or false and carries a reason text when the click was refused.
    auto inert = EventSystem::ClickObject(*button->gameObject());
    EXPECT_FALSE(inert);
    EXPECT_NE(inert.reason.find("not interactable"), std::string::npos) << inert.reason;
    button->interactable(true);

    auto* popup = MakeCanvas("Popup", 5);
    // The box reaches well past the button's 300 x 100 around the same centre, so it takes the ray
    // first. The refusal names what is in the way by its path in the hierarchy.
    MakeBox("Mask", popup, {0, 0}, {1080, 1920});
    auto covered = EventSystem::ClickObject(*button->gameObject());
    EXPECT_FALSE(covered);
    EXPECT_NE(covered.reason.find("covered by 'Popup/Mask'"), std::string::npos) << covered.reason;
    // Out of the way again, so the next refusal comes from the button being inactive and not from
    // being covered.
    popup->SetActive(false);

    button->gameObject()->SetActive(false);
    EXPECT_FALSE(EventSystem::ClickObject(*button->gameObject()));
    // Still the two clicks from the start: none of the refused attempts ran the handler.
    EXPECT_EQ(clicks, 2);

    // An image with no click handler anywhere above it takes nothing.
    auto* plain = MakeBox("Plain", canvas, {0, 400}, {100, 100});
    EXPECT_FALSE(EventSystem::ClickObject(*plain));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(PointerTest, ButtonTintFollowsPressAndInteractable) {
    auto* canvas = MakeCanvas();
    auto* button = MakeButton("B", canvas, {0, 0}, {100, 100}, nullptr);
    auto* image = button->GetComponent<Image>();
    EventSystem::PointerDown(Screen({0, 0}), 1);
    driver.Step();
    EXPECT_EQ(image->tint(), button->colors().pressedColor);
    EventSystem::PointerUp(Screen({0, 0}), 1);
    driver.Step();
    EXPECT_EQ(image->tint(), button->colors().selectedColor);  // the last control pressed stays selected
    // A tap outside the button, which spans -50 to 50, takes the selection away, so the tint falls
    // back to normal.
    Tap(Screen({400, 400}), 1);
    EXPECT_EQ(image->tint(), button->colors().normalColor);
    button->interactable(false);
    // No Step in between: changing interactable updates the tint at once.
    EXPECT_EQ(image->tint(), button->colors().disabledColor);
}

TEST_F(PointerTest, DestroyingTheTargetInsideItsClickIsSafe) {
    auto* canvas = MakeCanvas();
    int clicks = 0;
    auto* button = MakeButton("Close", canvas, {0, 0}, {100, 100}, &clicks);
    // The button and its object go away while the click that runs this handler is still being
    // delivered, so the event code must not touch them afterwards.
    button->onClick += [button] { DestroyImmediate(button->gameObject()); };
    Tap(Screen({0, 0}), 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(GameObject::FindByName("Close"), nullptr);
    // The second tap lands on the same spot and finds no button there, so the count stays at 1.
    Tap(Screen({0, 0}), 3);
    EXPECT_EQ(clicks, 1);
}

}  // namespace

// A handler that fails (a tap, a key press, a key listener) is reported with where it failed, and
// the frame and the next taps go on; a pointer is not left held down by it.
TEST_F(PointerTest, AFailingInputHandlerIsReportedAndTheGameGoesOn) {
    std::vector<std::string> logged;
    auto token = Debug::messageReceived() += [&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Exception) logged.push_back(m);
    };
    auto* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton("Buy", canvas, {0, 0}, {300, 150}, &clicks);
    b->onClick += [] { throw std::runtime_error("Configs/ShopConfig.bytes: damaged table"); };
    uint64_t id = EventSystem::AddKeyListener([](KeyCode k, const std::string&) {
        if (k == KeyCode::Escape) throw std::runtime_error("Configs/EmailConfig.bytes: damaged table");
    });

    EXPECT_NO_THROW(Tap(Screen({0, 0})));
    EXPECT_NO_THROW(EXPECT_TRUE(EventSystem::ClickObject(*b->gameObject())));
    EventSystem::PressKey(KeyCode::Escape);
    EXPECT_NO_THROW(driver.Step());
    EventSystem::RemoveKeyListener(id);
    Debug::messageReceived() -= token;

    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(EventSystem::IsPointerDown(0));
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0], "Input handler on Canvas/Buy: Configs/ShopConfig.bytes: damaged table");
    EXPECT_EQ(logged[2], "Key listener: Configs/EmailConfig.bytes: damaged table");
}
