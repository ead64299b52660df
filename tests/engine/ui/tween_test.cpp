/*
 * Runs easing curves and tweens on a simulated frame loop and compares the results with values
 * worked out by hand. Each fixture test creates objects, starts tweens on them, advances the
 * driver by frames or seconds, then reads transforms, counters or logs. Tweens advance only while
 * the driver runs or when a kill asks for completion, so the order of creating, stepping and
 * reading is part of each check. Callbacks capture locals by reference, so a test lets those
 * tweens finish or stops them before it returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/UiFixture.h"

using namespace engine;

namespace {

class TweenTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Frames of 0.1 s keep the sums short: RunFrames(5) is 0.5 s, and a linear one-second
        // tween covers a tenth of its way per frame.
        driver.frameTime(0.1);
    }
};

TEST(EaseTest, CurvesMeetTheirEndsAndKnownMidpoints) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // The values follow from the curves' formulas: InOutQuad gives 2 * 0.25² = 0.125 at 0.25 and 1
    // - 2 * 0.25² = 0.875 at 0.75, and OutCubic gives 1 - 0.5³ = 0.875. OutBounce first touches
    // its end at 1 / 2.75.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::OutBounce, 1 / 2.75f, 1.0f},
    };
    for (auto& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.value, 1e-5) << static_cast<int>(c.ease);
    // Walks the enumerators by number, so InOutBounce has to stay the last one; an ease added
    // after it would go unchecked.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0), 0, 1e-6) << e;
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1), 1, 1e-6) << e;
    }
    // OutBack goes past the end before settling.
    float peak = 0;
    // The ends are left out, as they give 0 and 1; the bound of 1.05 tells a real overshoot from
    // rounding near 1.
    for (int i = 1; i < 100; ++i) peak = std::max(peak, EaseValue(Ease::OutBack, i / 100.0f));
    EXPECT_GT(peak, 1.05f);
    EXPECT_EQ(DOTween::defaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, MovesReachTheirEndAndCompleteOnceAfterTheDelay) {
    auto* go = GameObject::Create("Rack");
    auto& rt = go->transform();
    rt.anchoredPosition({100, 0});
    int done = 0;
    DOAnchorPosX(rt, 281, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] { ++done; });
    rt.anchoredPosition({200, 0});  // the start is read when the tween starts, not when it is made
    driver.RunFrames(5);            // 0.5 s: the delay
    EXPECT_NEAR(rt.anchoredPosition().x, 200, 1e-3);
    driver.RunFrames(5);
    // Half of the one-second move: (200 + 281) / 2 = 240.5. A start read at creation would give
    // (100 + 281) / 2 = 190.5.
    EXPECT_NEAR(rt.anchoredPosition().x, 240.5f, 1e-2);
    EXPECT_EQ(done, 0);
    // Five frames would do on paper; the sixth absorbs rounding in the summed frame times.
    driver.RunFrames(6);
    EXPECT_NEAR(rt.anchoredPosition().x, 281, 1e-4);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(DOTween::TotalPlayingTweens(), 0);

    // World and local moves.
    auto* parent = GameObject::Create("Parent");
    // The parent's scale makes the child's world and local positions differ, so a world move that
    // wrote its target as a local position would miss.
    parent->transform().localScale({2, 2, 1});
    auto* child = GameObject::Create("Child", parent);
    auto* other = GameObject::Create("Other");
    DOMove(child->transform(), {100, 200, 0}, 0.3f);
    DOLocalMoveY(other->transform(), 1500, 0.3f);
    driver.RunFrames(4);
    EXPECT_NEAR(child->transform().position().x, 100, 1e-2);
    EXPECT_NEAR(child->transform().position().y, 200, 1e-2);
    EXPECT_NEAR(other->transform().localPosition().y, 1500, 1e-3);
}

TEST_F(TweenTest, ADestroyedTargetStopsTheTweenWithoutItsCallback) {
    auto* tip = GameObject::Create("Tip");
    auto* text = tip->AddComponent<Text>();
    int completed = 0, updates = 0;
    DOLocalMoveY(tip->transform(), 350, 2).OnComplete([&] { ++completed; });
    DOFade(*text, 0, 2).OnComplete([&] { ++completed; }).OnUpdate([&] { ++updates; });
    float value = 0;
    // This tween knows just a getter and a setter, so SetLink is what ties its life to the object;
    // the two above have the transform and the text as targets.
    DOTween::To([] { return 0.0f; }, [&](float v) { value = v; }, 10, 2).SetLink(*tip).OnComplete([&] {
        ++completed;
    });
    driver.RunFrames(3);
    Destroy(tip);
    driver.Step();  // gone at the end of this frame
    // Read after the frame in which the object goes, since updates may still run up to that point.
    // The check for more than zero proves the tween was running at all.
    int updatesBefore = updates;
    EXPECT_GT(updatesBefore, 0);
    float valueBefore = value;
    // 3 s, well past the 2 s the tweens would have lasted.
    driver.RunFrames(30);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(updates, updatesBefore);
    EXPECT_EQ(value, valueBefore);
    EXPECT_EQ(DOTween::TotalPlayingTweens(), 0);

    // A sequence with a part on a destroyed object stops too, its own callbacks included.
    auto* panel = GameObject::Create("Panel");
    int called = 0;
    Sequence s = DOTween::MakeSequence();
    s.Append(DOScale(panel->transform(), 2, 1)).AppendCallback([&] { ++called; });
    s.OnComplete([&] { ++called; });
    driver.RunFrames(2);
    // Takes effect at once, so no extra step is needed; the sequence is then 0.2 s into its
    // one-second scale.
    DestroyImmediate(panel);
    driver.RunFrames(20);
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, KillStopsSilentlyUnlessAskedToComplete) {
    auto* go = GameObject::Create("Balloon");
    int done = 0;
    DOScale(go->transform(), 2, 1).OnComplete([&] { ++done; });
    DOFade(*go->AddComponent<Image>(), 0, 1).OnComplete([&] { ++done; });
    driver.Step();
    EXPECT_TRUE(DOTween::IsTweening(go));
    // The scale has the transform as its target and the fade has the image, so killing by
    // transform leaves the fade alive, while killing by game object reaches what remains.
    EXPECT_EQ(DOKill(go->transform()), 1);  // the transform's only
    EXPECT_TRUE(DOTween::IsTweening(go));
    EXPECT_EQ(DOTween::Kill(go, true), 1);  // the rest, run to the end
    // One completion, from the fade: killing the scale did not call its callback, and its size
    // stays short of 2.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(go->GetComponent<Image>()->color().a, 0);
    EXPECT_LT(go->transform().localScale().x, 2);
    driver.RunFrames(20);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, RotationBeyondAFullTurnKeepsEveryTurn) {
    auto* wheel = GameObject::Create("Wheel");
    auto& rt = wheel->transform();
    float end = 45 * 3 - 2520;  // seven turns back, then to cell 3
    DOLocalRotate(rt, {0, 0, end}, 5, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    // The end is 135 - 2520 = -2385 degrees, so half way is -1192.5, the same direction as 247.5.
    // Half of the short way would be 67.5.
    driver.RunFor(2.5);
    // Half way through the whole turn, not half of the short way.
    EXPECT_NEAR(rt.localRotationZ(), RectTransform::NormalizeAngle(end / 2), 1e-2);
    // Covers the remaining 2.5 s with some to spare; -2385 plus seven full turns is 135.
    driver.RunFor(3);
    EXPECT_NEAR(rt.localRotationZ(), 135, 1e-3);

    // The short way: from 350 to 10 goes up through 0.
    rt.localRotationZ(350);
    DOLocalRotate(rt, {0, 0, 10}, 1).SetEase(Ease::Linear);
    driver.RunFor(0.5);
    // Half of the 20 degrees up from 350 is 360, read back as 0; going the long way down would
    // stand at 180 here.
    EXPECT_NEAR(rt.localRotationZ(), 0, 1e-2);
}

TEST_F(TweenTest, ValuePathLoopAndSequence) {
    // A value tween through a setter, as the counters use.
    std::vector<float> shown;
    DOTween::To([] { return 1.0f; }, [&](float v) { shown.push_back(v); }, 3, 1).SetEase(Ease::Linear);
    driver.RunFor(1.05);
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shown.back(), 3, 1e-5);
    // The first value shown is the one after a single frame, 1 + 2 * 0.1, so the setter is not
    // called with the start value.
    EXPECT_NEAR(shown.front(), 1.2f, 1e-4);

    // A path through waypoints ends on the last one and passes the middle one.
    auto* balloon = GameObject::Create("Balloon");
    balloon->transform().position({0, 0, 0});
    std::vector<Vector3> seen;
    DOPath(balloon->transform(), {{100, 100, 0}, {200, 0, 0}}, 1).SetEase(Ease::Linear).OnUpdate([&] {
        seen.push_back(balloon->transform().position());
    });
    driver.RunFor(1.05);
    EXPECT_NEAR(balloon->transform().position().x, 200, 1e-2);
    EXPECT_NEAR(balloon->transform().position().y, 0, 1e-2);
    float maxY = 0;
    for (auto& p : seen) maxY = std::max(maxY, p.y);
    // Start and end both lie at height 0, so a peak near 100 can come only from the middle
    // waypoint. The slack is there because positions are sampled once a frame.
    EXPECT_NEAR(maxY, 100, 8);

    // Yoyo twice ends where it started.
    auto* pulse = GameObject::Create("Pulse");
    DOScale(pulse->transform(), 1.5f, 0.5f).SetLoops(2, LoopType::Yoyo).SetEase(Ease::Linear);
    driver.RunFor(0.5);
    // The duration counts for one loop: 0.5 s out to 1.5, then another 0.5 s back to 1.
    EXPECT_NEAR(pulse->transform().localScale().x, 1.5f, 1e-3);
    driver.RunFor(0.6);
    EXPECT_NEAR(pulse->transform().localScale().x, 1, 1e-5);

    // A sequence runs its parts in order.
    std::vector<std::string> log;
    auto* box = GameObject::Create("Box");
    Sequence s = DOTween::MakeSequence();
    s.Append(DOAnchorPosX(box->transform(), 100, 0.5f).OnComplete([&] { log.push_back("moved"); }))
        .Join(DOScale(box->transform(), 2, 0.5f))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("called"); })
        .Append(DOAnchorPosY(box->transform(), 50, 0.5f));
    s.OnComplete([&] { log.push_back("done"); });
    // The joined scale shares the first half second with the move, so the total is 0.5 + 0.5 + 0.5
    // and not 2.
    EXPECT_NEAR(s.Duration(), 1.5f, 1e-5);
    // Stops inside the interval, which lasts from 0.5 s to 1 s: the move and scale are over, the
    // callback and the second move are still to come.
    driver.RunFor(0.75);
    EXPECT_EQ(log, (std::vector<std::string>{"moved"}));
    EXPECT_NEAR(box->transform().localScale().x, 2, 1e-5);
    EXPECT_NEAR(box->transform().anchoredPosition().y, 0, 1e-5);
    driver.RunFor(1);
    EXPECT_EQ(log, (std::vector<std::string>{"moved", "called", "done"}));
    EXPECT_NEAR(box->transform().anchoredPosition().y, 50, 1e-4);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeStands) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    DOAnchorPosX(a->transform(), 100, 0.5f);
    DOAnchorPosX(b->transform(), 100, 0.5f).SetUpdate(true);
    Time::timeScale(0);
    driver.RunFor(1);
    // The time scale is global, so it goes back to 1 before the checks and does not reach later
    // tests.
    Time::timeScale(1);
    // Compared exactly, because a scaled tween must not have taken even one small step.
    EXPECT_EQ(a->transform().anchoredPosition().x, 0);
    EXPECT_NEAR(b->transform().anchoredPosition().x, 100, 1e-4);
}

}  // namespace
