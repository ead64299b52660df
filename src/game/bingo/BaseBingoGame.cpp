#include "game/bingo/BaseBingoGame.h"

#include <algorithm>
#include <cmath>

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "data/ConfigMgr.h"
#include "engine/app/Resources.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "game/bingo/GamePanel.h"
#include "game/home/Celebration.h"
#include "game/home/Top.h"
#include "state/GameData.h"
#include "ui/AudioManager.h"
#include "ui/SmallPanels.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(TableCell);
BINGO_REGISTER_COMPONENT(BaseBingoGame);

namespace {

void PlaySound(const char* name) {
    if (auto* audio = AudioManager::Instance()) audio->PlayEffect(name);
}

void Lock(bool on) {
    auto* ui = UIManager::Instance();
    if (auto* go = ui ? ui->FindUI<LockPanel>() : nullptr)
        if (auto* lock = go->GetComponent<LockPanel>()) on ? lock->Lock() : lock->UnLock();
}

// Line routines running now, on any card. They share the one input lock: the last to finish lifts
// it, so a card still paying its lines is not opened to taps by another card that has finished.
struct PayingLines {
    // The object's lifetime is the count: the destructor also runs when a routine leaves early,
    // and copying is forbidden because a copy would lower the count without having raised it.
    static inline int running = 0;
    PayingLines() { ++running; }
    ~PayingLines() { --running; }
    PayingLines(const PayingLines&) = delete;
    PayingLines& operator=(const PayingLines&) = delete;
};

// Lifts the input lock unless someone else still needs it: another card paying its lines (beyond
// `mine`, the caller's own) or the treasure box's opening wait, which lifts it itself.
void ReleaseLock(int mine) {
    GamePanel* game = GamePanel::Running();
    // With two cards paying, running is 2, so the first to finish calls with mine = 1 and the lock
    // stays; the second sees 1 and lifts it. Routines that hold no PayingLines pass 0.
    if (PayingLines::running <= mine && !(game && game->OpeningBox())) Lock(false);
}

// A uniform draw in [from, to) that is not in withOut, however many draws it takes. The dealer
// excludes at most five of fifteen positions, so it never runs long.
int DrawExcluding(int from, int to, const std::vector<int>& withOut) {
    for (;;) {
        int v = engine::Random::Range(from, to);
        if (std::find(withOut.begin(), withOut.end(), v) == withOut.end()) return v;
    }
}

bool Contains(const std::vector<int>& list, int n) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

long g_autoDaubs = 0;

// The bonus round of the paid lines (slot spins, a scratch game) has the player's attention: the
// cards wait for it, as a player's taps would.
bool BonusRoundRunning() {
    GamePanel* game = GamePanel::Running();
    return game && (game->spinLock || game->slotTimes > 0 || game->isScratch || game->OpeningBox());
}

}  // namespace

// ---- cell ----

void TableCell::BindFields(FieldBinder& b) {
    b("_numberTxt", _numberTxt);
    b("_img", _img);
    b("_overObj", _overObj);
    b("_cellBtn", _cellBtn);
    b("_anim", _anim);
    b.Optional("_ready", _ready);
}

void TableCell::Awake() {
    if (_cellBtn) _cellBtn->onClick += [this] { OnCellClick(); };
}

void TableCell::NumberColor(engine::Color c) {
    if (c.r == _color.r && c.g == _color.g && c.b == _color.b && c.a == _color.a) return;
    _color = c;
    if (_numberTxt) _numberTxt->color(c);
}

void TableCell::Number(int n) {
    number = n;
    if (_numberTxt) _numberTxt->text(std::to_string(n));
}

void TableCell::Double(int v) {
    // Each accepted call doubles the amount once, however far the level jumps: from level 1 with
    // an amount of 5, calls with 2 and then 3 give 20, a single call with 3 gives 10. Without an
    // award the call is ignored.
    if (!_awardConfig || v > 3 || v == _doubel) return;
    _doubel = v;
    _awardCount *= 2;
    RefreshAward();
}

void TableCell::AwardConfig(std::shared_ptr<const CollectConfig> conf) {
    if (_awardConfig || !conf) return;
    _awardConfig = std::move(conf);
    if (_img) _img->gameObject()->SetActive(true);
    RefreshAward();
}

