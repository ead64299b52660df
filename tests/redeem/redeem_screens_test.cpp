#include <gtest/gtest.h>

#include "core/I18NMgr.h"
#include "game/home/MainGame.h"
#include "redeem/EmailPanel.h"
#include "redeem/RedeemPanel.h"
#include "redeem/RedeemVariants.h"
#include "support/RedeemHost.h"

namespace {

// kOverlay below is built from this string during static initialisation, so the two must keep
// their order.
const std::string kRedeem = "layer:5/RedeemPanel/";
const std::string kOverlay = kRedeem + "AmazonPanel/Box/";

class RedeemScreensTest : public RedeemHost {
protected:
    // What the request form was opened with, or {-1} when it is not open.
    std::vector<int> Request() const {
        auto* e = Form();
        if (!e) return {-1};
        // An open form gives three numbers, so it can't be mistaken for the single -1. The last
        // one depends on the payout: 0 for dollars, 10000000 for the coins taken, 7 for a full set
        // of collectible 7.
        return {e->type, e->totalCoast, e->ymxid};
    }
    void CloseRequest() {
        if (auto* e = Form()) e->DestorySelf();
        driver.Step();
    }
    static void HoldPieces(int card, std::initializer_list<int> pieces, int copies = 1) {
        for (int k : pieces) GameData::SetYmx(card, k, copies);
    }
};

// 299.99998f is stored as the nearest float below 300, about 0.00003 short, and still has to open
// a request for 300, while 299.99 is a full cent short and is refused. Coins are whole numbers, so
// 9999999 is refused by a single coin.
TEST_F(RedeemScreensTest, DollarsAndCoinsOpenTheRequestAtTheThresholdAndAreRefusedBelowIt) {
    struct Case {
        float dollars;
        int coins;
        const char* button;
        std::vector<int> request;  // {-1}: refused
        const char* tip;
    } cases[] = {
        {299.99f, 0, "Dollars/RedeemBtn", {-1}, "Not redeemable if the amount of USD is less than $300"},
        {300.00f, 0, "Dollars/RedeemBtn", {1, 300, 0}, nullptr},
        {299.99998f, 0, "Dollars/RedeemBtn", {1, 300, 0}, nullptr},  // 300 as a float may read
        {0, 9999999, "Coins/RedeemBtn", {-1}, "Not redeemable if the amount of Gold is less than 10M"},
        {0, 10000000, "Coins/RedeemBtn", {4, 5, 10000000}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.dollars) + " " + std::to_string(c.coins));
        GameData::DL(c.dollars);
        GameData::Gold(c.coins);
        Show("RedeemPanel");
        ASSERT_TRUE(Click(kRedeem + "Box/" + c.button));
        driver.Step();
        EXPECT_EQ(Request(), c.request);
        if (c.tip) {
            // The whole list is compared, so a second tip or one left from an earlier row fails
            // the case. That is why the loop ends by running three seconds.
            EXPECT_EQ(Tips(), std::vector<std::string>{c.tip});
            // Where a test script finds it.
            EXPECT_EQ(TextAt("layer:10/TipsPanel/Tips/Text"), c.tip);
        }
        CloseRequest();
        UIManager::Instance()->ClosePanel(RedeemPanel::Instance());
        driver.RunFor(3);  // the tip goes
    }
}

TEST_F(RedeemScreensTest, TheScreenShowsBalancesCountsAndDaysLeftAndRefreshesWhenARequestCloses) {
    GameData::Gold(1234567);
    GameData::SetData<int>("GameDays", 1);
    // Collectible 8 is counted on Card2, 6 on Card10 and 7, which has no pieces here, on Card5.
    HoldPieces(8, {1, 2, 3});
    HoldPieces(8, {3}, 4);  // duplicates count once
    HoldPieces(6, {25});
    // Events reported so far are dropped, so a redeem_click found below must come from opening the
    // screen.
    analytics.clear();
    Show("RedeemPanel");
    EXPECT_TRUE(Reported("redeem_click"));
    EXPECT_EQ(TextAt(kRedeem + "Box/Dollars/Value"), "300$");
    EXPECT_EQ(TextAt(kRedeem + "Box/Coins/Value"), "<color=#F29218>1,234,567</color>/10,000,000");
    EXPECT_EQ(TextAt(kRedeem + "Box/Cards/Card2/Counter/Text"), "3/25");
    EXPECT_EQ(TextAt(kRedeem + "Box/Cards/Card5/Counter/Text"), "0/25");
    EXPECT_EQ(TextAt(kRedeem + "Box/Cards/Card10/Counter/Text"), "1/25");
    // Day 1 shows 8 and day 10, at the end of the test, shows -1: both fit 9 minus GameDays, with
    // no stop at zero.
    EXPECT_EQ(TextAt(kRedeem + "Box/Cards/LeftDay/Days"), "8");
    Shot("redeem");

    GameData::Gold(20000000);
    // The form opens over the screen, which stays up. The new balance has to appear when the form
    // closes, without the screen being shown again.
    UIManager::Instance()->Show<EmailPanel>(10, {Value(4), Value(5), Value(10000000)});
    driver.Step();
    CloseRequest();  // redeem_finish
    EXPECT_EQ(TextAt(kRedeem + "Box/Coins/Value"), "<color=#F29218>20,000,000</color>/10,000,000");

    UIManager::Instance()->ClosePanel(RedeemPanel::Instance());
    driver.Step();
    GameData::SetData<int>("GameDays", 10);
    Show("RedeemPanel");
    EXPECT_EQ(TextAt(kRedeem + "Box/Cards/LeftDay/Days"), "-1");
}

