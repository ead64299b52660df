#include "game/slots/SlotsGame.h"

#include <any>
#include <cmath>

#include "core/EvtCenter.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "engine/app/Resources.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"
#include "game/home/CommonAwardPanel.h"
#include "game/slots/AnimatedSymbol.h"
#include "ui/AudioManager.h"
#include "ui/SmallPanels.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(SlotsGame);

namespace {

// Travel and strip positions are kept in two float sums that drift apart by a few millionths of a
// reel; the two draw boundaries allow for that, so a strip wrapping a hair early at 8 or 9 reel
// heights neither misses the final draw nor overwrites it.
constexpr float kDrift = 0.01f;
// A long frame is rolled in pieces of at most this share of the reel, so the strips keep chained.
constexpr float kMaxPiece = 0.25f;

void PlaySound(const char* name) {
    if (auto* audio = AudioManager::Instance()) audio->PlayEffect(name);
}

void UnLockInput() {
    auto* ui = UIManager::Instance();
    if (auto* go = ui ? ui->FindUI<LockPanel>() : nullptr)
        if (auto* lock = go->GetComponent<LockPanel>()) lock->UnLock();
}

engine::Vector2 Y(float y) {
    return {0, y};
}

}  // namespace

// ---- one reel ----

SlotsColumn::SlotsColumn(engine::GameObject* comumn1, engine::GameObject* comumn2, float curTime, int index)
    : _comumn1(comumn1), _comumn2(comumn2), _curTime(curTime), column(index) {
    // A missing strip or cell still adds an empty entry, so SetSlotsIcons can index the lists
    // without a size check.
    for (int i = 0; i < 6; ++i) {
        engine::GameObject* strip = i < 3 ? comumn1 : comumn2;
        engine::GameObject* cell = strip ? strip->Find("Item_" + std::to_string(i)) : nullptr;
        _icons.emplace_back(cell ? cell->GetComponent<engine::Image>() : nullptr);
    }
    for (const char* path : {"Item_4/Spin_Com", "Item_4/Spin_Nor"}) {
        engine::GameObject* view = comumn2 ? comumn2->Find(path) : nullptr;
        _spines.emplace_back(view ? view->GetComponent<AnimatedSymbol>() : nullptr);
    }
}

// ---- the machine ----

engine::AnimationClip::Curve SlotsGame::DefaultCurve() {
    // Up to speed, a long run, slowing into the win row at 9 reel heights, then a spring that settles
    // back on it by 9.5. Speed never touches zero: a reel at rest there would never arrive.
    engine::AnimationClip::Curve c;
    // Each key is a distance in reel heights and a speed factor, which _speed scales. Two keys at
    // one distance make a jump, here a change of direction. Each swing back is undone by an equal
    // one forward: 9 to 9.12 goes back 0.12 heights and 9.12 to 9.24 returns them, so the reel
    // ends where it stood at 9.
    c.keys = {{0, 6},       {0.5f, 55},     {8.3f, 55},    {8.75f, 22}, {9, 6},        {9, -3.5f},
              {9.06f, -18}, {9.12f, -3.5f}, {9.12f, 3.5f}, {9.18f, 18}, {9.24f, 3.5f}, {9.24f, -3.5f},
              {9.28f, -13}, {9.32f, -3.5f}, {9.32f, 3.5f}, {9.36f, 13}, {9.4f, 3.5f},  {9.4f, -3.5f},
              {9.425f, -9}, {9.45f, -3.5f}, {9.45f, 3.5f}, {9.475f, 9}, {9.5f, 3.5f}};
    return c;
}

void SlotsGame::BindFields(FieldBinder& b) {
    b.List("_column1", _column1);
    b.List("_column2", _column2);
    b.List("_column3", _column3);
}

