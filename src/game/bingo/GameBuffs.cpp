// The game panel's boosts (random awards, doubling, free daubs) and its cat timer.
#include <algorithm>
#include <cstdio>

#include "core/EvtCenter.h"
#include "core/TimerManager.h"
#include "core/Utils.h"
#include "data/ConfigMgr.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiTweens.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/GamePanel.h"
#include "state/GameData.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

namespace {

using Select = TableCell* (BaseBingoGame::*)(int);

// Every cell the select operation answers, cards in order, ids 1 ... 25.
std::vector<TableCell*> Cells(const std::vector<engine::Ref<BaseBingoGame>>& cards, Select select) {
    std::vector<TableCell*> out;
    for (auto& card : cards)
        if (card)
            for (int id = 1; id <= 25; ++id)
                if (TableCell* c = (card.get()->*select)(id)) out.push_back(c);
    return out;
}

// The i-th of n picks among `count` cells: in list order when there are no more cells than picks,
// otherwise a random position that no earlier pick took.
int PickPosition(int i, int n, int count, std::vector<int>& used) {
    int at = count == n ? i : GameData::RandWithOutArry(0, count, used);
    used[static_cast<size_t>(i)] = at;
    return at;
}

// Collect ids of the random-award boost, one set per use in turn.
constexpr int kRandomSets[3][3] = {{2, 2, 1}, {2, 2, 2}, {2, 2, 1}};

}  // namespace

void GamePanel::BindBuffFields(FieldBinder& b) {
    b("_slider", _slider);
    b.List("_buffIcons", _buffIcons);
    b("_buffBtn1", _buffBtn1);
    b("_buffBtn2", _buffBtn2);
    b("_buffBtn3", _buffBtn3);
    b("_catCutDownTxt", _catCutDownTxt);
    b("_catBtn", _catBtn);
}

void GamePanel::AwakeBuffs() {
    engine::Ref<engine::Button> buttons[] = {_buffBtn1, _buffBtn2, _buffBtn3};
    for (int k = 1; k <= 3; ++k)
        if (auto& btn = buttons[k - 1])
            btn->onClick += [k] { UIManager::Instance()->ShowByName("ItemTipsPanel", 10, {Value(k)}); };
    if (_catBtn) _catBtn->onClick += [this] { CatClick(); };
    EvtCenter::On(Evt::Buff, this, [this](const Payload& p) { BuffCall(p); });
    CatCutDown(30);
}

void GamePanel::DestroyBuffs() {
    TimerManager::CancelITimer(catCutDown);
    catCutDown = 0;
}

void GamePanel::LayoutBuffs() {
    // Two stacked cards leave the right-hand margin free: the boosts stand there, one above another.
    if (cardNum != 2) return;
    const engine::Vector2 at[] = {{435, 810}, {435, 610}, {435, 410}};
    engine::Ref<engine::Button> buttons[] = {_buffBtn1, _buffBtn2, _buffBtn3};
    for (int k = 0; k < 3; ++k)
        if (buttons[k])
            if (engine::GameObject* parent = buttons[k]->gameObject()->parent())
                parent->transform().anchoredPosition(at[k]);
}

// ---- boosts ----

void GamePanel::BuffCall(const Payload& p) {
    BuffClick(false, ArgAs<int>(p, 1, 0));
}

void GamePanel::BuffClick(bool isFree, int type) {
    (void)isFree;  // a free use was already counted by the tip panel
    CreatBuffs(type);
    curBuffProgress = 0;
    if (_slider) _slider->fillAmount(0);
    lastBuff = 0;
}

void GamePanel::CreatBuffs(int type) {
    switch (type) {
        case 1:
            CreatBuffRandom();
            break;
        case 2:
            CreatBuffDouble();
            break;
        case 3:
            CreatBuffBingo();
            break;
        default:
            break;
    }
}

void GamePanel::CheckBuff() {
    // Any id but 0 is a pending offer: ids are random 64-bit values, negative half the time.
    if (!_slider || _slider->fillAmount() < 1 || lastBuff != 0) return;
    UIManager::Instance()->ShowByName("ItemTipsPanel", 10, {Value(curBuff)});
    lastBuff = Utils::GenerateId();
}

void GamePanel::ResfreshBuffs(int progress) {
    (void)progress;
}

void GamePanel::FlyBuffs(int type, engine::GameObject* target, Action callback) {
    if (auto* audio = AudioManager::Instance()) audio->PlayEffect("buff");
    engine::GameObject* fly =
        Utils::LoadResIns("Prefab/Fly_Buff_" + std::to_string(type), gameObject()->parent());
    if (!fly || !target) {  // nothing to show: the boost still takes effect
        if (fly) engine::Destroy(fly);
        if (callback) callback();
        return;
    }
    fly->SetActive(true);
    size_t k = static_cast<size_t>(type);
    if (k < _buffIcons.size() && _buffIcons[k])
        fly->transform().position(_buffIcons[k]->transform().position());
    engine::Ref<engine::GameObject> flyRef(fly);
    engine::DOMove(fly->transform(), target->transform().position(), 0.75f).OnComplete([flyRef, callback] {
        if (callback) callback();
        // The picture fades on its cell a moment longer, then goes.
        if (auto* picture = flyRef ? flyRef->GetComponent<engine::Image>() : nullptr)
            engine::DOFade(*picture, 0, 0.75f);
        engine::DOTween::MakeSequence().AppendInterval(0.75f).AppendCallback([flyRef] {
            if (flyRef) engine::Destroy(flyRef.get());
        });
    });
}

