#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "game/bingo/GamePanel.h"
#include "support/BonusHost.h"
#include "ui/AudioManager.h"

namespace {

// What the sound sources asked of the mixer: each one-shot's clip, channel and channel volume.
struct CallMixer : engine::AudioMixer {
    struct Shot {
        std::string clip;
        const engine::AudioSource* source;
        float volume;
    };
    std::vector<Shot> shots;
    void Play(engine::AudioSource&) override {}
    void PlayOneShot(engine::AudioSource& s, const engine::AudioClip& c, float scale) override {
        shots.push_back({c.path, &s, s.volume() * scale});
    }
    void Stop(engine::AudioSource&) override {}
    void VolumeChanged(engine::AudioSource&) override {}
};

class CallVoiceTest : public BonusHost {
protected:
    void TearDown() override {
        engine::Audio::SetMixer(nullptr);
        BonusHost::TearDown();
    }
    // Calls `n` balls and gives, for each, the number drawn and the shots its call played.
    std::vector<std::pair<int, std::vector<CallMixer::Shot>>> Call(GamePanel& game, int n) {
        std::vector<std::pair<int, std::vector<CallMixer::Shot>>> out;
        for (int i = 0; i < n; ++i) {
            mixer->shots.clear();
            game.CallBallClick();
            driver.RunFor(0.35);  // the ball rolls into the rack, then is called
            int drawn = GamePanel::CurCallBigon.empty() ? 0 : GamePanel::CurCallBigon.back();
            out.push_back({drawn, mixer->shots});
        }
        return out;
    }
    std::shared_ptr<CallMixer> mixer = std::make_shared<CallMixer>();
};

// Each drawn ball is called aloud with its own clip on the effects channel, and the settings' sound
// switch (the store's SoundVolume and the change event it sends) silences the calls with the other
// effects, while the music channel keeps its own volume.
TEST_F(CallVoiceTest, EachDrawnBallIsCalledOnTheEffectsChannelAndTheSoundSwitchSilencesIt) {
    PlainAwardsAndNoTutorials();
    GamePanel* game = BootAndOpenGame(1);
    ASSERT_NE(game, nullptr);
    // Listening in once the scene has set up its own sound.
    mixer = std::make_shared<CallMixer>();
    engine::Audio::SetMixer(mixer);
    driver.RunFor(3);
    game->ballCount = 1000;
    auto* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    const engine::AudioSource* effects = audio->effPlyers.get();
    ASSERT_NE(effects, nullptr);

    auto callsAt = [&](float volume) {
        for (auto& [drawn, shots] : Call(*game, 5)) {
            ASSERT_GE(drawn, 1);
            std::string clip = "Music/" + std::to_string(drawn);
            int heard = 0;
            for (auto& s : shots)
                if (s.clip == clip) {
                    ++heard;
                    EXPECT_EQ(s.source, effects) << clip;
                    EXPECT_EQ(s.volume, volume) << clip;
                }
            EXPECT_EQ(heard, 1) << clip << " is called once";
        }
    };
    callsAt(1.0f);

    GameData::SetData<int>("SoundVolume", 0);
    EvtCenter::Emit(Evt::music_change, Args{});
    callsAt(0.0f);
    EXPECT_EQ(audio->musicPlyer->volume(), 1.0f);

    GameData::SetData<int>("SoundVolume", 1);
    EvtCenter::Emit(Evt::music_change, Args{});
    callsAt(1.0f);
}

}  // namespace
