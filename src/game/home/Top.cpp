#include "game/home/Top.h"

#include <algorithm>
#include <cstdio>

#include "core/EvtCenter.h"
#include "core/NumberFormat.h"
#include "engine/app/Resources.h"
#include "engine/core/Random.h"
#include "engine/scene/Runtime.h"
#include "game/home/Celebration.h"
#include "state/GameData.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

BINGO_REGISTER_COMPONENT(Top);

namespace {
engine::Ref<Top>& CurrentRef() {
    static engine::Ref<Top> current;
    return current;
}

// The count-up's text: always two decimals (1.45), as the balance passes through cents.
std::string F2(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}
}  // namespace

Top* Top::Current() {
    return CurrentRef().get();
}

void Top::BindFields(FieldBinder& b) {
    b("_dlBtn", _dlBtn);
    b("_goldBtn", _goldBtn);
    b.Optional("_gold2Btn", _gold2Btn);
    b.Optional("_dl2Btn", _dl2Btn);
    b("_setBtn", _setBtn);
    b("_closeGameBtn", _closeGameBtn);
    b("_zmazonBtn", _zmazonBtn);
    b.Optional("_zmazon2Btn", _zmazon2Btn);
    b("effectPos_1", effectPos1);
    b("effectPos_2", effectPos2);
    b("effectPos_3", effectPos3);
    b("effectPos_6", effectPos6);
    b("effectPos_10", effectPos10);
    b("_dlTxt", _dlTxt);
    b.Optional("_dlTxtAnim", _dlTxtAnim);
    b("_goldTxt", _goldTxt);
    b("_amazonTxt", _amazonTxt);
    b.Optional("_keyPos", _keyPos);
}

void Top::ReadValues(const engine::Props& p) {
    // A property that is absent keeps the value the member already has.
    isEnableSetting = p.GetBool("isEnableSetting", isEnableSetting);
    isEnableClose = p.GetBool("isEnableClose", isEnableClose);
}

void Top::Awake() {
    MonoSingleton<Top>::Awake();
    for (auto* btn :
         {_dlBtn.get(), _dl2Btn.get(), _goldBtn.get(), _gold2Btn.get(), _zmazonBtn.get(), _zmazon2Btn.get()})
        if (btn) btn->onClick += [this] { OpenRedeemPanel(); };
    if (_setBtn) _setBtn->onClick += [] { UIManager::Instance()->ShowByName("SettingPanel", 5); };
    if (_closeGameBtn)
        _closeGameBtn->onClick += [] {
            // The game is told to close before the home screen is put up.
            EvtCenter::Emit(Evt::close_game, Args{});
            UIManager::Instance()->ShowByName("HomePanel", 1);
        };
    EvtCenter::On(Evt::currency_change, this, [this](const Payload& p) { OnChanged(p); });
    // With no earlier amount to count from, the balance is written directly.
    OnChanged(std::nullopt);
    AuitInit();
}

void Top::OnEnable() {
    // Won rewards fly to this bar from now on.
    CurrentRef() = this;
    GameData::SetEffectSeam(
        [](int type, double count, Action func, engine::GameObject* parent, bool isFlyKey) {
            if (Top* top = Top::Current()) top->PlayGetEffect(type, count, std::move(func), parent, isFlyKey);
        });
    if (_closeGameBtn) _closeGameBtn->gameObject()->SetActive(isEnableClose);
    if (_setBtn) _setBtn->gameObject()->SetActive(isEnableSetting);
    RefreshPills();
}

void Top::RefreshPills() {
    // The balances lead to the redeem screen, which is closed to an organic player: for them the
    // pills and their "+" are pictures, taking neither a press nor the focus ring.
    bool open = !GameData::isOrganic;
    pillsOpen_ = open;
    for (auto* btn : {_dlBtn.get(), _dl2Btn.get(), _goldBtn.get(), _gold2Btn.get(), _zmazonBtn.get(),
                      _zmazon2Btn.get()}) {
        if (!btn) continue;
        btn->transition(open ? engine::Selectable::Transition::ColorTint
                             : engine::Selectable::Transition::None);
        btn->interactable(open);
    }
}

void Top::OpenRedeemPanel() {
    if (GameData::isOrganic) return;
    UIManager::Instance()->ShowByName("RedeemPanel", 5);
}

