#include "game/bonus/BalloonMoveCtroller.h"

#include <any>
#include <string>

#include "core/TimerManager.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "game/home/CommonAwardPanel.h"
#include "services/ADS.h"
#include "ui/UIManager.h"

BINGO_REGISTER_COMPONENT(BalloonMoveCtroller);

namespace {
// The path points come in groups of three: the flight takes one of each group, in order.
constexpr size_t kGroup = 3;
// The video's tag: the balloon's placement.
constexpr int kVideoTag = 1;
}  // namespace

void BalloonMoveCtroller::BindFields(FieldBinder& b) {
    b.List("_targertPos", _targertPos);
    b("_balloonBtn", _balloonBtn);
    b("_moveObj", _moveObj);
}

void BalloonMoveCtroller::ReadValues(const engine::Props& p) {
    FlyTime = p.GetInt("FlyTime", FlyTime);
}

bool BalloonMoveCtroller::CanShowVideo() const {
    if (VideoReady) return VideoReady();
    ADS* ads = ADS::Instance();
    return ads && ads->IsLoaded(AdPosition::Show_Vedio);
}

bool BalloonMoveCtroller::LimitReached() const {
    return AdLimitReached ? AdLimitReached() : GameData::CheckAdLimit(kAdRestriction);
}

engine::Vector3 BalloonMoveCtroller::PointAt(size_t i) const {
    return i < _targertPos.size() && _targertPos[i] ? _targertPos[i]->transform().position()
                                                    : engine::Vector3{};
}

void BalloonMoveCtroller::HideBalloon() {
    if (_moveObj) _moveObj->SetActive(false);
}

void BalloonMoveCtroller::Awake() {
    engine::Ref<BalloonMoveCtroller> self(this);
    if (_balloonBtn)
        _balloonBtn->onClick += [self] {
            if (ADS* ads = ADS::Instance())
                ads->ShowAD(AdPosition::Show_Vedio, kVideoTag, [self] {
                    if (self) self->RewardAfterVideo();
                });
        };
    _pathV3.clear();
    HideBalloon();
    if (!GameData::isMove) Reset();
}

void BalloonMoveCtroller::Reset() {
    flying_ = false;
    GameData::isMove = false;
    HideBalloon();
    // One wait at a time: a reset while one runs starts it afresh.
    TimerManager::CancelITimer(timeMgr);
    timeMgr = 0;
    if (LimitReached()) return;
    engine::Ref<BalloonMoveCtroller> self(this);
    timeMgr = TimerManager::AddTimerEvent(
        kDueSeconds, [](int) { GameData::isMove = true; },
        [self] {
            if (!self) return;
            TimerManager::CancelITimer(self->timeMgr);
            self->timeMgr = 0;
        },
        1);
    if (_moveObj) {
        engine::DOKill(*_moveObj);
        _moveObj->transform().position(PointAt(static_cast<size_t>(engine::Random::Range(0, int(kGroup)))));
    }
}

void BalloonMoveCtroller::DoLerpMove() {
    GameData::isMove = false;
    if (!_moveObj) return;
    auto& t = _moveObj->transform();
    engine::DOKill(*_moveObj);
    t.position(PointAt(static_cast<size_t>(engine::Random::Range(0, int(kGroup)))));
    _pathV3.clear();
    for (size_t k = 0; k < kPathPoints; ++k)
        _pathV3.push_back(PointAt(k * kGroup + static_cast<size_t>(engine::Random::Range(0, int(kGroup)))));
    _moveObj->SetActive(true);
    flying_ = true;
    engine::Ref<BalloonMoveCtroller> self(this);
    engine::DOPath(t, _pathV3, static_cast<float>(FlyTime), engine::PathType::CatmullRom, 10)
        .OnComplete([self] {
            if (self) self->Reset();
        });
}

void BalloonMoveCtroller::Update() {
    // Due, and a video to offer: off it goes.
    if (GameData::isMove && !flying_ && CanShowVideo()) DoLerpMove();
}

void BalloonMoveCtroller::FixedUpdate() {
    if (!_moveObj || !_moveObj->activeSelf() || CanShowVideo()) return;
    // Nothing to offer for a tap: out of sight, and the next one waits its turn (a flight cut short
    // would otherwise never make another balloon due).
    engine::DOKill(*_moveObj);
    Reset();
}

void BalloonMoveCtroller::RewardAfterVideo() {
    GameData::SetAdPlayTimes(kAdRestriction);
    GetBalloonAward();
    Reset();
}

CommonAward BalloonMoveCtroller::DrawBalloonAward() {
    if (auto award = GameData::GetRandomAward(kAwardTable)) return *award;
    float coins = GameData::GetGoldAward();
    return CommonAward(2, coins > 0 ? coins : 1.f, 0);
}

void BalloonMoveCtroller::GetBalloonAward() {
    CommonAward award = DrawBalloonAward();
    UIManager::Instance()->Show<CommonAwardPanel>(
        10, {Value(std::any(std::vector<CommonAward>{award})), Value(std::string("GetBalloonAward"))});
}

void BalloonMoveCtroller::OnDestroy() {
    // The due flag is shared and outlives this balloon; its wait does not.
    TimerManager::CancelITimer(timeMgr);
    timeMgr = 0;
}
