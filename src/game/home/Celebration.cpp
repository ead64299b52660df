#include "game/home/Celebration.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Particles.h"
#include "ui/AudioManager.h"

namespace Celebration {

namespace {

using engine::BurstSettings;
using engine::Color;

// Bursts differ from one another without touching the game's random generator.
uint32_t NextSeed() {
    static uint32_t n = 0;
    return 0x2545F491u * ++n;
}

Color Hex(uint32_t rgb) {
    return {float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f, float(rgb & 0xFF) / 255.f,
            1};
}

const std::vector<Color>& Confetti() {
    static const std::vector<Color> colors = {Hex(0xFF6B6B), Hex(0xFFD43B), Hex(0x51CF66),
                                              Hex(0x339AF0), Hex(0xCC5DE8), Hex(0xFF922B)};
    return colors;
}

// The parent's last child, so drawn over what the parent holds and under the dialogs above it.
engine::ParticleSystem* Make(engine::GameObject& parent, const char* name, engine::Vector3 at) {
    auto* go = engine::GameObject::Create(name, &parent);
    go->transform().position(at);
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->seed(NextSeed());
    return ps;
}

}  // namespace

engine::ParticleSystem* Line(engine::GameObject& parent, const std::vector<engine::Vector3>& cells) {
    if (cells.empty()) return nullptr;
    engine::Vector3 mid{};
    for (auto& c : cells) mid = mid + c;
    mid = mid * (1.f / float(cells.size()));
    auto* ps = Make(parent, "LineCelebration", mid);
    BurstSettings confetti;
    confetti.count = 10;
    confetti.colors = Confetti();
    confetti.area = {60, 60};
    confetti.angleMin = 50, confetti.angleMax = 130;
    confetti.speedMin = 350, confetti.speedMax = 750;
    confetti.sizeMin = 12, confetti.sizeMax = 22;
    confetti.lifeMin = 0.7f, confetti.lifeMax = 1.1f;
    BurstSettings sparkle;
    sparkle.count = 3;
    sparkle.sprite = "Texture/ui/sparkle";
    sparkle.area = {40, 40};
    sparkle.speedMin = 80, sparkle.speedMax = 260;
    sparkle.sizeMin = 30, sparkle.sizeMax = 54;
    sparkle.gravity = 0;
    sparkle.lifeMin = 0.4f, sparkle.lifeMax = 0.7f;
    sparkle.shrink = true;
    for (auto& c : cells) {
        engine::Vector2 at{c.x - mid.x, c.y - mid.y};
        ps->Emit(confetti, at);
        ps->Emit(sparkle, at);
    }
    return ps;
}

engine::ParticleSystem* FullCard(engine::GameObject& parent, engine::Vector3 centre, engine::Vector2 size) {
    auto* ps = Make(parent, "CardCelebration", centre);
    // Confetti falling from above the card, and stars thrown out of its middle.
    BurstSettings rain;
    rain.count = 90;
    rain.colors = Confetti();
    rain.area = {size.x, 40};
    rain.angleMin = 240, rain.angleMax = 300;
    rain.speedMin = 100, rain.speedMax = 300;
    rain.gravity = -500;
    rain.drag = 0.8f;
    rain.sizeMin = 14, rain.sizeMax = 26;
    rain.spinMax = 540;
    rain.lifeMin = 1.2f, rain.lifeMax = 1.8f;
    rain.delayMax = 0.5f;
    ps->Emit(rain, {0, size.y * 0.5f});
    BurstSettings stars;
    stars.count = 40;
    stars.sprite = "Texture/ui/sparkle";
    stars.area = {size.x * 0.3f, size.y * 0.3f};
    stars.speedMin = 400, stars.speedMax = 1000;
    stars.sizeMin = 30, stars.sizeMax = 64;
    stars.gravity = -700;
    stars.lifeMin = 0.8f, stars.lifeMax = 1.3f;
    ps->Emit(stars);
    if (auto* audio = AudioManager::Instance()) audio->PlayEffect(kFanfare);
    return ps;
}

engine::ParticleSystem* CoinBurst(engine::GameObject& parent, engine::Vector3 at, int kind) {
    auto* ps = Make(parent, "CoinBurst", at);
    BurstSettings coins;
    coins.count = 12;
    coins.sprite = kind == 1   ? "Texture/items/dollar"
                   : kind == 2 ? "Texture/items/coin"
                               : "Texture/ui/sparkle";
    coins.colors = {Color::white()};
    coins.speedMin = 250, coins.speedMax = 600;
    coins.angleMin = 200, coins.angleMax = 340;  // out and down, away from the window's top edge
    coins.sizeMin = 26, coins.sizeMax = 44;
    coins.gravity = -1400;
    coins.lifeMin = 0.45f, coins.lifeMax = 0.7f;
    ps->Emit(coins);
    BurstSettings glint;
    glint.count = 5;
    glint.sprite = "Texture/ui/sparkle";
    glint.speedMin = 60, glint.speedMax = 200;
    glint.sizeMin = 30, glint.sizeMax = 50;
    glint.gravity = 0;
    glint.lifeMin = 0.3f, glint.lifeMax = 0.5f;
    glint.shrink = true;
    ps->Emit(glint);
    if (auto* audio = AudioManager::Instance()) audio->PlayEffect(kCoinsLand);
    return ps;
}

}  // namespace Celebration
