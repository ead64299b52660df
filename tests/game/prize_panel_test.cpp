#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/I18NMgr.h"
#include "data/ConfigRecords.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DateTime.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/bonus/PrizePanel.h"
#include "game/home/CommonAwardPanel.h"
#include "game/home/HomePanel.h"
#include "support/ConfigFixture.h"
#include "support/GameHost.h"

namespace {

// What the sound sources asked for, by clip name.
struct ClipLog : engine::AudioMixer {
    std::vector<std::string> clips;
    // Both ways of playing a sound write into the same list, so a test need not know which one the
    // panel uses. A source with no clip set has no name to record and is skipped.
    void Play(engine::AudioSource& s) override {
        if (s.clip()) clips.push_back(s.clip()->name);
    }
    void PlayOneShot(engine::AudioSource&, const engine::AudioClip& c, float) override {
        clips.push_back(c.name);
    }
    void Stop(engine::AudioSource&) override {}
    void VolumeChanged(engine::AudioSource&) override {}
};

// The prize center over the home screen of a player past the tutorials, with the shipped prizes:
// 1 Golden Teapot (10 pieces), 3 Picnic Basket (15), 5 Plush Bingo Bear (20), 10 Mystery Gift Box (5).
class PrizePanelTest : public GameHost {
protected:
    // Layer 5 is where the home and game buttons open the panel. Opened from the award panel it
    // sits on layer 10, and the helpers built on this path do not reach it there.
    static constexpr const char* kPanel = "layer:5/PrizePanel";

    void SetUp() override {
        GameHost::SetUp();
        // These marks have to be stored before Boot, so the game starts as for a player who has
        // done the guides and no tutorial gets in the way of the clicks.
        for (int id : {1, 2, 3}) GameData::SetData<int>("Guide_" + std::to_string(id), 1);
        GameData::SetData<int>("CallBallGuide", 1);
        GameData::SetData<int>("CardBingo", 1);
        Boot();
        ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10));
    }
    void TearDown() override {
        // Takes out the sound log a test may have installed, even if that test ended early, so
        // later tests do not go on writing into it.
        engine::Audio::SetMixer(nullptr);
        GameData::isOrganic = true;
        GameHost::TearDown();
        engine::Resources::ClearMemoryAssets();
    }

    // Gives null when the click does not get through, so a test can assert on the result before it
    // uses the panel.
    PrizePanel* Open() {
        if (!Click("layer:1/HomePanel/Bottom/PrizeBtn")) return nullptr;
        driver.Step();
        return PrizePanel::Instance();
    }
    void Close() {
        // A failed ASSERT leaves just this helper; the test that called it carries on and meets
        // the failure in its later checks.
        ASSERT_TRUE(Click(std::string(kPanel) + "/Header/CloseBtn"));
        driver.Step();
    }
    static std::string At(const std::string& part) { return std::string(kPanel) + "/" + part; }
    engine::GameObject* Row(size_t i) const {
        // Null when the list is not there or has fewer rows. Hidden rows still count as children,
        // so an exchanged prize does not shift the rows after it.
        auto* content = UI(At("List/Viewport/Content"));
        return content && i < content->childCount() ? content->GetChild(i) : nullptr;
    }
    template <class T>
    T* RowPart(size_t i, const char* path) const {
        auto* row = Row(i);
        // Every link of the chain may be missing; the result is then null, also when the object is
        // there without such a component.
        auto* go = row ? row->Find(path) : nullptr;
        return go ? go->GetComponent<T>() : nullptr;
    }
    // The list scrolled to its last row.
    void ScrollToEnd() {
        UI(At("List"))->GetComponent<engine::ScrollRect>()->verticalNormalizedPosition(0);
        driver.Step();
    }
    bool ClickRow(size_t i) {
        // Clicks the way a pointer would, so it returns false for a row scrolled out of the view;
        // such a row needs ScrollToEnd first.
        auto* btn = RowPart<engine::Button>(i, "exchangeBtn");
        return btn && engine::EventSystem::ClickObject(*btn->gameObject());
    }
    engine::Button* ExchangeBtn() const {
        return UI(At("ExchangePanel/Box/ExchangeBtn"))->GetComponent<engine::Button>();
    }
    engine::InputField* Field(int i) const {
        return UI(At("Address/Box/Field" + std::to_string(i)))->GetComponent<engine::InputField>();
    }
    static void SetPieces(int prize, float count) {
        // Changes the saved count alone. An open list keeps its old text until the prize data is
        // asked for again.
        GameData::SetData<float>("Prize_" + std::to_string(prize), count);
    }
    static float Pieces(int prize) {
        return GameData::GetData<float>("Prize_" + std::to_string(prize), 0.0f);
    }
    static void Answer(const std::string& type, int prize, const std::string& amount, int cell, bool ok) {
        // The values go out in the order type, prize id, amount as text, cell, success. In these
        // tests type "3" starts the draw and type "2" opens the finish dialog at once. The cell
        // counts from 1, so cell 5 is position 4 on the ring.
        EvtCenter::Emit(Evt::prize_response,
                        {Value(type), Value(prize), Value(amount), Value(cell), Value(ok)});
    }
    // The draw position the marker's rectangle sits on, or -1.
    int MarkerOn() const {
        // Compares places on screen, with half a unit of tolerance on each axis, instead of asking
        // the panel for its index; a marker drawn in the wrong spot is caught even if the index is
        // right.
        auto marker = UI(At("Board/Draw/DrawSelect"))->transform().position();
        for (int k = 0; k < 8; ++k) {
            auto item = UI(At("Board/Draw/Item" + std::to_string(k)))->transform().position();
            if (std::abs(item.x - marker.x) < 0.5f && std::abs(item.y - marker.y) < 0.5f) return k;
        }
        return -1;
    }
};

