#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Particles.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Somewhere to start routines from and to run a frame's work.
class Host : public Behaviour {
public:
    std::function<void(Host&)> onUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

class NextChangeTest : public SceneFixture {
protected:
    void TearDown() override {
        DOTween::Clear();
        Time::timeScale(1);
        SceneFixture::TearDown();
    }
    static Routine Forever(std::function<bool()> until) { co_await WaitUntil{std::move(until)}; }
    static Routine After(double seconds) { co_await WaitForSeconds{seconds}; }
};

// Every kind of thing that changes the screen without input says when it next does, and a still
// scene asks for nothing, so the drivers sleep until input.
TEST_F(NextChangeTest, EachClockReaderAsksForItsNextChangeAndAStillSceneForNone) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> setUp;  // at 0.1 s of game time, one frame before the reading
        double expected;                         // real seconds from the reading; below 0: nothing
    };
    auto clip = [](float rate, bool loop) {
        auto c = std::make_shared<AnimationClip>();
        c->name = "pulse";
        c->length = 0.8f;
        c->loop = loop;
        c->sampleRate = rate;
        c->curves.push_back({"", AnimationClip::Property::Scale, {{0, 1}, {0.4f, 1.18f}, {0.8f, 1}}});
        return c;
    };
    const Case cases[] = {
        {"a text and a finished tween",
         [](GameObject& go) {
             go.AddComponent<Text>()->text("01:30");
             DOScale(go.transform(), 2.f, 0.01f);
         },
         -1},
        {"a playing tween", [](GameObject& go) { DOScale(go.transform(), 2.f, 1.f); }, 0},
        {"a tween in its delay", [](GameObject& go) { DOScale(go.transform(), 2.f, 1.f).SetDelay(0.5f); },
         0.5 - 2.0 / 60},
        {"a routine waiting seconds",
         [](GameObject& go) { go.AddComponent<Host>()->StartCoroutine(After(2)); }, 2 - 2.0 / 60},
        {"the same at half speed",
         [](GameObject& go) {
             Time::timeScale(0.5);
             go.AddComponent<Host>()->StartCoroutine(After(2));
         },
         (2 - 1.0 / 60) / 0.5},
        {"a routine waiting on a condition",
         [](GameObject& go) { go.AddComponent<Host>()->StartCoroutine(Forever([] { return false; })); },
         Runtime::kConditionPoll},
        {"a clip sampled 20 times a second",
         [&](GameObject& go) {
             auto* anim = go.AddComponent<Animation>();
             anim->AddClip(clip(20, true));
             anim->Play("pulse");
         },
         0.15 - (0.1 + 2.0 / 60)},
        {"a clip sampled every frame",
         [&](GameObject& go) {
             auto* anim = go.AddComponent<Animation>();
             anim->AddClip(clip(0, true));
             anim->Play("pulse");
         },
         0},
        {"particles in flight",
         [](GameObject& go) { go.AddComponent<ParticleSystem>()->Emit(BurstSettings{}); }, 0},
        {"a behaviour added in a frame, still to start",
         [](GameObject& go) {
             go.AddComponent<Host>()->onUpdate = [](Host& h) { h.gameObject()->AddComponent<Host>(); };
         },
         0},
        {"an object destroyed in a frame",
         [](GameObject& go) {
             go.AddComponent<Host>()->onUpdate = [n = 0](Host& h) mutable {
                 if (++n == 2) Destroy(h.gameObject());  // in the frame before the reading
             };
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene::Active().Clear();
        Routines::Clear();
        DOTween::Clear();
        Runtime::ResetTime();
        driver.RunFor(0.1);
        auto* go = GameObject::Create("Thing");
        c.setUp(*go);
        driver.RunFrames(2);
        const double next = Runtime::NextChangeIn();
        if (c.expected < 0)
            EXPECT_LT(next, 0);
        else
            EXPECT_NEAR(next, c.expected, 1e-4);
    }
}

// A countdown ticking once a second on a driver that sleeps until the next change: each second's
// text is there on time, and the frames between are the few it takes, not a frame rate.
TEST_F(NextChangeTest, ACountdownShowsEachSecondOnTimeWhileTheDriverSleepsBetween) {
    auto* go = GameObject::Create("Countdown");
    auto* text = go->AddComponent<Text>();
    auto* host = go->AddComponent<Host>();
    int left = 90;
    auto tick = [&]() -> Routine {
        while (left > 0) {
            co_await WaitForSeconds{1};
            --left;
            text->text(std::to_string(left / 60) + ":" + std::to_string(left % 60));
        }
    };
    host->StartCoroutine(tick());
    driver.Step();
    int frames = 0;
    while (driver.simulatedSeconds() < 10) {
        const double slept = driver.StepAsleep();
        ASSERT_GT(slept, 0) << "a frame at the frame rate at " << driver.simulatedSeconds();
        ++frames;
        // Never late: the text shows the count for the whole seconds gone.
        EXPECT_EQ(left, 90 - int(std::floor(Time::timeAsDouble() + 1e-6))) << "at " << Time::timeAsDouble();
    }
    EXPECT_EQ(left, 80);
    EXPECT_EQ(text->text(), "1:20");
    EXPECT_LE(frames, 2 * 10 + 1);  // each tick, and the frame after it for those who read what it set
    // When it has nothing left to count, the screen is still: the driver waits for input.
    left = 1;
    double slept = 0;
    while (text->text() != "0:0" && slept >= 0) slept = driver.StepAsleep();
    EXPECT_EQ(text->text(), "0:0");
    EXPECT_NEAR(driver.StepAsleep(), driver.frameTime(), 1e-9);  // the frame after the routine's last step
    EXPECT_LT(driver.StepAsleep(), 0);
}

}  // namespace
