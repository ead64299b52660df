#include "game/bingo/GamePanel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "core/NumberFormat.h"
#include "core/TimerManager.h"
#include "data/ConfigMgr.h"
#include "data/DataError.h"
#include "engine/app/Resources.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/EndPanel.h"
#include "game/home/CommonAwardPanel.h"
#include "game/slots/SlotGame.h"
#include "game/slots/SpinBtnControl.h"
#include "services/ADS.h"
#include "state/GameData.h"
#include "ui/AudioManager.h"
#include "ui/SmallPanels.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(BallItem);
BINGO_REGISTER_COMPONENT(GamePanel);

// ---- rack ball ----

void BallItem::BindFields(FieldBinder& b) {
    b("_img", _img);
    b("_num", _num);
    b("_word", _word);
}

void BallItem::SetNumber(int type, int num) {
    if (_num) _num->text(std::to_string(num));
    if (num > 0 && _img)
        _img->sprite(engine::Resources::Load<engine::Sprite>("Texture/items/qiu" + std::to_string(type)));
    // Types 11 to 15 read entries 1 to 5 of ballWords. A type below 10 wraps round to a huge
    // size_t, fails the bounds test and leaves the word as it was.
    size_t w = static_cast<size_t>(type - 10);
    if (_word && w < ballWords.size()) _word->text(ballWords[w]);
}

// ---- game ----

int GamePanel::BallType(int n) {
    // Fifteen numbers share a type, tested by upper bound: 15 gives 11, 16 gives 12, 75 gives 15.
    if (n <= 15) return 11;
    if (n <= 30) return 12;
    if (n <= 45) return 13;
    if (n <= 60) return 14;
    return 15;
}

void GamePanel::BindFields(FieldBinder& b) {
    b.List("_group", _group);
    b("_callBallBtn", _callBallBtn);
    b.List("_ballItems", _ballItemObjs);
    b("_ballGroup", _ballGroup);
    b("_helpBtn", _helpBtn);
    b("_helpCloseBtn", _helpCloseBtn);
    b("_helpPanle", _helpPanle);
    b("_prizeBtn", _prizeBtn);
    b("_ballLeft", _ballLeft);
    b("_guide", _guide);
    b("_bgSkin", _bgSkin);
    b.Optional("guide", guide);
    BindBuffFields(b);
    BindBonusFields(b);
}

void GamePanel::ReadValues(const engine::Props& p) {
    for (int n = 1; n <= 4; ++n) {
        // Positions are kept per card count: cardPos2 holds the places used when two cards are
        // dealt. An absent key leaves its entry unset.
        std::string key = "cardPos" + std::to_string(n);
        if (p.Has(key)) cardPos_[n] = p.GetVector2s(key);
    }
    if (p.Has("cardScale")) cardScale_ = p.GetFloats("cardScale");
}

namespace {
// Every table a game and its bonuses read, whole, before the game changes anything (its guide, the
// cards it spends): a damaged one refuses the game as it opens rather than halfway through it.
void RequireGameTables() {
    auto* cfg = ConfigMgr::Instance();
    cfg->Require<BingoGameConfig>();
    cfg->Require<AwardConfig>();
    cfg->Require<CollectConfig>();
    cfg->Require<GoldConfig>();
    cfg->Require<DLConfig>();
    cfg->Require<LevelConfig>();
    cfg->Require<BoxConfig>();
    cfg->Require<CardCountConfig>();
    cfg->Require<TurntableConfig>();
    cfg->Require<SlotsGame1Config>();
    cfg->Require<PrizeConfig>();
    cfg->Require<PrizeServerConfig>();
    cfg->Require<ADRestriction>();
}
}  // namespace

