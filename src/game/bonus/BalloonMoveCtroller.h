#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/ui/Ui.h"
#include "state/GameData.h"
#include "ui/BaseUI.h"

// A tappable balloon that drifts across the screen along a random path, offering a reward for a
// rewarded video. One becomes due 10 s after the last (unless the day's balloon videos are used up);
// it flies while a video can be shown and hides whenever none can.
class BalloonMoveCtroller : public BaseUI {
public:
    static constexpr float kDueSeconds = 10;
    // Ad restriction of the balloon, the award table it draws from.
    static constexpr int kAdRestriction = 1;
    static constexpr int kAwardTable = 5;
    static constexpr int kPathPoints = 5;

    // Stand-ins for the ad service's answers, for hosts that have a video service (tests, a future
    // ad network); empty, the ad service and the player state answer.
    static inline std::function<bool()> VideoReady;
    static inline std::function<bool()> AdLimitReached;

    // Flies the balloon once along a fresh path.
    void DoLerpMove();
    // Draws the reward and shows it in the award panel.
    void GetBalloonAward();
    // The reward as drawn: table 5, else coins (at least one).
    static CommonAward DrawBalloonAward();
    // Hides the balloon and, unless the day's videos are used up, starts the wait for the next.
    void Reset();
    // The video's reward: counts the view, shows the award, waits for the next balloon.
    void RewardAfterVideo();

    std::vector<engine::Ref<engine::GameObject>> _targertPos;
    int FlyTime = 12;
    int64_t timeMgr = 0;
    std::vector<engine::Vector3> _pathV3;

    bool flying() const { return flying_; }
    engine::GameObject* balloon() const { return _moveObj.get(); }

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;
    void ReadValues(const engine::Props& p) override;

private:
    bool CanShowVideo() const;
    bool LimitReached() const;
    engine::Vector3 PointAt(size_t i) const;
    void HideBalloon();

    engine::Ref<engine::Button> _balloonBtn;
    engine::Ref<engine::GameObject> _moveObj;
    bool flying_ = false;
};
