#include "game/slots/AnimatedSymbol.h"

#include <cmath>

#include "engine/app/Resources.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Props.h"

BINGO_REGISTER_COMPONENT(AnimatedSymbol);

namespace {
constexpr float kTwoPi = 6.2831853f;
}

void AnimatedSymbol::skin(const std::string& name) {
    skin_ = name;
    if (name.empty()) {
        sprite(nullptr);
        return;
    }
    sprite(engine::Resources::Load<engine::Sprite>(skinPrefix_ + name));
}

void AnimatedSymbol::ReadProps(const engine::Props& p) {
    engine::Image::ReadProps(p);
    // The prefix is read before the skin, because skin() joins the two and loads the sprite at
    // once.
    if (p.Has("skinPrefix")) skinPrefix_ = p.GetString("skinPrefix");
    motion_ = p.GetEnum(
        "motion", motion_,
        {{"None", Motion::None}, {"Pulse", Motion::Pulse}, {"Bob", Motion::Bob}, {"Swing", Motion::Swing}});
    // Goes through the setter, whose 0.05 s floor keeps the period from being a zero divisor in
    // Update and Pose.
    if (p.Has("period")) period(p.GetFloat("period"));
    if (p.Has("amount")) amount_ = p.GetFloat("amount");
    if (p.Has("skin")) skin(p.GetString("skin"));
}

void AnimatedSymbol::OnEnable() {
    auto& rt = transform();
    restPos_ = rt.anchoredPosition();
    restScale_ = rt.localScale();
    restAngle_ = rt.localEulerAngles().z;
    posed_ = true;
    time_ = 0;
    Pose(0);
}

void AnimatedSymbol::OnDisable() {
    // Hidden views go back to rest, so a copy or the next showing starts from the template's pose.
    if (!posed_) return;
    auto& rt = transform();
    rt.anchoredPosition(restPos_);
    rt.localScale(restScale_);
    rt.localEulerAngles({0, 0, restAngle_});
    posed_ = false;
}

void AnimatedSymbol::Update() {
    time_ = std::fmod(time_ + engine::Time::deltaTime(), period_);
    Pose(time_);
    engine::Runtime::WakeIn(0);  // it moves every frame while shown
}

void AnimatedSymbol::Pose(float t) {
    if (!posed_) return;
    auto& rt = transform();
    // One smooth swell per loop, 0 at the loop's ends.
    float wave = 0.5f - 0.5f * std::cos(kTwoPi * t / period_);
    switch (motion_) {
        case Motion::None:
            break;
        // With amount 0.12, the middle of the loop has wave 1 and so 1.12 times the rest scale.
        case Motion::Pulse: {
            float k = 1 + amount_ * wave;
            rt.localScale({restScale_.x * k, restScale_.y * k, restScale_.z});
            break;
        }
        case Motion::Bob:
            rt.anchoredPosition({restPos_.x, restPos_.y + amount_ * rt.rect().height * wave});
            break;
        // A full sine rather than the swell, so the angle goes to both sides of rest.
        case Motion::Swing:
            rt.localEulerAngles({0, 0, restAngle_ + amount_ * std::sin(kTwoPi * t / period_)});
            break;
    }
}