// Collectible 7 starts with 24 distinct pieces in 32 copies, since the eight multiples of three
// are held twice. A count of copies would pass the limit of 25, so the refusal further down proves
// that distinct pieces are what matters.
TEST_F(RedeemScreensTest, TheDetailMarksTheMissingPiecesAndAFullSetOpensTheGiftCardRequest) {
    // Card 7: 24 distinct pieces, several held twice, piece 13 missing.
    for (int k = 1; k <= 25; ++k)
        if (k != 13) HoldPieces(7, {k}, k % 3 == 0 ? 2 : 1);
    HoldPieces(8, {1, 5, 25});
    Show("RedeemPanel");

    ASSERT_TRUE(Click(kRedeem + "Box/Cards/Card2/Btn"));  // the $2 card, collectible 8
    EXPECT_TRUE(ActiveAt(kRedeem + "AmazonPanel"));
    // A mark stands on a piece that is missing: with 1, 5 and 25 held, those three are bare and
    // the other 22 are marked.
    for (int k = 1; k <= 25; ++k)
        EXPECT_EQ(ActiveAt(kOverlay + "Chip/Mark" + std::to_string(k)), k != 1 && k != 5 && k != 25) << k;
    EXPECT_TRUE(ActiveAt(kOverlay + "Type2"));
    EXPECT_FALSE(ActiveAt(kOverlay + "Type5"));
    EXPECT_EQ(TextAt(kOverlay + "Type2/Progress/Text"), "3/25");
    Shot("redeem_detail");
    ASSERT_TRUE(Click(kOverlay + "RedeemBtn"));
    EXPECT_EQ(Tips(), std::vector<std::string>{"Not redeemable if the amount of Amazon is less than 25"});
    EXPECT_EQ(Request(), std::vector<int>{-1});
    Shot("redeem_refusal");
    Escape();  // the overlay first, the screen stays
    EXPECT_FALSE(ActiveAt(kRedeem + "AmazonPanel"));
    EXPECT_TRUE(Open("RedeemPanel"));

    ASSERT_TRUE(Click(kRedeem + "Box/Cards/Card5/Btn"));
    EXPECT_TRUE(ActiveAt(kOverlay + "Chip/Mark13"));
    EXPECT_EQ(TextAt(kOverlay + "Type5/Progress/Text"), "24/25");
    ASSERT_TRUE(Click(kOverlay + "RedeemBtn"));
    EXPECT_EQ(Request(), std::vector<int>{-1});  // 24 distinct, duplicates or not

    ASSERT_TRUE(Click(kOverlay + "CloseBtn"));
    HoldPieces(7, {13});
    ASSERT_TRUE(Click(kRedeem + "Box/Cards/Card5/Btn"));
    ASSERT_TRUE(Click(kOverlay + "RedeemBtn"));
    // Type 2 is the gift card, 5 its dollars and 7 the collectible whose set is complete. Opening
    // the request also hides the overlay, so the Escape below closes the screen itself.
    EXPECT_EQ(Request(), (std::vector<int>{2, 5, 7}));
    EXPECT_FALSE(ActiveAt(kRedeem + "AmazonPanel"));
    CloseRequest();
    Escape();
    EXPECT_FALSE(Open("RedeemPanel"));
}

