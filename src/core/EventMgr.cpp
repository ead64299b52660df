#include "core/EventMgr.h"

#include <algorithm>

#include "engine/core/Debug.h"

void EventMgr::Info::Add(const EventListener& listener, int priority) {
    // A listener already in the list keeps its place and its old priority; the new one is ignored.
    for (auto& f : funcs)
        if (f.first == listener) return;
    // With priorities 0, 5, 5 a new 5 steps back from 3 to 1 and lands ahead of both older fives.
    size_t pos = funcs.size();
    while (pos > 0 && funcs[pos - 1].second >= priority) --pos;
    funcs.insert(funcs.begin() + static_cast<std::ptrdiff_t>(pos), {listener, priority});
}

void EventMgr::Info::Remove(const EventListener& listener) {
    int index = -1;
    for (size_t i = 0; i < funcs.size(); ++i)
        if (funcs[i].first == listener) {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0) return;
    // Erasing now would shift the entries Call is indexing, so Call skips the noted position until
    // Leave erases it.
    if (isExecute) {
        if (std::find(removing.begin(), removing.end(), index) == removing.end()) removing.push_back(index);
    } else {
        funcs.erase(funcs.begin() + index);
    }
}

void EventMgr::Info::ApplyRemovals() {
    // Highest position first, so earlier removals never shift the later ones.
    std::sort(removing.begin(), removing.end(), std::greater<int>());
    for (int pos : removing)
        if (pos >= 0 && static_cast<size_t>(pos) < funcs.size()) funcs.erase(funcs.begin() + pos);
    removing.clear();
}

// Must run on every exit from Call, thrown ones included: a depth left raised would postpone
// removals for good.
void EventMgr::Info::Leave() {
    // Deferred removals wait for the outermost dispatch, which alone walks the original positions.
    if (--depth_ > 0) return;
    isExecute = false;
    if (!removing.empty()) ApplyRemovals();
}

void EventMgr::Info::Call(EventList type, const Payload& payload) {
    ++depth_;
    isExecute = true;
    size_t count = funcs.size();
    try {
        // The size check ends the loop when a listener calls RemoveAllObservers, which empties the
        // list at once.
        for (size_t i = 0; i < count && i < funcs.size(); ++i) {
            if (std::find(removing.begin(), removing.end(), static_cast<int>(i)) != removing.end()) continue;
            EventListener l = funcs[i].first;  // the list may change under the call
            if (l) l(payload);
        }
    } catch (const std::exception& e) {
        // The first listener that throws ends the dispatch; those after it are not called.
        Leave();
        // No stack traces here: the part after the message is empty.
        throw EventDispatchError(
            "Error dispatching event" + engine::EnumToString(type) + ": " + e.what() + " ",
            std::current_exception());
    } catch (...) {
        Leave();
        throw EventDispatchError("Error dispatching event" + engine::EnumToString(type) + ": unknown error ",
                                 std::current_exception());
    }
    Leave();
}

void EventMgr::Add(EventList type, const EventListener& listener, int priority) {
    if (!listener) {
        engine::Debug::LogError("registerObserver: listener不能为空");
        return;
    }
    notifications[type].Add(listener, priority);
}

void EventMgr::Remove(EventList type, const EventListener& listener) {
    if (!listener) {
        engine::Debug::LogError("removeObserver: listener不能为空");
        return;
    }
    auto it = notifications.find(type);
    if (it != notifications.end()) it->second.Remove(listener);
}

void EventMgr::RemoveAllObservers() {
    for (auto& [type, info] : notifications) {
        info.funcs.clear();
        info.removing.clear();
    }
}

void EventMgr::Send(EventList type, const Payload& payload) {
    auto it = notifications.find(type);
    if (it == notifications.end()) return;
    it->second.Call(type, payload);
}