void TableCell::IsBingo(bool on) {
    if (on == _isBingo) return;
    _isBingo = on;
    if (_overObj) _overObj->SetActive(on);
    if (_ready && on) _ready->SetActive(false);  // the daub mark replaces the call's glow
    // Only the text goes; number keeps its value, so EvtCallBall still matches the cell.
    if (_numberTxt) _numberTxt->text("");
    if (_img) _img->gameObject()->SetActive(false);
}

void TableCell::RefreshAward() {
    if (!_awardConfig || !_img) return;
    const auto& paths = _awardConfig->path();
    // Levels 0 and 1 both use picture 0, and level 3 uses picture 2; max keeps level 0 from
    // wrapping to a huge index.
    size_t at = static_cast<size_t>(std::max(_doubel - 1, 0));
    if (at >= paths.size()) {
        engine::Debug::LogError("CollectConfig " + std::to_string(_awardConfig->id()) + " has no picture " +
                                std::to_string(at));
        return;
    }
    _img->sprite(engine::Resources::Load<engine::Sprite>(paths[at].value_or("")));
    _img->SetNativeSize();
}

void TableCell::OnCellClick() {
    if (_isBingo) return;
    if (Contains(GamePanel::CurCallBigon, number)) {
        CellBingo(false);
        PlaySound("reward_ball");
    } else {
        Refuse();
    }
    if (guide) {
        engine::Destroy(guide.get());
        guide = nullptr;
    }
}

void TableCell::Refuse() {
    ++refusals_;
    PlaySound(kRefuseSound);
    if (!_numberTxt) return;
    // A short shake of the number: heard and seen, it says "not this one" and changes nothing else.
    engine::RectTransform& rt = _numberTxt->transform();
    engine::DOKill(rt, true);  // a shake under way ends where it started
    if (!shakeRest_) shakeRest_ = rt.anchoredPosition().x;
    float x = *shakeRest_;
    auto seq = engine::DOTween::MakeSequence();
    const float steps[] = {10, -10, 7, -7, 3, 0};
    for (float dx : steps)
        seq.Append(engine::DOAnchorPosX(rt, x + dx, kRefuseSeconds / 6).SetEase(engine::Ease::Linear));
    seq.SetTarget(&rt);
    seq.SetLink(*this);
    seq.OnComplete([this, x] {
        if (_numberTxt)
            _numberTxt->transform().anchoredPosition({x, _numberTxt->transform().anchoredPosition().y});
    });
}

bool TableCell::TakesTapNow() const {
    if (!_cellBtn || !_cellBtn->gameObject()->activeInHierarchy()) return false;
    // Asks the interface what a tap on the button's center would hit, so something else lying on
    // top of the cell makes the answer false.
    engine::GameObject* hit = engine::UiScene::Raycast(_cellBtn->transform().worldCenter());
    return hit && (hit == gameObject() || hit->IsChildOf(gameObject()));
}

void TableCell::CellBingo(bool isBuff) {
    isBuffBingo = isBuff;
    // The mark must be set before CellClick starts, because CheckBingo reads it to find the lines
    // this cell completes.
    IsBingo(true);
    EvtCenter::Emit(Evt::add_score, Args{});
    if (_baseBingo) StartCoroutine(_baseBingo->CellClick());
    // Through the player state's seam, which the top bar on screen answers with its flight.
    if (_awardConfig) GameData::PlayGetEffect(_awardConfig->id(), _awardCount, nullptr, nullptr, true);
}

void TableCell::SetBingoAward(int type) {
    auto* made = Utils::LoadResIns("UI/GameItems/bingo_" + std::to_string(type), gameObject());
    if (!made) return;
    made->SetActive(true);
    line = made->Find("ty_zjkuang_dx");
}

void TableCell::ClearLine() {
    if (line) engine::Destroy(line.get());
    line = nullptr;
}

void TableCell::PlayAnim() {
    if (_anim) _anim->Play("cell_color");
    if (_ready && !_isBingo) _ready->SetActive(true);
    CreatGuide();
}

void TableCell::StopAnim() {
    if (_anim) _anim->Stop();
    if (_ready) _ready->SetActive(false);
    if (_numberTxt) _numberTxt->transform().localScale({1, 1, 1});
}

