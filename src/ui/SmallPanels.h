#pragma once
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/BaseUI.h"

// The floating tip: eases in beside the control that caused it (the one last pressed, by finger or
// by the focus ring), on an opaque backing, over no other row or control of the screen, stays for a
// while, then eases out and removes itself. While one is on its way, further tips are dropped
// (GameData::TipsBreak).
class TipsPanel : public MonoSingleton<TipsPanel> {
public:
    engine::Ref<engine::GameObject> trans;  // the part that moves
    engine::Ref<engine::Text> txt;

    // args[0]: the tip's text.
    void Init(const Args& args) override;

    static constexpr float kSeconds = 2;  // from the first frame to gone
    static constexpr float kIn = 0.2f;    // easing in
    static constexpr float kOut = 0.3f;   // easing out, drifting up by kDrift
    static constexpr float kDrift = 30;
    static constexpr float kGap = 16;     // between the tip and the control that caused it
    static constexpr float kMargin = 24;  // kept from the canvas's top and bottom edges
    static constexpr float kNear = 300;   // how far from the cause a clear place is still beside it

    // What a tip keeps clear of, canvas units: each control a tap reaches now (buttons, toggles,
    // fields, list items) with its row (its largest ancestor smaller than a third of the screen: a
    // shop item, a redeem option, the top bar), and that row's siblings, a control in them or not.
    struct Obstacle {
        engine::Rect control, row;
        engine::GameObject* go = nullptr;
    };
    static std::vector<Obstacle> Obstacles();
    // Where a tip of this size goes (its centre): beside the cause, clear of every control and row,
    // when such a place lies within kNear of it; else over the cause's own row, clear of every other
    // one; else wherever it covers least. Without a cause it goes nearest the canvas's middle.
    static engine::Vector2 Place(engine::Vector2 size, engine::GameObject* cause,
                                 const std::vector<Obstacle>& obstacles);

protected:
    void Start() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    bool holdsBreak_ = false;
    engine::Ref<engine::GameObject> cause_;
};

// The loading screen: shown for at least _time seconds, it opens the home screen once the start-up
// tasks have reported (Evt::loading with 1) and that time has passed, then closes. The bar shows the
// time shown, not the loading progress.
class LoadingPanel : public MonoSingleton<LoadingPanel> {
public:
    engine::Ref<engine::Image> _slider;
    float _time = 2;
    bool isCompelte = false;
    float _curTime = 0;
    bool isFinish = false;

    // The screen the loading panel leads to, by panel class name, and its layer.
    static inline std::string homePanel = "HomePanel";
    static constexpr int kHomeLayer = 1;

protected:
    void Awake() override;
    void Update() override;
    void BindFields(FieldBinder& b) override;
    void ReadValues(const engine::Props& p) override;
};

// The input lock on top of everything: a full-screen part that swallows touches while locked.
class LockPanel : public MonoSingleton<LockPanel> {
public:
    engine::Ref<engine::GameObject> _lock;

    void Lock();
    void UnLock();

protected:
    void BindFields(FieldBinder& b) override;
};

// The tutorial pointer: a finger at the target, the target raised above the guide's own layer, and
// a screen-wide button that runs the step's action once and closes the guide.
class GuidePanel : public MonoSingleton<GuidePanel> {
public:
    engine::Ref<engine::GameObject> _finger;
    engine::Ref<engine::Button> _guideBtn;
    Action ac;
    engine::Ref<engine::Canvas> c;  // the drawing layer put on the target
    engine::Ref<engine::GameObject> target;

    int UILayer() const override { return 10; }
    // args[0]: the target object; args[1]: the action (may be none).
    void Init(const Args& args) override;

    static constexpr int kTargetOrder = 11;

protected:
    void Awake() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    void OnGuide();
    void Release();

    // What the target had before it was raised, to put back.
    bool addedCanvas_ = false, hadOverride_ = false, addedGroup_ = false, hadBlocks_ = true, done_ = false;
    int hadOrder_ = 0;
    engine::Ref<engine::CanvasGroup> group_;
};
