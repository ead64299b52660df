#pragma once
#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/BaseUI.h"

// The floating tip: rises and fades over 2 s, then removes itself. While one is on its way, further
// tips are dropped (GameData::TipsBreak).
class TipsPanel : public MonoSingleton<TipsPanel> {
public:
    engine::Ref<engine::GameObject> trans;  // the part that moves
    engine::Ref<engine::Text> txt;

    // args[0]: the tip's text.
    void Init(const Args& args) override;

    static constexpr float kRiseTo = 350;  // local height the tip rises to
    static constexpr float kSeconds = 2;

protected:
    void Start() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    bool holdsBreak_ = false;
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
