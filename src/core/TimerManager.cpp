#include "core/TimerManager.h"

#include <algorithm>
#include <utility>

#include "core/Utils.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

BINGO_REGISTER_COMPONENT(TimerManager);

namespace {
// Bumped whenever the whole list is emptied, so a walk in progress knows its positions are gone.
uint64_t g_generation = 0;
}  // namespace

std::shared_ptr<TimerInfo> TimerInfo::Clone() const {
    auto c = std::make_shared<TimerInfo>();
    c->function = function;
    c->Endfunction = Endfunction;
    c->loopnumber = loopnumber;
    c->interval = interval;
    c->id = id;
    return c;
}

std::vector<std::shared_ptr<TimerInfo>>& TimerManager::List() {
    // Never destroyed: scene objects torn down at exit may still reach it from OnDestroy.
    static auto* list = new std::vector<std::shared_ptr<TimerInfo>>();
    return *list;
}

const std::vector<std::shared_ptr<TimerInfo>>& TimerManager::timers() {
    return List();
}

void TimerManager::Cleared() {
    ++g_generation;
}

int64_t TimerManager::AddTimerEvent(float interval, std::function<void(int)> function,
                                    std::function<void()> endFunc, int loopCount) {
    auto t = std::make_shared<TimerInfo>();
    t->interval = interval;
    t->function = std::move(function);
    t->Endfunction = std::move(endFunc);
    t->loopnumber = loopCount;
    t->id = Utils::GenerateId();
    return AddTimerEvent(std::move(t));
}

int64_t TimerManager::AddTimerEvent(std::shared_ptr<TimerInfo> info) {
    if (!info) return 0;
    int64_t id = info->id;
    // Added after this frame's step, it would otherwise wait for input to be stepped.
    if (!info->stop) engine::Runtime::WakeInGameTime(double(info->interval) - double(info->time));
    List().push_back(std::move(info));
    return id;
}

void TimerManager::StopTimer(int64_t id) {
    auto& list = List();
    for (size_t i = list.size(); i-- > 0;)
        if (list[i]->id == id) list[i]->stop = true;
}

void TimerManager::CancelITimer(int64_t id) {
    for (auto& t : List())
        if (t->id == id) t->release = true;
}

void TimerManager::StopAllTimer() {
    auto& list = List();
    for (auto& t : list) t->stop = true;
    list.clear();
    Cleared();
}

void TimerManager::ResetTimerLoop(int64_t id, int loopnumber) {
    for (auto& t : List())
        if (t->id == id) t->loopnumber = loopnumber;
}

void TimerManager::ResetTimerTime(int64_t id, float Time) {
    for (auto& t : List())
        if (t->id == id) {
            t->time = Time;
            engine::Runtime::WakeInGameTime(double(t->interval) - double(Time));
        }
}

void TimerManager::Step(float dt) {
    auto& list = List();
    if (list.empty()) return;
    const uint64_t generation = g_generation;
    // Last to first: timers added by a callback land behind the walk and wait for the next frame.
    for (size_t i = list.size(); i-- > 0;) {
        TimerInfo* t = list[i].get();
        // Held only around callbacks: they may grow or empty the list, and the record must outlive them.
        std::shared_ptr<TimerInfo> hold;
        if (t->stop) continue;
        if (!t->release) {
            t->time += dt;
            if (t->time < t->interval) continue;
            hold = list[i];
            if (t->loopnumber > 0) t->loopnumber -= 1;
            if (t->function) {
                // A copy, so a callback that clears the callbacks (destroying the manager) does not
                // destroy the function while it runs.
                auto f = t->function;
                f(t->loopnumber);
                if (g_generation != generation) return;  // the list was emptied under us
            }
            if (t->loopnumber != 0) {
                t->time = 0;  // the overshoot is dropped
                continue;
            }
            t->release = true;
            if (t->Endfunction) {
                auto e = t->Endfunction;
                e();
                if (g_generation != generation) return;
            }
        }
        t->Endfunction = nullptr;
        t->function = nullptr;
        if (i < list.size() && list[i].get() == t) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (auto it = std::find(list.begin(), list.end(), hold); hold && it != list.end()) {
            list.erase(it);
        }
    }
    // A sleeping driver wakes for the next firing. What a firing changed, the other behaviours read in
    // the same frame: the manager is made first, so its Update runs before theirs.
    for (auto& t : list)
        if (!t->stop)
            engine::Runtime::WakeInGameTime(t->release ? 0.0 : double(t->interval) - double(t->time));
}

void TimerManager::Update() {
    Step(engine::Time::deltaTime());
}

void TimerManager::OnDestroy() {
    auto& list = List();
    for (size_t i = list.size(); i-- > 0;) {
        list[i]->function = nullptr;
        list[i]->Endfunction = nullptr;
    }
    list.clear();
    Cleared();
}
