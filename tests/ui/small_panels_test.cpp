#include <gtest/gtest.h>

#include "support/PanelFixture.h"
#include "ui/SmallPanels.h"
#include "ui/UiUtils.h"

using namespace engine;

namespace {

// Stands in for the home screen the loading panel leads to.
class HomeProbePanel : public MonoSingleton<HomeProbePanel> {};
BINGO_REGISTER_COMPONENT(HomeProbePanel);

class SmallPanelsTest : public PanelFixture {
protected:
    // Collects the tips from the objects directly on layer 10, in layer order, so index 0 is the
    // tip shown first. Other panels on that layer are passed over.
    std::vector<TipsPanel*> Tips() const {
        std::vector<TipsPanel*> out;
        for (auto* g : OnLayer(10))
            if (auto* t = g->GetComponent<TipsPanel>()) out.push_back(t);
        return out;
    }
};

// ---- tips ----

TEST_F(SmallPanelsTest, TipsOfOneFrameAllShowThenTheBreakDropsNewOnesUntilTheyAreGone) {
    Utils::ShowTips("first");
    Utils::ShowTips("second");
    auto tips = Tips();
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0]->txt->text(), "first");
    EXPECT_EQ(tips[1]->txt->text(), "second");
    EXPECT_FALSE(GameData::TipsBreak);  // set when a tip starts moving

    driver.Step();
    EXPECT_TRUE(GameData::TipsBreak);
    Utils::ShowTips("dropped");
    EXPECT_EQ(Tips().size(), 2u);

    // Eased in, held fully shown (backing and text alike), eased out with a small drift upwards.
    auto* group = tips[0]->trans->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    auto& rt = tips[0]->trans->transform();
    float placed = rt.localPosition().y;
    driver.RunFor(TipsPanel::kIn / 2);
    EXPECT_GT(group->alpha(), 0);
    EXPECT_LT(group->alpha(), 1);
    driver.RunFor(1.0);
    EXPECT_EQ(group->alpha(), 1);
    EXPECT_EQ(tips[0]->txt->color().a, 1);
    EXPECT_FLOAT_EQ(rt.localPosition().y, placed);
    driver.RunFor(TipsPanel::kSeconds - TipsPanel::kOut / 2 - 1.0 - TipsPanel::kIn / 2);
    EXPECT_GT(group->alpha(), 0);
    EXPECT_LT(group->alpha(), 1);
    EXPECT_GT(rt.localPosition().y, placed);
    EXPECT_LT(rt.localPosition().y, placed + TipsPanel::kDrift);

    driver.RunFor(TipsPanel::kOut);
    EXPECT_TRUE(Tips().empty());
    EXPECT_FALSE(GameData::TipsBreak);
    Utils::ShowTips("again");
    EXPECT_EQ(Tips().size(), 1u);
}

TEST_F(SmallPanelsTest, ATipTakenAwayEarlyDoesNotBlockLaterTips) {
    Utils::ShowTips("gone soon");
    driver.Step();
    ASSERT_TRUE(GameData::TipsBreak);
    // Destroying the whole layer takes the tip away before its movement ends, so the flag has to
    // be cleared by some way other than the normal finish.
    Destroy(ui->FindLayer(10));
    driver.Step();
    EXPECT_FALSE(GameData::TipsBreak);
    Utils::ShowTips("next");
    EXPECT_EQ(Tips().size(), 1u);
}

// ---- loading screen ----

class LoadingTest : public SmallPanelsTest {
protected:
    void SetUp() override {
        SmallPanelsTest::SetUp();
        // homePanel is static and outlives the fixture, so the old name is kept here and put back
        // in TearDown. Otherwise later tests would open the probe.
        saved_ = LoadingPanel::homePanel;
        LoadingPanel::homePanel = "HomeProbePanel";
        PutTemplate("UI/HomeProbePanel", R"({"components": [{"type": "HomeProbePanel"}]})");
        driver.frameTime(0.05);
    }
    void TearDown() override {
        LoadingPanel::homePanel = saved_;
        SmallPanelsTest::TearDown();
    }
    // True only when layer 1 holds exactly one object and that object carries the probe panel.
    bool HomeOpen() const { return OnLayer(1).size() == 1 && OnLayer(1)[0]->GetComponent<HomeProbePanel>(); }
    std::string saved_;
};

