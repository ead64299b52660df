#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/scene/Routine.h"
#include "ui/BaseUI.h"

// The boot object of the start scene: builds the panel layers, puts up the loading screen, runs the
// start-up tasks, grants the cards that refilled while the game was closed and keeps the refill
// countdown and the minute tick for the rest of the run. Other screens start their routines on it.
class MainGame : public MonoSingleton<MainGame> {
public:
    static inline int Platform = 1;
    static inline float ScreenWidth = 0, ScreenHeight = 0;

    engine::DateTime StartPlayTime;
    int cutDownSec = 0;

    void OpenRedeem();
    void OpenComment() {}
    void OutCutDownTime();
    // The refill countdown as the home screen shows it, "mm:ss".
    std::string CutDownText() const;

    // Maintenance operations (bound to controls in debug scenes).
    void SetDL();
    void SetGD();
    void SetKey();
    void ClearData();

    // The cards gained while the game was closed; also starts the one-second countdown.
    void CheckOffLineHp();
    // Seconds counted as time away between two dates (see CheckOffLineHp), at most a year.
    static int64_t SecondsAway(const engine::DateTime& last, const engine::DateTime& now);

    // The window was minimised (true) or came back (false): the refill and the day follow the wall
    // clock, so on the way back they catch up with the time the game's clock stood still.
    void OnPause(bool paused);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine CreatTask(std::function<void()> action);
    engine::Routine StartTast();
    void MinuteTick();
    void CountDown();

    std::vector<std::shared_ptr<engine::Routine>> _task;
    // "LastPlayDate" as the previous run left it (none on a first start), for the day change at start-up.
    std::optional<engine::DateTime> _lastPlayDate;
    int _pauseListener = 0;
    std::optional<engine::DateTime> _pausedAt;
    double _awayCarry = 0;  // part of a second away, kept for the next pause
    float _doller = 0;
    int _gd = 0;
    int _exp = 0;
};