void GamePanel::Awake() {
    // Play again opens the next game while the last one is still being destroyed: the newest is
    // the running one.
    m_Instance = this;
    try {
        RequireGameTables();
    } catch (const DataError& e) {
        UIManager::Instance()->Refuse(this, e);
        return;
    }
    _allTurntableConfig = ConfigMgr::Instance()->GetAllConfig<TurntableConfig>();
    _allConfig = ConfigMgr::Instance()->GetAllConfig<BingoGameConfig>();
    _bigonConfig.clear();
    for (size_t i = 5; i < 10 && i < _allConfig.size(); ++i) _bigonConfig.push_back(_allConfig[i]);
    _ballItems.clear();
    for (auto& go : _ballItemObjs) _ballItems.emplace_back(go ? go->GetComponent<BallItem>() : nullptr);

    if (_callBallBtn) _callBallBtn->onClick += [this] { CallBallClick(); };
    if (_helpBtn)
        _helpBtn->onClick += [this] {
            if (_helpPanle) _helpPanle->SetActive(true);
        };
    if (_helpCloseBtn)
        _helpCloseBtn->onClick += [this] {
            if (_helpPanle) _helpPanle->SetActive(false);
        };
    if (_prizeBtn)
        _prizeBtn->onClick += [] {
            UIManager::Instance()->ShowByName("PrizePanel", 5);
            Utils::AppFlyerEvent("Prize_click", "");
        };
    if (_adpanelBtn)
        _adpanelBtn->onClick += [] { ADS::Instance()->ShowAD(AdPosition::Show_Vedio, 7, nullptr); };
    if (_adpanelCloseBtn) _adpanelCloseBtn->onClick += [this] { CloseAdPanel(); };
    if (_spImg)
        _spImg->onClick += [this] {
            if (_spTips) _spTips->SetActive(true);
            HideSpTipsLater();
        };
    HideSpTipsLater();

    ShowBallLeft();
    // A new panel fills its numbers quietly: its restart line would claim a restart nobody asked for.
    FillCallBalls();
    EvtCenter::On(Evt::add_ball, this, [this](const Payload& p) { AddBallEvt(p); });
    EvtCenter::On(Evt::close_game, this, [this](const Payload& p) { CloseGame(p); });
    EvtCenter::On(Evt::currency_record, this, [this](const Payload& p) { CurrencyRecord(p); });
    EvtCenter::On(Evt::skin_change, this, [this](const Payload&) { SkinChange(); });
    EvtCenter::On(Evt::finish_turntable, this, [this](const Payload&) { FinishTurnTable(); });
    EvtCenter::On(Evt::add_key, this, [this](const Payload& p) { AddKey(p); });
    EvtCenter::On(Evt::add_score, this, [this](const Payload&) { AddScore(); });
    engine::Ref<GamePanel> self(this);
    keyListener_ = engine::EventSystem::AddKeyListener([self](engine::KeyCode key, const std::string& name) {
        if (self) self->OnKey(key, name);
    });

    if (auto* audio = AudioManager::Instance()) audio->PlayMusic("game_bgm");
    keyAmount = GameData::GetRanged(keys::KeyPieces, 0.0f, GameData::kMaxKeyPieces);
    RefreshKey();
    CreatGuide();
    AwakeBuffs();
    RefreshBoxProgress();
    SkinChange();
}

void GamePanel::OnDestroy() {
    engine::EventSystem::RemoveKeyListener(keyListener_);
    keyListener_ = 0;
    DestroyBuffs();
    // An id is stored for every tip timer and not dropped when the timer fires, so some of these
    // may already be over.
    for (int64_t id : tipsTimers_) TimerManager::CancelITimer(id);
    tipsTimers_.clear();
}

void GamePanel::CreatGuide() {
    if (GameData::Get(keys::CallBallGuide) != 0) return;
    GameData::Set(keys::CallBallGuide, 1);
    if (_guide) _guide->SetActive(true);
    engine::Ref<GamePanel> self(this);
    Utils::CheckGuide(3, _guide.get(), [self] {
        if (!self) return;
        if (self->_guide) self->_guide->SetActive(false);
        self->CallBallClick();
    });
}

void GamePanel::SkinChange() {
    if (_bgSkin) _bgSkin->sprite(engine::Resources::Load<engine::Sprite>(GameData::GetSkin(102)));
}

void GamePanel::ShowBallLeft() {
    if (_ballLeft) _ballLeft->text(std::to_string(ballCount));
}

void GamePanel::Init(const Args& args) {
    MonoSingleton<GamePanel>::Init(args);
    CurCallBigon.clear();
    _baseGame.clear();
    int g = GameData::GetRanged(keys::GameTime, 0, INT_MAX);
    GameData::Set(keys::GameTime, GameData::SaturatedAdd(g, 1));
    cardNum = ArgAs<int>(args, 0, 1);
    auto plays = ConfigMgr::Instance()->GetConfig<CardCountConfig>(cardNum);
    if (plays) {
        const auto& dl = plays->cell_dollars();
        if (!dl.empty()) cellFixedDlAward = dl[std::min(static_cast<size_t>(std::max(g, 0)), dl.size() - 1)];
        cellFixedGoldAward = plays->cell_coins();
    }
    Utils::AppFlyerEvent("tap_game", "num," + std::to_string(cardNum));
    GameData::lastGold = 0;
    GameData::lastDL = 0;
    GameData::lastKey = 0;
    GameData::Hp(GameData::Hp() - cardNum);

    if (!plays) {
        engine::Debug::LogError("no CardCountConfig record for " + std::to_string(cardNum) + " cards");
        return;
    }
    if (cardNum < 1 || cardNum >= static_cast<int>(_group.size()) || !_group[cardNum]) {
        engine::Debug::LogError("no card container for " + std::to_string(cardNum) + " cards");
        return;
    }
    auto tpl = engine::Resources::Load<engine::GameObject>("UI/GameItems/card");
    if (!tpl) {
        engine::Debug::LogError("no card template UI/GameItems/card");
        return;
    }
    _group[cardNum]->SetActive(true);
    const auto& pos = cardPos_[cardNum];
    float scale = static_cast<size_t>(cardNum) < cardScale_.size() ? cardScale_[cardNum] : 1.0f;
    for (int i = 0; i < cardNum; ++i) {
        engine::GameObject* go = engine::Instantiate(*tpl, _group[cardNum].get());
        go->SetActive(true);
        if (static_cast<size_t>(i) < pos.size()) go->transform().anchoredPosition(pos[i]);
        go->transform().localScale({scale, scale, 1});
        auto* card = go->GetComponent<BaseBingoGame>();
        if (!card) continue;
        InitBaseGame(*card, i, maxBingoTime[static_cast<size_t>(cardNum)]);
        _baseGame.emplace_back(card);
    }
    RandCellAward(11);
    LayoutBuffs();
}

