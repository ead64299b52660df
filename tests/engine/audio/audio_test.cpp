#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/app/Application.h"
#include "engine/app/Resources.h"
#include "engine/audio/Audio.h"

using namespace engine;
using namespace engine::audio;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<NullBackend>();
        // Taken before the move, because Audio then owns the backend. The pointer is good only
        // while that backend stays installed.
        null = b.get();
        Audio::Use(std::move(b));
        // Four bytes are enough here, since the null backend loads the clip without needing a
        // complete sound.
        Resources::AddMemoryAsset("Music/test_tune", {'R', 'I', 'F', 'F'}, ".wav");
        Resources::AddMemoryAsset("Music/test_ping", {'R', 'I', 'F', 'F'}, ".wav");
    }
    void TearDown() override {
        Resources::ClearMemoryAssets();
        Audio::Shutdown();
    }
    NullBackend* null = nullptr;
};

TEST_F(AudioTest, MusicLoopsUntilStoppedAndFollowsItsVolumeAtOnce) {
    AudioSource music;
    music.clip = Audio::LoadClip("Music/test_tune");
    ASSERT_NE(music.clip, nullptr);
    music.loop = true;
    music.Play();
    EXPECT_TRUE(music.isPlaying());
    music.volume(0);
    // The test does not assume which voice the source was given: it scans for the one that is
    // playing, and a null voice marks the end of the list.
    int voice = 0;
    while (null->voice(voice) && !null->voice(voice)->playing) ++voice;
    ASSERT_NE(null->voice(voice), nullptr);
    EXPECT_TRUE(null->voice(voice)->loop);
    EXPECT_EQ(null->voice(voice)->volume, 0);
    music.volume(1.5f);
    EXPECT_EQ(music.volume(), 1) << "volume stays within 0..1";
    music.Play();  // replaces, on the same voice
    // One start from the first Play and one from the second, both counted on the same voice.
    EXPECT_EQ(null->voice(voice)->starts, 2);
    music.Stop();
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndMissingClipsPlayNothing) {
    AudioSource effects;
    auto ping = Audio::LoadClip("Music/test_ping");
    effects.PlayOneShot(ping);
    effects.PlayOneShot(ping);
    EXPECT_EQ(null->oneShots(), 2);
    EXPECT_FALSE(effects.isPlaying()) << "one-shots do not take the source's own voice";
    EXPECT_EQ(Audio::LoadClip("Music/no_such_clip"), nullptr);
    effects.PlayOneShot(nullptr);
    effects.Play();  // no clip
    // Still the two from before: neither the null clip nor Play without a clip added a one-shot.
    EXPECT_EQ(null->oneShots(), 2);
    EXPECT_EQ(Resources::Load<AudioClip>("Music/test_ping")->name, "Music/test_ping");
}

// A bot plays hundreds of thousands of effects: they reuse the one-shots' voice instead of each
// keeping one, and leave the music's voice and volume alone.
TEST_F(AudioTest, OneShotsReuseAVoiceAndLeaveTheMusicAlone) {
    AudioSource music, effects;
    music.clip = Audio::LoadClip("Music/test_tune");
    music.loop = true;
    music.Play();
    music.volume(0.5f);
    auto ping = Audio::LoadClip("Music/test_ping");
    for (int i = 0; i < 1000; ++i) effects.PlayOneShot(ping, 0.5f);
    effects.volume(0.2f);
    EXPECT_EQ(null->oneShots(), 1000);
    int voices = 0, playing = 0;
    for (; null->voice(voices); ++voices) playing += null->voice(voices)->playing;
    EXPECT_EQ(voices, 2) << "the music's voice and one for every one-shot";
    EXPECT_EQ(playing, 1);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FALSE(effects.isPlaying());
    for (int v = 0; v < voices; ++v)
        if (null->voice(v)->playing) {
            EXPECT_EQ(null->voice(v)->volume, 0.5f);
        }
}

TEST_F(AudioTest, SourcesOutliveABackendSwap) {
    AudioSource music;
    music.clip = Audio::LoadClip("Music/test_tune");
    music.Play();
    // The new backend has never heard of the voice this source was using. The source must
    // therefore report silence, accept Stop and volume without harm, and start afresh on the next
    // Play.
    Audio::Use(std::make_unique<NullBackend>());
    EXPECT_FALSE(music.isPlaying());
    music.Stop();
    music.volume(0.5f);
    music.Play();
    EXPECT_TRUE(music.isPlaying());
}

// The build writes a sound for every clip the game plays: the two tunes, the effects, the button
// click and the caller's 75 numbers, as 16-bit PCM WAV files.
TEST(GeneratedSounds, EveryClipNameHasAWavFile) {
    std::vector<std::string> names = {"bgm",       "game_bgm",    "buff",      "fly_doller",       "fly_gold",
                                      "get_bingo", "get_dollers", "line",      "reward_ball",      "roll",
                                      "roll_stop", "sw_bubble",   "turntable", "turntable_reward", "click",
                                      "fanfare",   "coins_land",  "cell_miss"};
    for (int n = 1; n <= 75; ++n) names.push_back(std::to_string(n));
    for (auto& n : names) {
        std::string file = Resources::Locate("Music/" + n, {".wav", ".ogg", ".mp3"});
        ASSERT_FALSE(file.empty()) << "no sound for " << n << " under " << Application::assetPath();
        if (file.ends_with(".wav")) {
            std::ifstream in(file, std::ios::binary);
            char head[44] = {};
            in.read(head, 44);
            EXPECT_EQ(std::memcmp(head, "RIFF", 4), 0) << file;
            EXPECT_EQ(std::memcmp(head + 8, "WAVE", 4), 0) << file;
            EXPECT_EQ(head[34], 16) << file << ": 16-bit samples";
            uint32_t data = 0;
            std::memcpy(&data, head + 40, 4);
            EXPECT_GT(data, 1000u) << file << " is silent";
            EXPECT_LT(data, 600u * 1024u) << file << " is too big";
        }
    }
}

// SDL_mixer on SDL's dummy sound driver: the real backend end to end, without a sound card.
TEST(MixerAudio, PlaysGeneratedClipsOnTheDummyDevice) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL picks its driver when audio is opened, so the variable has to be set before this call
    // and can be removed right after it.
    Audio::Init(true);
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_STREQ(Audio::backend().name(), "SDL_mixer");
    {
        // The inner block destroys both sources before Shutdown takes the backend away.
        AudioSource music, effects;
        music.clip = Audio::LoadClip("Music/bgm");
        ASSERT_NE(music.clip, nullptr);
        music.loop = true;
        music.Play();
        EXPECT_TRUE(music.isPlaying());
        music.volume(0);
        effects.PlayOneShot(Audio::LoadClip("Music/7"));
        effects.PlayOneShot(Audio::LoadClip("Music/click"));
        music.Stop();
        EXPECT_FALSE(music.isPlaying());
        // Unlike the null backend, this one has to decode the bytes, so data that is no sound
        // yields a null clip.
        Resources::AddMemoryAsset("Music/broken", {'n', 'o', 'p', 'e'}, ".wav");
        EXPECT_EQ(Audio::LoadClip("Music/broken"), nullptr);
        Resources::ClearMemoryAssets();
    }
    Audio::Shutdown();
}