// ---- opening ----

TEST_F(PrizePanelTest, TheHomeGameAndAwardButtonsOpenItOnTheirLayers) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(ActiveAt(kPanel));
    EXPECT_TRUE(Reported("Prize_click"));
    Close();
    EXPECT_FALSE(ActiveAt(kPanel));

    // The game screen's prize button.
    UIManager::Instance()->ClosePanel(HomePanel::Instance());
    UIManager::Instance()->ShowByName("GamePanel", 2, {Value(1)});
    driver.RunFor(0.5);
    ASSERT_TRUE(Click("layer:2/GamePanel/Bottom/PrizeBtn"));
    driver.Step();
    EXPECT_TRUE(ActiveAt(kPanel));
    UIManager::Instance()->ClosePanel(PrizePanel::Instance());
    driver.Step();

    // The award panel leads a player who is not organic on to the prize center after a piece.
    GameData::isOrganic = false;
    UIManager::Instance()->Show<CommonAwardPanel>(
        10, {Value(std::vector<CommonAward>{CommonAward(4, 1, 0)}), Value(std::string("TreasureBoxPanel"))});
    driver.Step();
    ASSERT_TRUE(Click("layer:10/CommonAwardPanel/Box/CollectBtn"));
    driver.Step();
    // The prize center opens on the award panel's layer this time, so kPanel would not find it.
    EXPECT_TRUE(ActiveAt("layer:10/PrizePanel"));
}

// ---- the list ----