void TableCell::CreatGuide() {
    if (GameData::Get(keys::CardBingo) != 0) return;
    GameData::Set(keys::CardBingo, 1);
    guide = Utils::CreatGuide(gameObject());
    if (guide) guide->SetActive(true);
}

// ---- card ----

const std::vector<std::vector<int>>& BaseBingoGame::Lines() {
    // Cell ids run from 1 to 25. The order matters: InitTableCells takes entries 5 to 9, the ones
    // stepping by five, as the groups to deal, and haveBindoColumn remembers lines by index.
    // Entries 10 and 11 are the diagonals and 12 the four corners.
    static const std::vector<std::vector<int>> lines = {
        {1, 2, 3, 4, 5},      {6, 7, 8, 9, 10},    {11, 12, 13, 14, 15}, {16, 17, 18, 19, 20},
        {21, 22, 23, 24, 25}, {1, 6, 11, 16, 21},  {2, 7, 12, 17, 22},   {3, 8, 13, 18, 23},
        {4, 9, 14, 19, 24},   {5, 10, 15, 20, 25}, {1, 7, 13, 19, 25},   {5, 9, 13, 17, 21},
        {1, 5, 21, 25},
    };
    return lines;
}

void BaseBingoGame::BindFields(FieldBinder& b) {
    b("_group", _group);
    b("_bingoObj", _bingoObj);
    b("_cardSkin", _cardSkin);
}

void BaseBingoGame::Awake() {
    MonoSingleton<BaseBingoGame>::Awake();
    _bigonCells = Lines();
    _allConfig = ConfigMgr::Instance()->GetAllConfig<BingoGameConfig>();
    _bigonConfig.clear();
    // Records 5 to 9 hold the number lists, one for each dealt group; a shorter table leaves fewer
    // than five, and InitTableCells then refuses to deal.
    for (size_t i = 5; i < 10 && i < _allConfig.size(); ++i) _bigonConfig.push_back(_allConfig[i]);
    _cells.clear();
    haveBindoColumn.clear();
    if (_group) {
        for (size_t k = 1; k <= _group->childCount(); ++k) {
            auto* cell = _group->GetChild(k - 1)->GetComponent<TableCell>();
            if (!cell) continue;
            cell->index = static_cast<int>(k);
            cell->_baseBingo = this;
            _cells[static_cast<int>(k)] = cell;
        }
    }
    EvtCenter::On(Evt::call_ball, this, [this](const Payload&) { EvtCallBall(); });
    EvtCenter::On(Evt::finish_turntable, this, [this](const Payload&) { FinishTurnTable(); });
    EvtCenter::On(Evt::skin_change, this, [this](const Payload&) { SkinChange(); });
    SkinChange();
}

void BaseBingoGame::SkinChange() {
    if (_cardSkin) _cardSkin->sprite(engine::Resources::Load<engine::Sprite>(GameData::GetSkin(101)));
}

void BaseBingoGame::InitTable(int baseIndex, int max) {
    maxBingoTime = max;
    BaseIndex = baseIndex;
    InitTableCells(baseIndex);
}

void BaseBingoGame::InitTableCells(int baseIndex) {
    // Needs the lines copied in Awake. The groups are set before the record check, so
    // SelectCanBingoColumn has them even when no card is dealt.
    cellNumList.assign(_bigonCells.begin() + 5, _bigonCells.begin() + 10);
    if (_bigonConfig.size() < 5) {
        engine::Debug::LogError("BingoGameConfig needs ten records to deal a card");
        return;
    }
    for (int c = 0; c < 5; ++c) {
        // -1 lies outside the drawn range 0 to 14, so places not yet filled exclude nothing. What
        // is kept distinct within a group is the position, not the number found there.
        std::vector<int> exclusions(5, -1);
        const auto& numbers = _bigonConfig[c]->ball_numbers();
        for (int j = 0; j < 5; ++j) {
            int p = DrawExcluding(0, 15, exclusions);
            exclusions[j] = p;
            TableCell* cell = Cell(cellNumList[c][j]);
            if (!cell) continue;
            cell->Number(p < static_cast<int>(numbers.size()) ? numbers[p] : 0);
            cell->baseIndex = baseIndex;
        }
    }
}

