#include <gtest/gtest.h>

#include "engine/ui/EventSystem.h"
#include "game/home/CommonAwardPanel.h"
#include "game/home/HomePanel.h"
#include "game/home/Top.h"
#include "support/GameHost.h"

namespace {

class HomeTest : public GameHost {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it, so later checks still
    // run and may fail as a consequence.
    void ToHome() {
        Boot();
        ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10));
        driver.Step();
    }
    // Tutorial steps done, so that guides do not cover the buttons.
    void SkipGuides() {
        // Must run before ToHome: the first guide comes up on arrival at the home screen and would
        // take the clicks meant for the buttons.
        for (int id : {1, 2, 3}) GameData::SetData<int>("Guide_" + std::to_string(id), 1);
    }
};

TEST_F(HomeTest, TheTutorialLeadsFromHelpToPlay) {
    ToHome();
    // The flag is set as soon as the guide is shown, before the player has tapped it away.
    EXPECT_EQ(GameData::GetData<int>("Guide_1", 0), 1);
    ASSERT_TRUE(ActiveAt("layer:10/GuidePanel"));
    EXPECT_FALSE(Click("layer:1/HomePanel/PlayBtn1"));  // covered by the guide
    ASSERT_TRUE(Click("layer:10/GuidePanel/Shade"));
    driver.RunFrames(2);
    ASSERT_TRUE(ActiveAt("layer:5/HelpPanel"));
    // Step 2 waits for the help panel to close; until then its flag stays 0.
    EXPECT_EQ(GameData::GetData<int>("Guide_2", 0), 0);
    ASSERT_TRUE(Click("layer:5/HelpPanel/Box/CloseBtn"));
    driver.RunFrames(2);
    EXPECT_EQ(GameData::GetData<int>("Guide_2", 0), 1);  // step 2 points at the one-card button
    EXPECT_TRUE(ActiveAt("layer:10/GuidePanel"));
}

TEST_F(HomeTest, FourCardsWithThreeHeldOpensTheCardOffer) {
    SkipGuides();
    // Stored before the boot, so the screen already shows 3 when it first appears.
    GameData::SetData<int>("Hp", 3);
    ToHome();
    EXPECT_EQ(TextAt("layer:1/HomePanel/Cards/LeftTxt"), "3");
    ASSERT_TRUE(Click("layer:1/HomePanel/PlayBtn3"));
    driver.RunFor(1.3);
    EXPECT_TRUE(ActiveAt("layer:5/AddCardPanel"));
    EXPECT_TRUE(ActiveAt("layer:1/HomePanel"));
    // The choice of four is kept and shown although three cards are too few to start: the offer
    // opens instead of the game.
    EXPECT_EQ(HomePanel::Instance()->cardNum, 4);
    EXPECT_EQ(TextAt("layer:1/HomePanel/CardShow/CardNum"), "4");
    EXPECT_EQ(TextAt("layer:1/HomePanel/CardShow/CardTips"), "4 Cards Played");
    EXPECT_TRUE(ActiveAt("layer:5/AddCardPanel/Box/NoAd"));
    ASSERT_TRUE(Click("layer:5/AddCardPanel/Box/CloseBtn"));
    driver.Step();
    EXPECT_EQ(UI("layer:5/AddCardPanel"), nullptr);
}