void GamePanel::InitBaseGame(BaseBingoGame& scr, int index, int max) {
    scr.InitTable(index, max);
}

void GamePanel::RandCellAward(int count) {
    std::vector<TableCell*> free;
    for (auto& card : _baseGame)
        if (card)
            for (int id = 1; id <= 25; ++id)
                if (TableCell* c = card->SelectNoneCell(id)) free.push_back(c);
    int n = std::min(count, static_cast<int>(free.size()));
    // Holds the positions already taken, padded with -1, which is no valid position. The draw
    // avoids them, so two awards never share a cell.
    std::vector<int> picked(static_cast<size_t>(count), -1);
    for (int i = 0; i < n; ++i) {
        int at = GameData::RandWithOutArry(0, static_cast<int>(free.size()), picked);
        picked[static_cast<size_t>(i)] = at;
        auto award = GameData::GetRandomAward(1);
        // A draw without an award uses up its turn, so fewer than n cells may end up with one.
        if (!award) continue;
        TableCell* cell = free[static_cast<size_t>(at)];
        cell->AwardConfig(ConfigMgr::Instance()->GetConfig<CollectConfig>(award->collectId));
        // Gold and dollar cells take the amounts fixed for the game, so cells of one kind start
        // out equal; other awards keep the cell's default count.
        if (award->collectId == 2) cell->_awardCount = cellFixedGoldAward;
        if (award->collectId == 1) cell->_awardCount = cellFixedDlAward;
    }
}

void GamePanel::CallBallClick() {
    if (guide) {
        engine::Destroy(guide.get());
        guide = nullptr;
        if (_guide) _guide->SetActive(false);
    }
    if (callInteval) return;
    if (ballCount > 0) {
        --ballCount;
        ShowBallLeft();
        callInteval = true;
        // The key tip sits over the rack's empty slots at the start: the first call takes them.
        if (_spTips) _spTips->SetActive(false);
        CallBall();
    } else {
        UIManager::Instance()->Show<AddBallPanel>(5);
    }
}

std::vector<int> GamePanel::SelectCanBingoCellNumber(int column) {
    // Numbers are not made unique: one that two cards offer is listed twice and is twice as likely
    // in CallBall's draw.
    std::vector<int> numbers;
    for (auto& card : _baseGame) {
        if (!card) continue;
        for (int id : card->SelectCanBingoColumn(column))
            if (TableCell* c = card->SelectCanBingoCell(id)) numbers.push_back(c->Number());
    }
    return numbers;
}

