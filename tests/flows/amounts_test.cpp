#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "support/GameHost.h"

namespace {

// Dollar amounts, screen by screen, each in that screen's own number format: the counters and labels
// drop a ".00" (2 reads "2", nothing reads "0"), the count-ups and the dollar wheel always show two
// decimals, and an award row shows the amount as it is ("+ $0.5").
class AmountsTest : public GameHost {
protected:
    // Opens the panel on its layer and answers the text at path inside it.
    std::string Shown(const std::string& panel, int layer, const Args& args, const std::string& path) {
        UIManager::Instance()->ShowByName(panel, layer, args);
        driver.Step();
        return TextAt("layer:" + std::to_string(layer) + "/" + panel + "/" + path);
    }
    static void Balance(float dl) { GameData::SetData<float>("dl", dl); }

    // Each screen shows the amount it is given (a balance, a game's winnings or an award) and answers
    // the text a player reads.
    std::map<std::string, std::function<std::string(float)>> screens{
        {"top bar",
         [this](float dl) {
             Balance(dl);
             GameData::Gold(GameData::Gold());  // a coin change redraws the bar without a count-up
             return TextAt("layer:1/HomePanel/Top/DlBtn/DlTxt");
         }},
        {"top bar counting up",
         [this](float dl) {
             GameData::DL(dl);
             driver.RunFor(1.3);
             return TextAt("layer:1/HomePanel/Top/DlBtn/DlTxt");
         }},
        {"end panel",
         [this](float dl) {
             GameData::lastDL = dl;
             return Shown("EndPanel", 5, {Value(1)}, "Box/Dl/DlTxt");
         }},
        {"end panel's doubling offer",
         [this](float dl) {
             GameData::lastDL = dl;
             return Shown("EndPanel", 5, {Value(1)}, "Box/Double/DlDouble");
         }},
        {"award panel",
         [this](float dl) {
             std::vector<CommonAward> list{CommonAward(1, dl, 0)};
             Shown("CommonAwardPanel", 10, {Value(std::any(list)), Value(std::string("AddScore"))}, "");
             // The row made for the award: the group's one active child (the template beside it is hidden).
             engine::GameObject* group = UI("layer:10/CommonAwardPanel/Box/Group");
             for (size_t i = 0; group && i < group->childCount(); ++i)
                 if (group->GetChild(i)->activeSelf())
                     if (auto* num = group->GetChild(i)->Find("num"))
                         return num->GetComponent<engine::Text>()->text();
             return std::string("<no row>");
         }},
        {"dollar wheel",
         [this](float dl) { return Shown("DLTurntablePanel", 5, {Value(dl)}, "Box/Amount/DlTxt"); }},
        {"settings",
         [this](float dl) {
             Balance(dl);
             return Shown("SettingPanel", 5, {}, "Box/Dollars/DlTxt");
         }},
        {"shop",
         [this](float dl) {
             Balance(dl);
             return Shown("ShopPanel", 5, {}, "Box/Balance/DlTxt");
         }},
        {"shop's dollar price",  // the shipped card skin that costs $5
         [this](float) { return Shown("ShopPanel", 5, {}, "Box/Shop/Content/item4/buyBtn/coast"); }},
        {"redeem",
         [this](float dl) {
             Balance(dl);
             return Shown("Redeem6Panel", 5, {}, "Box/Balance/Value");
         }},
    };
};

TEST_F(AmountsTest, EachScreenShowsDollarsInItsOwnFormat) {
    struct Case {
        const char* screen;
        float amount;
        const char* text;
    };
    const Case cases[] = {
        {"top bar", 2, "2"},
        {"top bar", 0, "0"},
        {"top bar", 12.5f, "12.50"},
        {"top bar", 1234.5f, "1,234.50"},
        {"top bar counting up", 2, "2.00"},
        {"top bar counting up", 1.7f, "1.70"},
        {"end panel", 2, "2"},
        {"end panel", 0, "0"},
        {"end panel", 0.5f, "0.50"},
        {"end panel's doubling offer", 2, "$2"},
        {"end panel's doubling offer", 0.05f, "$0.05"},
        {"award panel", 2, "+ $2"},
        {"award panel", 0.5f, "+ $0.5"},
        {"dollar wheel", 2, "2.00"},
        {"settings", 2, "2"},
        {"settings", 0, "0"},
        {"settings", 1500, "1.50K"},
        {"shop", 2, "2"},
        {"shop", 0, "0"},
        {"shop's dollar price", 5, "5"},
        {"redeem", 2, "$2"},
        {"redeem", 0, "$0"},
        {"redeem", 199.99f, "$199.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " showing " + std::to_string(c.amount));
        TearDown();
        SetUp();
        ASSERT_TRUE(BootToHome());
        driver.Step();
        ASSERT_EQ(screens.count(c.screen), 1u);
        EXPECT_EQ(screens[c.screen](c.amount), c.text);
    }
}

}  // namespace
