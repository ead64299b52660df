#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "core/Value.h"
#include "engine/core/EnumTraits.h"

// Events of the observer hub; the values are fixed.
enum class EventList {
    ChangeLangEvent = 0,
    SaveGame = 1,
    LoadGame = 2,
    OnGoldChanged = 3,
    OnLeftCountChanged = 4,
    OnSlotsCountChanged = 5,
    OnAction1GoldChanged = 6,
    OnDollarChanged = 7,
    OnAnyGet = 8,
    OnRestoreTimeChanged = 9,
    OnWallCountChanged = 10,
    OnShakeCountChanged = 11,
    OnDragCountChanged = 12,
    OnRemainingChanged = 13,
    OnSoundFlagChanged = 14,
    OnShakeFlagChanged = 15,
    OnWallCooldownChanged = 16,
    PushClear = 17,
    Drag = 18,
    SetPlayMode = 19,
    VideoAdShow = 20,
    GuideAnimation = 21,
    Debug_log = 22,
};

BINGO_ENUM_NAMES(EventList, {"ChangeLangEvent", EventList::ChangeLangEvent},
                 {"SaveGame", EventList::SaveGame}, {"LoadGame", EventList::LoadGame},
                 {"OnGoldChanged", EventList::OnGoldChanged},
                 {"OnLeftCountChanged", EventList::OnLeftCountChanged},
                 {"OnSlotsCountChanged", EventList::OnSlotsCountChanged},
                 {"OnAction1GoldChanged", EventList::OnAction1GoldChanged},
                 {"OnDollarChanged", EventList::OnDollarChanged}, {"OnAnyGet", EventList::OnAnyGet},
                 {"OnRestoreTimeChanged", EventList::OnRestoreTimeChanged},
                 {"OnWallCountChanged", EventList::OnWallCountChanged},
                 {"OnShakeCountChanged", EventList::OnShakeCountChanged},
                 {"OnDragCountChanged", EventList::OnDragCountChanged},
                 {"OnRemainingChanged", EventList::OnRemainingChanged},
                 {"OnSoundFlagChanged", EventList::OnSoundFlagChanged},
                 {"OnShakeFlagChanged", EventList::OnShakeFlagChanged},
                 {"OnWallCooldownChanged", EventList::OnWallCooldownChanged},
                 {"PushClear", EventList::PushClear}, {"Drag", EventList::Drag},
                 {"SetPlayMode", EventList::SetPlayMode}, {"VideoAdShow", EventList::VideoAdShow},
                 {"GuideAnimation", EventList::GuideAnimation}, {"Debug_log", EventList::Debug_log});

struct ExtensionEventList {
    static constexpr int ChangeLangEvent = 1000001;
};

// A listener of the observer hub. Listeners are compared by identity (the same listener object), so
// keep the value you added to remove it again. A default-made listener is absent.
class EventListener {
public:
    using Fn = std::function<void(const Payload&)>;
    EventListener() = default;
    explicit EventListener(Fn fn) : fn_(std::make_shared<Fn>(std::move(fn))) {}
    explicit operator bool() const { return fn_ && *fn_; }
    bool operator==(const EventListener& o) const { return fn_ == o.fn_; }
    void operator()(const Payload& p) const { (*fn_)(p); }

private:
    std::shared_ptr<Fn> fn_;
};

// Raised by Send when a listener fails; the listener's own error is kept as the cause.
class EventDispatchError : public std::runtime_error {
public:
    EventDispatchError(const std::string& what, std::exception_ptr cause)
        : std::runtime_error(what), cause_(std::move(cause)) {}
    const std::exception_ptr& cause() const { return cause_; }

private:
    std::exception_ptr cause_;
};

// The observer hub with listener priorities: lower numbers are called first, and among equal
// priorities the listener added last is called first.
class EventMgr : public NormalSingleScript<EventMgr> {
public:
    struct Info {
        std::vector<std::pair<EventListener, int>> funcs;
        std::vector<int> removing;
        bool isExecute = false;

        void Add(const EventListener& listener, int priority);
        void Remove(const EventListener& listener);
        void Call(EventList type, const Payload& payload);

    private:
        void ApplyRemovals();
        void Leave();
        int depth_ = 0;  // a listener may send the same event again
    };

    void Add(EventList type, const EventListener& listener, int priority = 0);
    void Remove(EventList type, const EventListener& listener);
    void RemoveAllObservers();
    void Send(EventList type, const Payload& payload = std::nullopt);

    std::unordered_map<EventList, Info> notifications;
};