void GamePanel::CallBall() {
    if (leftCallBalls.empty()) {
        EndGame();
        return;
    }
    int d = GameData::Get(keys::GameDays);
    int r = engine::Random::Range(1, 10001);
    int candidate = 0;
    int sum = 0;
    for (size_t c = 0; c < _bigonConfig.size(); ++c) {
        const auto& rec = *_bigonConfig[c];
        sum += d < 8 ? rec.odds_ball() : rec.odds();
        if (r > sum) continue;
        const auto& numbers = rec.ball_numbers();
        if (!numbers.empty())
            candidate =
                numbers[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(numbers.size())))];
        if (rec.id() != 0) {
            auto can = SelectCanBingoCellNumber(static_cast<int>(c));
            if (!can.empty())
                candidate = can[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(can.size())))];
        }
        break;
    }
    if (candidate == 0 || !leftCallBalls.count(candidate)) {
        bool found = false;
        for (int i = 0; i < 200 && !found; ++i) {
            candidate = engine::Random::Range(1, 76);
            found = leftCallBalls.count(candidate) != 0;
        }
        if (!found) candidate = leftCallBalls.begin()->first;
    }
    leftCallBalls.erase(candidate);
    if (static_cast<size_t>(ballIndex) < _ballItems.size() && _ballItems[static_cast<size_t>(ballIndex)])
        _ballItems[static_cast<size_t>(ballIndex)]->SetNumber(BallType(candidate), candidate);
    CurCallBigon.push_back(candidate);
    if (CurCallBigon.size() >= 5) CurCallBigon.erase(CurCallBigon.begin());
    if (candidate >= 1 && candidate <= 75)
        if (auto* audio = AudioManager::Instance()) audio->PlayEffect(std::to_string(candidate));
    EvtCenter::Emit(Evt::call_ball, Args{});

    if (!_ballGroup) {
        callInteval = false;
        return;
    }
    auto& rt = _ballGroup->transform();
    float x = rt.anchoredPosition().x;
    engine::Ref<GamePanel> self(this);
    engine::DOAnchorPosX(rt, x + 181, 0.3f).SetEase(engine::Ease::OutBack).OnComplete([self] {
        if (!self) return;
        self->callInteval = false;
        if (self->ballIndex < 4) {
            ++self->ballIndex;
            return;
        }
        auto& items = self->_ballItems;
        if (items.empty()) return;
        if (items[0]) items[0]->gameObject()->SetAsFirstSibling();
        auto& group = self->_ballGroup->transform();
        group.anchoredPosition({group.anchoredPosition().x - 181, group.anchoredPosition().y});
        std::rotate(items.begin(), items.begin() + 1, items.end());
    });
}

void GamePanel::AddBallEvt(const Payload& p) {
    // A missing count reads as 0 and ends the game, as a declined offer does.
    int n = ArgAs<int>(p, 0, 0);
    if (n <= 0) {
        EndGame();
        return;
    }
    // Set rather than added: the offer is made when the count is already 0.
    ballCount = n;
    ShowBallLeft();
}

void GamePanel::CurrencyRecord(const Payload& p) {
    if (!p || p->empty()) return;
    int id = ArgAs<int>(p, 0, 0);
    double amount = p->size() > 1 ? ValueNumber((*p)[1]) : 0;
    if (id == 1) GameData::lastDL += static_cast<float>(amount);
    // Each amount is cut to a whole number before it is added, so two records of 1.5 count as 2.
    if (id == 2) GameData::lastGold += static_cast<int>(amount);
}

void GamePanel::EndGame() {
    engine::Debug::Log("游戏结束！");
    // The game can end by a declined offer, by finished cards or by a lack of numbers; the search
    // keeps a second summary from opening.
    if (!UIManager::Instance()->FindUI<EndPanel>())
        UIManager::Instance()->Show<EndPanel>(5, {Value(cardNum)});
}

void GamePanel::CloseGame(const Payload& p) {
    if (!p) UIManager::Instance()->ShowByName("HomePanel", 1);
    DestorySelf();
}

void GamePanel::RestartGame() {
    engine::Debug::Log("重新开始游戏");
    FillCallBalls();
}

void GamePanel::FillCallBalls() {
    leftCallBalls.clear();
    for (int n = 1; n <= 75; ++n) leftCallBalls[n] = n;
}

void GamePanel::NextTask() {
    if (gameTask.empty()) return;
    // Copied because a running task may change the queue and destroy the stored function under
    // itself. The second test for empty covers a task that clears the queue.
    auto task = gameTask.front();
    task();
    if (!gameTask.empty()) gameTask.erase(gameTask.begin());
}

// Escape closes the help page while that is open; otherwise the panel names no button for it.
engine::Button* GamePanel::EscapeButton() const {
    return _helpPanle && _helpPanle->activeSelf() ? _helpCloseBtn.get() : nullptr;
}

engine::GameObject* GamePanel::DefaultFocus() const {
    if (_helpPanle && _helpPanle->activeSelf()) return ObjectOf(_helpCloseBtn);
    if (_slotGame && _slotGame->activeInHierarchy() && _slotGameSrc && _slotGameSrc->spinBtn())
        if (engine::Button* spin = _slotGameSrc->spinBtn()->spinButton()) return spin->gameObject();
    if (_adpanel && _adpanel->activeInHierarchy()) return ObjectOf(_adpanelCloseBtn);
    return ObjectOf(_callBallBtn);
}

void GamePanel::OnKey(engine::KeyCode key, const std::string& name) {
    auto* ui = UIManager::Instance();
    if (key == engine::KeyCode::Other && name == "Space") {
        if (auto* lockGo = ui->FindUI<LockPanel>())
            if (auto* lock = lockGo->GetComponent<LockPanel>();
                lock && lock->_lock && lock->_lock->activeInHierarchy())
                return;  // a line is being paid
        if (ui->FindUI<EndPanel>() || ui->FindUI<AddBallPanel>()) return;
        if (_helpPanle && _helpPanle->activeSelf()) return;
        // Space is a tap on the call button: a dialog over the game (the prize center, a scratch
        // card, the shop) keeps it, as it keeps a finger's.
        if (_callBallBtn) engine::EventSystem::ClickObject(*_callBallBtn->gameObject());
    }
}

