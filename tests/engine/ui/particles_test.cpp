#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "engine/core/Random.h"
#include "engine/draw/SceneDraw.h"
#include "engine/ui/Particles.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

class ParticlesTest : public UiFixture {
protected:
    ParticleSystem* Make(GameObject* parent, Vector2 at = {}) {
        auto* go = GameObject::Create("Fx", parent);
        go->transform().anchoredPosition(at);
        return go->AddComponent<ParticleSystem>();
    }
    static BurstSettings Still(int count) {
        BurstSettings s;
        s.count = count;
        s.speedMin = s.speedMax = 0;
        s.gravity = 0;
        s.drag = 0;
        s.spinMax = 0;
        s.lifeMin = s.lifeMax = 1;
        s.sizeMin = s.sizeMax = 20;
        return s;
    }
    static std::vector<render::Quad> Quads() {
        render::DrawList list;
        BuildDrawList(list);
        std::vector<render::Quad> out;
        for (auto& c : list.commands())
            if (auto* q = std::get_if<render::Quad>(&c)) out.push_back(*q);
        return out;
    }
};

// Motion: a particle thrown straight up at a known speed slows under gravity and falls back; drag
// takes its share of the speed; it dies at the end of its life, and the system's object goes with
// the last particle.
TEST_F(ParticlesTest, ParticlesFlyFallAndDieThenTheObjectGoes) {
    auto* canvas = MakeCanvas();
    auto* ps = Make(canvas);
    BurstSettings up = Still(1);
    up.angleMin = up.angleMax = 90;
    up.speedMin = up.speedMax = 1000;
    up.gravity = -2000;
    ps->Emit(up);
    ps->Simulate(0.25f);
    const auto& p = ps->particles().at(0);
    EXPECT_NEAR(p.pos.x, 0, 1e-3);
    EXPECT_NEAR(p.vel.y, 500, 1e-2);  // 1000 - 2000 x 0.25
    EXPECT_NEAR(p.pos.y, 125, 1e-2);  // moved at the new speed for the step
    ps->Simulate(0.5f);
    EXPECT_LT(ps->particles().at(0).vel.y, 0) << "falls back";

    BurstSettings dragged = Still(1);
    dragged.angleMin = dragged.angleMax = 0;
    dragged.speedMin = dragged.speedMax = 100;
    dragged.drag = 2;
    auto* other = Make(canvas);
    other->Emit(dragged);
    other->Simulate(0.25f);
    EXPECT_NEAR(other->particles().at(0).vel.x, 50, 1e-3);

    // The system may remove itself during these frames: it is read only through a reference that
    // knows when it is gone.
    Ref<GameObject> alive(ps->gameObject());
    Ref<ParticleSystem> system(ps);
    driver.RunFor(0.4);
    EXPECT_TRUE(!system || system->aliveCount() == 0u);
    driver.Step();
    EXPECT_FALSE(alive) << "a spent system removes its object";
    Ref<GameObject> kept(other->gameObject());
    other->destroyWhenDone = false;
    driver.RunFor(1.1);
    EXPECT_EQ(other->aliveCount(), 0u);
    EXPECT_TRUE(kept);
}

// Its own random numbers: a seed plays the same burst again, another seed another one, and the
// game's generator is neither used nor moved by it.
TEST_F(ParticlesTest, BurstsUseTheirOwnSeedAndLeaveTheGamesRandomAlone) {
    auto* canvas = MakeCanvas();
    Random::InitState(42);
    const Random::State before = Random::state();
    auto burst = [&](uint32_t seed) {
        auto* ps = Make(canvas);
        ps->seed(seed);
        BurstSettings s;
        s.count = 30;
        s.colors = {Color::red(), Color::white()};
        ps->Emit(s);
        ps->Simulate(0.1f);
        return ps->particles();
    };
    auto a = burst(7), b = burst(7), c = burst(8);
    ASSERT_EQ(a.size(), 30u);
    bool same = true, differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        same = same && a[i].pos.x == b[i].pos.x && a[i].pos.y == b[i].pos.y && a[i].color == b[i].color;
        differs = differs || a[i].pos.x != c[i].pos.x;
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);
    const Random::State after = Random::state();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.w, before.w);
}

// Drawing: one quad a particle that has started, centred on it in canvas space, its sprite and
// colour, fading over the last third of its life; one waiting for its delay is not drawn, nor one
// thrown out of the canvas. The system's own rectangle does not cut them.
TEST_F(ParticlesTest, EachStartedParticleIsOneQuadThatFades) {
    auto* canvas = MakeCanvas();
    auto* ps = Make(canvas, {100, 0});  // 100 right of the centre: canvas (640, 960)
    BurstSettings s = Still(1);
    s.sprite = "Texture/fx/dot";
    s.colors = {Color::red()};
    s.area = {};
    ps->Emit(s, {0, 200});
    BurstSettings late = Still(1);
    late.delayMax = 5;
    ps->Emit(late);
    BurstSettings away = Still(1);
    ps->Emit(away, {5000, 0});
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    const auto& q = quads[0];
    EXPECT_EQ(q.sprite, "Texture/fx/dot");
    EXPECT_EQ(q.color.r, 1);
    EXPECT_EQ(q.color.g, 0);
    EXPECT_EQ(q.color.a, 1);
    Vector2 mid = (q.corners[0] + q.corners[2]) * 0.5f;
    EXPECT_NEAR(mid.x, 640, 1e-2);
    EXPECT_NEAR(mid.y, 1160, 1e-2);
    float side = std::hypot(q.corners[1].x - q.corners[0].x, q.corners[1].y - q.corners[0].y);
    EXPECT_NEAR(side, 20, 1e-2);

    ps->Simulate(0.5f);  // half its life: still whole
    EXPECT_EQ(Quads().at(0).color.a, 1);
    ps->Simulate(0.35f);  // 0.15 s left of 1 s: 0.45 of its alpha
    EXPECT_NEAR(Quads().at(0).color.a, 0.45f, 1e-3);
}

}  // namespace