TableCell* BaseBingoGame::Cell(int id) const {
    auto it = _cells.find(id);
    return it == _cells.end() ? nullptr : it->second.get();
}

TableCell* BaseBingoGame::SelectNoneCell(int id) {
    TableCell* c = Cell(id);
    return c && !c->AwardConfig() && !c->IsBingo() ? c : nullptr;
}

TableCell* BaseBingoGame::SelectCanDoubleCell(int id) {
    TableCell* c = Cell(id);
    return c && c->AwardConfig() && c->Double() < 3 && !c->IsBingo() ? c : nullptr;
}

TableCell* BaseBingoGame::SelectCanBingoCell(int id) {
    TableCell* c = Cell(id);
    return c && !c->IsBingo() ? c : nullptr;
}

std::vector<int> BaseBingoGame::SelectCanBingoColumn(int column) const {
    if (column < 0 || column >= static_cast<int>(cellNumList.size())) return {};
    return cellNumList[column];
}

void BaseBingoGame::ClearBingoLine(int id) {
    if (TableCell* c = Cell(id)) c->ClearLine();
}

void BaseBingoGame::EvtCallBall() {
    if (IsFinish) return;
    for (auto& [id, cell] : _cells) {
        if (!cell) continue;
        cell->NumberColor(engine::Color::black());
        cell->StopAnim();
    }
    std::vector<engine::Ref<TableCell>> lit;
    for (int n : GamePanel::CurCallBigon)
        for (auto& [id, cell] : _cells)
            if (cell && cell->Number() == n) {
                cell->NumberColor(engine::Color::red());
                cell->PlayAnim();
                if (!cell->IsBingo()) lit.emplace_back(cell.get());
            }
    // In table order, as a player's eye runs over the card.
    std::sort(lit.begin(), lit.end(), [](auto& a, auto& b) { return a->index < b->index; });
    if (!lit.empty() && GameData::AutoDaub()) StartCoroutine(AutoDaub(std::move(lit)));
}

long BaseBingoGame::AutoDaubsMade() {
    return g_autoDaubs;
}

engine::Routine BaseBingoGame::AutoDaub(std::vector<engine::Ref<TableCell>> lit) {
    // The card can be destroyed during any wait, so self is tested after each one before members
    // are used.
    engine::Ref<BaseBingoGame> self(this);
    co_await engine::WaitForSeconds{kAutoDaubDelay};
    for (auto& cell : lit) {
        // A number stays callable for the next few calls; one that has gone is not daubed any more.
        auto due = [&cell] {
            return cell && !cell->IsBingo() && Contains(GamePanel::CurCallBigon, cell->Number());
        };
        // Waits frame by frame while lines are being paid, a bonus round runs or the cell is
        // covered. Routines from several calls can overlap, so the player or an earlier AutoDaub
        // may take the cell meanwhile; due notices this and ends the wait.
        while (self && due() && (PayingLines::running > 0 || BonusRoundRunning() || !cell->TakesTapNow()))
            co_await engine::NextFrame{};
        if (!self) co_return;
        if (!due()) continue;
        cell->OnCellClick();
        if (cell && cell->IsBingo()) ++g_autoDaubs;
        co_await engine::WaitForSeconds{kAutoDaubGap};
        if (!self) co_return;
    }
}

void BaseBingoGame::FinishTurnTable() {
    if (!IsFinish && _bingoObj) _bingoObj->SetActive(false);
}

std::vector<std::vector<int>> BaseBingoGame::CheckBingo() {
    std::vector<std::vector<int>> found;
    for (size_t i = 0; i < _bigonCells.size(); ++i) {
        const auto& line = _bigonCells[i];
        bool complete = std::all_of(line.begin(), line.end(), [this](int id) {
            TableCell* c = Cell(id);
            return c && c->IsBingo();
        });
        // Lines already found are skipped by index, so each is returned once. One daub can finish
        // several: cell 13 lies on entries 2, 7, 10 and 11.
        if (!complete || haveBindoColumn.count(static_cast<int>(i))) continue;
        haveBindoColumn[static_cast<int>(i)] = line;
        found.push_back(line);
    }
    return found;
}

