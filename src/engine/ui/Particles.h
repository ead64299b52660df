#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

// How one burst throws its particles: each takes a random value in every range. Distances are in the
// system's own units (its object's local space, y up); angles in degrees, 0 to the right, 90 up.
struct BurstSettings {
    int count = 20;
    std::string sprite;  // resource path of the picture each particle shows; empty: a plain square
    std::vector<Color> colors;  // one of these each (none: white)
    Vector2 area{};  // start anywhere in a box of this size centred on the origin (0: at the origin)
    float angleMin = 0, angleMax = 360;
    float speedMin = 200, speedMax = 500;  // units a second
    float lifeMin = 0.6f, lifeMax = 1.0f;  // seconds
    float sizeMin = 16, sizeMax = 28;      // side of the square a particle is drawn in
    float spinMax = 360;                   // degrees a second, either way
    float gravity = -1200;                 // units a second, every second (negative: falls)
    float drag = 1.5f;                     // share of the speed lost a second
    float delayMax = 0;                    // each particle starts up to this late
    bool fade = true;                      // fades over the last third of its life
    bool shrink = false;                   // shrinks to nothing over its life
};

// A small particle system drawn as part of the interface: bursts of little pictures that fly out,
// fall, spin and fade. It draws on its own object's place and order (its rectangle does not clip
// the particles) and never takes a tap. It has its own random numbers, seeded by `seed`, so a burst
// neither uses nor moves the game's random generator: what a seed plays stays the same with or
// without effects. With destroyWhenDone (the default) its object goes once the last particle has.
class ParticleSystem : public Graphic {
public:
    ParticleSystem() {
        AddTags(kTagParticles);
        raycastTarget(false);
    }

    struct Particle {
        Vector2 pos, vel;
        float size = 0, rotation = 0, spin = 0;
        float age = 0, life = 1, delay = 0;
        Color color = Color::white();
        uint16_t sprite = 0;  // index into sprites()
        bool fade = true, shrink = false;
        float gravity = 0, drag = 0;
        // 0 at birth, 1 at death.
        float progress() const { return life > 0 ? Clamp01(age / life) : 1; }
        // The colour's alpha after fading.
        float alpha() const;
        float drawnSize() const { return shrink ? size * (1 - progress()) : size; }
        bool started() const { return delay <= 0; }
    };

    // Adds a burst centred on `origin` (local units).
    void Emit(const BurstSettings& s, Vector2 origin = {});
    // Advances every particle by dt seconds (the frame loop's Update does it with Time's delta).
    void Simulate(float dt);
    // Drops every particle at once.
    void Clear() { particles_.clear(); }

    size_t aliveCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    const std::vector<std::string>& sprites() const { return sprites_; }

    void seed(uint32_t s) { rng_ = s ? s : 0x9E3779B9u; }
    bool destroyWhenDone = true;

protected:
    void Update() override;

private:
    float Uniform(float lo, float hi);
    uint16_t SpriteIndex(const std::string& path);

    std::vector<Particle> particles_;
    std::vector<std::string> sprites_;
    uint32_t rng_ = 0x9E3779B9u;
    bool emitted_ = false;
};

}  // namespace engine
