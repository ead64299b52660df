#pragma once
#include <string>

#include "engine/ui/Graphic.h"

// An animated symbol: a picture chosen by skin name that plays a short looping motion around its
// rest pose. The picture of skin "coin" is the sprite at skinPrefix + "coin", so a new skin is one
// more sprite recipe (or PNG) and no code.
class AnimatedSymbol : public engine::Image {
public:
    enum class Motion { None, Pulse, Bob, Swing };

    const std::string& skin() const { return skin_; }
    // Shows that skin's picture; an empty name or one without a sprite draws nothing.
    void skin(const std::string& name);
    const std::string& skinPrefix() const { return skinPrefix_; }
    void skinPrefix(std::string p) { skinPrefix_ = std::move(p); }
    Motion motion() const { return motion_; }
    void motion(Motion m) { motion_ = m; }
    // Seconds of one loop of the motion.
    float period() const { return period_; }
    void period(float s) { period_ = s > 0.05f ? s : 0.05f; }
    // Seconds into the loop; restarts each time the view is shown.
    float time() const { return time_; }

    float amount() const { return amount_; }
    void amount(float a) { amount_ = a; }

    // Template: "skin", "skinPrefix", "motion" (None, Pulse, Bob, Swing), "period", "amount".
    void ReadProps(const engine::Props& p) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Pose(float t);

    std::string skin_;
    std::string skinPrefix_ = "Texture/slots/win_";
    Motion motion_ = Motion::Pulse;
    float period_ = 0.9f;
    float amount_ = 0.12f;  // scale gain (Pulse), share of the height (Bob) or degrees (Swing)
    float time_ = 0;
    // The pose the motion plays around, taken when the view is shown.
    bool posed_ = false;
    engine::Vector2 restPos_{};
    engine::Vector3 restScale_{1, 1, 1};
    float restAngle_ = 0;
};