void Top::OnChanged(const Payload& args) {
    // A balance that grows counts up to its new value; one that falls (a purchase) shows it at once.
    if (args && !args->empty() && _dlTxt) {
        float from = static_cast<float>(ValueNumber((*args)[0]));
        float to = GameData::DL();
        dlCount_.Kill();
        dlTarget_ = to;
        _dlTxt->text(to > from ? F2(from) : Utils::NumberFormat(to, false, true));
        if (to > from) {
            // The count-up shows two decimals at every step, as the seed's counter does.
            dlCount_ = CountUp(*_dlTxt, from, to, [](double v) { return F2(static_cast<float>(v)); });
            if (_dlTxtAnim) _dlTxtAnim->Play("doller_Increase");
        }
    } else if (_dlTxt && (!dlCount_.IsActive() || dlTarget_ != GameData::DL())) {
        // Another balance changed: a count-up under way goes on.
        dlCount_.Kill();
        _dlTxt->text(Utils::NumberFormat(GameData::DL(), false, true));
    }
    if (_goldTxt) {
        int gold = GameData::Gold();
        auto format = [](double v) { return Utils::NumberFormat(static_cast<int>(v), false, true); };
        if (gold > shownGold_ && goldSeen_) {
            goldCount_.Kill();
            goldCount_ = CountUp(*_goldTxt, shownGold_, gold, format);
        } else if (gold != shownGold_ || !goldSeen_) {
            goldCount_.Kill();
            _goldTxt->text(format(gold));
        }
        shownGold_ = gold;
        goldSeen_ = true;
    }
    int best = 0;
    for (int kind : {6, 7, 8}) {
        int n = 0;
        for (int i = 1; i <= 25; ++i) n += GameData::GetYmx(kind, i) > 0;
        best = std::max(best, n);
    }
    if (_amazonTxt) _amazonTxt->text(std::to_string(best) + "/25");
}

engine::Tween Top::CountUp(engine::Text& txt, double from, double to,
                           std::function<std::string(double)> format) {
    engine::Ref<engine::Text> ref(&txt);
    double shown = from;
    auto set = [ref, format](double v) {
        if (ref) ref->text(format(v));
    };
    txt.text(format(from));
    // Floats lose whole coins above sixteen million: the tween runs 0..1 and the value is made here,
    // and the last frame shows the exact balance.
    return engine::DOTween::To([] { return 0.0f; },
                               [set, shown, to](float t) { set(t >= 1 ? to : shown + (to - shown) * t); },
                               1.0f, kCountSeconds)
        .SetEase(engine::Ease::OutCubic)
        .SetLink(*this);
}

// The three kinds 6 to 8 share one landing place. A null result is allowed: the flight then ends
// where it started, and its callback still runs.
engine::GameObject* Top::EffectPos(int type) const {
    switch (type) {
        case 1:
            return effectPos1.get();
        case 2:
            return effectPos2.get();
        case 3:
            return effectPos3.get();
        case 6:
        case 7:
        case 8:
            return effectPos6.get();
        case 10:
            return effectPos10.get();
        default:
            return nullptr;
    }
}

// SixFlights looks for new flights under the parent chosen here, so it and the move functions must
// go on using this same choice.
engine::GameObject* Top::FlightParent(engine::GameObject* parent) const {
    return parent ? parent : gameObject()->parent();
}

engine::Vector3 Top::RandomPos() {
    return {static_cast<float>(engine::Random::Range(-480, 480)),
            static_cast<float>(engine::Random::Range(-480, 480)), 0};
}

void Top::PlayGetEffect(int type, double count, Action func, engine::GameObject* parent, bool isFlyKey) {
    switch (type) {
        case 1:
            if (auto* audio = AudioManager::Instance()) audio->PlayEffect("fly_doller");
            SixFlights(
                "Prefab/Fei_DL", 1, [count] { GameData::DL(GameData::DL() + static_cast<float>(count)); },
                parent);
            break;
        case 2:
            if (auto* audio = AudioManager::Instance()) audio->PlayEffect("fly_gold");
            SixFlights(
                "Prefab/Fei_JibBi", 2,
                [count] { GameData::Gold(GameData::SaturatedAdd(GameData::Gold(), count)); }, parent);
            break;
        case 3:
        case 10: {
            float k = static_cast<float>(type == 3 ? count * 10 : count);
            EvtCenter::Emit(Evt::add_key, {Value(k)});
            if (isFlyKey) {
                if (auto* audio = AudioManager::Instance()) audio->PlayEffect("fly_gold");
                if (auto tpl =
                        engine::Resources::Load<engine::GameObject>("Prefab/Fei_key_" + std::to_string(type)))
                    DoSingleMove(*tpl, type, std::move(func), parent);
                else if (func)
                    func();
            } else {
                GameData::Set(
                    keys::KeyPieces,
                    std::min(GameData::GetRanged(keys::KeyPieces, 0.0f, GameData::kMaxKeyPieces) + k,
                             GameData::kMaxKeyPieces));
            }
            break;
        }
        case 6:
        case 7:
        case 8:
            if (auto* audio = AudioManager::Instance()) audio->PlayEffect("fly_gold");
            SixFlights("Prefab/Fei_Ka", type, std::move(func), parent);
            break;
        default:
            break;
    }
}

