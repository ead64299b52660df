#include "engine/ui/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

float ParticleSystem::Particle::alpha() const {
    if (!fade) return color.a;
    float left = 1 - progress();
    return color.a * Clamp01(left * 3);  // full until the last third, then down to nothing
}

float ParticleSystem::Uniform(float lo, float hi) {
    // xorshift32: cheap, and its own, so the game's generator is untouched.
    rng_ ^= rng_ << 13, rng_ ^= rng_ >> 17, rng_ ^= rng_ << 5;
    float u = float(rng_ & 0xFFFFFF) / float(0x1000000);
    return lo + (hi - lo) * u;
}

uint16_t ParticleSystem::SpriteIndex(const std::string& path) {
    auto it = std::find(sprites_.begin(), sprites_.end(), path);
    if (it != sprites_.end()) return uint16_t(it - sprites_.begin());
    sprites_.push_back(path);
    return uint16_t(sprites_.size() - 1);
}

void ParticleSystem::Emit(const BurstSettings& s, Vector2 origin) {
    emitted_ = true;
    if (s.count <= 0) return;
    const uint16_t sprite = SpriteIndex(s.sprite);
    constexpr float kRad = 3.14159265358979f / 180.f;
    particles_.reserve(particles_.size() + size_t(s.count));
    for (int i = 0; i < s.count; ++i) {
        Particle p;
        p.pos = {origin.x + Uniform(-0.5f, 0.5f) * s.area.x, origin.y + Uniform(-0.5f, 0.5f) * s.area.y};
        float angle = Uniform(s.angleMin, s.angleMax) * kRad, speed = Uniform(s.speedMin, s.speedMax);
        p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.size = Uniform(s.sizeMin, s.sizeMax);
        p.rotation = Uniform(0, 360);
        p.spin = Uniform(-s.spinMax, s.spinMax);
        p.life = std::max(0.01f, Uniform(s.lifeMin, s.lifeMax));
        p.delay = s.delayMax > 0 ? Uniform(0, s.delayMax) : 0;
        p.color = s.colors.empty() ? Color::white()
                                   : s.colors[size_t(Uniform(0, float(s.colors.size()))) % s.colors.size()];
        p.sprite = sprite;
        p.fade = s.fade;
        p.shrink = s.shrink;
        // Gravity and drag travel with the particle: bursts of different kinds may share a system.
        p.gravity = s.gravity;
        p.drag = s.drag;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (auto& p : particles_) {
        float step = dt;
        if (p.delay > 0) {
            p.delay -= step;
            if (p.delay > 0) continue;
            step = -p.delay;
            p.delay = 0;
        }
        p.age += step;
        float keep = std::max(0.f, 1 - p.drag * step);
        p.vel = {p.vel.x * keep, p.vel.y * keep + p.gravity * step};
        p.pos = {p.pos.x + p.vel.x * step, p.pos.y + p.vel.y * step};
        p.rotation += p.spin * step;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.started() && p.age >= p.life; });
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
    if (!particles_.empty()) Runtime::WakeIn(0);
    if (destroyWhenDone && emitted_ && particles_.empty()) Destroy(gameObject());
}

}  // namespace engine
