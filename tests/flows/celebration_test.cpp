#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Particles.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/GamePanel.h"
#include "game/home/Celebration.h"
#include "support/BonusHost.h"
#include "ui/AudioManager.h"

namespace {

// The effects channel's one-shots: clip and volume.
struct ShotMixer : engine::AudioMixer {
    struct Shot {
        std::string clip;
        float volume;
    };
    std::vector<Shot> shots;
    void Play(engine::AudioSource&) override {}
    void PlayOneShot(engine::AudioSource& s, const engine::AudioClip& c, float scale) override {
        shots.push_back({c.path, s.volume() * scale});
    }
    void Stop(engine::AudioSource&) override {}
    void VolumeChanged(engine::AudioSource&) override {}
    // The volumes the clip was played at, in order.
    std::vector<float> Heard(const std::string& name) const {
        std::vector<float> v;
        for (auto& s : shots)
            if (s.clip == "Music/" + name) v.push_back(s.volume);
        return v;
    }
};

class CelebrationTest : public BonusHost {
protected:
    void TearDown() override {
        engine::Audio::SetMixer(nullptr);
        BonusHost::TearDown();
    }
    // Opens a game of one card that pays `lines` lines before it is full, the sound switch as given.
    BaseBingoGame& OpenCard(int lines, int sound) {
        auto* ui = UIManager::Instance();
        for (const char* name : {"EndPanel", "GamePanel", "CommonAwardPanel"})
            if (auto* go = ui->FindUIByName(name)) ui->ClosePanel(go->GetComponent<BaseUI>());
        driver.Step();
        game = dynamic_cast<GamePanel*>(ui->ShowByName("GamePanel", 2, {Value(1)}));
        driver.Step();
        GameData::SetData<int>("SoundVolume", sound);
        EvtCenter::Emit(Evt::music_change, Args{});
        BaseBingoGame& card = *game->cards().front().get();
        card.maxBingoTime = lines;
        mixer->shots.clear();
        return card;
    }
    // Daubs the cells of row `row` (1 ... 5), then lets the line routine run past its jingle.
    void DaubRow(BaseBingoGame& card, int row) {
        for (int id = row * 5 - 4; id <= row * 5; ++id) card.Cell(id)->CellBingo(false);
        driver.RunFor(0.7);
    }
    static size_t Live(const std::string& name) {
        size_t n = 0;
        for (auto* ps : engine::GameObject::FindObjectsOfType<engine::ParticleSystem>())
            if (ps->gameObject()->name() == name) n += ps->aliveCount();
        return n;
    }

    GamePanel* game = nullptr;
    std::shared_ptr<ShotMixer> mixer = std::make_shared<ShotMixer>();
};

// A paid line throws confetti from its cells; the card's last line showers the whole card and plays
// the fanfare in place of the line's jingle. The fanfare is an effect: the settings' sound switch
// silences it with the others. The bursts go by themselves.
TEST_F(CelebrationTest, LinesAndAFullCardCelebrateAndTheSoundSwitchSilencesTheFanfare) {
    PlainAwardsAndNoTutorials();
    ASSERT_NE(BootAndOpenGame(1), nullptr);
    driver.RunFor(1);
    engine::Audio::SetMixer(mixer);

    struct Case {
        const char* what;
        int sound;
    };
    for (Case c : {Case{"sound on", 1}, Case{"sound off", 0}}) {
        SCOPED_TRACE(c.what);
        BaseBingoGame& card = OpenCard(2, c.sound);
        DaubRow(card, 1);
        EXPECT_GT(Live("LineCelebration"), 0u);
        EXPECT_EQ(Live("CardCelebration"), 0u) << "one line of two: the card is not full";
        EXPECT_EQ(mixer->Heard("line"), std::vector<float>{float(c.sound)});
        EXPECT_EQ(mixer->Heard("get_bingo"), std::vector<float>{float(c.sound)});
        EXPECT_TRUE(mixer->Heard(Celebration::kFanfare).empty());

        mixer->shots.clear();
        DaubRow(card, 2);
        EXPECT_TRUE(card.IsFinish);
        EXPECT_GT(Live("CardCelebration"), Live("LineCelebration")) << "the full card's is the bigger one";
        EXPECT_EQ(mixer->Heard(Celebration::kFanfare), std::vector<float>{float(c.sound)});
        EXPECT_TRUE(mixer->Heard("get_bingo").empty());

        driver.RunFor(3);
        EXPECT_EQ(Live("LineCelebration") + Live("CardCelebration"), 0u);
        EXPECT_TRUE(engine::GameObject::FindObjectsOfType<engine::ParticleSystem>().empty())
            << "spent bursts leave nothing behind";
    }
}

// Coins collected fly to the top bar and burst there as they land, with their clink on the effects
// channel (silenced by the sound switch); the coin counter then counts up to the new balance instead
// of jumping, and a balance that falls shows at once.
TEST_F(CelebrationTest, LandingCoinsBurstOnTheTopBarAndTheCounterCountsUp) {
    ASSERT_TRUE(BootToHome());
    driver.Step();
    engine::Audio::SetMixer(mixer);
    const std::string counter = "layer:1/HomePanel/Top/GoldBtn/GoldTxt";
    ASSERT_EQ(TextAt(counter), "0");
    GameData::CollectAward(2, 1000);
    driver.RunFor(0.5);
    EXPECT_EQ(Live("CoinBurst"), 0u) << "still flying";
    EXPECT_TRUE(mixer->Heard(Celebration::kCoinsLand).empty());
    driver.RunFor(0.4);
    ASSERT_EQ(GameData::Gold(), 1000);
    EXPECT_GT(Live("CoinBurst"), 0u);
    EXPECT_EQ(mixer->Heard(Celebration::kCoinsLand).size(), 1u);
    int shown = std::stoi(TextAt(counter).empty() ? "0" : TextAt(counter));
    EXPECT_LT(shown, 1000) << "counts up, not a jump";
    driver.RunFor(0.3);
    int later = std::stoi(TextAt(counter));
    EXPECT_GT(later, shown);
    EXPECT_LT(later, 1000);
    driver.RunFor(0.6);
    EXPECT_EQ(TextAt(counter), "1,000");
    GameData::Gold(400);
    EXPECT_EQ(TextAt(counter), "400");

    // The clink is an effect: with the sound switch off it plays silent.
    GameData::SetData<int>("SoundVolume", 0);
    EvtCenter::Emit(Evt::music_change, Args{});
    GameData::CollectAward(2, 100);
    driver.RunFor(1);
    EXPECT_EQ(mixer->Heard(Celebration::kCoinsLand), (std::vector<float>{1, 0}));
}

}  // namespace
