#include "game/bingo/GamePanel.h"

#include <algorithm>

#include "core/EvtCenter.h"
#include "core/Utils.h"
#include "data/ConfigMgr.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/EndPanel.h"
#include "state/GameData.h"
#include "ui/AudioManager.h"
#include "ui/SmallPanels.h"
#include "ui/UIManager.h"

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
    size_t w = static_cast<size_t>(type - 10);
    if (_word && w < ballWords.size()) _word->text(ballWords[w]);
}

// ---- game ----

int GamePanel::BallType(int n) {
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
}

void GamePanel::ReadValues(const engine::Props& p) {
    for (int n = 1; n <= 4; ++n) {
        std::string key = "cardPos" + std::to_string(n);
        if (p.Has(key)) cardPos_[n] = p.GetVector2s(key);
    }
    if (p.Has("cardScale")) cardScale_ = p.GetFloats("cardScale");
}

void GamePanel::Awake() {
    // Play again opens the next game while the last one is still being destroyed: the newest is
    // the running one.
    m_Instance = this;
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

    ShowBallLeft();
    RestartGame();
    EvtCenter::On(Evt::add_ball, this, [this](const Payload& p) { AddBallEvt(p); });
    EvtCenter::On(Evt::close_game, this, [this](const Payload& p) { CloseGame(p); });
    EvtCenter::On(Evt::currency_record, this, [this](const Payload& p) { CurrencyRecord(p); });
    EvtCenter::On(Evt::skin_change, this, [this](const Payload&) { SkinChange(); });
    EvtCenter::On(Evt::finish_turntable, this, [this](const Payload&) { FinishTurnTable(); });
    EvtCenter::On(Evt::add_key, this, [this](const Payload& p) { AddKey(p); });
    engine::Ref<GamePanel> self(this);
    keyListener_ = engine::EventSystem::AddKeyListener([self](engine::KeyCode key, const std::string& name) {
        if (self) self->OnKey(key, name);
    });

    if (auto* audio = AudioManager::Instance()) audio->PlayMusic("game_bgm");
    keyAmount = GameData::GetData<float>("Key", 0.0f);
    CreatGuide();
    AwakeBuffs();
    SkinChange();
}

void GamePanel::OnDestroy() {
    engine::EventSystem::RemoveKeyListener(keyListener_);
    keyListener_ = 0;
    DestroyBuffs();
}

void GamePanel::CreatGuide() {
    if (GameData::GetData<int>("CallBallGuide", 0) != 0) return;
    GameData::SetData<int>("CallBallGuide", 1);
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
    int g = GameData::GetData<int>("GameTime", 0);
    GameData::SetData<int>("GameTime", g + 1);
    cardNum = ArgAs<int>(args, 0, 1);
    cellFixedDlAward = cardNum == 4 ? 0.1f : cellDLAward[static_cast<size_t>(std::clamp(g, 0, 4))];
    Utils::AppFlyerEvent("tap_game", "num," + std::to_string(cardNum));
    GameData::lastGold = 0;
    GameData::lastDL = 0;
    GameData::lastKey = 0;
    GameData::Hp(GameData::Hp() - cardNum);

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
    std::vector<int> picked(static_cast<size_t>(count), -1);
    for (int i = 0; i < n; ++i) {
        int at = GameData::RandWithOutArry(0, static_cast<int>(free.size()), picked);
        picked[static_cast<size_t>(i)] = at;
        auto award = GameData::GetRandomAward(1);
        if (!award) continue;
        TableCell* cell = free[static_cast<size_t>(at)];
        cell->AwardConfig(ConfigMgr::Instance()->GetConfig<CollectConfig>(award->collectId));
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
        CallBall();
    } else {
        UIManager::Instance()->Show<AddBallPanel>(5);
    }
}

std::vector<int> GamePanel::SelectCanBingoCellNumber(int column) {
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
    int d = GameData::GetData<int>("GameDays", 1);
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
    int n = ArgAs<int>(p, 0, 0);
    if (n <= 0) {
        EndGame();
        return;
    }
    ballCount = n;
    ShowBallLeft();
}

void GamePanel::CurrencyRecord(const Payload& p) {
    if (!p || p->empty()) return;
    int id = ArgAs<int>(p, 0, 0);
    double amount = p->size() > 1 ? ValueNumber((*p)[1]) : 0;
    if (id == 1) GameData::lastDL += static_cast<float>(amount);
    if (id == 2) GameData::lastGold += static_cast<int>(amount);
}

void GamePanel::AddKey(const Payload& p) {
    float a = p && !p->empty() ? static_cast<float>(ValueNumber((*p)[0])) : 0.0f;
    keyAmount += a;
    GameData::SetData<float>("Key", keyAmount);
    GameData::lastKey += a;
}

void GamePanel::EndGame() {
    engine::Debug::Log("游戏结束！");
    if (!UIManager::Instance()->FindUI<EndPanel>())
        UIManager::Instance()->Show<EndPanel>(5, {Value(cardNum)});
}

void GamePanel::CloseGame(const Payload& p) {
    if (!p) UIManager::Instance()->ShowByName("HomePanel", 1);
    DestorySelf();
}

void GamePanel::RestartGame() {
    engine::Debug::Log("重新开始游戏");
    leftCallBalls.clear();
    for (int n = 1; n <= 75; ++n) leftCallBalls[n] = n;
}

void GamePanel::NextTask() {
    if (gameTask.empty()) return;
    auto task = gameTask.front();
    task();
    if (!gameTask.empty()) gameTask.erase(gameTask.begin());
}

void GamePanel::OpenSlotGame(int times, bool _isScratch) {
    isScratch = _isScratch;
    slotTimes = times;
    if (UIManager::Instance()->FindUI<EndPanel>()) return;
    CheckFinish();
}

void GamePanel::DoSpin() {}

void GamePanel::CheckFinish() {
    if (_baseGame.empty()) return;
    for (auto& card : _baseGame)
        if (card && !card->IsFinish) return;
    EndGame();
}

void GamePanel::FinishTurnTable() {
    for (auto& card : _baseGame)
        if (card)
            for (int id = 1; id <= 25; ++id) card->ClearBingoLine(id);
}

engine::Button* GamePanel::EscapeButton() const {
    return _helpPanle && _helpPanle->activeSelf() ? _helpCloseBtn.get() : nullptr;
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
        CallBallClick();
    }
}