TEST_F(LoadingTest, HomeOpensOnceTheTasksAreDoneAndTheTimeIsUp) {
    struct Case {
        double tasksAt, opensAt;
    };
    // The panel waits for the later of two moments. With tasks done at 0.1 and a display time of 3
    // it opens at 3, and with tasks done at 5 it opens at 5.
    for (Case c : {Case{0.1, 3.0}, Case{5.0, 5.0}}) {
        SCOPED_TRACE(c.tasksAt);
        // opensAt is an absolute clock reading, so each case has to start from a clock at zero.
        Runtime::ResetTime();
        auto* loading = ui->Show<LoadingPanel>(10);
        ASSERT_NE(loading, nullptr);
        loading->_time = 3;
        Ref<LoadingPanel> alive(loading);
        EXPECT_EQ(loading->_slider->fillAmount(), 0);
        EXPECT_TRUE(loading->_slider->gameObject()->IsChildOf(loading->gameObject()));

        driver.RunUntil([&] { return Time::time() >= c.tasksAt - 1e-4; }, 10);
        EvtCenter::Emit(Evt::loading, Args{0.5f});  // not done yet
        EvtCenter::Emit(Evt::loading, Args{1.0f});
        driver.RunUntil([&] { return HomeOpen(); }, 10);
        // One frame lasts 0.05 seconds, so opening may come up to a frame away from the exact
        // moment. The extra 0.001 absorbs rounding.
        EXPECT_NEAR(Time::time(), c.opensAt, 0.051);
        driver.Step();
        EXPECT_FALSE(alive);
        EXPECT_TRUE(ui->panleList().size() == 1);
        // The home panel must be closed before the next case, or HomeOpen would be true at once
        // and the wait would end too early.
        ui->ClosePanel(ui->panleList()[0].ui.get());
        driver.Step();
    }
}

TEST_F(LoadingTest, TheBarShowsTheTimeShownNotTheProgress) {
    auto* loading = ui->Show<LoadingPanel>(10);
    loading->_time = 3;
    // Progress stays at 0.9, which is never complete. After 1.5 of 3 seconds the bar reads 0.5,
    // and past 3 seconds it is full, yet the home screen stays closed.
    EvtCenter::Emit(Evt::loading, Args{0.9f});
    driver.RunFor(1.5);
    EXPECT_NEAR(loading->_slider->fillAmount(), 0.5f, 0.02f);
    EXPECT_FALSE(loading->isCompelte);
    driver.RunFor(2);
    EXPECT_TRUE(loading->isFinish);
    EXPECT_EQ(loading->_slider->fillAmount(), 1);
    EXPECT_FALSE(HomeOpen());
}

TEST_F(LoadingTest, WithoutAHomeScreenInTheBuildItJustCloses) {
    LoadingPanel::homePanel = "NoSuchHomePanel";
    Ref<LoadingPanel> loading(ui->Show<LoadingPanel>(10));
    // The payload is a whole number here, not a float as in the other loading tests, and it must
    // still count as finished.
    EvtCenter::Emit(Evt::loading, Args{1});
    driver.RunFor(3);
    EXPECT_FALSE(loading);
    for (auto& l : console) EXPECT_NE(l.type, LogType::Error) << l.text;
}

// ---- input lock ----

TEST_F(SmallPanelsTest, TheLockSwallowsTouchesWhileLocked) {
    int clicks = 0;
    MakeButton("Play", ui->FindLayer(1), {0, 0}, {300, 120}, &clicks);
    auto* lock = ui->Show<LockPanel>(1000);
    ASSERT_NE(lock, nullptr);
    auto* play = ui->FindLayer(1)->Find("Play");
    // Showing the lock panel alone blocks nothing. Touches are stopped only between Lock and
    // UnLock, so the two clicks counted at the end are the ones before and after.
    EXPECT_TRUE(EventSystem::ClickObject(*play));
    lock->Lock();
    EXPECT_FALSE(EventSystem::ClickObject(*play));
    lock->UnLock();
    EXPECT_TRUE(EventSystem::ClickObject(*play));
    EXPECT_EQ(clicks, 2);
}

// ---- first-time guide ----

class GuideTest : public SmallPanelsTest {
protected:
    void SetUp() override {
        SmallPanelsTest::SetUp();
        target = MakeButton("Help", ui->FindLayer(1), {200, -300}, {160, 160}, &ownClicks)->gameObject();
    }
    // Takes the last object on layer 10, the one in front, and gives null when the layer is empty
    // or that object is no guide.
    GuidePanel* Guide() const {
        auto on = OnLayer(10);
        return on.empty() ? nullptr : on.back()->GetComponent<GuidePanel>();
    }
    GameObject* target = nullptr;
    int ownClicks = 0;
    int actions = 0;
};

