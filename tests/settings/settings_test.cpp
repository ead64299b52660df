#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ui/EventSystem.h"
#include "game/home/HomePanel.h"
#include "settings/CommentPanel.h"
#include "settings/Links.h"
#include "settings/SettingPanel.h"
#include "support/GameHost.h"
#include "ui/AudioManager.h"

namespace {

class SettingPanelTest : public GameHost {
protected:
    void SetUp() override {
        GameHost::SetUp();
        Links::SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        Links::SetOpener(nullptr);
        GameHost::TearDown();
    }
    void ToHome() {
        ASSERT_TRUE(BootToHome());
        driver.Step();
    }
    void OpenSettings() {
        ASSERT_TRUE(Click("layer:1/HomePanel/Top/SetBtn"));
        driver.Step();
        ASSERT_TRUE(ActiveAt("layer:5/SettingPanel"));
    }
    std::string SpriteAt(const std::string& path) {
        auto* go = UI(path);
        auto* img = go ? go->GetComponent<engine::Image>() : nullptr;
        return img ? img->spritePath() : "<none>";
    }
    static float Volume(engine::Ref<engine::AudioSource>& channel) {
        return channel ? channel->volume() : -1;
    }

    std::vector<std::string> opened;
};

TEST_F(SettingPanelTest, TheBalancesShowWithTheUnitFormat) {
    GameData::Gold(1500);
    GameData::DL(12.5f);
    ToHome();
    OpenSettings();
    EXPECT_EQ(TextAt("layer:5/SettingPanel/Box/Dollars/DlTxt"), "12.50");
    EXPECT_EQ(TextAt("layer:5/SettingPanel/Box/Coins/GoldTxt"), "1.50K");
    GameData::Gold(999);
    EXPECT_EQ(TextAt("layer:5/SettingPanel/Box/Coins/GoldTxt"), "999");
}

TEST_F(SettingPanelTest, EachSwitchSilencesItsOwnChannelAndAPressAgainRestoresIt) {
    struct Case {
        const char* button;
        const char* key;
        bool music;  // the channel it governs
    };
    for (const Case& c :
         {Case{"Music/MusicBtn", "MusicVolume", true}, Case{"Sound/SoundBtn", "SoundVolume", false}}) {
        SCOPED_TRACE(c.key);
        TearDown();
        SetUp();
        ToHome();
        OpenSettings();
        auto* audio = AudioManager::Instance();
        ASSERT_NE(audio, nullptr);
        auto& mine = c.music ? audio->musicPlyer : audio->effPlyers;
        auto& other = c.music ? audio->effPlyers : audio->musicPlyer;
        int changes = 0;
        EvtCenter::On(Evt::music_change, [&](const Payload&) { ++changes; });
        std::string path = std::string("layer:5/SettingPanel/Box/") + c.button;
        EXPECT_EQ(SpriteAt(path), "Texture/settings/switch_on");

        ASSERT_TRUE(Click(path));
        EXPECT_EQ(GameData::GetData<int>(c.key, 1), 0);
        EXPECT_EQ(Volume(mine), 0.0f);
        EXPECT_EQ(Volume(other), 1.0f);
        EXPECT_EQ(SpriteAt(path), "Texture/settings/switch_off");

        ASSERT_TRUE(Click(path));
        EXPECT_EQ(GameData::GetData<int>(c.key, 0), 1);
        EXPECT_EQ(Volume(mine), 1.0f);
        EXPECT_EQ(SpriteAt(path), "Texture/settings/switch_on");
        EXPECT_EQ(changes, 2);
    }
}

TEST_F(SettingPanelTest, ASwitchedOffChannelStaysSilentAfterARestart) {
    GameData::SetData<int>("MusicVolume", 0);
    ToHome();
    EXPECT_EQ(Volume(AudioManager::Instance()->musicPlyer), 0.0f);
    EXPECT_EQ(Volume(AudioManager::Instance()->effPlyers), 1.0f);
    OpenSettings();
    EXPECT_EQ(SpriteAt("layer:5/SettingPanel/Box/Music/MusicBtn"), "Texture/settings/switch_off");
    EXPECT_EQ(SpriteAt("layer:5/SettingPanel/Box/Sound/SoundBtn"), "Texture/settings/switch_on");
}

// Auto daub is off for a new player; its switch is kept in the store and shown again on reopening,
// and it leaves the sound switches alone.
TEST_F(SettingPanelTest, TheAutoDaubSwitchIsOffUntilTurnedOnAndIsKept) {
    ToHome();
    OpenSettings();
    const std::string path = "layer:5/SettingPanel/Box/AutoDaub/AutoDaubBtn";
    EXPECT_EQ(TextAt("layer:5/SettingPanel/Box/AutoDaub/Title"), "Auto daub");
    EXPECT_EQ(SpriteAt(path), "Texture/settings/switch_off");
    EXPECT_FALSE(SettingPanel::AutoDaub());
    int changes = 0;
    EvtCenter::On(Evt::music_change, [&](const Payload&) { ++changes; });
    ASSERT_TRUE(Click(path));
    EXPECT_EQ(GameData::GetData<int>(SettingPanel::kAutoDaubKey, 0), 1);
    EXPECT_EQ(SpriteAt(path), "Texture/settings/switch_on");
    ASSERT_TRUE(Click("layer:5/SettingPanel/Box/CloseBtn"));
    driver.Step();
    OpenSettings();
    EXPECT_EQ(SpriteAt(path), "Texture/settings/switch_on");
    ASSERT_TRUE(Click(path));
    EXPECT_EQ(GameData::GetData<int>(SettingPanel::kAutoDaubKey, 1), 0);
    EXPECT_EQ(SpriteAt(path), "Texture/settings/switch_off");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(GameData::GetData<int>("SoundVolume", 1), 1);
    EXPECT_EQ(GameData::GetData<int>("MusicVolume", 1), 1);
}

TEST_F(SettingPanelTest, TheLinksOpenTheirSettingsAndTheCashOutButtonsLeaveForTheRedeemScreen) {
    ::setenv("BINGO_RULES_URL", "https://rules.example.org/bingo", 1);
    ToHome();
    OpenSettings();
    ASSERT_TRUE(Click("layer:5/SettingPanel/Box/Links/PrivacyBtn"));
    ASSERT_TRUE(Click("layer:5/SettingPanel/Box/Links/RulesBtn"));
    ::unsetenv("BINGO_RULES_URL");
    EXPECT_EQ(opened, (std::vector<std::string>{Links::PrivacyUrl(), "https://rules.example.org/bingo"}));
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);