void SlotsGame::ReadValues(const engine::Props& p) {
    _icons.clear();
    for (auto& path : p.GetStrings("_icons")) {
        auto sprite = engine::Resources::Load<engine::Sprite>(path);
        if (!sprite) p.Error("_icons", "\"" + path + "\" is not a usable resource path");
        _icons.push_back(std::move(sprite));
    }
    _columnHeight = p.GetFloat("_columnHeight", _columnHeight);
    _speed = p.GetFloat("_speed", _speed);
    _time = p.GetFloat("_time", _time);
    _startInterval = p.GetFloat("_startInterval", _startInterval);
    _awardInterval = p.GetFloat("_awardInterval", _awardInterval);
    if (p.Has("_curve")) _curve.keys = p.GetVector2s("_curve");
    for (auto [key, strips] :
         {std::pair{"_column1", &_column1}, {"_column2", &_column2}, {"_column3", &_column3}})
        if (strips->size() != 2) p.Error(key, "a reel is two strips");
    if (_columnHeight <= 0) p.Error("_columnHeight", "must be above 0");
    if (_speed <= 0) p.Error("_speed", "must be above 0");
    if (_time < 2) p.Error("_time", "a reel must roll at least 2 heights to show the drawn row");
    // A speed that reaches zero, or changes sign without a jump, leaves a reel creeping forever.
    const auto& k = _curve.keys;
    if (k.empty()) p.Error("_curve", "no keys");
    for (size_t i = 0; i < k.size(); ++i) {
        if (std::abs(k[i].y) < 0.5f) p.Error("_curve", "a key's speed is (nearly) zero");
        if (i > 0 && k[i].x < k[i - 1].x) p.Error("_curve", "keys out of order");
        // Keys {1, 5} and {2, -5} are reported, since the speed between them passes through zero;
        // {1, 5} and {1, -5} pass, since the sign flips in a jump.
        if (i > 0 && k[i].x > k[i - 1].x && (k[i].y > 0) != (k[i - 1].y > 0))
            p.Error("_curve",
                    "the speed changes sign between two keys; give the turn two keys at one distance");
    }
}

void SlotsGame::Awake() {
    _slotsColumn.clear();
    int index = 0;
    for (auto* strips : {&_column1, &_column2, &_column3}) {
        engine::GameObject* a = strips->size() > 0 ? (*strips)[0].get() : nullptr;
        engine::GameObject* b = strips->size() > 1 ? (*strips)[1].get() : nullptr;
        _slotsColumn.emplace_back(a, b, 0.0f, index++);
    }
    changeIconIndex = static_cast<int>(std::floor(_time));
}

void SlotsGame::DoRoll(bool _isAuto) {
    (void)_isAuto;
    StartCoroutine(IEnDoRoll());
}

void SlotsGame::InitWinConfig(int _collectid, float _award) {
    _winConfig = CommonAward(_collectid, _award, 0);
    // With the win dropped, the spin runs like one that won nothing, up to the payout.
    if (!GameData::CanbeCollect(_collectid)) _winConfig.reset();
}

void SlotsGame::ClearWinConfig() {
    _winConfig.reset();
    engine::Debug::Log("没有奖励！");
}

int SlotsGame::RandIndexWithOut(int to, int withOut, int from) {
    // Without this guard the loop below would never end when the single value in range is withOut.
    if (to - from <= 1) return from;  // nothing else to draw
    int r = engine::Random::Range(from, to);
    while (r == withOut) r = engine::Random::Range(from, to);
    return r;
}

void SlotsGame::StartColumn(size_t index) {
    if (index >= _slotsColumn.size()) return;
    _slotsColumn[index]._isRoll = true;
    ++started_;
}

engine::Routine SlotsGame::IEnDoRoll() {
    isRoll = true;
    started_ = 0;
    PlaySound("roll");
    StartColumn(0);
    // The reels share one speed curve, so starting them apart also makes them stop apart, in the
    // same order; the mismatch test in SetSlotsIcons needs reel 0 drawn before reel 2.
    co_await engine::WaitForSeconds{_startInterval};
    StartColumn(1);
    co_await engine::WaitForSeconds{_startInterval};
    StartColumn(2);
    // Cleared only now: a reel still waiting for its start is not rolling, and with a cleared flag
    // Roll would play its stop sound.
    play1Stop = play2Stop = play3Stop = false;
}

