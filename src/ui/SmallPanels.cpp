#include "ui/SmallPanels.h"

#include "core/EvtCenter.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/ui/Props.h"
#include "engine/ui/UiTweens.h"
#include "state/GameData.h"
#include "ui/UIManager.h"

BINGO_REGISTER_COMPONENT(TipsPanel);
BINGO_REGISTER_COMPONENT(LoadingPanel);
BINGO_REGISTER_COMPONENT(LockPanel);
BINGO_REGISTER_COMPONENT(GuidePanel);

// ---- TipsPanel ----

void TipsPanel::BindFields(FieldBinder& b) {
    b("trans", trans);
    b("txt", txt);
}

void TipsPanel::Init(const Args& args) {
    if (!args.empty() && txt) txt->text(ArgAs<std::string>(args, 0));
}

void TipsPanel::Start() {
    GameData::TipsBreak = true;
    holdsBreak_ = true;
    if (!trans) {
        OnDestroy();
        engine::Destroy(gameObject());
        return;
    }
    engine::DOLocalMoveY(trans->transform(), kRiseTo, kSeconds).OnComplete([this] {
        engine::Destroy(gameObject());
        GameData::TipsBreak = false;
        holdsBreak_ = false;
    });
    if (txt) engine::DOFade(*txt, 0, kSeconds);
}

void TipsPanel::OnDestroy() {
    // A tip taken away before it finished (its layer went) must not keep later tips out.
    if (holdsBreak_) GameData::TipsBreak = false;
    holdsBreak_ = false;
}

// ---- LoadingPanel ----

void LoadingPanel::BindFields(FieldBinder& b) {
    b("_slider", _slider);
}

void LoadingPanel::ReadValues(const engine::Props& p) {
    _time = p.GetFloat("_time", _time);
}

void LoadingPanel::Awake() {
    if (_slider) _slider->fillAmount(0);
    EvtCenter::On(Evt::loading, this, [this](const Payload& p) {
        if (p && !p->empty() && ValueNumber((*p)[0]) >= 1) isCompelte = true;
    });
}

void LoadingPanel::Update() {
    _curTime += engine::Time::deltaTime();
    if (_slider) _slider->fillAmount(_time > 0 ? _curTime / _time : 1);
    if (_time <= _curTime) isFinish = true;
    if (!(isCompelte && isFinish)) return;
    isCompelte = false;
    if (auto* ui = UIManager::Instance()) {
        // The home screen lives in a module above this one; it is reached by its class name.
        if (engine::TypeRegistry::FindByName(homePanel))
            ui->ShowByName(homePanel, kHomeLayer);
        else
            engine::Debug::Log("Loading done; no " + homePanel + " in this build");
    }
    DestorySelf();
}

// ---- LockPanel ----

void LockPanel::BindFields(FieldBinder& b) {
    b("_lock", _lock);
}

void LockPanel::Lock() {
    if (_lock) _lock->SetActive(true);
}

void LockPanel::UnLock() {
    if (_lock) _lock->SetActive(false);
}

// ---- GuidePanel ----

void GuidePanel::BindFields(FieldBinder& b) {
    b("_finger", _finger);
    b("_guideBtn", _guideBtn);
}

void GuidePanel::Awake() {
    if (_guideBtn) _guideBtn->onClick.Add([this] { OnGuide(); }, life());
}

void GuidePanel::Init(const Args& args) {
    Release();
    done_ = false;
    target = ArgAs<engine::Ref<engine::GameObject>>(args, 0);
    ac = ArgAs<Action>(args, 1);
    engine::GameObject* t = target.get();
    if (!t) return;
    if (_finger) _finger->transform().position(t->transform().position());
    // The target is drawn above the guide's own layer. Touches still go to the guide's button below
    // it, which runs the target's action: the raised copy is there to be seen.
    if (auto* own = t->GetComponent<engine::Canvas>()) {
        c = own;
        addedCanvas_ = false;
        hadOverride_ = own->overrideSorting();
        hadOrder_ = own->sortingOrder();
    } else {
        c = t->AddComponent<engine::Canvas>();
        addedCanvas_ = true;
    }
    c->overrideSorting(true);
    c->sortingOrder(kTargetOrder);
    if (auto* own = t->GetComponent<engine::CanvasGroup>()) {
        group_ = own;
        addedGroup_ = false;
        hadBlocks_ = own->blocksRaycasts();
    } else {
        group_ = t->AddComponent<engine::CanvasGroup>();
        addedGroup_ = true;
    }
    group_->blocksRaycasts(false);
}

void GuidePanel::OnGuide() {
    if (done_) return;
    done_ = true;
    Action run = std::move(ac);
    ac = nullptr;
    if (run) run();
    DestorySelf();
    Release();
}

void GuidePanel::Release() {
    if (engine::Canvas* canvas = c.get()) {
        if (addedCanvas_) {
            engine::Destroy(canvas);
        } else {
            canvas->overrideSorting(hadOverride_);
            canvas->sortingOrder(hadOrder_);
        }
    }
    if (engine::CanvasGroup* group = group_.get()) {
        if (addedGroup_)
            engine::Destroy(group);
        else
            group->blocksRaycasts(hadBlocks_);
    }
    c.reset();
    group_.reset();
    addedCanvas_ = addedGroup_ = false;
}

void GuidePanel::OnDestroy() {
    Release();
}