    for (const char* btn : {"Dollars/CashoutDLBtn", "Coins/CashoutGoldBtn"}) {
        ASSERT_TRUE(Click(std::string("layer:5/SettingPanel/Box/") + btn)) << btn;
        driver.Step();
        EXPECT_EQ(UI("layer:5/SettingPanel"), nullptr) << btn;
        EXPECT_TRUE(ActiveAt("layer:5/RedeemPanel")) << btn;
        engine::EventSystem::PressKey(engine::KeyCode::Escape);
        driver.RunFrames(2);
        ASSERT_EQ(UI("layer:5/RedeemPanel"), nullptr) << btn;
        OpenSettings();
    }
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.RunFrames(2);
    EXPECT_EQ(UI("layer:5/SettingPanel"), nullptr);
    EXPECT_TRUE(ActiveAt("layer:1/HomePanel"));
}

TEST_F(SettingPanelTest, TheRatingShowsWholeStarsAndOnlyFiveOpensTheStore) {
    struct Case {
        float value;
        int stars;
        bool store, rated;
    };
    ToHome();
    for (const Case& c : {Case{0, 0, false, false}, Case{1, 1, false, true}, Case{4.9f, 4, false, true},
                          Case{5, 5, true, true}}) {
        SCOPED_TRACE(c.value);
        opened.clear();
        GameData::SetData<int>("CommentRated", 0);
        ASSERT_NE(UIManager::Instance()->Show<CommentPanel>(10), nullptr);
        auto* slider = UI("layer:10/CommentPanel/Box/Rate")->GetComponent<engine::Slider>();
        slider->value(c.value);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(ActiveAt("layer:10/CommentPanel/Box/Stars/Star" + std::to_string(i)), i <= c.stars)
                << i;
        EXPECT_TRUE(ActiveAt("layer:10/CommentPanel/Box/Stars/Empty"));
        ASSERT_TRUE(Click("layer:10/CommentPanel/Box/SubmitBtn"));
        driver.Step();
        EXPECT_EQ(UI("layer:10/CommentPanel"), nullptr);
        EXPECT_EQ(opened, c.store ? std::vector<std::string>{Links::StoreUrl()} : std::vector<std::string>{});
        EXPECT_EQ(GameData::GetData<int>("CommentRated", 0), c.rated ? 1 : 0);
    }
    // Not now: the close button and Escape leave without a rating.
    UIManager::Instance()->Show<CommentPanel>(10);
    engine::EventSystem::PressKey(engine::KeyCode::Escape);
    driver.RunFrames(2);
    EXPECT_EQ(UI("layer:10/CommentPanel"), nullptr);
}

