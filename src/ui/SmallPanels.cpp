#include "ui/SmallPanels.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/EvtCenter.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Focus.h"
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
    // What the player just pressed, with a finger or the ring: the tip shows beside it.
    engine::GameObject* cause = engine::EventSystem::currentSelectedGameObject();
    if (!cause && engine::Focus::RingShown()) cause = engine::Focus::Current();
    // A control that went away with its own press (a skin's buy button, once bought) leaves its row.
    while (cause && !cause->activeInHierarchy()) cause = cause->parent();
    cause_ = cause && cause->parent() ? cause : nullptr;
}

namespace {
engine::Rect BoxOf(const engine::GameObject& go) {
    auto c = go.transform().GetWorldCorners();
    float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return engine::Rect::MinMax(x0, y0, x1, y1);
}

float Overlap(const engine::Rect& a, const engine::Rect& b) {
    float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
    float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
    return w > 0 && h > 0 ? w * h : 0;
}

// Heights from the bottom to the top in small steps: the one nearest `want` at which the tip
// touches none of the boxes, within `reach` of it; false when there is none.
bool ClearHeight(engine::Vector2 size, float want, float reach, const std::vector<engine::Rect>& boxes,
                 float& out) {
    const engine::Vector2 canvas = engine::RectTransform::kCanvasSize;
    const float x = canvas.x / 2;
    float bestDistance = reach + 1;
    for (float y = TipsPanel::kMargin + size.y / 2; y <= canvas.y - TipsPanel::kMargin - size.y / 2; y += 4) {
        float distance = std::fabs(y - want);
        if (distance >= bestDistance) continue;
        engine::Rect tip(x - size.x / 2, y - size.y / 2, size.x, size.y);
        bool clear = std::none_of(boxes.begin(), boxes.end(),
                                  [&](const engine::Rect& b) { return Overlap(tip, b) > 0; });
        if (clear) out = y, bestDistance = distance;
    }
    return bestDistance <= reach;
}
}  // namespace

engine::Vector2 TipsPanel::Place(engine::Vector2 size, engine::GameObject* cause,
                                 const std::vector<Obstacle>& obstacles) {
    const engine::Vector2 canvas = engine::RectTransform::kCanvasSize;
    const float x = canvas.x / 2;
    // The cause's own row: the obstacle it is (or lies in), else its own box.
    std::optional<engine::Rect> own;
    engine::Rect causeBox;
    if (cause) {
        causeBox = BoxOf(*cause);
        own = causeBox;
        for (auto& o : obstacles)
            if (o.go == cause || (o.go && (cause->IsChildOf(o.go) || o.go->IsChildOf(cause)))) own = o.row;
    }
    const float want = cause ? causeBox.center().y : canvas.y / 2;
    std::vector<engine::Rect> others;
    for (auto& o : obstacles)
        if (!own || Overlap(o.row, *own) < o.row.width * o.row.height * 0.5f) others.push_back(o.row);
    float y = want;
    if (own) {
        // Beside it: the cause stays in sight, with a gap so the tip reads as its answer.
        std::vector<engine::Rect> all = others;
        all.push_back(engine::Rect::MinMax(own->xMin(), own->yMin() - kGap, own->xMax(), own->yMax() + kGap));
        if (ClearHeight(size, want, kNear, all, y)) return {x, y};
    }
    if (ClearHeight(size, want, canvas.y, others, y)) return {x, y};
    // Everything is taken: the height that covers least.
    float least = 1e18f;
    for (float h = kMargin + size.y / 2; h <= canvas.y - kMargin - size.y / 2; h += 4) {
        engine::Rect tip(x - size.x / 2, h - size.y / 2, size.x, size.y);
        float cover = 0;
        for (auto& b : others) cover += Overlap(tip, b);
        if (cover < least || (cover == least && std::fabs(h - want) < std::fabs(y - want)))
            least = cover, y = h;
    }
    return {x, y};
}