void SlotsGame::Update() {
    Roll(engine::Time::deltaTime());
}

void SlotsGame::Roll(float dt) {
    if (!isRoll) return;
    engine::Runtime::WakeIn(0);
    for (auto& col : _slotsColumn)
        if (col._isRoll) MoveColumn(col, dt);
    bool* played[3] = {&play1Stop, &play2Stop, &play3Stop};
    bool all = _slotsColumn.size() == 3;
    for (size_t i = 0; i < _slotsColumn.size() && i < 3; ++i) {
        if (!_slotsColumn[i]._isRoll && !*played[i]) {
            PlaySound("roll_stop");
            *played[i] = true;
        }
        all = all && !_slotsColumn[i]._isRoll;
    }
    if (all && started_ >= 3) {
        isRoll = false;
        StartCoroutine(OpenAwardPanel());
    }
}

void SlotsGame::MoveColumn(SlotsColumn& col, float dt) {
    // A reel that cannot move counts as stopped at once, so the spin still reaches its end.
    if (!col._comumn1 || !col._comumn2 || _columnHeight <= 0) {
        col._isRoll = false;
        return;
    }
    const float H = _columnHeight;
    auto& t1 = col._comumn1->transform();
    auto& t2 = col._comumn2->transform();
    float left = dt;
    while (col._isRoll && left > 0) {
        float speed = _curve.Evaluate(col._curTime) * _speed;
        float piece = left;
        // With H = 1020 and a steady speed of 5500, a 0.1 s frame covers 550 units, rolled as 255,
        // 255 and 40.
        if (std::abs(speed) * piece > kMaxPiece * H) piece = kMaxPiece * H / std::abs(speed);
        left = piece < left ? left - piece : 0;
        float step = speed * piece;
        // Backward steps add distance too; otherwise the curve would stick at the turn and the
        // reel would never reach _time.
        col._curTime += std::abs(step) / H;
        t1.anchoredPosition(Y(t1.anchoredPosition().y - step));
        t2.anchoredPosition(Y(t2.anchoredPosition().y - step));
        float y1 = t1.anchoredPosition().y;
        float y2 = t2.anchoredPosition().y;
        const bool redraws = col._curTime < static_cast<float>(changeIconIndex) - kDrift;
        // Strip 1 takes its place from strip 2 rather than from a fixed height, so overshoot does
        // not change the half-height spacing. From rest it wraps near 1, 2 and so on up to 8
        // heights. With _time 9.5 the wrap near 8 passes the 7.99 test and makes the outcome draw,
        // while the 8.99 limit stops the one at 9.
        if (y1 <= -H && redraws) {
            t1.anchoredPosition(Y(y2 + 0.5f * H));
            SetSlotsIcons(col.column, -1);
            if (!col._isSetWinIcon && col._curTime >= static_cast<float>(changeIconIndex - 1) - kDrift) {
                SetSlotsIcons(col.column, 2);
                col._isSetWinIcon = true;
            }
        }
        if (y2 <= -H && redraws) t2.anchoredPosition(Y(y1 + 0.5f * H));
        if (col._curTime >= _time) {
            col._isRoll = false;
            col._isSetWinIcon = false;
            // With the built-in curve strip 2 has already settled at minus half a height, so the
            // snap only removes its small error and brings strip 1 back to the top for the next
            // spin.
            t1.anchoredPosition(Y(0));
            t2.anchoredPosition(Y(-0.5f * H));
            col._curTime = 0;
        }
    }
}

