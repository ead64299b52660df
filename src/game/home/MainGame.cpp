#include "game/home/MainGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "core/NumberFormat.h"
#include "core/TimerManager.h"
#include "engine/app/Application.h"
#include "engine/core/Debug.h"
#include "engine/scene/Runtime.h"
#include "engine/storage/PlayerPrefs.h"
#include "redeem/RedeemMail.h"
#include "state/GameData.h"
#include "ui/AudioManager.h"
#include "ui/SmallPanels.h"
#include "ui/UIManager.h"

BINGO_REGISTER_COMPONENT(MainGame);

namespace {
constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";

std::string NowText() {
    return engine::Clock::Now().ToString(kDateFormat);
}

// An unreadable stored date counts as now.
engine::DateTime StoredDate(const keys::Key<std::string>& key) {
    auto parsed = engine::DateTime::ParseExact(GameData::Get(key, NowText()), kDateFormat);
    return parsed ? *parsed : engine::Clock::Now();
}
}  // namespace

void MainGame::Awake() {
    MonoSingleton<MainGame>::Awake();
    Utils::AppFlyerEvent("game_open", "");
    // Numbers and dates are formatted the same everywhere: the game never uses a locale.
}

void MainGame::Start() {
    UIManager::Instance()->Inits();
    UIManager::Instance()->Show<LoadingPanel>(10, {});
    engine::Application::targetFrameRate(60);
    StartPlayTime = engine::Clock::Now();
    _task.push_back(std::make_shared<engine::Routine>(CreatTask([this] {
        // The offline check below has already stored "LastPlayDate" = now: the day change compares
        // with the date the previous run left, so a start on a new day resets the daily counters.
        GameData::Init(_lastPlayDate ? _lastPlayDate : engine::Clock::Now());
        Utils::SettleRedeem();  // a redeem request the last run was still sending
        std::string value =
            "doller," + Utils::FloatText(GameData::DL()) + "|gold," + std::to_string(GameData::Gold());
        Utils::AppFlyerEvent("game_login", value);
    })));
    _task.push_back(std::make_shared<engine::Routine>(CreatTask([] {
        AudioManager::Instance()->PlayMusic("bgm");
        AudioManager::Instance()->SetVolume(std::nullopt);
    })));
    _task.push_back(std::make_shared<engine::Routine>(
        CreatTask([] { UIManager::Instance()->Show<LockPanel>(1000, {}); })));
    _task.push_back(std::make_shared<engine::Routine>(CreatTask([] {})));
    StartCoroutine(StartTast());
    TimerManager::AddTimerEvent(
        60, [this](int) { MinuteTick(); }, nullptr, -1);
    CheckOffLineHp();
    _pauseListener = engine::Runtime::AddPauseListener([this](bool paused) { OnPause(paused); });
}

void MainGame::OnDestroy() {
    engine::Runtime::RemovePauseListener(_pauseListener);
    _pauseListener = 0;
}

void MainGame::OnPause(bool paused) {
    if (paused) {
        _pausedAt = engine::Clock::Now();
        MinuteTick();  // a run ended while minimised counts the time away from here
        return;
    }
    if (!_pausedAt) return;
    // Wall-clock seconds, as the once-a-second countdown would have counted them; a clock set back is
    // no time away, and a year refills everything there is.
    double away =
        std::clamp(engine::Clock::Now().SecondsSince(*_pausedAt), 0.0, 366.0 * 86400.0) + _awayCarry;
    _pausedAt.reset();
    int64_t ticks = static_cast<int64_t>(std::floor(away));
    _awayCarry = away - static_cast<double>(ticks);
    const int interval = GameData::RecoverHpTimeInterval;
    if (ticks > 0) {
        if (ticks < cutDownSec) {
            cutDownSec -= static_cast<int>(ticks);
        } else {
            int64_t past = ticks - cutDownSec;  // seconds after the first card of the pause
            int gained = static_cast<int>(std::min<int64_t>(1 + past / interval, 1000000));
            cutDownSec = interval - static_cast<int>(past % interval);
            GameData::Hp(GameData::Hp() + gained);
        }
        OutCutDownTime();
    }
    MinuteTick();  // a day that began meanwhile starts now
}

