#pragma once
#include <functional>
#include <variant>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Routine.h"

// Runs queued loading tasks one after another as one timed routine, telling listeners when the run
// starts, how far it has got after each task, and when it ends. The caller starts the routine
// StartTask gives (as any timed routine) and keeps the loader alive until the run has ended.
class LoadTask {
public:
    // The engine's wait instructions a task may be made of.
    using WaitInstruction = std::variant<engine::WaitForSeconds, engine::WaitForSecondsRealtime,
                                         engine::NextFrame, engine::WaitUntil>;

    // While a run is in progress every one of these is dropped, silently: the queue being run stays
    // as it was, and nothing is kept for the next run either.
    void AddTask(std::function<void()> action);
    void AddTask(WaitInstruction wait);
    void AddTask(engine::Routine routine);
    void ClearTask();

    // The run routine. A second run started while one is in progress ends at once.
    engine::Routine StartTask();

    // A task that waits one frame, then runs the action once.
    static engine::Routine DirectAction(std::function<void()> action);
    // A task that waits as the instruction says, once.
    static engine::Routine DirectAction(WaitInstruction wait);

    engine::Event<float> OnTaskLoading;  // the fraction done, after each finished task
    engine::Event<> OnTaskStart;
    engine::Event<> OnTaskFinish;

    bool loading() const { return _loading; }
    size_t count() const { return _asynchronousTask.size(); }

private:
    engine::Routine TaskLoading();

    std::vector<engine::Routine> _asynchronousTask;
    bool _loading = false;
};