// ---- bonus flow ----

namespace {

bool Shown(const engine::Ref<engine::GameObject>& go) {
    return go && go->activeSelf();
}

void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void Lock(bool on) {
    auto* ui = UIManager::Instance();
    if (auto* go = ui ? ui->FindUI<LockPanel>() : nullptr)
        if (auto* lock = go->GetComponent<LockPanel>()) on ? lock->Lock() : lock->UnLock();
}

void PlaySound(const char* name) {
    if (auto* audio = AudioManager::Instance()) audio->PlayEffect(name);
}

void ShowAward(const CommonAward& award, const char* source) {
    UIManager::Instance()->Show<CommonAwardPanel>(
        10, {Value(std::any(std::vector<CommonAward>{award})), Value(std::string(source))});
}

// The box bar's steps at a third and two thirds of the level's total, as the floats the saved step
// ("LastBoxProgress") holds.
constexpr float kFirstStep = 0.33333334f;
constexpr float kSecondStep = 0.6666667f;
// The wheel record shown when a drawn prize cannot be paid: the no-win segment.
constexpr size_t kFallbackSegment = 11;

}  // namespace

void GamePanel::BindBonusFields(FieldBinder& b) {
    b("_turntable", _turntable);
    b("_wheel", _wheel);
    b("_wheelPosition", _wheelPosition);
    b.List("_turntableItems", _turntableItems);
    b("_ef", _ef);
    b("_adpanel", _adpanel);
    b("_adpanelCloseBtn", _adpanelCloseBtn);
    b("_adpanelBtn", _adpanelBtn);
    b("_noadBtn", _noadBtn);
    b.List("_keys", _keyObjs);
    b("_spKey", _spKey);
    b("_spImg", _spImg);
    b("_spTips", _spTips);
    b("_boxSlider", _boxSlider);
    b.List("_boxOn", _boxOn);
    b.List("_boxOff", _boxOff);
    b("_slotGame", _slotGame);
    b("_slotGameSrc", _slotGameSrc);
    _keys.clear();
    for (auto& go : _keyObjs) _keys.emplace_back(go ? go->GetComponent<engine::Image>() : nullptr);
}

void GamePanel::OpenSlotGame(int times, bool _isScratch) {
    // Spins handed over while earlier ones are still pending add to them: a line paid during the
    // treasure box's wait would otherwise take the earlier line's spins away.
    isScratch = isScratch || _isScratch;
    // The max drops a negative leftover: -1 pending and 2 new give 2, not 1.
    slotTimes = std::max(slotTimes, 0) + times;
    // A line of another card can be paid while a spin runs; the flow goes on when that spin is over
    // (re-entering it now would unlock the spin button mid-spin).
    if (spinLock) return;
    CheckNextState();
}

// Starts just one pending bonus and returns; the rest waits until something calls this again, as
// FinishTurnTable and CloseAdPanel do. The treasure box comes first, then the scratch game, the
// spins and the wheel.
void GamePanel::CheckNextState() {
    for (;;) {
        // Hidden on every pass and shown again only if spins turn out to be next.
        SetShown(_slotGame, false);
        // Once the summary is up, bonuses still pending are not started.
        if (UIManager::Instance()->FindUI<EndPanel>()) return;
        if (OpenBox()) return;
        if (!isScratch) {
            if (slotTimes <= 0) {
                if (!isTurntabel) {
                    CheckFinish();
                    return;
                }
                // Cleared before the wheel opens, so the next pass does not open it again for the
                // same win.
                isTurntabel = false;
                OpenTurnTable(1);
                return;
            }
            // Frees the machine for the next spin; DoSpin raises the lock again.
            spinLock = false;
            SetShown(_slotGame, true);
            return;
        }
        // Cleared before the organic test, so the continue goes on to the spins instead of coming
        // back here.
        isScratch = false;
        if (GameData::IsOrganic()) continue;  // no scratch game for organic players
        UIManager::Instance()->ShowByName("ScratchPanel", 5);
        return;
    }
}

void GamePanel::CheckFinish() {
    if (_baseGame.empty()) return;
    // A card whose last line is still on its way (a spin of another card ended in that pause) has
    // spins to give: its hand-off runs this check again once they are pending.
    for (auto& card : _baseGame)
        if (card && (!card->IsFinish || card->spinsOwed > 0)) return;
    EndGame();
}