TEST_F(GuideTest, ThePointerRaisesTheTargetAndRunsTheActionOnce) {
    Utils::CheckGuide(1, target, [this] { ++actions; });
    auto* guide = Guide();
    ASSERT_NE(guide, nullptr);
    // The step is recorded as soon as the guide appears, before the player has tapped anything.
    EXPECT_EQ(GameData::GetData<int>("Guide_1", 0), 1);
    auto at = guide->_finger->transform().position();
    EXPECT_NEAR(at.x, target->transform().position().x, 1e-3);
    EXPECT_NEAR(at.y, target->transform().position().y, 1e-3);
    // The guide lifts the target by giving it a Canvas with its own sorting order. That canvas has
    // to go again once the guide closes, which the end of this test checks.
    auto* raised = target->GetComponent<Canvas>();
    ASSERT_NE(raised, nullptr);
    EXPECT_TRUE(raised->overrideSorting());
    EXPECT_EQ(raised->sortingOrder(), GuidePanel::kTargetOrder);
    // Drawn above the shade...
    std::vector<DrawItem> items;
    UiScene::Collect(items);
    // The items come in drawing order, so a larger index is drawn later and lies on top.
    int shade = -1, help = -1;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (items[i].graphic->gameObject() == guide->_guideBtn->gameObject()) shade = i;
        if (items[i].graphic->gameObject() == target) help = i;
    }
    EXPECT_LT(shade, help);

    // ...while a touch on it is the guide's, which runs the step's action.
    Vector2 spot = target->transform().worldCenter();
    Tap(spot);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(ownClicks, 0);
    EXPECT_EQ(Guide(), nullptr);
    Tap(spot);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(target->GetComponent<Canvas>(), nullptr);
    EXPECT_EQ(ownClicks, 1);  // the second tap was the control's own
}

// The hand is drawn over the raised target (its fingertip would hide under it) and stays on the
// screen: below the spot it points at, or above it for a target at the bottom edge.
TEST_F(GuideTest, TheHandIsOverTheTargetAndOnTheScreen) {
    struct Case {
        float y;  // the target's anchored height in its layer (0: the layer's centre)
        float turn;
    };
    int step = 10;
    for (Case c : {Case{-300, 0}, Case{-870, 180}, Case{700, 0}}) {
        SCOPED_TRACE(c.y);
        target->transform().anchoredPosition({200, c.y});
        Utils::CheckGuide(step++, target, nullptr);
        auto* guide = Guide();
        ASSERT_NE(guide, nullptr);
        driver.Step();
        auto& finger = guide->_finger->transform();
        EXPECT_NEAR(finger.localEulerAngles().z, c.turn, 1e-3);
        GameObject* hand = guide->_finger->Find("Hand");
        ASSERT_NE(hand, nullptr);
        for (auto corner : hand->transform().GetWorldCorners()) {
            EXPECT_GE(corner.y, -1);
            EXPECT_LE(corner.y, RectTransform::kCanvasSize.y + 1);
        }
        std::vector<DrawItem> items;
        UiScene::Collect(items);
        int raised = -1, drawn = -1;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            if (items[i].graphic->gameObject() == target) raised = i;
            if (items[i].graphic->gameObject() == hand) drawn = i;
        }
        EXPECT_LT(raised, drawn);
        EXPECT_TRUE(EventSystem::ClickObject(*guide->_guideBtn->gameObject()));
        driver.Step();
        ASSERT_EQ(Guide(), nullptr);
    }
}

TEST_F(GuideTest, ADoneStepShowsNothingAlsoAfterARestart) {
    Utils::CheckGuide(2, target, nullptr);
    ASSERT_NE(Guide(), nullptr);
    EXPECT_TRUE(EventSystem::ClickObject(*Guide()->_guideBtn->gameObject()));  // no action: just closes
    driver.Step();
    ASSERT_EQ(Guide(), nullptr);

    Utils::CheckGuide(2, target, [this] { ++actions; });
    EXPECT_EQ(Guide(), nullptr);
    // After a restart only saved data can tell that step 2 was done, so this call proves the mark
    // was stored and not just held in memory.
    Restart();
    Utils::CheckGuide(2, target, [this] { ++actions; });
    EXPECT_EQ(Guide(), nullptr);
    EXPECT_TRUE(EventSystem::ClickObject(*target));
    EXPECT_EQ(ownClicks, 1);
    EXPECT_EQ(actions, 0);

    Utils::CheckGuide(3, target, nullptr);  // another step still shows
    EXPECT_NE(Guide(), nullptr);
}

}  // namespace