TEST_F(RedeemScreensTest, TheTopBarOpensTheScreenOnlyForPlayersWhoAreNotOrganic) {
    EXPECT_FALSE(Click("layer:1/HomePanel/Top/DlBtn")) << "an inert pill takes no tap";
    EXPECT_FALSE(Open("RedeemPanel"));
    GameData::isOrganic = false;
    driver.Step();
    ASSERT_TRUE(Click("layer:1/HomePanel/Top/DlBtn"));
    EXPECT_TRUE(ActiveAt(kRedeem + "Box"));
    Escape();
    EXPECT_FALSE(Open("RedeemPanel"));
    MainGame::Instance()->OpenRedeem();  // the settings' way in
    driver.Step();
    EXPECT_TRUE(ActiveAt(kRedeem + "Box"));
}

// This screen asks for $200 where RedeemPanel asks for $300, while the coin price is 10,000,000 on
// both.
TEST_F(RedeemScreensTest, TheTwoOptionScreenChecksAndPassesWhatItTakes) {
    // The name has to be in place before the panel opens, as the disclaimer checked below contains
    // it.
    engine::Application::productName("Bingo Test");
    GameData::DL(199.99f);
    GameData::Gold(9999999);
    Show("Redeem6Panel");
    const std::string p = "layer:5/Redeem6Panel/";
    EXPECT_EQ(TextAt(p + "Box/Balance/Value"), "$199.99");
    EXPECT_EQ(TextAt(p + "Box/PlatforTips"),
              "*Google Inc. does not sponsor, \nnor is any way affiliated with Bingo Test and / or the "
              "sweepstakes prizes.");
    ASSERT_TRUE(Click(p + "Box/Dollars/TransBtn"));
    ASSERT_TRUE(Click(p + "Box/Coins/TransBtn"));
    EXPECT_EQ(Tips(), (std::vector<std::string>{"Not redeemable if the amount of USD is less than 200",
                                                "Not redeemable if the amount of Gold is less than 10M"}));
    EXPECT_EQ(Request(), std::vector<int>{-1});
    Shot("redeem6");

    ASSERT_TRUE(Click(p + "Box/RulesBtn"));
    EXPECT_TRUE(ActiveAt(p + "Rules"));
    Escape();
    EXPECT_FALSE(ActiveAt(p + "Rules"));

    // The balances rise while the panel is open and it isn't shown again, so the buttons have to
    // check the current amounts, not those read on opening.
    GameData::DL(200);
    GameData::Gold(10000000);
    driver.RunFor(3);
    ASSERT_TRUE(Click(p + "Box/Dollars/TransBtn"));
    EXPECT_EQ(Request(), (std::vector<int>{1, 200, 0}));
    EXPECT_EQ(Redeem6Panel::Instance()->clickCoat, 200);
    CloseRequest();
    ASSERT_TRUE(Click(p + "Box/Coins/TransBtn"));
    EXPECT_EQ(Request(), (std::vector<int>{4, 5, 10000000}));  // the coins checked are the coins taken
    // clickCoat follows the payout in dollars, 5, not the 10,000,000 coins it costs; it equals the
    // second number of the request in both cases.
    EXPECT_EQ(Redeem6Panel::Instance()->clickCoat, 5);
    CloseRequest();
    Escape();
    EXPECT_FALSE(Open("Redeem6Panel"));
    engine::Application::productName(BINGO_PRODUCT_NAME);
}

// The small print is composed with the product's name: an open screen writes it again in the new
// language at once, and its refusals follow the language too.
TEST_F(RedeemScreensTest, TheSmallPrintAndTheRefusalsFollowTheLanguage) {
    engine::Application::productName("Bingo Test");
    struct Case {
        const char* panel;
        const char* refuse;  // a button refused with the balances a new player has
        const char* cn;
    };
    for (const Case& c : {Case{"Redeem6Panel", "Box/Dollars/TransBtn", "美元不足200，无法兑换"},
                          Case{"ExchangePanel", "Box/GiftCard/ExchangeBtn", "礼品卡余额不足100，无法兑换"}}) {
        SCOPED_TRACE(c.panel);
        I18NMgr::ChangeLanguage(*I18NMgr::FindLanguage("en"));
        Show(c.panel);
        driver.RunFor(0.5);  // opened all the way, for the picture
        const std::string p = std::string("layer:5/") + c.panel + "/";
        EXPECT_EQ(TextAt(p + "Box/PlatforTips"),
                  "*Google Inc. does not sponsor, \nnor is any way affiliated with Bingo Test and / or the "
                  "sweepstakes prizes.");
        I18NMgr::ChangeLanguage(*I18NMgr::FindLanguage("cn"));
        EXPECT_EQ(TextAt(p + "Box/PlatforTips"),
                  "*Google Inc. 并非本活动的赞助方，\n与Bingo Test及/或抽奖奖品无任何关联。");
        ASSERT_TRUE(Click(p + c.refuse));
        EXPECT_EQ(Tips().back(), c.cn);
        Shot(std::string(c.panel) + "_cn");
        driver.RunFor(3);
        Escape();
        EXPECT_FALSE(Open(c.panel));
    }
    engine::Application::productName(BINGO_PRODUCT_NAME);
}