void GamePanel::DoSpin() {
    if (spinLock) return;
    if (slotTimes <= 0) {
        SetShown(_slotGame, false);
        return;
    }
    // Counted off before the machine starts, so the flow sees only the spins still to come when
    // this one is over.
    --slotTimes;
    spinLock = true;
    if (_slotGameSrc)
        _slotGameSrc->SpinBtnClick();
    else
        engine::Debug::LogError("GamePanel: no slot machine to spin");
}

void GamePanel::FinishTurnTable() {
    // Lowered first because OpenSlotGame leaves the flow alone while it is up. The lines are
    // cleared last, after the next bonus has been started.
    spinLock = false;
    CheckNextState();
    ClearLines();
}

void GamePanel::ClearLines() {
    for (auto& card : _baseGame)
        if (card)
            for (int id = 1; id <= 25; ++id) card->ClearBingoLine(id);
}

void GamePanel::CloseAdPanel() {
    SetShown(_adpanel, false);
    spinLock = false;
    CheckNextState();
    ClearLines();
}

void GamePanel::Update() {
    if (Shown(_adpanel) && _noadBtn) _noadBtn->SetActive(!ADS::Instance()->IsLoaded(AdPosition::Show_Vedio));
}

// ---- keys ----

void GamePanel::AddKey(const Payload& p) {
    bool given = p && !p->empty();
    float a = given ? static_cast<float>(ValueNumber((*p)[0])) : 0.0f;
    // A piece flies to the key slot when it lands on a count of whole keys.
    if ((!given || a < 10) && keyAmount != 0 && static_cast<long>(std::floor(keyAmount)) % 10 == 0) {
        auto tpl = engine::Resources::Load<engine::GameObject>("Prefab/Fly_SP");
        int k = std::clamp(static_cast<int>(std::floor((a + keyAmount) / 10)) - 1, 0, 2);
        engine::GameObject* slot = keySlot(static_cast<size_t>(k));
        if (tpl && _spImg && slot) {
            engine::GameObject* fly = engine::Instantiate(*tpl, gameObject());
            fly->SetActive(true);
            fly->transform().position(_spImg->transform().position());
            engine::Ref<engine::GameObject> flyRef(fly);
            engine::DOMove(fly->transform(), slot->transform().position(), 0.75f).OnComplete([flyRef] {
                engine::DOTween::MakeSequence().AppendInterval(1.75f).AppendCallback([flyRef] {
                    if (flyRef) engine::Destroy(flyRef.get());
                });
            });
        }
    }
    keyAmount += a;
    GameData::Set(keys::KeyPieces, keyAmount);
    GameData::lastKey += a;
    RefreshKey();
}

void GamePanel::RefreshKey() {
    // With 27 pieces the first two key pictures are full, the third is empty and the counter reads
    // 7.
    int whole = static_cast<int>(std::floor(keyAmount / 10));
    for (size_t i = 0; i < _keys.size(); ++i)
        if (_keys[i]) _keys[i]->fillAmount(whole >= static_cast<int>(i) + 1 ? 1.0f : 0.0f);
    if (_spKey) _spKey->text(std::to_string(static_cast<long>(std::floor(keyAmount)) % 10));
}

void GamePanel::HideSpTipsLater() {
    // The timer holds the tip itself, so hiding it does not depend on the panel.
    engine::Ref<engine::GameObject> tips = _spTips;
    tipsTimers_.push_back(TimerManager::AddTimerEvent(
        3,
        [tips](int) {
            if (tips) tips->SetActive(false);
        },
        nullptr, 1));
}

bool GamePanel::OpenBox() {
    // Asked again while the box is on its way (a second line routine handing over its spins), the
    // answer stays yes: one opening, one price.
    if (openingBox_) return true;
    // Thirty pieces, three whole keys, buy one box. It waits while the wheel is up or a box is
    // already open.
    if (keyAmount >= 30 && !Shown(_turntable) && !UIManager::Instance()->FindUIByName("TreasureBoxPanel")) {
        StartCoroutine(OpenTreasure());
        return true;
    }
    return false;
}

engine::Routine GamePanel::OpenTreasure() {
    openingBox_ = true;
    Lock(true);
    co_await engine::WaitForSeconds{1.2};
    // A card still paying its lines keeps the lock; it lifts it when it is done.
    if (BaseBingoGame::PayingLinesRunning() == 0) Lock(false);
    openingBox_ = false;
    keyAmount -= 30;
    GameData::Set(keys::KeyPieces, keyAmount);
    RefreshKey();
    auto* ui = UIManager::Instance();
    if (!ui->FindUIByName("TreasureBoxPanel") && !ui->ShowByName("TreasureBoxPanel", 10))
        engine::Debug::LogError("GamePanel: the treasure box could not be shown");
}

// ---- box bar ----