// The cards' "+" and the refill countdown both open the card offer, which tells when the next card
// comes, ticking with the home screen's countdown, or that the cards are full.
TEST_F(HomeTest, TheCardsPlusAndTheCountdownOpenTheCardOffer) {
    SkipGuides();
    ToHome();
    const std::string next = "layer:5/AddCardPanel/Box/NextTxt";
    struct Case {
        const char* control;
        int hp;
    };
    // The countdown control can be tapped only below the start amount, so it has no case with 10
    // cards.
    for (Case c : {Case{"Cards/AddBtn", 10}, Case{"Cards/AddBtn", 7}, Case{"Cards/Cutdown", 7}}) {
        SCOPED_TRACE(std::string(c.control) + " with " + std::to_string(c.hp) + " cards");
        GameData::Hp(c.hp);
        // Lets a countdown tick pass, since the control shows or hides on the tick and not when
        // the amount changes.
        driver.RunFor(1.1);
        ASSERT_TRUE(Click(std::string("layer:1/HomePanel/") + c.control));
        driver.Step();
        ASSERT_TRUE(ActiveAt("layer:5/AddCardPanel"));
        EXPECT_TRUE(ActiveAt("layer:1/HomePanel"));  // the offer comes over the home screen
        if (c.hp >= GameData::StartHp) {
            EXPECT_EQ(TextAt(next), "Your cards are full");
        } else {
            EXPECT_EQ(TextAt(next), "Next card in " + TextAt("layer:1/HomePanel/Cards/Cutdown"));
            driver.RunFor(1.0);
            // Compared with the home screen's own text rather than a fixed time, so the check
            // holds whatever second the countdown has reached, as long as both move together.
            EXPECT_EQ(TextAt(next), "Next card in " + TextAt("layer:1/HomePanel/Cards/Cutdown"));
            GameData::Hp(GameData::StartHp);  // the last card comes while the offer is up
            // No frame runs in between: the offer has to change its text as soon as the amount
            // does.
            EXPECT_EQ(TextAt(next), "Your cards are full");
        }
        ASSERT_TRUE(Click("layer:5/AddCardPanel/Box/CloseBtn"));
        driver.Step();
        EXPECT_EQ(UI("layer:5/AddCardPanel"), nullptr);
    }
    // cardNum is still at 1, unlike after a tap on PlayBtn3, which sets it to 4.
    EXPECT_EQ(HomePanel::Instance()->cardNum, 1);  // no game was chosen or started on the way
    EXPECT_EQ(UI("layer:2/GamePanel"), nullptr);
}

TEST_F(HomeTest, TheRefillCountdownShowsOnlyBelowTheStartAmount) {
    SkipGuides();
    ToHome();
    driver.RunFor(1.1);
    EXPECT_FALSE(ActiveAt("layer:1/HomePanel/Cards/Cutdown"));
    GameData::Hp(9);
    // The number follows the new amount at once, while the countdown appears only with the next
    // tick.
    EXPECT_EQ(TextAt("layer:1/HomePanel/Cards/LeftTxt"), "9");
    driver.RunFor(1.1);
    EXPECT_TRUE(ActiveAt("layer:1/HomePanel/Cards/Cutdown"));
    EXPECT_EQ(TextAt("layer:1/HomePanel/Cards/Cutdown").size(), 5u);  // "mm:ss"
}

// The window and the page sleep until the game's next change: the card countdown still shows each
// second on time, with a frame a second instead of a frame rate.
TEST_F(HomeTest, TheRefillCountdownTicksOnTimeWhileTheDriverSleepsBetween) {
    SkipGuides();
    GameData::SetData<int>("Hp", 7);
    ToHome();
    driver.RunFor(3);  // the opening's tweens and the loading's leftovers are done
    const std::string cutdown = "layer:1/HomePanel/Cards/Cutdown";
    auto seconds = [&] {
        std::string t = TextAt(cutdown);
        return t.size() == 5 ? std::stoi(t.substr(0, 2)) * 60 + std::stoi(t.substr(3)) : -1;
    };
    ASSERT_TRUE(ActiveAt(cutdown));
    const int first = seconds();
    ASSERT_GT(first, 20);
    const double start = driver.simulatedSeconds();
    double lastChange = start;
    int frames = 0, shown = first;
    while (first - shown < 10) {
        const double slept = driver.StepAsleep();
        ASSERT_GT(slept, 0) << "a frame at the frame rate after " << driver.simulatedSeconds() - start
                            << " s";
        ASSERT_LT(driver.simulatedSeconds() - start, 11);
        ++frames;
        if (seconds() == shown) continue;
        EXPECT_EQ(seconds(), shown - 1);
        // A second after the last change, not later than a frame's time.
        if (shown != first) {
            EXPECT_NEAR(driver.simulatedSeconds() - lastChange, 1.0, 1.0 / 60);
        }
        shown = seconds();
        lastChange = driver.simulatedSeconds();
    }
    EXPECT_LE(driver.simulatedSeconds() - start, 10);
    EXPECT_LE(frames, 10 + 2);  // one a second, and a spare
}