// YMX is a float shown with two decimals, so 99.5 reads 99.50, and ZS is an integer grouped by
// thousands.
TEST_F(RedeemScreensTest, TheExchangeScreenChecksGiftCardAndDiamondBalances) {
    const std::string p = "layer:5/ExchangePanel/";
    GameData::SetData<float>("YMX", 99.5f);
    Show("ExchangePanel");
    EXPECT_EQ(TextAt(p + "Box/GiftCard/Value"), "99.50/<color=#ffffff>100</color>");
    EXPECT_EQ(TextAt(p + "Box/Diamonds/Value"), "0/<color=#ffffff>5,000,000</color>");
    ASSERT_TRUE(Click(p + "Box/GiftCard/ExchangeBtn"));
    EXPECT_EQ(Tips(), std::vector<std::string>{"Not redeemable if the amount of amazon is less than 100"});
    Shot("exchange");
    driver.RunFor(3);
    ASSERT_TRUE(Click(p + "Box/Diamonds/ExchangeBtn"));
    EXPECT_EQ(Tips(),
              std::vector<std::string>{"Not redeemable if the amount of diamond is less than 5000000"});
    EXPECT_EQ(Request(), std::vector<int>{-1});

    GameData::SetData<float>("YMX", 100);
    GameData::SetData<int>("ZS", 5000000);
    ASSERT_TRUE(Click(p + "Box/GiftCard/ExchangeBtn"));
    // A gift card taken from this balance is also type 2 but carries 0 in the last place, where a
    // complete set carries its collectible.
    EXPECT_EQ(Request(), (std::vector<int>{2, 100, 0}));
    CloseRequest();
    ASSERT_TRUE(Click(p + "Box/Diamonds/ExchangeBtn"));
    EXPECT_EQ(Request(), (std::vector<int>{3, 2, 5000000}));
    CloseRequest();
    Escape();
    EXPECT_FALSE(Open("ExchangePanel"));
}

TEST_F(RedeemScreensTest, TheRequestFormShowsItsTypeAndRefusesMissingOrMalformedAddresses) {
    // No arguments: the form closes at once.
    Show("EmailPanel", 10);
    EXPECT_FALSE(Open("EmailPanel"));

    const std::string f = "layer:10/EmailPanel/Reward/";
    // The type picks the block: 1 and 4 share the PayPal one, and 2 shows its amount without a
    // dollar sign. The amounts passed in the loop must agree with this table.
    struct Case {
        int type;
        const char* shown;
        const char* amount;
    } cases[] = {{1, "PayPal", "$300"}, {4, "PayPal", "$5"}, {2, "GiftCard", "5"}, {3, "Diamond", "$2"}};
    for (const auto& c : cases) {
        Show("EmailPanel", 10,
             {Value(c.type),
              Value(c.type == 1   ? 300
                    : c.type == 2 ? 5
                    : c.type == 4 ? 5
                                  : 2),
              Value(7)});
        for (const char* t : {"PayPal", "GiftCard", "Diamond"})
            EXPECT_EQ(ActiveAt(f + "Types/" + t), std::string(t) == c.shown) << c.type << t;
        EXPECT_EQ(TextAt(f + std::string("Types/") + c.shown + "/Amount"), c.amount);
        CloseRequest();
    }

    GameData::SetData<std::string>("ADDRESS_SAVE_2", "saved@example.com");
    GameData::DL(300);
    Show("EmailPanel", 10, {Value(1), Value(300), Value(0)});
    auto* input = UI(f + "Input")->GetComponent<engine::InputField>();
    EXPECT_EQ(input->text(), "saved@example.com");
    Shot("email_form");
    input->text("");
    ASSERT_TRUE(Click(f + "GoBtn"));
    EXPECT_EQ(Tips(), std::vector<std::string>{"Please enter your email address !"});
    driver.RunFor(3);
    // This address has a name, an @ and dots, but its domain begins with a dot, so looking for
    // those characters alone would accept it.
    input->text("name@.example.com");
    ASSERT_TRUE(Click(f + "GoBtn"));
    EXPECT_EQ(Tips(), std::vector<std::string>{"Please enter the correct email address !"});
    EXPECT_FALSE(Form()->sending());
    EXPECT_FLOAT_EQ(GameData::DL(), 300);
    Escape();
    EXPECT_FALSE(Open("EmailPanel"));
}

}  // namespace