void GamePanel::AddScore() {
    float p = GameData::Get(keys::BoxProgress);
    int L = GameData::Get(keys::BoxLevel);
    float t = GameData::Get(keys::LastBoxProgress, kFirstStep);
    auto c = ConfigMgr::Instance()->GetConfig<BoxConfig>(L);
    if (!c || !(c->total_score() > 0)) {
        engine::Debug::LogError("BoxConfig has no usable level " + std::to_string(L));
        return;
    }
    p += c->per_score();
    GameData::Set(keys::BoxProgress, p);
    if (p / c->total_score() >= t) {
        GameData::Set(keys::LastBoxProgress, std::min(2 * t, 1.0f));
        if (engine::Random::Range(0, 100) < 41)
            ShowAward(GetBoxAward(L), "AddScore");
        else
            isTurntabel = true;  // given by the bonus flow
        if (t >= 1) {
            GameData::Set(keys::LastBoxProgress, kFirstStep);
            GameData::Set(keys::BoxProgress, 0.0f);
            if (ConfigMgr::Instance()->GetConfig<BoxConfig>(L + 1)) GameData::Set(keys::BoxLevel, L + 1);
        }
    }
    RefreshBoxProgress();
}

void GamePanel::RefreshBoxProgress() {
    auto c = ConfigMgr::Instance()->GetConfig<BoxConfig>(GameData::Get(keys::BoxLevel));
    float total = c ? c->total_score() : 0;
    float f = total > 0 ? GameData::Get(keys::BoxProgress) / total : 0;
    if (_boxSlider) _boxSlider->fillAmount(f);
    const float steps[] = {kFirstStep, kSecondStep, 1.0f};
    for (size_t i = 0; i < 3; ++i) {
        bool ahead = f < steps[i];
        if (i < _boxOff.size()) SetShown(_boxOff[i], ahead);
        if (i < _boxOn.size()) SetShown(_boxOn[i], !ahead);
    }
}

CommonAward GamePanel::GetBoxAward(int id) {
    if (auto c = ConfigMgr::Instance()->GetConfig<BoxConfig>(id)) {
        // Drawn against a running sum, as in CallBall; a roll above the whole sum falls through to
        // the consolation award.
        int r = engine::Random::Range(1, 10001);
        int sum = 0;
        const auto& odds = c->odds();
        for (size_t i = 0; i < odds.size(); ++i) {
            sum += odds[i];
            if (r > sum) continue;
            // The id and amount lists may be shorter than the odds; a missing entry reads as 0.
            int cid = i < c->collect_ids().size() ? c->collect_ids()[i] : 0;
            CommonAward award(cid, i < c->cout().size() ? c->cout()[i] : 0.0f, 0);
            bool payable = true;
            if (cid == 5 || cid == 6 || cid == 7) {
                // For these ids the configured amount is always replaced, while gold and dollars
                // are computed only when the record gives no positive amount.
                award.count = static_cast<float>(GameData::GetYmxAward(cid));
                payable = award.count > 0;
            } else if (cid == 2 && award.count <= 0) {
                award.count = GameData::GetGoldAward();
            } else if (cid == 1 && award.count <= 0) {
                award.count = GameData::GetDlAward();
            }
            if (payable && (cid == 1 || cid == 2) && GameData::IsLimit(cid)) payable = false;
            if (payable && !GameData::CanbeCollect(cid)) payable = false;
            if (payable) return award;
            // Only the drawn entry is tried: if it cannot be paid, the consolation award follows,
            // not the next entry.
            break;
        }
    }
    // Nothing to give from the box: one card or one key piece.
    return engine::Random::Range(0, 100) <= 50 ? CommonAward(9, 1, 0) : CommonAward(10, 1, 0);
}

// ---- wheel ----

void GamePanel::OpenTurnTable(int times) {
    if (!_turntable || !_wheelPosition) {
        engine::Debug::LogError("GamePanel: no wheel in the template");
        return;
    }
    if (Shown(_turntable)) {
        TurntableTimes += times;
        StartCoroutine(DoTableRotate());
        return;
    }
    TurntableTimes = times;
    _turntable->SetActive(true);
    auto& pos = _wheelPosition->transform();
    pos.anchoredPosition({0, 0});
    for (size_t j = 0; j < _turntableItems.size() && j < _allTurntableConfig.size(); ++j) {
        if (!_turntableItems[j]) continue;
        const auto& rec = *_allTurntableConfig[j];
        if (auto* iconGo = _turntableItems[j]->Find("icon"))
            if (auto* icon = iconGo->GetComponent<engine::Image>()) {
                icon->spritePath(rec.icon_path().value_or(""));
                icon->SetNativeSize();
                const auto& s = rec.localScale();
                if (s.size() >= 3) iconGo->transform().localScale({s[0], s[1], s[2]});
            }
        if (auto* numGo = _turntableItems[j]->Find("num"))
            if (auto* num = numGo->GetComponent<engine::Text>()) num->text(TurntableLabel(rec));
    }
    engine::Ref<GamePanel> self(this);
    // A quick slide in, then a moment for the player to see the prizes before it turns (the wheel
    // starts turning when it always has: the game's pace stays the same).
    engine::DOAnchorPosY(pos, 1133, kWheelSlideSeconds).SetEase(engine::Ease::OutCubic);
    auto seq = engine::DOTween::MakeSequence();
    seq.AppendInterval(kWheelArriveSeconds).AppendCallback([self] {
        if (self) self->StartCoroutine(self->DoTableRotate());
    });
    seq.SetLink(*this);
}