void SlotsGame::SetSlotsIcons(int index, int winId) {
    if (index < 0 || static_cast<size_t>(index) >= _slotsColumn.size()) return;
    SlotsColumn& col = _slotsColumn[static_cast<size_t>(index)];
    const int n = static_cast<int>(_icons.size());
    auto hideViews = [&] {
        for (auto& view : col._spines)
            if (view) view->gameObject()->SetActive(false);
    };
    for (int i = 0; i < 6; ++i) {
        int drawn = n > 0 ? engine::Random::Range(0, n) : 0;
        engine::Image* cell = col._icons[static_cast<size_t>(i)].get();
        if (cell && n > 0) cell->sprite(_icons[static_cast<size_t>(drawn)]);
        // Cell 4 is the win row. A win leaves its picture transparent, so the colour has to come
        // back with the next draw.
        if (i == 4) {
            if (cell) cell->color(engine::Color::white());
            hideViews();
            col.iconId = drawn;
        }
    }
    if (winId >= 0) {
        engine::Image* cell = col._icons[4].get();
        // Keeps a spin without a win from ending in three equal pictures, given at least two
        // different icons: when reel 2 drew the same index as reel 0, it gets another.
        if (index == 2 && !_winConfig && _slotsColumn[0].iconId == col.iconId && cell && n > 0)
            cell->sprite(_icons[static_cast<size_t>(RandIndexWithOut(n, col.iconId, 0))]);
        // The three reels take this branch with the same stored win, so they land on one symbol.
        if (_winConfig) {
            auto conf = ConfigMgr::Instance()->GetConfig<CollectConfig>(_winConfig->collectId);
            if (cell && conf && !conf->path().empty() && conf->path()[0])
                cell->sprite(engine::Resources::Load<engine::Sprite>(*conf->path()[0]));
            if (cell) cell->color(engine::Color::clear());
            col.iconId = _winConfig->collectId;
            if (AnimatedSymbol* view = col._spines[1].get()) {
                view->gameObject()->SetActive(true);
                view->skin(conf ? conf->spine_ani_name().value_or("") : "");
            }
            // Leaving here skips the final hideViews, which would switch the view off again.
            return;
        }
    }
    hideViews();
}

engine::Routine SlotsGame::DestroyAfter(engine::Ref<engine::GameObject> go, float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (go) engine::Destroy(go.get());
}

// The input goes back before the spin is reported over: what the round does next (the treasure
// box's opening wait) may take the lock again, and must keep it.
engine::Routine SlotsGame::OpenAwardPanel() {
    if (_winConfig) {
        const CommonAward win = *_winConfig;
        auto conf = ConfigMgr::Instance()->GetConfig<CollectConfig>(win.collectId);
        const int type = conf ? conf->type() : 0;
        if (type == 1) {
            PlaySound("get_dollers");
            if (auto* fx = Utils::CreatWinEffect(gameObject(), 1)) StartCoroutine(DestroyAfter(fx, 6));
        } else if (type == 2) {
            engine::GameObject* parent = transform().parent() ? transform().parent()->gameObject() : nullptr;
            if (auto* fx = Utils::CreatWinEffect(parent, 2)) StartCoroutine(DestroyAfter(fx, 2));
        }
        co_await engine::WaitForSeconds{_awardInterval};
        UnLockInput();
        if (type == 16) {
            EvtCenter::Emit(Evt::finish_roll, Args{});
        } else {
            // The panel pays by the collectible's type, not by its id.
            std::vector<CommonAward> list{CommonAward(type, win.count, 0)};
            UIManager::Instance()->Show<CommonAwardPanel>(
                10, {Value(std::any(list)), Value(std::string("TurnTable"))});
        }
        engine::Debug::Log("<color=#F6B25C>获得奖励：</color>" +
                           (conf ? conf->name().value_or("") : std::string()));
    } else {
        co_await engine::WaitForSeconds{1};
        UnLockInput();
        EvtCenter::Emit(Evt::finish_roll, Args{});
    }
}
