/*
 * Simulated touches and stepped frames drive the click relay, the long press and the sound code,
 * and the tests check what comes out at the far end. The input tests collect listener calls in
 * local lists and counters. The sound tests swap in a mixer that plays nothing and logs each play,
 * one-shot and stop, so a request can be followed from the audio manager through its sources to
 * that log. The mixer and the named clips are in place before the manager is created, and the
 * mixer is taken out again before the base tear-down.
 */
#include <gtest/gtest.h>

#include "support/PanelFixture.h"
#include "ui/AudioManager.h"
#include "ui/ButtonPress.h"
#include "ui/SoundButton.h"
#include "ui/UGUIClickHandler.h"

using namespace engine;

namespace {

// ---- click relay ----

class ClickRelayTest : public PanelFixture {};

TEST_F(ClickRelayTest, ATapReachesTheListenersUnlessTwoFingersTouch) {
    auto* item = MakeBox("Item", canvas, {0, 0}, {300, 100});
    auto* handler = UGUIClickHandler::Get(item);
    // Asking again through the transform yields the same component, so repeated calls do not stack
    // relays on one object.
    EXPECT_EQ(UGUIClickHandler::Get(item->transform(), true), handler);

    // Without listeners the feature counts as not open yet.
    Tap(Screen({0, 0}));
    EXPECT_TRUE(Logged(LogType::Error, "系统暂未开放"));

    std::vector<GameObject*> got;
    auto token = handler->onPointerClick += [&](GameObject* go, PointerEventData&) { got.push_back(go); };
    Tap(Screen({0, 0}));
    EXPECT_EQ(got, std::vector<GameObject*>{item});

    // A second finger resting elsewhere: the tap is ignored.
    EventSystem::PointerDown(Screen({0, 700}), 2);
    // Pointer 2 is still down here, 700 units from an item only 100 high, so it is the number of
    // touches that blocks the tap, not where they land.
    Tap(Screen({0, 0}), 1);
    EXPECT_EQ(got.size(), 1u);
    EventSystem::PointerUp(Screen({0, 700}), 2);
    Tap(Screen({0, 0}), 1);
    EXPECT_EQ(got.size(), 2u);

    handler->onPointerClick -= token;
    console.clear();
    handler->RemoveAllHandler(true);
    EXPECT_EQ(item->GetComponent<UGUIClickHandler>(), nullptr);
}

// ---- long press ----

TEST_F(ClickRelayTest, ALongPressRepeatsEveryFrameUntilLiftedAndLeavingRestartsIt) {
    auto* box = MakeBox("Add", canvas, {0, 0}, {200, 200});
    auto* press = box->AddComponent<ButtonPress>();
    std::vector<float> presses;
    int exits = 0;
    press->onPress += [&] { presses.push_back(Time::time()); };
    press->onPressExit += [&] { ++exits; };

    EventSystem::PointerDown(Screen({0, 0}));
    // The first press comes after about 1 s of holding, which leaves 1.5 s of repeats: at 60
    // frames a second about 90 calls, give or take 2.
    driver.RunFor(2.5);
    ASSERT_FALSE(presses.empty());
    EXPECT_NEAR(presses.front(), 1.0, 1.5 / 60);
    // One in every frame from then on.
    EXPECT_NEAR(presses.size(), 1.5 * 60, 2);
    EXPECT_TRUE(press->isPress);

    EventSystem::PointerUp(Screen({0, 0}));
    driver.Step();
    size_t n = presses.size();
    driver.RunFor(1);
    EXPECT_EQ(presses.size(), n);
    EXPECT_EQ(exits, 0);

    // Lifting alone raised no exit; it is the pointer leaving the box that does, and that also
    // clears the press state and the counted time.
    EventSystem::PointerMove(Screen({0, 600}));
    driver.Step();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(press->isPress);
    EXPECT_EQ(press->pressTime, 0);

    // The count starts again from zero.
    EventSystem::PointerDown(Screen({0, 0}));
    // Half a second is below the 1 s threshold, so a new call here would mean that time from the
    // earlier hold was carried over.
    driver.RunFor(0.5);
    EXPECT_EQ(presses.size(), n);
}

// ---- sound ----

// What the sources asked of the mixer.
struct RecordingMixer : AudioMixer {
    struct Call {
        std::string what, clip;
        // Kept only to compare identity; it does not keep the source alive.
        AudioSource* source;
    };
    std::vector<Call> calls;
    void Play(AudioSource& s) override { calls.push_back({"play", s.clip()->name, &s}); }
    void PlayOneShot(AudioSource& s, const AudioClip& c, float) override {
        calls.push_back({"shot", c.name, &s});
    }
    void Stop(AudioSource& s) override { calls.push_back({"stop", "", &s}); }
    void VolumeChanged(AudioSource&) override {}
    // An empty clip name matches every clip, so Count("play") totals all tracks.
    size_t Count(const std::string& what, const std::string& clip = {}) const {
        size_t n = 0;
        for (auto& c : calls) n += c.what == what && (clip.empty() || c.clip == clip);
        return n;
    }
};

class SoundTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        mixer = std::make_shared<RecordingMixer>();
        Audio::SetMixer(mixer);
        for (const char* name : {"bgm", "game_bgm", "buff", "click"}) Sound(name);
        audio = GameObject::Create("AudioManager")->AddComponent<AudioManager>();
        driver.Step();
    }
    void TearDown() override {
        Audio::SetMixer(nullptr);
        PanelFixture::TearDown();
    }
    static void Sound(const std::string& name) {
        // Four bytes are enough because the recording mixer reads only the clip's name, which is
        // the bare name without the "Music/" folder.
        Resources::AddMemoryAsset("Music/" + name, {'R', 'I', 'F', 'F'}, ".wav");
    }
    std::shared_ptr<RecordingMixer> mixer;
    AudioManager* audio = nullptr;
};