void Top::SixFlights(const char* tplPath, int type, Action credit, engine::GameObject* parent) {
    auto tpl = engine::Resources::Load<engine::GameObject>(tplPath);
    if (!tpl) {  // nothing to show: the credit is not lost for it
        if (credit) credit();
        return;
    }
    auto pending = std::make_shared<Pending>();
    pending->credit = std::move(credit);
    pending_.push_back(pending);
    std::weak_ptr<Pending> weak = pending;
    for (int i = 0; i < 6; ++i) {
        bool last = i == 5;
        engine::Ref<Top> self(this);
        engine::Ref<engine::GameObject> fxParent(FlightParent(parent));
        DoMove(*tpl, type,
               last ? Action([weak, self, fxParent, type] {
                   if (self && fxParent)
                       if (auto* at = self->EffectPos(type))
                           Celebration::CoinBurst(*fxParent, at->transform().position(), type);
                   if (auto p = weak.lock(); p && !p->paid) {
                       p->paid = true;
                       if (p->credit) p->credit();
                   }
               })
                    : Action(),
               parent);
        // DoMove placed the flight as the last child of its parent.
        if (auto* fp = FlightParent(parent); fp && fp->childCount() > 0)
            pending->flights.emplace_back(fp->GetChild(fp->childCount() - 1));
    }
}

// Starts at a random spot around the parent's origin and lands after 0.5 + 0.35 = 0.85 seconds.
// The callback runs even if the flying object was destroyed on the way.
void Top::DoMove(const engine::GameObject& tpl, int type, Action callback, engine::GameObject* parent) {
    engine::GameObject* fly = engine::Instantiate(tpl, FlightParent(parent));
    fly->SetActive(true);
    fly->transform().localPosition(RandomPos());
    engine::GameObject* target = EffectPos(type);
    engine::Vector3 end = target ? target->transform().position() : fly->transform().position();
    engine::Ref<engine::GameObject> flyRef(fly);
    engine::DOMove(fly->transform(), end, 0.35f).SetDelay(0.5f).OnComplete([flyRef, callback] {
        if (flyRef) engine::Destroy(flyRef.get());
        if (callback) callback();
    });
}

// A single object starts at the parent's origin, flies for 0.75 seconds and rests at the target
// for another 0.75, so the callback comes after 1.5 seconds.
void Top::DoSingleMove(const engine::GameObject& tpl, int type, Action callback, engine::GameObject* parent) {
    engine::GameObject* fly = engine::Instantiate(tpl, FlightParent(parent));
    fly->SetActive(true);
    fly->transform().localPosition({0, 0, 0});
    engine::GameObject* target = EffectPos(type);
    engine::Vector3 end = target ? target->transform().position() : fly->transform().position();
    engine::Ref<engine::GameObject> flyRef(fly);
    engine::DOMove(fly->transform(), end, 0.75f).OnComplete([flyRef, callback] {
        auto seq = engine::DOTween::MakeSequence();
        seq.AppendInterval(0.75f).AppendCallback([flyRef, callback] {
            if (flyRef) engine::Destroy(flyRef.get());
            if (callback) callback();
        });
    });
}

void Top::SetKeyPos(engine::GameObject* trans) {
    // World positions are copied, so the two objects may have different parents.
    if (trans && _keyPos) _keyPos->transform().position(trans->transform().position());
}

void Top::PayPending(bool all) {
    // A credit is paid when its last flight lands; should its flights be destroyed first (their
    // screen closed), or the bar go, it is paid at once instead of being lost.
    for (auto& p : pending_) {
        if (p->paid) continue;
        bool cut = all;
        // One missing flight is enough, and a landed one counts as missing once it is destroyed.
        // Whichever path comes first sets paid, which stops the other.
        for (auto& f : p->flights) cut = cut || !f;
        if (cut) {
            p->paid = true;
            if (p->credit) p->credit();
        }
    }
    // Also drops entries the landing callback has paid since the last pass, which the loop above
    // skips.
    std::erase_if(pending_, [](const std::shared_ptr<Pending>& p) { return p->paid; });
}

void Top::Update() {
    if (!pending_.empty()) PayPending(false);
    if (!pending_.empty()) engine::Runtime::WakeIn(0);      // a flight that lands is destroyed after this
    if (pillsOpen_ == GameData::isOrganic) RefreshPills();  // the player's kind changed
}

void Top::OnDestroy() {
    // Comes first, while the bar still holds its unpaid credits.
    PayPending(true);
    // Another bar may have been enabled since; the hook is then its own and must stay. An empty
    // reference means that no other bar has taken over.
    if (CurrentRef().get() == this || !CurrentRef()) {
        CurrentRef() = nullptr;
        GameData::SetEffectSeam(nullptr);  // no bar: rewards are credited at once
    }
}