// Pays one line's award; `wait` is set to the pause that follows it.
void BaseBingoGame::PayLine(const std::vector<int>& line, bool& scratch, float& wait) {
    wait = 0;
    auto award = GameData::GetRandomAward(3);
    int id = award ? award->collectId : 0;
    std::vector<engine::Vector3> at;
    for (int cellId : line)
        if (TableCell* c = Cell(cellId)) {
            c->SetBingoAward(id);
            at.push_back(c->gameObject()->transform().position());
        }
    PlaySound("line");
    if (engine::GameObject* fx = EffectsParent()) Celebration::Line(*fx, at);
    if (!award) return;
    wait = 0.5f;
    GamePanel* game = GamePanel::Running();
    switch (id) {
        case 1:
            GameData::CollectAward(1, game ? game->cellFixedDlAward : 0.1f, nullptr, true);
            break;
        case 2:
            GameData::CollectAward(2, game ? game->cellFixedGoldAward : 500.0f, nullptr, true);
            break;
        case 3:
        case 10: {
            float k = id == 3 ? award->count * 10 : award->count;
            PlaySound("fly_gold");
            auto land = [k] { EvtCenter::Emit(Evt::add_key, {Value(k)}); };
            auto tpl = engine::Resources::Load<engine::GameObject>("Prefab/Fei_key_" + std::to_string(id));
            Top* top = Top::Current();
            engine::GameObject* parent = gameObject()->parent() ? gameObject()->parent()->parent() : nullptr;
            if (tpl && top)
                top->DoSingleMove(*tpl, id, land, parent);
            else
                land();
            break;
        }
        case 5:
            scratch = true;
            break;
        default:
            GameData::CollectAward(id, award->count, nullptr, true);
            break;
    }
}

engine::GameObject* BaseBingoGame::EffectsParent() const {
    // The game screen itself, so the bursts draw over every card and under the dialogs.
    if (GamePanel* game = GamePanel::Running()) return game->gameObject();
    return gameObject()->parent();
}

void BaseBingoGame::CelebrateFullCard() {
    engine::GameObject* fx = EffectsParent();
    TableCell* first = Cell(1);
    TableCell* last = Cell(25);
    if (!fx || !first || !last) return;
    engine::Vector3 a = first->gameObject()->transform().position(),
                    b = last->gameObject()->transform().position();
    // Cell centres span four cells each way: the card is about five.
    engine::Vector2 size{std::abs(b.x - a.x) * 1.25f, std::abs(b.y - a.y) * 1.25f};
    Celebration::FullCard(*fx, (a + b) * 0.5f, size);
}

int BaseBingoGame::PayingLinesRunning() {
    return PayingLines::running;
}

engine::Routine BaseBingoGame::CellClick() {
    engine::Ref<BaseBingoGame> self(this);
    Lock(true);
    bool scratch = false;
    auto lines = CheckBingo();
    if (lines.empty()) {
        ReleaseLock(0);
        EvtCenter::Emit(Evt::finish_turntable, Args{});
        co_await engine::NextFrame{};
        ReleaseLock(0);
        co_return;
    }
    PayingLines paying;
    int paid = 0;
    const bool wasFinished = IsFinish;
    for (const auto& line : lines) {
        if (!self) co_return;
        ++bingoTimes;
        if (bingoTimes <= maxBingoTime) {
            ++paid;
            ++spinsOwed;
            float wait = 0;
            PayLine(line, scratch, wait);
            if (wait > 0) co_await engine::WaitForSeconds{wait};
            if (!self) co_return;
        }
        if (bingoTimes >= maxBingoTime && !IsFinish) {
            IsFinish = true;
            break;
        }
    }
    if (_bingoObj) _bingoObj->SetActive(true);
    co_await engine::WaitForSeconds{0.08};
    if (!self) co_return;
    if (IsFinish && !wasFinished && paid > 0)
        CelebrateFullCard();  // its fanfare instead of the line's jingle
    else
        PlaySound("get_bingo");
    Utils::AppFlyerEvent("finish_bingo", "");
    if (paid > 0) {
        co_await engine::WaitForSeconds{1.2};
        if (!self) co_return;
        spinsOwed -= paid;
        if (GamePanel* game = GamePanel::Running()) game->OpenSlotGame(paid, scratch);
    }
    ReleaseLock(1);
}
