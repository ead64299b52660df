#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/I18NMgr.h"
#include "engine/render/Sprites.h"
#include "engine/render/Texture.h"
#include "game/bingo/EndPanel.h"
#include "game/home/HomePanel.h"
#include "support/BonusHost.h"

namespace {

// The game's screens on a change of language while they are open: the keyed labels and the texts
// the screens compose in code both change at once, with no frame in between.
class LanguageTest : public BonusHost {
protected:
    void TearDown() override {
        BonusHost::TearDown();
        // English again, as the test program starts (the scene is gone: no screen hears of it).
        if (const I18NMgr::LanguageInfo* en = I18NMgr::FindLanguage("en")) I18NMgr::ChangeLanguage(*en);
    }
    static void Switch(const char* name) {
        const I18NMgr::LanguageInfo* li = I18NMgr::FindLanguage(name);
        ASSERT_NE(li, nullptr) << name;
        I18NMgr::ChangeLanguage(*li);
    }
};

TEST_F(LanguageTest, OpenScreensRewriteTheirComposedTextsAtOnce) {
    ASSERT_TRUE(BootToHome());
    GameData::Hp(7);  // below the full amount: the card offer counts down to the next card
    driver.RunFor(1.1);
    auto* ui = UIManager::Instance();
    // The card offer's line carries the home screen's countdown, which holds still: the clock does
    // not move while the languages change.
    auto countdown = [this] { return TextAt("layer:1/HomePanel/Cards/Cutdown"); };
    struct Case {
        const char* screen;
        std::function<void()> open;
        const char* composed;  // the label the screen writes in code
        std::function<std::string()> english, chinese;
        const char* keyed;  // a template label of the same screen
        const char* keyedEnglish;
        const char* keyedChinese;
    };
    const Case cases[] = {
        {"home", [] {}, "layer:1/HomePanel/CardShow/CardTips", [] { return "1 Cards Played"; },
         [] { return "使用 1 张卡"; }, "layer:1/HomePanel/PlayBtn1/Label", "PLAY", "开始"},
        {"card offer", [ui] { ui->Show<AddCardPanel>(5); }, "layer:5/AddCardPanel/Box/NextTxt",
         [&] { return "Next card in " + countdown(); }, [&] { return countdown() + " 后恢复 1 张卡"; },
         "layer:5/AddCardPanel/Box/CollectBtn/Label", "GET 5 CARDS", "领 5 张卡"},
        {"end panel", [ui] { ui->Show<EndPanel>(5, {Value(2)}); }, "layer:5/EndPanel/Box/AgainBtn/Label",
         [] { return "PLAY AGAIN \n 2 CARDS"; }, [] { return "再玩一局\n2 张卡"; },
         "layer:5/EndPanel/Box/Header/Title", "GAME OVER", "游戏结束"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        c.open();
        driver.Step();
        ASSERT_FALSE(countdown().empty());
        EXPECT_EQ(TextAt(c.composed), c.english());
        EXPECT_EQ(TextAt(c.keyed), c.keyedEnglish);
        Switch("cn");
        EXPECT_EQ(TextAt(c.composed), c.chinese());
        EXPECT_EQ(TextAt(c.keyed), c.keyedChinese);
        Switch("en");
        EXPECT_EQ(TextAt(c.composed), c.english());
        EXPECT_EQ(TextAt(c.keyed), c.keyedEnglish);
    }
    // Closed screens hear no more of it; the home screen under them still does, with the count it
    // was given since.
    ui->ClosePanel(ui->FindUI<EndPanel>()->GetComponent<EndPanel>());
    ui->ClosePanel(ui->FindUI<AddCardPanel>()->GetComponent<AddCardPanel>());
    driver.Step();
    ASSERT_EQ(UI("layer:5/EndPanel"), nullptr);
    HomePanel::Instance()->cardNum = 4;
    Switch("cn");
    EXPECT_EQ(TextAt("layer:1/HomePanel/CardShow/CardTips"), "使用 4 张卡");
}

// The slot machine's count of spins left, in the round: one and many read differently in English.
TEST_F(LanguageTest, TheSlotMachineWritesItsSpinsLeftAgain) {
    PlainAwardsAndNoTutorials();
    GamePanel* game = BootAndOpenGame(1);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(UI(kSlotView), nullptr);
    UI(kSlotView)->SetActive(true);  // as a paid line shows it
    const std::string spins = std::string(kSlotView) + "/Machine/Spins";
    struct Case {
        int left;
        const char* english;
        const char* chinese;
    };
    for (Case c : {Case{1, "1 SPIN LEFT", "剩余 1 次"}, Case{3, "3 SPINS LEFT", "剩余 3 次"}}) {
        SCOPED_TRACE(c.left);
        game->slotTimes = c.left;
        driver.Step();
        EXPECT_EQ(TextAt(spins), c.english);
        Switch("cn");
        EXPECT_EQ(TextAt(spins), c.chinese);
        Switch("en");
        EXPECT_EQ(TextAt(spins), c.english);
    }
}

// Words drawn into pictures (the manifest's and the help diagrams') follow the language too: the
// pictures are made again when next drawn, and English brings back the very pixels it had.
TEST_F(LanguageTest, PicturesWithWordsAreMadeAgainInTheNewLanguage) {
    ASSERT_TRUE(BootToHome());
    auto& lib = engine::render::SpriteLibrary::Shared();
    auto pixels = [&lib](const char* path) { return lib.Get(path)->levels.at(0).pixels; };
    auto words = [&lib] {
        engine::render::SpriteSpec card, title;
        EXPECT_TRUE(lib.FindSpec("Texture/items/scratch_card", card));
        EXPECT_TRUE(lib.FindSpec("Texture/scratch/title", title));
        std::string titleText;
        for (const auto& layer : title.layers) titleText += layer.text;
        return card.label + "|" + titleText;
    };
    const char* pictures[] = {"Texture/scratch/title",  "Texture/scratch/cover",
                              "Texture/slots/title",    "Texture/items/scratch_card",
                              "Texture/help/game_call", "Texture/help/scratch_free"};
    std::vector<std::vector<uint8_t>> english;
    for (const char* path : pictures) english.push_back(pixels(path));
    EXPECT_EQ(words(), "SCRATCH|SCRATCH & WIN");
    Switch("cn");
    EXPECT_EQ(words(), "刮刮卡|刮刮乐");
    for (size_t i = 0; i < std::size(pictures); ++i)
        EXPECT_NE(pixels(pictures[i]), english[i]) << pictures[i];
    Switch("en");
    for (size_t i = 0; i < std::size(pictures); ++i)
        EXPECT_EQ(pixels(pictures[i]), english[i]) << pictures[i];
}

}  // namespace