TEST_F(PrizePanelTest, RowsShowTheirFillTextNameAndPicture) {
    SetPieces(1, 2.5f);
    SetPieces(5, 12);
    ASSERT_NE(Open(), nullptr);
    struct Case {
        size_t row;
        float fill;
        const char* text;
        const char* name;
        const char* picture;
    };
    // The fill is pieces over the pieces needed: 2.5 / 10 = 0.25 and 12 / 20 = 0.6. A broken count
    // is written with two decimals, a whole one with none.
    for (const Case& c : {Case{0, 0.25f, "2.50/10", "Golden Teapot", "Texture/prize/golden_teapot"},
                          Case{4, 0.6f, "12/20", "Plush Bingo Bear", "Texture/prize/plush_bear"},
                          Case{9, 0, "0/5", "Mystery Gift Box", "Texture/prize/mystery_gift_box"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Row(c.row), nullptr);
        EXPECT_TRUE(Row(c.row)->activeSelf());
        EXPECT_FLOAT_EQ(RowPart<engine::Image>(c.row, "silder/fill")->fillAmount(), c.fill);
        EXPECT_EQ(RowPart<engine::Text>(c.row, "silder/fillText")->text(), c.text);
        EXPECT_EQ(RowPart<engine::Text>(c.row, "name")->text(), c.name);
        EXPECT_EQ(RowPart<engine::Image>(c.row, "icon")->spritePath(), c.picture);
    }
    EXPECT_EQ(UI(At("List/Viewport/Content"))->childCount(), 10u);
}

TEST_F(PrizePanelTest, ShortOfPiecesTheDialogRefusesWithAGreyedButton) {
    SetPieces(5, 12);
    PrizePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    // Refreshes reuse the rows and give their buttons no second handler.
    size_t handlers = RowPart<engine::Button>(4, "exchangeBtn")->onClick.Count();
    // Each request brings a new answer and so a refresh of the open list. Ten rows and an
    // unchanged handler count afterwards show that nothing was added a second time, which would
    // make one click act twice.
    for (int i = 0; i < 3; ++i) GameData::RequestPrizeData(1, 0);
    EXPECT_EQ(UI(At("List/Viewport/Content"))->childCount(), 10u);
    EXPECT_EQ(RowPart<engine::Button>(4, "exchangeBtn")->onClick.Count(), handlers);

    ASSERT_TRUE(ClickRow(4));
    EXPECT_TRUE(ActiveAt(At("ExchangePanel")));
    EXPECT_EQ(panel->exchangeClickId, 5);
    EXPECT_FALSE(panel->isCanExchange);
    EXPECT_EQ(TextAt(At("ExchangePanel/Box/Tips")), "Insufficient debris");
    EXPECT_EQ(TextAt(At("ExchangePanel/Box/Des")), "Plush Bingo Bear * 1");
    EXPECT_EQ(UI(At("ExchangePanel/Box/Icon"))->GetComponent<engine::Image>()->spritePath(),
              "Texture/prize/plush_bear");
    EXPECT_FALSE(ExchangeBtn()->interactable());
    EXPECT_TRUE(ExchangeBtn()->GetComponent<engine::Image>()->grey());
    EXPECT_TRUE(UI(At("ExchangePanel/Box/ExchangeBtn/Label"))->GetComponent<engine::Text>()->grey());
    // A button that is not interactable refuses the click, and the empty list of exchanged prizes
    // below confirms that nothing was taken.
    EXPECT_FALSE(Click(At("ExchangePanel/Box/ExchangeBtn")));
    EXPECT_EQ(GameData::GetData<std::string>("EXCHANGED_PRIZE", ""), "");

    // A full prize next: the button is back in colour.
    ASSERT_TRUE(Click(At("ExchangePanel/Box/CloseBtn")));
    EXPECT_FALSE(ActiveAt(At("ExchangePanel")));
    // The greyed look was set by the previous prize on the same button, so a full one, 10 of 10,
    // must undo it. The request is needed for the open list to learn the new count.
    SetPieces(1, 10);
    GameData::RequestPrizeData(1, 0);
    ASSERT_TRUE(ClickRow(0));
    EXPECT_TRUE(panel->isCanExchange);
    EXPECT_EQ(TextAt(At("ExchangePanel/Box/Tips")), "");
    EXPECT_TRUE(ExchangeBtn()->interactable());
    EXPECT_FALSE(ExchangeBtn()->GetComponent<engine::Image>()->grey());
}

TEST_F(PrizePanelTest, AnExchangedPrizeLeavesTheListForGood) {
    SetPieces(3, 15);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(ClickRow(2));
    ASSERT_TRUE(Click(At("ExchangePanel/Box/ExchangeBtn")));
    // Each exchanged id is stored with a bar after it. The same text is expected again after the
    // panel is reopened, so opening must not add the id twice.
    EXPECT_EQ(GameData::GetData<std::string>("EXCHANGED_PRIZE", ""), "3|");
    EXPECT_FALSE(ActiveAt(At("ExchangePanel")));
    EXPECT_TRUE(ActiveAt(At("ExchangeSuccese")));
    EXPECT_EQ(UI(At("ExchangeSuccese/Box/Icon"))->GetComponent<engine::Image>()->spritePath(),
              "Texture/prize/picnic_basket");
    // The row is hidden, not removed: index 2 still means prize 3 after the exchange and after
    // reopening.
    EXPECT_FALSE(Row(2)->activeSelf());
    EXPECT_FLOAT_EQ(Pieces(3), 15);  // the pieces stay saved
    ASSERT_TRUE(Click(At("ExchangeSuccese/Box/OkBtn")));
    EXPECT_FALSE(ActiveAt(At("ExchangeSuccese")));

    Close();
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(Row(2)->activeSelf());
    EXPECT_TRUE(Row(1)->activeSelf());
    EXPECT_EQ(GameData::GetData<std::string>("EXCHANGED_PRIZE", ""), "3|");
}

TEST_F(PrizePanelTest, TheGiftBoxStaysListedAndLosesThePiecesItTook) {
    SetPieces(10, 7);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(RowPart<engine::Text>(9, "silder/fillText")->text(), "7/5");
    EXPECT_FALSE(ClickRow(9));  // below the end of the list's view until it scrolls
    ScrollToEnd();
    ASSERT_TRUE(ClickRow(9));
    ASSERT_TRUE(Click(At("ExchangePanel/Box/ExchangeBtn")));
    // The box costs 5 pieces, so 7 - 5 = 2 remain. It is not entered among the exchanged prizes,
    // which is why its row can stay.
    EXPECT_FLOAT_EQ(Pieces(10), 2);
    EXPECT_EQ(GameData::GetData<std::string>("EXCHANGED_PRIZE", ""), "");
    EXPECT_FALSE(ActiveAt(At("ExchangePanel")));
    EXPECT_FALSE(ActiveAt(At("ExchangeSuccese")));
    EXPECT_TRUE(Row(9)->activeSelf());
    EXPECT_EQ(RowPart<engine::Text>(9, "silder/fillText")->text(), "2/5");  // the answer refreshed it
}

// ---- answers ----

TEST_F(PrizePanelTest, TheDrawRunsFourLapsThenStopsOnItsCell) {
    struct Case {
        int cell, stop, slowSteps;
        double dialogAt;
    };
    // The marker starts on position 0. Four laps of 8 are 32 moves of 0.1 s, 3.2 s, and end on 0
    // again. Cell 5 then takes 4 slow moves of 0.2 s to position 4, and with the 1 s hold the
    // dialog opens at 5.0 s. Cell 1 would need no slow move, so it gets a full extra lap of 8 and
    // opens at 5.8 s.
    for (const Case& c : {Case{5, 4, 4, 3.2 + 4 * 0.2 + 1}, Case{1, 0, 8, 3.2 + 8 * 0.2 + 1}}) {
        SCOPED_TRACE(c.cell);
        PrizePanel* panel = Open();
        ASSERT_NE(panel, nullptr);
        Answer("3", 5, "0.05", c.cell, true);
        EXPECT_TRUE(panel->drawing());
        // The time of every move, until the dialog opens.
        std::vector<double> moves{engine::Time::timeAsDouble()};
        EXPECT_EQ(panel->drawIndex(), 1);  // put on the first position and moved on at once
        int at = panel->drawIndex();
        for (int frame = 0; frame < 600 && !ActiveAt(At("FinishPanel")); ++frame) {
            driver.Step();
            if (panel->drawIndex() == at) continue;
            // Must hold for each move seen: one position further, back to 0 after 7. A frame that
            // moved the marker twice would fail here.
            EXPECT_EQ(panel->drawIndex(), (at + 1) % 8);
            at = panel->drawIndex();
            moves.push_back(engine::Time::timeAsDouble());
        }
        ASSERT_TRUE(ActiveAt(At("FinishPanel")));
        double opened = engine::Time::timeAsDouble();
        // Each move counts by the wait that follows it; the last one's runs into the hold.
        int fast = 0, slow = 0;
        // Gaps under 0.15 s are fast moves and the rest slow. For cell 5 there are 36 moves and 35
        // gaps, 32 fast and 3 slow; the last slow move has no move after it, hence the slow + 1
        // below.
        for (size_t i = 0; i + 1 < moves.size(); ++i) (moves[i + 1] - moves[i] < 0.15 ? fast : slow) += 1;
        EXPECT_EQ(fast, 32);
        EXPECT_EQ(slow + 1, c.slowSteps);
        EXPECT_NEAR(opened - moves.back(), PrizePanel::kDrawSlowStep + PrizePanel::kDrawHold, 0.05);
        // Each move can end up to a frame late and the delays add up, so the tolerance grows with
        // the number of moves.
        EXPECT_NEAR(opened - moves.front(), c.dialogAt, 0.05 * static_cast<double>(moves.size()));
        EXPECT_EQ(at, c.stop);
        EXPECT_EQ(MarkerOn(), c.stop);
        EXPECT_FALSE(panel->drawing());
        EXPECT_EQ(TextAt(At("FinishPanel/Box/Name")), "Bear Piece * 0.05");
        EXPECT_EQ(TextAt(At("FinishPanel/Box/Des")), "Fill the bar to 20 to hug a Plush Bingo Bear.");
        EXPECT_EQ(UI(At("FinishPanel/Box/Icon"))->GetComponent<engine::Image>()->spritePath(),
                  "Texture/prize/plush_bear_piece");
        // Closing the dialog refreshes the list.
        SetPieces(5, 3);
        // Index 4 is prize 5. The saved count and the one in memory are both set to 3, so the
        // refreshed row reads 3/20 whichever of them it uses.
        GameData::Instance().MyPrizeData._prizeList->at(4).Count = "3";
        ASSERT_TRUE(Click(At("FinishPanel/Box/OkBtn")));
        EXPECT_FALSE(ActiveAt(At("FinishPanel")));
        EXPECT_EQ(RowPart<engine::Text>(4, "silder/fillText")->text(), "3/20");
        Close();
    }
}

TEST_F(PrizePanelTest, APieceForAVideoPlaysTheBubbleAndShowsThePiece) {
    auto log = std::make_shared<ClipLog>();
    engine::Audio::SetMixer(log);
    ASSERT_NE(Open(), nullptr);
    Answer("2", 3, "0.07", 1, true);
    EXPECT_TRUE(ActiveAt(At("FinishPanel")));
    EXPECT_EQ(TextAt(At("FinishPanel/Box/Name")), "Basket Piece * 0.07");
    // Searched for in the whole log, as other sounds may have been played around it.
    EXPECT_NE(std::find(log->clips.begin(), log->clips.end(), "sw_bubble"), log->clips.end());
}

TEST_F(PrizePanelTest, AnAnswerThatFailedChangesNothing) {
    PrizePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    SetPieces(5, 12);
    GameData::RequestPrizeData(2, 0);  // an unset slot: the data is rebuilt, the answer says it failed
    Answer("3", 5, "0.05", 5, false);
    Answer("1", -1, "1", 1, false);
    // Longer than the longest draw, 5.8 s, so a draw wrongly started by one of the answers would
    // have opened its dialog by now.
    driver.RunFor(8);
    EXPECT_FALSE(panel->drawing());
    EXPECT_EQ(panel->drawIndex(), -1);
    EXPECT_FALSE(ActiveAt(At("FinishPanel")));
    // The 12 pieces were stored after the panel opened and no answer succeeded, so the row still
    // shows the count from the opening.
    EXPECT_EQ(RowPart<engine::Text>(4, "silder/fillText")->text(), "0/20");
}

// The draw ring's centre cycles through the nine prize pictures on its own.
TEST_F(PrizePanelTest, TheCentrePictureCyclesThroughTheNinePrizePictures) {
    ASSERT_NE(Open(), nullptr);
    auto* show = UI(At("Board/Draw/Centre/Show"));
    auto* image = show->GetComponent<engine::Image>();
    std::vector<std::string> seen;
    for (int i = 0; i < 10; ++i) {
        std::string before = image->spritePath();
        // Waits for the next change of picture, at most 120 frames, so a picture that stands still
        // fails the comparison instead of hanging the test.
        for (int f = 0; f < 120 && image->spritePath() == before; ++f) driver.Step();
        seen.push_back(image->spritePath());
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(seen[i], "Textures/prize/duihuanwp_0" + std::to_string(i % 9 + 1)) << i;
    // The tenth change wraps round to picture 1 (9 % 9 + 1), and the index is by then one ahead of
    // the picture shown.
    EXPECT_EQ(show->GetComponent<PrizeCenterAnimation>()->index, 2);
}

// ---- countdown ----

TEST_F(PrizePanelTest, TheDayFigureStaysWithinTheWeekOverEveryNineDays) {
    struct Case {
        int days, figure;
    };
    // Within a round of nine days the figure is the distance of the day from 8: day 1 gives 7, day
    // 8 gives 0, day 9 gives 1. Day 100 is 11 full rounds and one day, so it gives 7 again; 0 and
    // -3 fall in with days 9 and 6.
    for (Case c : {Case{1, 7},
                   {2, 6},
                   {7, 1},
                   {8, 0},
                   {9, 1},  // the first nine days
                   {10, 7},
                   {16, 1},
                   {17, 0},
                   {18, 1},
                   {19, 7},
                   {100, 7},
                   {0, 1},
                   {-3, 2}})
        EXPECT_EQ(PrizePanel::LeftDays(c.days), c.figure) << c.days;
    for (int d = 1; d <= 400; ++d) {
        EXPECT_GE(PrizePanel::LeftDays(d), 0) << d;
        EXPECT_LE(PrizePanel::LeftDays(d), 7) << d;
    }
}

TEST_F(PrizePanelTest, TheCountdownShowsWhatIsLeftOfTheDayAndRefreshesEveryMinute) {
    GameData::SetData<std::string>("LastPlayDate", "2026-06-15 21:35:00");
    GameData::SetData<int>("GameDays", 3);
    PrizePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    // Day 3 gives 5 days, and from 21:35 to midnight 2 hours 25 minutes are left. At midnight
    // sharp the text says 24h0m and does not carry over into a further day.
    EXPECT_EQ(TextAt(At("Board/Side/LeftDayPlate/LeftDay")), "5d2h25m");
    EXPECT_EQ(PrizePanel::CountdownText(12, 0, 0), "5d24h0m");
    EXPECT_EQ(PrizePanel::CountdownText(9, 23, 59), "1d0h1m");

    // The text is written again once a minute, from what is stored then (the boot object's minute
    // tick keeps the date current).
    GameData::SetData<int>("GameDays", 11);
    // The runs stop at 59.8 s and 60.2 s, on either side of the minute. The changed day count must
    // not show before it.
    driver.RunFor(59.8);
    EXPECT_EQ(TextAt(At("Board/Side/LeftDayPlate/LeftDay")), "5d2h25m");
    driver.RunFor(0.4);
    // The stored date has moved on during the run, so the expected text is worked out from what is
    // stored now. The last check pins the day figure by itself: day 11 is day 2 of its round, 8 -
    // 2 = 6.
    auto date = engine::DateTime::ParseExact(GameData::GetData<std::string>("LastPlayDate", ""),
                                             "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(TextAt(At("Board/Side/LeftDayPlate/LeftDay")),
              PrizePanel::CountdownText(11, date->Hour(), date->Minute()));
    EXPECT_EQ(TextAt(At("Board/Side/LeftDayPlate/LeftDay")).substr(0, 2), "6d");
}

// The open prize center changes language at once: its labels, the countdown, the rows' names and the
// texts of whichever dialog is open.
TEST_F(PrizePanelTest, AnOpenPrizeCenterChangesLanguageAtOnce) {
    GameData::SetData<std::string>("LastPlayDate", "2026-06-15 21:35:00");
    GameData::SetData<int>("GameDays", 3);
    SetPieces(5, 12);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(ClickRow(4));
    Answer("2", 3, "0.07", 1, true);
    ASSERT_TRUE(ActiveAt(At("ExchangePanel")));
    ASSERT_TRUE(ActiveAt(At("FinishPanel")));
    ASSERT_NE(Row(0), nullptr);
    const std::string firstRow = At("List/Viewport/Content/" + Row(0)->name());
    struct Case {
        std::string path;
        const char* en;
        const char* cn;
    };
    const Case cases[] = {
        {At("Header/Title"), "PRIZE CENTER", "奖品中心"},
        {At("Board/Side/LeftDayPlate/LeftDay"), "5d2h25m", "5天2时25分"},
        {firstRow + "/name", "Golden Teapot", "金茶壶"},
        {At("ExchangePanel/Box/Des"), "Plush Bingo Bear * 1", "宾果毛绒熊 ×1"},
        {At("ExchangePanel/Box/Tips"), "Insufficient debris", "碎片不足"},
        {At("FinishPanel/Box/Name"), "Basket Piece * 0.07", "篮子碎片 ×0.07"},
        {At("FinishPanel/Box/Des"), "Fill the bar to 15 to claim a wicker Picnic Basket.",
         "集满15个碎片，即可领取柳编野餐篮。"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextAt(c.path), c.en) << c.path;
    I18NMgr::ChangeLanguage(*I18NMgr::FindLanguage("cn"));
    for (const Case& c : cases) EXPECT_EQ(TextAt(c.path), c.cn) << c.path;
    I18NMgr::ChangeLanguage(*I18NMgr::FindLanguage("en"));
    for (const Case& c : cases) EXPECT_EQ(TextAt(c.path), c.en) << c.path;
}

// ---- address ----

TEST_F(PrizePanelTest, TheAddressFormSavesOnlyWithItsSaveButton) {
    // One field is saved beforehand, to show that the form fills in what is stored and that saving
    // keeps a field nobody touched.
    GameData::SetData<std::string>("ADDRESS_SAVE_1", "555 0100");
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Click(At("Board/Side/AddressBtn")));
    EXPECT_TRUE(ActiveAt(At("Address")));
    EXPECT_EQ(Field(0)->text(), "");
    EXPECT_EQ(Field(1)->text(), "555 0100");
    Field(0)->text("Ada Lovelace");
    Field(2)->text("12 Elm Street");
    ASSERT_TRUE(Click(At("Address/Box/SaveBtn")));
    EXPECT_FALSE(ActiveAt(At("Address")));
    EXPECT_EQ(GameData::GetData<std::string>("ADDRESS_SAVE_0", ""), "Ada Lovelace");
    EXPECT_EQ(GameData::GetData<std::string>("ADDRESS_SAVE_1", ""), "555 0100");
    EXPECT_EQ(GameData::GetData<std::string>("ADDRESS_SAVE_2", ""), "12 Elm Street");
    // The default "none" tells a field saved as empty from one that was not saved: the save button
    // writes the blank fields too.
    EXPECT_EQ(GameData::GetData<std::string>("ADDRESS_SAVE_4", "none"), "");

    // Edits left by the close button are not kept, and the form shows the saved address again.
    ASSERT_TRUE(Click(At("Board/Side/AddressBtn")));
    Field(0)->text("Someone Else");
    ASSERT_TRUE(Click(At("Address/Box/CloseBtn")));
    EXPECT_FALSE(ActiveAt(At("Address")));
    EXPECT_EQ(GameData::GetData<std::string>("ADDRESS_SAVE_0", ""), "Ada Lovelace");
    ASSERT_TRUE(Click(At("Board/Side/AddressBtn")));
    EXPECT_EQ(Field(0)->text(), "Ada Lovelace");
}

// ---- ways out ----

TEST_F(PrizePanelTest, EscapeLeavesEachDialogThenThePanel) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Click(At("Header/RulesBtn")));
    EXPECT_TRUE(ActiveAt(At("Rules")));
    EXPECT_FALSE(Click(At("Board/Side/AddressBtn")));  // the rules cover the panel
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.Step();
    EXPECT_FALSE(ActiveAt(At("Rules")));
    ASSERT_TRUE(Click(At("Board/Side/AddressBtn")));
    Field(0)->text("typed");
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.Step();
    EXPECT_FALSE(ActiveAt(At("Address")));
    EXPECT_TRUE(ActiveAt(kPanel));
    EXPECT_EQ(GameData::GetData<std::string>("ADDRESS_SAVE_0", ""), "");  // Escape does not save
    ASSERT_TRUE(ClickRow(0));
    // Two dialogs are now open at once. Each Escape may close one of them, the finish dialog on
    // top first and then the exchange dialog, while the panel stays; it takes a further press to
    // leave the panel itself.
    Answer("2", 1, "0.5", 1, true);  // a piece arrives over the open exchange dialog
    for (const char* dialog : {"FinishPanel", "ExchangePanel"}) {
        engine::EventSystem::PressKey(engine::KeyCode::Escape);
        driver.Step();
        EXPECT_FALSE(ActiveAt(At(dialog))) << dialog;
        EXPECT_TRUE(ActiveAt(kPanel));
    }
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.Step();
    EXPECT_FALSE(ActiveAt(kPanel));
    EXPECT_TRUE(ActiveAt("layer:1/HomePanel"));
}

}  // namespace