TEST_F(SoundTest, MusicDoesNotRestartAndAMissingTrackStaysMissing) {
    audio->PlayGameGg();
    driver.RunFor(1);
    audio->PlayMusic("bgm");
    EXPECT_EQ(mixer->Count("play", "bgm"), 1u);
    // A position near 1 s shows that the track started by PlayGameGg ran on through the second
    // request.
    EXPECT_NEAR(audio->musicPlyer->time(), 1, 0.05);
    EXPECT_TRUE(audio->musicPlyer->loop());

    audio->PlayMusic("theme");  // no such sound: the bgm plays on
    EXPECT_EQ(audio->curPlayMusic, "bgm");
    // Checked before the lookup below, since operator[] would itself insert a null entry and hide
    // a miss that was never stored.
    ASSERT_TRUE(audio->_clips.contains("theme"));
    EXPECT_EQ(audio->_clips["theme"], nullptr);
    Sound("theme");  // arrives later, but the miss is remembered
    audio->PlayMusic("theme");
    EXPECT_EQ(mixer->Count("play"), 1u);
    EXPECT_TRUE(audio->musicPlyer->isPlaying());

    audio->PlayMusic("game_bgm");
    EXPECT_EQ(audio->curPlayMusic, "game_bgm");
    EXPECT_EQ(audio->musicPlyer->clip()->name, "game_bgm");

    // Stopped music can be started again.
    audio->StopMusic();
    EXPECT_FALSE(audio->musicPlyer->isPlaying());
    audio->PlayMusic("game_bgm");
    EXPECT_EQ(mixer->Count("play", "game_bgm"), 2u);
}

TEST_F(SoundTest, EffectsOverlapAndAreNotCached) {
    audio->PlayEffect("buff");
    audio->PlayEffect("buff");
    audio->PlayEffect("nothing");
    EXPECT_EQ(mixer->Count("shot", "buff"), 2u);
    // The total equals the two "buff" shots, so the unknown name reached the mixer in no form.
    EXPECT_EQ(mixer->calls.size(), 2u);
    EXPECT_TRUE(audio->_clips.empty());
    for (auto& c : mixer->calls) EXPECT_EQ(c.source, audio->effPlyers.get());

    auto loop = Resources::Load<AudioClip>("Music/buff");
    audio->PlayEffect(loop, true);
    EXPECT_EQ(audio->effPlyers->clip(), loop);
    EXPECT_TRUE(audio->effPlyers->loop());
    EXPECT_TRUE(audio->effPlyers->isPlaying());
    audio->StopEffect();
    EXPECT_FALSE(audio->effPlyers->isPlaying());
}

TEST_F(SoundTest, VolumesFollowTheStoredSwitchesOnMusicChange) {
    struct Case {
        int sound, music;
    };
    // Sound and music differ in the first two cases, which would expose swapped switches; every
    // step changes at least one of them, so a skipped update shows.
    for (Case c : {Case{1, 0}, Case{0, 1}, Case{0, 0}, Case{1, 1}}) {
        GameData::SetData<int>("SoundVolume", c.sound);
        GameData::SetData<int>("MusicVolume", c.music);
        // The stored values must be set first, as the volumes are expected to follow only once
        // this event is sent.
        EvtCenter::Emit(Evt::music_change, Args{});
        EXPECT_EQ(audio->effPlyers->volume(), c.sound);
        EXPECT_EQ(audio->musicPlyer->volume(), c.music);
    }
}

TEST_F(SoundTest, ASoundButtonClicks) {
    int clicks = 0;
    auto* button = MakeButton("Ok", canvas, {0, 0}, {200, 100}, &clicks);
    button->gameObject()->AddComponent<SoundButton>();
    EXPECT_TRUE(EventSystem::ClickObject(*button->gameObject()));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(mixer->Count("shot", "click"), 1u);
}

}  // namespace
