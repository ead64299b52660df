#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"

// One timer of the static list.
class TimerInfo {
public:
    int loopnumber = 1;    // firings left; negative: forever
    bool stop = false;     // frozen: neither counts nor fires, stays listed
    bool release = false;  // leaves the list at the next frame step
    float interval = 0;
    float time = 0;  // seconds counted since the last firing
    int64_t id = 0;
    std::function<void(int)> function;  // gets loopnumber after its decrement
    std::function<void()> Endfunction;  // after the last firing

    // Same callbacks, loop count, interval and id; not stopped, not released, nothing counted.
    std::shared_ptr<TimerInfo> Clone() const;
};

// Game-time timers for everyone. The list is static; the TimerManager component in the start scene
// advances it once per frame. Records are shared so one being fired survives a callback that grows the
// list.
class TimerManager : public engine::Behaviour {
public:
    static int64_t AddTimerEvent(float interval, std::function<void(int)> function,
                                 std::function<void()> endFunc, int loopCount);
    // Appends the record as it is (a null record is refused and gives 0).
    static int64_t AddTimerEvent(std::shared_ptr<TimerInfo> info);
    static void StopTimer(int64_t id);
    static void CancelITimer(int64_t id);
    static void StopAllTimer();
    static void ResetTimerLoop(int64_t id, int loopnumber);
    static void ResetTimerTime(int64_t id, float Time);

    // One frame step of dt seconds of game time; Update runs it with the frame's delta time.
    static void Step(float dt);

    static const std::vector<std::shared_ptr<TimerInfo>>& timers();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    static std::vector<std::shared_ptr<TimerInfo>>& List();
    static void Cleared();
};