TEST_F(HomeTest, TopBarCreditsWhenTheLastFlightLands) {
    SkipGuides();
    ToHome();
    EXPECT_EQ(TextAt("layer:1/HomePanel/Top/ZmazonBtn/AmazonTxt"), "0/25");
    GameData::CollectAward(1, 1.5);
    GameData::CollectAward(2, 500);
    driver.RunFor(0.5);
    EXPECT_EQ(GameData::DL(), 0.0f);  // still flying
    EXPECT_EQ(GameData::Gold(), 0);
    driver.RunFor(0.5);
    EXPECT_FLOAT_EQ(GameData::DL(), 1.5f);
    EXPECT_EQ(GameData::Gold(), 500);
    driver.RunFor(1.3);  // the counters count up to the new balances
    EXPECT_EQ(TextAt("layer:1/HomePanel/Top/GoldBtn/GoldTxt"), "500");
    EXPECT_EQ(TextAt("layer:1/HomePanel/Top/DlBtn/DlTxt"), "1.50");
    // Redrawn without a count-up, the counter shows the balance in its own format: 1, not 1.00.
    GameData::SetData<float>("dl", 1.0f);
    GameData::Gold(600);
    EXPECT_EQ(TextAt("layer:1/HomePanel/Top/DlBtn/DlTxt"), "1");
    driver.RunFor(1);  // the coins' count-up
    EXPECT_EQ(TextAt("layer:1/HomePanel/Top/GoldBtn/GoldTxt"), "600");

    // Keys: with a flight the running game hears at once; without, the saved keys rise at once.
    std::vector<float> keys;
    EvtCenter::On(Evt::add_key, [&](const Payload& p) { keys.push_back(ArgAs<float>(p, 0)); });
    GameData::CollectAward(3, 1, nullptr, true);
    EXPECT_EQ(keys, std::vector<float>{10});
    EXPECT_EQ(GameData::GetData<float>("Key", 0), 0.0f);
    GameData::CollectAward(3, 1, nullptr, false);
    EXPECT_FLOAT_EQ(GameData::GetData<float>("Key", 0), 10.0f);
}

TEST_F(HomeTest, CreditsInFlightAreNotLostWhenTheScreenCloses) {
    SkipGuides();
    ToHome();
    GameData::CollectAward(2, 300);
    // Well before the landing, which comes after more than half a second, so closing the panel has
    // to pay out the 300 itself.
    driver.RunFor(0.2);
    UIManager::Instance()->ClosePanel(HomePanel::Instance());
    driver.RunFrames(2);
    EXPECT_EQ(GameData::Gold(), 300);
}