void GamePanel::CreatBuffRandom() {
    auto cells = Cells(_baseGame, &BaseBingoGame::SelectNoneCell);
    int count = static_cast<int>(cells.size());
    int n = std::min(3, count);
    const int* set = kRandomSets[std::clamp(randBuffType, 0, 2)];
    randBuffType = (randBuffType + 1) % 3;
    std::vector<int> used(3, -1);
    engine::Ref<GamePanel> self(this);
    for (int i = 0; i < n; ++i) {
        TableCell* cell = cells[static_cast<size_t>(PickPosition(i, n, count, used))];
        int id = set[i];
        // The drawn amount is not used: the draw only says whether this award may be placed now.
        if (!GameData::GetSingleAward(id)) continue;
        engine::Ref<TableCell> target(cell);
        FlyBuffs(1, cell->gameObject(), [self, target, id] {
            // A cell daubed or given an award while the boost flew keeps what it has.
            if (!self || !target || target->IsBingo() || target->AwardConfig()) return;
            target->AwardConfig(ConfigMgr::Instance()->GetConfig<CollectConfig>(id));
            if (target->AwardConfig())
                target->_awardCount = id == 1 ? self->cellFixedDlAward : self->cellFixedGoldAward;
        });
    }
}

void GamePanel::CreatBuffDouble() {
    auto cells = Cells(_baseGame, &BaseBingoGame::SelectCanDoubleCell);
    int count = static_cast<int>(cells.size());
    int n = std::min(3, count);
    std::vector<int> used(3, -1);
    int dollars = 0;
    engine::Ref<GamePanel> self(this);
    for (int j = 0; j < n; ++j) {
        TableCell* cell = cells[static_cast<size_t>(PickPosition(j, n, count, used))];
        // At most two dollar cells are doubled per use.
        if (cell->AwardConfig()->id() == 1 && ++dollars > 2) continue;
        int level = cell->Double() + 1;
        engine::Ref<TableCell> target(cell);
        FlyBuffs(2, cell->gameObject(), [self, target, level] {
            if (!self || !target || target->IsBingo()) return;  // already paid
            target->Double(level);
        });
    }
}

void GamePanel::CreatBuffBingo() {
    // Two different cells while two are left: one cell daubed twice would pay its award twice.
    std::vector<TableCell*> picked;
    engine::Ref<GamePanel> self(this);
    for (int t = 0; t < 2; ++t) {
        auto cells = Cells(_baseGame, &BaseBingoGame::SelectCanBingoCell);
        std::erase_if(
            cells, [&](TableCell* c) { return std::find(picked.begin(), picked.end(), c) != picked.end(); });
        if (cells.empty()) break;
        TableCell* cell =
            cells[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(cells.size())))];
        picked.push_back(cell);
        engine::Ref<TableCell> target(cell);
        FlyBuffs(3, cell->gameObject(), [self, target] {
            // The player may have daubed it while the boost flew.
            if (!self || !target || target->IsBingo()) return;
            target->CellBingo(true);
        });
    }
}

// ---- cat timer ----

void GamePanel::CatCutDown(int time) {
    engine::Ref<GamePanel> self(this);
    auto showCat = [self](bool on, const char* text) {
        if (self->_catBtn) self->_catBtn->gameObject()->SetActive(on);
        if (text && self->_catCutDownTxt) self->_catCutDownTxt->text(text);
    };
    auto tick = [self](int x) {
        if (!self || !self->_catBtn || !self->_catBtn->gameObject()->activeSelf() || !self->_catCutDownTxt)
            return;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d:%02d", x / 60, x % 60);
        self->_catCutDownTxt->text(buf);
    };
    auto end = [self, time, showCat] {
        if (!self) return;
        TimerManager::CancelITimer(self->catCutDown);
        if (GameData::CheckAdLimit(50)) {
            showCat(false, nullptr);
            return;
        }
        switch (time) {
            case 30:
                showCat(true, "02:00");
                self->CatCutDown(120);
                break;
            case 59:
                showCat(true, "01:00");
                self->CatCutDown(60);
                break;
            case 60:
            case 120:
                showCat(false, nullptr);
                self->CatCutDown(59);
                break;
            default:
                break;
        }
    };
    catCutDown = TimerManager::AddTimerEvent(1, tick, end, time);
}

void GamePanel::CatClick() {
    UIManager::Instance()->ShowByName("CatPanel", 5);
    TimerManager::CancelITimer(catCutDown);
    if (_catBtn) _catBtn->gameObject()->SetActive(false);
    CatCutDown(59);
}
