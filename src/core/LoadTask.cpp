#include "core/LoadTask.h"

#include <utility>

void LoadTask::AddTask(std::function<void()> action) {
    if (_loading) return;
    _asynchronousTask.push_back(DirectAction(std::move(action)));
}

void LoadTask::AddTask(WaitInstruction wait) {
    if (_loading) return;
    _asynchronousTask.push_back(DirectAction(std::move(wait)));
}

void LoadTask::AddTask(engine::Routine routine) {
    if (_loading) return;
    _asynchronousTask.push_back(std::move(routine));
}

void LoadTask::ClearTask() {
    if (_loading) return;
    _asynchronousTask.clear();
}

engine::Routine LoadTask::StartTask() {
    if (_loading) co_return;
    _loading = true;
    OnTaskStart.Invoke();
    co_await TaskLoading();
    OnTaskFinish.Invoke();
    _loading = false;
    ClearTask();
}

engine::Routine LoadTask::TaskLoading() {
    // Nothing can be queued while loading, so the count taken here holds for the whole run.
    const size_t max = _asynchronousTask.size();
    size_t current = 0;
    for (size_t i = 0; i < _asynchronousTask.size(); ++i) {
        // The queue keeps owning the task; awaiting it only runs it to its end.
        co_await _asynchronousTask[i];
        ++current;
        OnTaskLoading.Invoke(static_cast<float>(current) / static_cast<float>(max));
    }
}

engine::Routine LoadTask::DirectAction(std::function<void()> action) {
    co_await engine::NextFrame{};
    if (action) action();
}

engine::Routine LoadTask::DirectAction(WaitInstruction wait) {
    // A coroutine cannot await from inside a visitor, so each kind is awaited here by name.
    if (auto* w = std::get_if<engine::WaitForSeconds>(&wait))
        co_await *w;
    else if (auto* r = std::get_if<engine::WaitForSecondsRealtime>(&wait))
        co_await *r;
    else if (auto* f = std::get_if<engine::NextFrame>(&wait))
        co_await *f;
    else if (auto* u = std::get_if<engine::WaitUntil>(&wait))
        co_await *u;
}