TEST_F(HomeTest, TheAwardPanelShowsAndPaysBySource) {
    SkipGuides();
    ToHome();
    std::vector<Evt> ends;
    EvtCenter::On(Evt::finish_turntable, [&](const Payload&) { ends.push_back(Evt::finish_turntable); });
    EvtCenter::On(Evt::finish_roll, [&](const Payload&) { ends.push_back(Evt::finish_roll); });
    std::vector<CommonAward> list{CommonAward(1, 0.5f, 0), CommonAward(2, 500, 0)};
    auto* panel = UIManager::Instance()->Show<CommonAwardPanel>(
        10, {Value(std::any(list)), Value(std::string("BingoGame"))});
    ASSERT_NE(panel, nullptr);
    auto* group = UI("layer:10/CommonAwardPanel/Box/Group");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->childCount(), 2u);
    EXPECT_EQ(group->GetChild(0)->Find("num")->GetComponent<engine::Text>()->text(), "+ $0.5");
    EXPECT_EQ(group->GetChild(1)->Find("num")->GetComponent<engine::Text>()->text(), "+ 500");
    ASSERT_TRUE(Click("layer:10/CommonAwardPanel/Box/CollectBtn"));
    driver.RunFor(1.0);
    EXPECT_EQ(ends, std::vector<Evt>{Evt::finish_turntable});
    EXPECT_FLOAT_EQ(GameData::DL(), 0.5f);
    EXPECT_EQ(GameData::Gold(), 500);
    EXPECT_EQ(UI("layer:10/CommonAwardPanel"), nullptr);

    // A gift-card piece shows 1 and credits its piece number; from the shop keys do not fly.
    list = {CommonAward(7, 7, 0), CommonAward(3, 1, 0)};
    UIManager::Instance()->Show<CommonAwardPanel>(5,
                                                  {Value(std::any(list)), Value(std::string("ShopPanel"))});
    group = UI("layer:5/CommonAwardPanel/Box/Group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChild(0)->Find("num")->GetComponent<engine::Text>()->text(), "+ 1");
    ASSERT_TRUE(Click("layer:5/CommonAwardPanel/Box/CollectBtn"));
    driver.RunFor(1.0);
    EXPECT_EQ(GameData::GetYmx(7, 7), 1);
    EXPECT_FLOAT_EQ(GameData::GetData<float>("Key", 0), 10.0f);

    // Shown again before it was collected, it shows the new list only.
    UIManager::Instance()->Show<CommonAwardPanel>(
        10, {Value(std::any(std::vector<CommonAward>{CommonAward(1, 0.5f, 0), CommonAward(2, 500, 0)})),
             Value(std::string("BingoGame"))});
    UIManager::Instance()->Show<CommonAwardPanel>(
        10,
        {Value(std::any(std::vector<CommonAward>{CommonAward(2, 40, 0)})), Value(std::string("BingoGame"))});
    driver.Step();
    group = UI("layer:10/CommonAwardPanel/Box/Group");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->childCount(), 1u);
    EXPECT_EQ(group->GetChild(0)->Find("num")->GetComponent<engine::Text>()->text(), "+ 40");
}

TEST_F(HomeTest, EscapeTapsTheCloseButtonOfTheTopDialogOnly) {
    SkipGuides();
    // With no cards held, even the one-card button leads to the card offer, which the second half
    // of the test needs.
    GameData::SetData<int>("Hp", 0);
    ToHome();
    auto escape = [this] {
        engine::EventSystem::PressKey(engine::KeyCode::Escape);
        driver.RunFrames(2);
    };
    // With no dialog open, Escape must not close the home screen itself.
    escape();  // nothing open: the home screen stays
    EXPECT_TRUE(ActiveAt("layer:1/HomePanel"));
    ASSERT_TRUE(Click("layer:1/HomePanel/Bottom/HelpBtn"));
    driver.Step();
    ASSERT_TRUE(ActiveAt("layer:5/HelpPanel"));
    escape();
    EXPECT_EQ(UI("layer:5/HelpPanel"), nullptr);

    // An award panel has no close button: Escape does not reach the card offer beneath it.
    ASSERT_TRUE(Click("layer:1/HomePanel/PlayBtn1"));
    driver.RunFor(1.3);
    ASSERT_TRUE(ActiveAt("layer:5/AddCardPanel"));
    std::vector<CommonAward> list{CommonAward(2, 500, 0)};
    UIManager::Instance()->Show<CommonAwardPanel>(10,
                                                  {Value(std::any(list)), Value(std::string("AddScore"))});
    // The award panel on layer 10 is the top dialog. Escape stops there, so both panels must still
    // be up afterwards.
    escape();
    EXPECT_TRUE(ActiveAt("layer:10/CommonAwardPanel"));
    EXPECT_TRUE(ActiveAt("layer:5/AddCardPanel"));
    ASSERT_TRUE(Click("layer:10/CommonAwardPanel/Box/CollectBtn"));
    driver.RunFor(1.0);
    // Once the award is collected and its panel gone, the card offer is on top again and the same
    // key closes it.
    escape();
    EXPECT_EQ(UI("layer:5/AddCardPanel"), nullptr);
    EXPECT_TRUE(ActiveAt("layer:1/HomePanel"));
}

}  // namespace