TEST_F(SettingPanelTest, ATapOnAStarRatesThatManyStars) {
    ToHome();
    UIManager::Instance()->Show<CommentPanel>(10);
    driver.Step();
    auto* slider = UI("layer:10/CommentPanel/Box/Rate")->GetComponent<engine::Slider>();
    for (int star : {3, 1, 5, 4}) {
        engine::Vector2 at =
            UI("layer:10/CommentPanel/Box/Stars/Star" + std::to_string(star))->transform().worldCenter();
        engine::EventSystem::PointerDown(at);
        engine::EventSystem::PointerUp(at);
        driver.Step();
        EXPECT_EQ(static_cast<int>(slider->value()), star);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(ActiveAt("layer:10/CommentPanel/Box/Stars/Star" + std::to_string(i)), i <= star)
                << star << " " << i;
    }
}

TEST(RatingPrompt, AsksRarelyAfterAGoodGameAndNeverAfterARating) {
    using H = CommentPanel::History;
    struct Case {
        const char* what;
        H h;
        bool asks;
    };
    const Case cases[] = {
        {"a good fifth game, never asked", {5, 2000, 0, false, 0, 0}, true},
        {"a dollar game counts as good", {9, 0, 1.0f, false, 0, 0}, true},
        {"too early in the player's life", {4, 5000, 0, false, 0, 0}, false},
        {"an ordinary game", {20, 1999, 0.99f, false, 0, 0}, false},
        {"asked six days ago", {20, 5000, 0, false, 1, 6.9}, false},
        {"asked a week ago", {20, 5000, 0, false, 1, 7}, true},
        {"asked twice already, long ago", {40, 5000, 0, false, 2, 30}, true},
        {"asked three times", {60, 5000, 0, false, 3, 90}, false},
        {"already rated", {60, 5000, 0, true, 1, 90}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CommentPanel::ShouldPrompt(c.h), c.asks) << c.what;
}

TEST_F(SettingPanelTest, TheHomeScreenPromptsAfterAGoodGameOnceAndNotAgainTheSameWeek) {
    GameData::SetData<int>("GameTime", 6);
    ToHome();  // no game played in this run: no prompt
    EXPECT_EQ(UI("layer:10/CommentPanel"), nullptr);
    GameData::lastGold = 2500;
    UIManager::Instance()->ClosePanel(HomePanel::Instance());
    driver.Step();
    UIManager::Instance()->ShowByName("HomePanel", 1);
    driver.Step();
    ASSERT_TRUE(ActiveAt("layer:10/CommentPanel"));
    EXPECT_EQ(GameData::GetData<int>("CommentTimes", 0), 1);
    ASSERT_TRUE(Click("layer:10/CommentPanel/Box/CloseBtn"));
    driver.Step();
    EXPECT_FALSE(CommentPanel::PromptIfDue());  // the same day
    engine::Clock::SetManual(engine::Clock::Now().AddSeconds(8 * 86400.0));
    EXPECT_TRUE(CommentPanel::PromptIfDue());
    UI("layer:10/CommentPanel/Box/Rate")->GetComponent<engine::Slider>()->value(3);
    ASSERT_TRUE(Click("layer:10/CommentPanel/Box/SubmitBtn"));
    driver.Step();
    engine::Clock::SetManual(engine::Clock::Now().AddSeconds(30 * 86400.0));
    EXPECT_FALSE(CommentPanel::PromptIfDue());  // rated: never again
    GameData::lastGold = 0;
}

}  // namespace