std::string GamePanel::TurntableLabel(const TurntableConfig& rec) {
    if (rec.cout() > 0) return "x " + Utils::NumberFormat(rec.cout(), true, false);
    // A dollar segment pays an amount drawn when it wins: it shows the most that draw can give
    // (the whole range does not fit a segment in letters a player can read).
    if (rec.collect_id() == 1)
        if (auto cents = GameData::DlAwardCents())
            return "\u2264 $" + Utils::NumberFormat(cents->second / 100.0, true, false);
    return "";
}

std::shared_ptr<const TurntableConfig> GamePanel::GetTurntableAward() {
    // The fallback is read by its fixed place, so the table needs at least twelve records; a
    // shorter one gives its last record.
    if (_allTurntableConfig.size() <= kFallbackSegment) {
        engine::Debug::LogError("TurntableConfig needs twelve records");
        return _allTurntableConfig.empty() ? nullptr : _allTurntableConfig.back();
    }
    std::shared_ptr<const TurntableConfig> chosen;
    int sum = 0;
    for (const auto& rec : _allTurntableConfig) {
        // A new roll against a growing sum means probability is not a plain share. With 2000, 2000
        // and 6000 the second record is reached in 80% of draws and then hit in 40%, which makes
        // 32%.
        int r = engine::Random::Range(1, 10001);  // afresh for every record
        sum += rec->probability();
        if (r <= sum) {
            chosen = rec;
            break;
        }
    }
    if (!chosen) return _allTurntableConfig[kFallbackSegment];
    int id = chosen->collect_id();
    // Dollars or gold at their limit turn into the no-win segment, so the wheel stops where
    // nothing is promised.
    if ((id == 1 || id == 2) && GameData::IsLimit(id)) return _allTurntableConfig[kFallbackSegment];
    return chosen;
}

engine::Routine GamePanel::DoTableRotate() {
    if (_wheel) _wheel->transform().localRotationZ(0);
    SetShown(_adpanel, false);
    SetShown(_ef, false);
    // Counted off before the draw, so the test at the end sees the turns still to come.
    --TurntableTimes;
    auto w = GetTurntableAward();
    if (!w) co_return;
    auto fallback = _allTurntableConfig.size() > kFallbackSegment ? _allTurntableConfig[kFallbackSegment] : w;
    // Not rebuilt when w moves to the fallback below. The fallback record therefore needs
    // collect_id 0, which keeps this award from being shown.
    CommonAward award(w->collect_id(), w->cout(), 0);
    int id = w->collect_id();
    if (id == 6 || id == 7 || id == 8) {
        // The amount is settled before the wheel turns, because a prize with nothing to pay has to
        // change the segment it stops on.
        int n = GameData::GetYmxAward(id);
        if (n <= 0)
            w = fallback;
        else
            award.count = static_cast<float>(n);
    } else if ((id == 1 || id == 2) && w->cout() == 0) {
        float n = id == 1 ? GameData::GetDlAward() : GameData::GetGoldAward();
        if (n <= 0)
            w = fallback;
        else
            award.count = n;
    }
    if (!GameData::CanbeCollect(w->collect_id())) w = fallback;

    PlaySound("turntable");
    // 2520 is seven full turns, which do not change where the wheel stops: an angle of 90 ends at
    // -2430, the same position as 90.
    if (_wheel)
        engine::DOLocalRotate(_wheel->transform(), {0, 0, static_cast<float>(w->angle() - 2520)}, 5,
                              engine::RotateMode::FastBeyond360);
    // Matches the five seconds of the rotation; change both together, or _ef comes on before the
    // wheel stands still.
    co_await engine::WaitForSeconds{5};
    SetShown(_ef, true);
    co_await engine::WaitForSeconds{1.5};
    if (w->collect_id() != 0) {
        ShowAward(award, "BingoGame");
        PlaySound("turntable_reward");
    } else {
        // No award panel opens for this segment, so the event itself has to send the flow on
        // through FinishTurnTable.
        EvtCenter::Emit(Evt::finish_turntable, Args{});
    }
    // The wheel stays up while turns are left.
    if (TurntableTimes <= 0) {
        SetShown(_turntable, false);
        TurntableTimes = 0;
    }
}