engine::Routine MainGame::CreatTask(std::function<void()> action) {
    co_await engine::NextFrame{};
    action();
}

engine::Routine MainGame::StartTast() {
    int count = 0;
    int maxCount = static_cast<int>(_task.size());
    for (auto& task : _task) {
        co_await std::move(*task);
        ++count;
        EvtCenter::Emit(Evt::loading, {Value(static_cast<float>(count) / static_cast<float>(maxCount))});
    }
    _task.clear();
}

int64_t MainGame::SecondsAway(const engine::DateTime& last, const engine::DateTime& now) {
    // Whole minutes away. Adding the whole hours on top of the minutes, which already hold them,
    // would grant every hour twice; and a clock set back is no time away (else turning the clock
    // back and forth would mint cards).
    // More than a year refills nothing more (the cards are full long before), and a clock moved
    // decades ahead cannot overflow the sum.
    constexpr double kMaxSeconds = 366.0 * 86400.0;
    double seconds = std::min(now.SecondsSince(last), kMaxSeconds);
    if (!(seconds > 0)) return 0;
    return static_cast<int64_t>(std::trunc(seconds / 60.0)) * 60;
}

void MainGame::CheckOffLineHp() {
    if (GameData::Get(keys::LastPlayDate).empty())
        _lastPlayDate.reset();
    else
        _lastPlayDate = StoredDate(keys::LastPlayDate);
    engine::DateTime last = StoredDate(keys::LastPlayDate);
    // A countdown beyond the interval (or at 0 or below) cannot come from this game: the interval.
    cutDownSec = GameData::GetRanged(keys::HpCutDown, GameData::RecoverHpTimeInterval, 1,
                                     GameData::RecoverHpTimeInterval);
    int64_t away = SecondsAway(last, engine::Clock::Now());
    int gained = 0;
    if (away < cutDownSec) {
        cutDownSec -= static_cast<int>(away);
    } else {
        gained = static_cast<int>((away - cutDownSec) / GameData::RecoverHpTimeInterval + 1);
        cutDownSec = GameData::RecoverHpTimeInterval;
    }
    engine::PlayerPrefs::Batch batch;  // the countdown, the cards and the date move together
    GameData::Set(keys::HpCutDown, cutDownSec);
    if (gained > 0) GameData::Hp(GameData::Hp() + gained);
    engine::Debug::Log("离线体力:" + std::to_string(gained));
    TimerManager::AddTimerEvent(
        1, [this](int) { CountDown(); }, nullptr, -1);
    GameData::Set(keys::LastPlayDate, NowText());
}

void MainGame::CountDown() {
    if (--cutDownSec <= 0) {
        GameData::Hp(GameData::Hp() + 1);
        cutDownSec = GameData::RecoverHpTimeInterval;
    }
    OutCutDownTime();
}

std::string MainGame::CutDownText() const {
    int s = std::clamp(cutDownSec, 0, 99 * 60 + 59);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
    return text;
}

void MainGame::OutCutDownTime() {
    EvtCenter::Emit(Evt::hp_cutdown, {Value(CutDownText())});
}

void MainGame::MinuteTick() {
    // A new calendar day (also across New Year) runs the daily reset.
    engine::DateTime now = engine::Clock::Now();
    if (now.Date().TotalMilliseconds() > StartPlayTime.Date().TotalMilliseconds()) {
        StartPlayTime = now;
        GameData::Init();
    }
    GameData::Set(keys::LastPlayDate, NowText());
    GameData::Set(keys::HpCutDown, cutDownSec);
}

void MainGame::OpenRedeem() {
    UIManager::Instance()->ShowByName("RedeemPanel", 5, {});
}

void MainGame::SetDL() {
    GameData::DL(_doller);
}
void MainGame::SetGD() {
    GameData::Gold(_gd);
}
void MainGame::SetKey() {
    GameData::Set(keys::KeyPieces, 35.0f);
}
void MainGame::ClearData() {
    engine::PlayerPrefs::DeleteAll();
}
