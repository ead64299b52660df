#include <gtest/gtest.h>

#include <functional>

#include "core/I18NMgr.h"
#include "data/ConfigRecords.h"
#include "engine/ui/EventSystem.h"
#include "game/home/HomePanel.h"
#include "shop/ShopPanel.h"
#include "support/GameHost.h"

namespace {

// Items of the shipped shop table used here.
constexpr int kOceanCard = 2;    // 60,000 coins, card skin
constexpr int kStarryCard = 4;   // $5, card skin
constexpr int kClassicCard = 1;  // free, the starting card skin
constexpr int kClassicHall = 5;  // the starting scene skin
constexpr int kBeachScene = 6;   // 100,000 coins, scene skin
constexpr int kKeyPieces = 11;   // 6,000 coins, five key pieces (award 10)

class ShopTest : public GameHost {
protected:
    void OpenShop() {
        ASSERT_TRUE(BootToHome());
        driver.Step();
        ASSERT_TRUE(Click("layer:1/HomePanel/Bottom/ShopBtn"));
        driver.Step();
        ASSERT_TRUE(ActiveAt("layer:5/ShopPanel"));
    }
    static std::string Row(int id) { return "layer:5/ShopPanel/Box/Shop/Content/item" + std::to_string(id); }
    static std::string BagRow(int id) {
        return "layer:5/ShopPanel/Box/Bag/List/Content2/item" + std::to_string(id);
    }
    // Scrolls the shop list to its end, where the collectibles are.
    void ScrollToEnd() {
        UI("layer:5/ShopPanel/Box/Shop")->GetComponent<engine::ScrollRect>()->verticalNormalizedPosition(0);
        driver.Step();
    }
    bool Buy(int id) {
        bool tapped = Click(Row(id) + "/buyBtn");
        driver.Step();
        return tapped;
    }
    engine::Button* ButtonAt(const std::string& path) {
        auto* go = UI(path);
        return go ? go->GetComponent<engine::Button>() : nullptr;
    }
    std::string SpriteAt(const std::string& path) {
        auto* go = UI(path);
        auto* img = go ? go->GetComponent<engine::Image>() : nullptr;
        return img ? img->spritePath() : "<none>";
    }
    // Whether a tip with this text is on screen.
    bool Tip(const std::string& text) {
        bool found = false;
        if (auto* layer = UI("layer:10"))
            layer->Walk([&](engine::GameObject& g) {
                if (auto* t = g.GetComponent<engine::Text>(); t && g.activeInHierarchy() && t->text() == text)
                    found = true;
            });
        return found;
    }
    // Lets the tip on screen fly away, so the next one shows.
    void TipGone() {
        driver.RunFor(2.2);
        GameData::TipsBreak = false;
    }
    static std::shared_ptr<const ShopConfig> Item(int id) {
        return ConfigMgr::Instance()->GetConfig<ShopConfig>(id);
    }
};

TEST(ShopPrices, DollarsCompareInWholeCentsAndCoinsAsTheyStand) {
    struct Case {
        int coastType;
        float coast;
        int gold;
        float dl;
        bool buys;
    };
    float fiveDimes = 0;
    for (int i = 0; i < 5; ++i) fiveDimes += 0.1f;  // float sums: a hair off 0.5
    const Case cases[] = {
        {2, 1500, 1500, 0, true},      {2, 1500, 1499, 0, false},
        {2, 1500, 0, 99, false},       {2, 0, 0, 0, true},
        {1, 0.5f, 0, 0.49f, false},    {1, 0.5f, 0, 0.5f, true},
        {1, 0.5f, 0, fiveDimes, true}, {1, 0.5f, 1000000, 0, false},
        {1, 5, 0, 4.99f, false},       {1, 5, 0, 5.01f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShopPanel::CanAfford(c.coastType, c.coast, c.gold, c.dl), c.buys)
            << "type " << c.coastType << " price " << c.coast << " gold " << c.gold << " dl " << c.dl;
}

TEST_F(ShopTest, RowsFollowTheTableWithThePriceAndItsCurrency) {
    OpenShop();
    auto all = ConfigMgr::Instance()->GetAllConfig<ShopConfig>();
    auto* content = UI("layer:5/ShopPanel/Box/Shop/Content");
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->childCount(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        engine::GameObject& row = *content->GetChild(i);
        EXPECT_EQ(row.name(), "item" + std::to_string(all[i]->id()));
        bool dollars = all[i]->coast_type() == 1;
        EXPECT_EQ(row.Find("buyBtn/doller")->activeSelf(), dollars) << row.name();
        EXPECT_EQ(row.Find("buyBtn/gold")->activeSelf(), !dollars) << row.name();
        EXPECT_EQ(row.Find("icon")->GetComponent<engine::Image>()->spritePath(), all[i]->path().value_or(""));
    }
    EXPECT_EQ(TextAt(Row(kOceanCard) + "/buyBtn/coast"), "60K");
    EXPECT_EQ(TextAt(Row(kStarryCard) + "/buyBtn/coast"), "5");
    EXPECT_EQ(TextAt(Row(kKeyPieces) + "/buyBtn/coast"), "6K");
    // Nothing bought yet: the bag holds the two skins a player starts with.
    EXPECT_EQ(UI("layer:5/ShopPanel/Box/Bag/List/Content2")->childCount(), 2u);
    ASSERT_TRUE(Click("layer:5/ShopPanel/Box/Tabs/BagBtn"));
    driver.Step();
    EXPECT_FALSE(ActiveAt("layer:5/ShopPanel/Box/Shop"));
    EXPECT_FALSE(ActiveAt("layer:5/ShopPanel/Box/Bag/Empty"));
    ASSERT_TRUE(Click("layer:5/ShopPanel/Box/Tabs/ShopBtn"));
    driver.Step();
    EXPECT_TRUE(ActiveAt("layer:5/ShopPanel/Box/Shop"));
    EXPECT_FALSE(ActiveAt("layer:5/ShopPanel/Box/Bag"));
}

// The open shop changes language at once, template labels and the rows' table texts alike, and
// what it makes afterwards (a purchase's rows and tip) is in the new language too.
TEST_F(ShopTest, AnOpenShopChangesLanguageAtOnce) {
    GameData::Gold(160000);
    OpenShop();
    struct Case {
        std::string path;
        const char* en;
        const char* cn;
    };
    const Case cases[] = {
        {"layer:5/ShopPanel/Box/Header/Title", "SHOP", "商店"},
        {"layer:5/ShopPanel/Box/Tabs/BagBtn/Label", "MY SKINS", "我的皮肤"},
        {Row(kOceanCard) + "/name", "Ocean Breeze Card", "海风卡片"},
        {Row(kOceanCard) + "/des", "Cool blue waves behind your numbers.", "数字背后是清凉的蓝色海浪。"},
        {Row(kKeyPieces) + "/name", "Key Pieces x5", "钥匙碎片 x5"},
        {BagRow(kClassicCard) + "/name", "Classic Card", "经典卡片"},
        {BagRow(kClassicHall) + "/select", "\u2714 IN USE", "\u2714 使用中"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextAt(c.path), c.en) << c.path;
    I18NMgr::ChangeLanguage(*I18NMgr::FindLanguage("cn"));
    for (const Case& c : cases) EXPECT_EQ(TextAt(c.path), c.cn) << c.path;

    ASSERT_TRUE(Buy(kOceanCard));
    EXPECT_TRUE(Tip("购买成功！"));
    EXPECT_EQ(TextAt(BagRow(kOceanCard) + "/name"), "海风卡片");
    EXPECT_EQ(TextAt(Row(kOceanCard) + "/des"), "数字背后是清凉的蓝色海浪。");

    I18NMgr::ChangeLanguage(*I18NMgr::FindLanguage("en"));
    for (const Case& c : cases) EXPECT_EQ(TextAt(c.path), c.en) << c.path;
}

TEST_F(ShopTest, TooLittleMoneyIsRefusedAndChangesNothing) {
    struct Case {
        int id;
        int gold;
        float dl;
    };
    GameData::Gold(59999);
    GameData::DL(4.99f);
    OpenShop();
    for (const Case& c : {Case{kOceanCard, 59999, 4.99f}, Case{kStarryCard, 59999, 4.99f}}) {
        ASSERT_TRUE(Buy(c.id));
        EXPECT_TRUE(Tip("Insufficient money")) << c.id;
        EXPECT_EQ(GameData::Gold(), c.gold);
        EXPECT_FLOAT_EQ(GameData::DL(), c.dl);
        EXPECT_EQ(GameData::GetData<int>("Item_" + std::to_string(c.id), 0), 0);
        EXPECT_EQ(GameData::GetSkin(101), "Texture/bg/zhudiban");
        TipGone();
    }
}

TEST_F(ShopTest, ASkinIsBoughtOnceAppliedAtOnceAndTheTwoSlotsStayApart) {
    GameData::Gold(160000);
    GameData::DL(5);
    OpenShop();
    ASSERT_TRUE(Buy(kOceanCard));
    EXPECT_TRUE(Tip("Success!!!"));
    EXPECT_EQ(GameData::Gold(), 100000);
    EXPECT_EQ(GameData::GetData<int>("Item_2", 0), 1);
    EXPECT_EQ(GameData::GetSkin(101), "Texture/skins/card_ocean");
    EXPECT_EQ(GameData::GetSkin(102), "Texture/bg/bj");
    // The home screen behind the shop follows at once.
    EXPECT_EQ(SpriteAt("layer:1/HomePanel/CardShow"), "Texture/skins/card_ocean");
    // Owned: greyed, cannot be pressed, and a second purchase charges nothing.
    ASSERT_NE(ButtonAt(Row(kOceanCard) + "/buyBtn"), nullptr);
    EXPECT_FALSE(ButtonAt(Row(kOceanCard) + "/buyBtn")->interactable());
    EXPECT_NE(ButtonAt(Row(kOceanCard) + "/buyBtn")->GetComponent<engine::Image>()->material(), nullptr);
    EXPECT_TRUE(ActiveAt(Row(kOceanCard) + "/owned"));
    EXPECT_FALSE(Buy(kOceanCard));
    ShopPanel::Instance()->BuyItem(*Item(kOceanCard));
    EXPECT_EQ(GameData::Gold(), 100000);
    TipGone();

    // The exact balance buys: 100,000 coins for a 100,000 scene, leaving none; the card stays.
    ASSERT_TRUE(Buy(kBeachScene));
    EXPECT_EQ(GameData::Gold(), 0);
    EXPECT_EQ(GameData::GetSkin(102), "Texture/skins/scene_beach");
    EXPECT_EQ(GameData::GetSkin(101), "Texture/skins/card_ocean");
    EXPECT_EQ(SpriteAt("layer:1/HomePanel/Bg"), "Texture/skins/scene_beach");
    EXPECT_TRUE(UI(BagRow(kOceanCard) + "/select")->activeSelf());
    EXPECT_TRUE(UI(BagRow(kBeachScene) + "/select")->activeSelf());
    EXPECT_FALSE(ButtonAt(BagRow(kBeachScene) + "/changeBtn")->interactable());
    TipGone();

    // Dollars: $5 for $5 leaves nothing; the new card replaces the ocean one, the scene stays.
    ASSERT_TRUE(Buy(kStarryCard));
    EXPECT_FLOAT_EQ(GameData::DL(), 0);
    EXPECT_EQ(GameData::GetSkin(101), "Texture/skins/card_starry");
    EXPECT_EQ(GameData::GetSkin(102), "Texture/skins/scene_beach");
    EXPECT_FALSE(UI(BagRow(kOceanCard) + "/select")->activeSelf());
    EXPECT_TRUE(ButtonAt(BagRow(kOceanCard) + "/changeBtn")->interactable());
    TipGone();

    // The bag puts an owned skin back on, the starting card as well.
    ASSERT_TRUE(Click("layer:5/ShopPanel/Box/Tabs/BagBtn"));
    driver.Step();
    ASSERT_TRUE(Click(BagRow(kOceanCard) + "/changeBtn"));
    driver.Step();
    EXPECT_EQ(GameData::GetSkin(101), "Texture/skins/card_ocean");
    EXPECT_TRUE(UI(BagRow(kOceanCard) + "/select")->activeSelf());
    EXPECT_FALSE(UI(BagRow(kStarryCard) + "/select")->activeSelf());
    EXPECT_EQ(GameData::GetSkin(102), "Texture/skins/scene_beach");
    ASSERT_TRUE(Click(BagRow(kClassicCard) + "/changeBtn"));
    driver.Step();
    EXPECT_EQ(GameData::GetSkin(101), "Texture/bg/zhudiban");
    // The three bought and the two the player started with.
    EXPECT_EQ(UI("layer:5/ShopPanel/Box/Bag/List/Content2")->childCount(), 5u);
}

// The card and the hall a new player starts with are theirs: in the bag from the start, never on
// sale for nothing, and worn again after a bought skin. The skin in use shows its mark, no button.
TEST_F(ShopTest, TheStartingSkinsAreInTheBagFromTheStartAndCanBeWornAgain) {
    // An older version sold the classic card for 0 coins: such a save keeps one row for it.
    GameData::SetData<int>("Item_1", 1);
    GameData::Gold(60000);
    OpenShop();
    for (int id : {kClassicCard, kClassicHall}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ActiveAt(Row(id) + "/buyBtn"));
        EXPECT_TRUE(ActiveAt(Row(id) + "/owned"));
        ASSERT_NE(UI(BagRow(id)), nullptr);
        EXPECT_TRUE(UI(BagRow(id) + "/select")->activeSelf());
        EXPECT_FALSE(UI(BagRow(id) + "/changeBtn")->activeSelf());
    }
    EXPECT_EQ(UI("layer:5/ShopPanel/Box/Bag/List/Content2")->childCount(), 2u);
    ShopPanel::Instance()->BuyItem(*Item(kClassicHall));
    EXPECT_EQ(GameData::Gold(), 60000);
    EXPECT_EQ(GameData::GetData<int>("Item_5", 0), 0) << "a starter needs no saved key";

    ASSERT_TRUE(Buy(kOceanCard));
    ASSERT_TRUE(Click("layer:5/ShopPanel/Box/Tabs/BagBtn"));
    driver.Step();
    EXPECT_FALSE(ActiveAt(BagRow(kClassicCard) + "/select"));
    EXPECT_FALSE(ActiveAt(BagRow(kOceanCard) + "/changeBtn"));
    ASSERT_TRUE(Click(BagRow(kClassicCard) + "/changeBtn"));
    driver.Step();
    EXPECT_EQ(GameData::GetSkin(101), "Texture/bg/zhudiban");
    EXPECT_TRUE(ActiveAt(BagRow(kClassicCard) + "/select"));
    EXPECT_TRUE(ActiveAt(BagRow(kOceanCard) + "/changeBtn"));
    EXPECT_EQ(GameData::GetSkin(102), "Texture/bg/bj");
}

TEST_F(ShopTest, ACollectibleIsPaidThroughTheAwardPanelEachTimeItIsBought) {
    GameData::Gold(12500);
    OpenShop();
    ScrollToEnd();
    for (int time = 1; time <= 2; ++time) {
        ASSERT_TRUE(Buy(kKeyPieces)) << time;
        ASSERT_TRUE(ActiveAt("layer:5/CommonAwardPanel")) << time;
        EXPECT_EQ(GameData::Gold(), 12500 - 6000 * time);
        // While its award waits, nothing more is sold.
        ShopPanel::Instance()->BuyItem(*Item(kKeyPieces));
        EXPECT_EQ(GameData::Gold(), 12500 - 6000 * time);
        ASSERT_TRUE(Click("layer:5/CommonAwardPanel/Box/CollectBtn"));
        driver.RunFor(1.0);
        EXPECT_EQ(UI("layer:5/CommonAwardPanel"), nullptr);
        // From the shop key pieces are saved at once, without a flight.
        EXPECT_FLOAT_EQ(GameData::GetData<float>("Key", 0), 5.0f * time);
        EXPECT_TRUE(ButtonAt(Row(kKeyPieces) + "/buyBtn")->interactable());
    }
    ASSERT_TRUE(Buy(kKeyPieces));  // 500 coins left
    EXPECT_TRUE(Tip("Insufficient money"));
    EXPECT_EQ(UI("layer:5/CommonAwardPanel"), nullptr);
}

TEST_F(ShopTest, EscapeAndTheCloseButtonLeaveTheShop) {
    OpenShop();
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.RunFrames(2);
    EXPECT_EQ(UI("layer:5/ShopPanel"), nullptr);
    EXPECT_TRUE(ActiveAt("layer:1/HomePanel"));
    ASSERT_TRUE(Click("layer:1/HomePanel/Bottom/ShopBtn"));
    driver.Step();
    ASSERT_TRUE(Click("layer:5/ShopPanel/Box/CloseBtn"));
    driver.Step();
    EXPECT_EQ(UI("layer:5/ShopPanel"), nullptr);
}

TEST_F(ShopTest, TheSkinsInUseDressTheHomeAndGameScreens) {
    GameData::SetSkin(101, "Texture/skins/card_candy");
    GameData::SetSkin(102, "Texture/skins/scene_garden");
    GameData::SetData<int>("Hp", 10);
    OpenShop();
    EXPECT_EQ(SpriteAt("layer:1/HomePanel/Bg"), "Texture/skins/scene_garden");
    EXPECT_EQ(SpriteAt("layer:1/HomePanel/CardShow"), "Texture/skins/card_candy");
    ASSERT_TRUE(Click("layer:5/ShopPanel/Box/CloseBtn"));
    driver.Step();
    ASSERT_TRUE(Click("layer:1/HomePanel/PlayBtn2"));
    ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:2/GamePanel"); }, 5));
    driver.Step();
    EXPECT_EQ(SpriteAt("layer:2/GamePanel/Bg"), "Texture/skins/scene_garden");
    auto* group = UI("layer:2/GamePanel/Cards/Group2");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->childCount(), 2u);
    auto skinOf = [&](size_t i) {
        return group->GetChild(i)->Find("Skin")->GetComponent<engine::Image>()->spritePath();
    };
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(skinOf(i), "Texture/skins/card_candy") << i;
    // A change while the game runs reaches it at once.
    GameData::SetSkin(101, "Texture/skins/card_ocean");
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(skinOf(i), "Texture/skins/card_ocean") << i;
}

}  // namespace