std::vector<TipsPanel::Obstacle> TipsPanel::Obstacles() {
    const engine::Vector2 canvas = engine::RectTransform::kCanvasSize;
    const float big = canvas.x * canvas.y / 3;
    auto acts = [](engine::GameObject& g) {
        for (auto& c : g.components()) {
            auto* b = dynamic_cast<engine::Behaviour*>(c.get());
            if (!b || !b->isActiveAndEnabled()) continue;
            if (auto* s = dynamic_cast<engine::Selectable*>(b)) {
                if (s->IsInteractable()) return true;
            } else if (dynamic_cast<engine::IPointerClickHandler*>(b)) {
                return true;
            }
        }
        return false;
    };
    std::vector<engine::GameObject*> controls;
    for (auto& root : engine::Scene::Active().roots()) {
        if (!root->activeInHierarchy()) continue;
        root->Walk([&](engine::GameObject& g) {
            if (!g.activeInHierarchy() || !acts(g) || !engine::EventSystem::Reaches(g)) return;
            engine::Rect r = BoxOf(g);
            // A shade that closes its dialog on a tap anywhere is no control to keep clear of.
            if (r.width * r.height > big) return;
            controls.push_back(&g);
        });
    }
    // A control's row: its largest ancestor still smaller than a screen section (a shop item, a
    // redeem option, the top bar). The row's siblings of its kind are rows too, with a control or
    // not (an owned skin's item keeps its place in the list).
    auto rowOf = [&](engine::GameObject* c) {
        engine::GameObject* row = c;
        for (engine::GameObject* up = c->parent(); up && up->parent(); up = up->parent()) {
            engine::Rect r = BoxOf(*up);
            if (r.width * r.height > big) break;
            row = up;
        }
        return row;
    };
    std::vector<Obstacle> out;
    std::vector<engine::GameObject*> rows;
    for (engine::GameObject* c : controls) {
        engine::GameObject* row = rowOf(c);
        out.push_back({BoxOf(*c), BoxOf(*row), c});
        if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
    }
    for (engine::GameObject* row : std::vector<engine::GameObject*>(rows)) {
        engine::GameObject* parent = row->parent();
        if (!parent) continue;
        for (size_t i = 0; i < parent->childCount(); ++i) {
            engine::GameObject* g = parent->GetChild(i);
            if (std::find(rows.begin(), rows.end(), g) != rows.end() || !g->activeInHierarchy()) continue;
            engine::Rect r = BoxOf(*g);
            if (r.width * r.height <= 0 || r.width * r.height > big || !engine::EventSystem::Reaches(*g))
                continue;
            rows.push_back(g);
            out.push_back({r, r, g});
        }
    }
    return out;
}

void TipsPanel::Start() {
    GameData::TipsBreak = true;
    holdsBreak_ = true;
    if (!trans) {
        OnDestroy();
        engine::Destroy(gameObject());
        return;
    }
    engine::RectTransform& rt = trans->transform();
    engine::Vector2 at = Place(rt.size(), cause_.get(), Obstacles());
    rt.position({at.x, at.y, rt.position().z});

    // The backing and the text fade together, so the text keeps its contrast on the backing.
    auto* group = trans->GetComponent<engine::CanvasGroup>();
    if (!group) group = trans->AddComponent<engine::CanvasGroup>();
    group->blocksRaycasts(false);
    group->alpha(0);
    rt.localScale({0.92f, 0.92f, 1});
    float y = rt.localPosition().y;
    auto seq = engine::DOTween::MakeSequence();
    seq.Append(engine::DOFade(*group, 1, kIn));
    seq.Join(engine::DOScale(rt, 1, kIn).SetEase(engine::Ease::OutBack));
    seq.AppendInterval(kSeconds - kIn - kOut);
    seq.Append(engine::DOFade(*group, 0, kOut).SetEase(engine::Ease::InQuad));
    seq.Join(engine::DOLocalMoveY(rt, y + kDrift, kOut).SetEase(engine::Ease::InQuad));
    seq.SetLink(*this);
    seq.OnComplete([this] {
        engine::Destroy(gameObject());
        GameData::TipsBreak = false;
        holdsBreak_ = false;
    });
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
        // Reports below 1 or without a value are ignored.
        if (p && !p->empty() && ValueNumber((*p)[0]) >= 1) isCompelte = true;
    });
}

void LoadingPanel::Update() {
    engine::Runtime::WakeIn(0);  // the bar fills every frame, and the end of the loading is looked for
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
    if (_finger) {
        auto& hand = _finger->transform();
        hand.localRotationZ(0);
        hand.position(t->transform().position());
        // The hand hangs below the spot it points at; near the bottom edge it would leave the screen,
        // so there it points down from above.
        auto box = hand.GetWorldCorners();
        float below = box[1].y - box[0].y - (box[1].y - hand.position().y);
        hand.localRotationZ(hand.position().y - below < transform().GetWorldCorners()[0].y ? 180.f : 0.f);
    }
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
    // Set before the action runs, so a further tap, even one caused by the action itself, is
    // ignored.
    done_ = true;
    // Moved to a local so the running action stays alive even if it assigns ac.
    Action run = std::move(ac);
    ac = nullptr;
    if (run) run();
    DestorySelf();
    Release();
}

// Removes the components the guide added and restores the settings of those the target already
// had. The references are emptied at the end, so a repeated call does nothing; Init, OnGuide and
// OnDestroy rely on that.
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
