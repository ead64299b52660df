#include "game/bonus/DLTurntablePanel.h"

#include <cstdio>
#include <string>

#include "core/EvtCenter.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "services/ADS.h"
#include "state/GameData.h"
#include "ui/SmallPanels.h"
#include "ui/UIManager.h"

BINGO_REGISTER_COMPONENT(DLTurntablePanel);

namespace {
// The video's tag: a wheel spin.
constexpr int kVideoTag = 7;
// Degrees between cells, and the seven whole turns the wheel makes before it stops.
constexpr float kCellDegrees = 45, kTurns = 2520;

std::string F2(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}
// "x" and the factor in its shortest form: x4, x1.5.
std::string Factor(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "x%g", static_cast<double>(v));
    return buf;
}
}  // namespace

void DLTurntablePanel::BindFields(FieldBinder& b) {
    b("_table", _table);
    b("_adgoBtn", _adgoBtn);
    b("_noadgoBtn", _noadgoBtn);
    b("_closeBtn", _closeBtn);
    b("_dl", _dl);
    b.Optional("_adPanel", _adPanel);
}

void DLTurntablePanel::Awake() {
    MonoSingleton<DLTurntablePanel>::Awake();
    if (_table)
        for (size_t i = 0; i < _table->childCount(); ++i) _cells.emplace_back(_table->GetChild(i));
    if (_adgoBtn) _adgoBtn->onClick += [this] { AskVideo(); };
    if (_closeBtn) _closeBtn->onClick += [this] { ClosePanel(); };
    for (size_t i = 0; i < _cells.size() && i < rate.size(); ++i) {
        engine::GameObject* count = _cells[i] ? _cells[i]->Find("count") : nullptr;
        if (auto* txt = count ? count->GetComponent<engine::Text>() : nullptr) txt->text(Factor(rate[i]));
    }
}

void DLTurntablePanel::Init(const Args& args) {
    totalDL = args.empty() ? 0.f : static_cast<float>(ValueNumber(args[0]));
    ShowAmount(totalDL);
}

void DLTurntablePanel::Update() {
    // The ad service never has a video ready: the cover stays over the spin button.
    if (_noadgoBtn) _noadgoBtn->SetActive(true);
}

void DLTurntablePanel::AskVideo() {
    engine::Ref<DLTurntablePanel> self(this);
    if (ADS* ads = ADS::Instance())
        ads->ShowAD(AdPosition::Show_Vedio, kVideoTag, [self] {
            if (self) self->StartCoroutine(self->DORotate());
        });
}

int DLTurntablePanel::DrawStopCell() {
    int cell = key[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(key.size())))];
    if (GameData::Get(keys::FistDlTable) == 0) {
        cell = kFirstCell;
        GameData::Set(keys::FistDlTable, 1);
    }
    return cell;
}

engine::Routine DLTurntablePanel::DORotate() {
    // One spin a visit: a second completion while the wheel turns (or once it is paid) is ignored.
    if (spinning_ || closing_) co_return;
    spinning_ = true;
    SetLock(true);
    if (_table) _table->transform().localRotationZ(0);
    int cell = DrawStopCell();
    if (_table)
        engine::DORotate(_table->transform(), {0, 0, kCellDegrees * static_cast<float>(cell) - kTurns},
                         kSpinSeconds, engine::RotateMode::FastBeyond360);
    co_await engine::WaitForSeconds{kSpinSeconds};

    float m = rate[static_cast<size_t>(cell)];
    if (m == 0) m = 1;  // the x0 cell keeps the amount
    curValue = totalDL;
    totalDL = m * totalDL;
    engine::Ref<DLTurntablePanel> self(this);
    engine::DOTween::To([self] { return self ? self->curValue : 0.f; },
                        [self](float v) {
                            if (!self) return;
                            self->curValue = v;
                            self->ShowAmount(v);
                        },
                        totalDL, kCountSeconds)
        .SetLink(*this);
    co_await engine::WaitForSeconds{kShowSeconds};

    ShowAmount(totalDL);
    SetLock(false);
    spinning_ = false;
    ClosePanel();
}

void DLTurntablePanel::ClosePanel() {
    if (closing_) return;  // paid once, whatever asks twice in the frame it goes
    closing_ = true;
    GameData::PlayGetEffect(1, totalDL, nullptr, nullptr, true);
    DestorySelf();
}

void DLTurntablePanel::ShowAmount(float v) {
    if (_dl) _dl->text(F2(v));
}

void DLTurntablePanel::SetLock(bool on) {
    locked_ = on;
    UIManager* ui = UIManager::Instance();
    engine::GameObject* go = ui ? ui->FindUI<LockPanel>() : nullptr;
    if (auto* lock = go ? go->GetComponent<LockPanel>() : nullptr) on ? lock->Lock() : lock->UnLock();
}

void DLTurntablePanel::OnDestroy() {
    // Closed some other way while the wheel turned: the screen below must not stay locked.
    if (locked_) SetLock(false);
    EvtCenter::Emit(Evt::finish_roll, Args{});
}
