#pragma once
#include <functional>
#include <utility>

#include "core/EventMgr.h"

// A screen's hold on ChangeLangEvent, for the texts it composes in code: keyed template labels
// follow the language by themselves, these are written again by the screen. Listen while the
// screen is open, Stop when it goes (its OnDestroy): the hub must not call into a destroyed panel.
class LanguageWatch {
public:
    LanguageWatch() = default;
    // A copied panel (templates are copied into the scene) listens for itself from its own Awake:
    // a copy takes nothing, and an assignment keeps the watch it had.
    LanguageWatch(const LanguageWatch&) {}
    LanguageWatch& operator=(const LanguageWatch&) { return *this; }

    void Listen(std::function<void()> rewrite) {
        Stop();
        listener_ = EventListener([fn = std::move(rewrite)](const Payload&) { fn(); });
        EventMgr::Instance()->Add(EventList::ChangeLangEvent, listener_);
    }
    void Stop() {
        if (!listener_) return;
        EventMgr::Instance()->Remove(EventList::ChangeLangEvent, listener_);
        listener_ = EventListener();
    }

private:
    EventListener listener_;
};
