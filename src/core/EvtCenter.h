#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Value.h"
#include "engine/core/EnumTraits.h"
#include "engine/scene/GameObject.h"

// The game's events; the values are fixed.
enum class Evt {
    common = 0,
    music_change = 1,
    loading = 2,
    currency_change = 3,
    hp_change = 4,
    hp_cutdown = 5,
    prize_response = 6,
    finish_roll = 7,
    cancel_auto = 8,
    close_game = 9,
    lv_up = 10,
    call_ball = 11,
    finish_turntable = 12,
    add_ball = 13,
    add_key = 14,
    redeem_finish = 15,
    Buff = 16,
    currency_record = 17,
    add_score = 18,
    skin_change = 19,
};

BINGO_ENUM_NAMES(Evt, {"common", Evt::common}, {"music_change", Evt::music_change}, {"loading", Evt::loading},
                 {"currency_change", Evt::currency_change}, {"hp_change", Evt::hp_change},
                 {"hp_cutdown", Evt::hp_cutdown}, {"prize_response", Evt::prize_response},
                 {"finish_roll", Evt::finish_roll}, {"cancel_auto", Evt::cancel_auto},
                 {"close_game", Evt::close_game}, {"lv_up", Evt::lv_up}, {"call_ball", Evt::call_ball},
                 {"finish_turntable", Evt::finish_turntable}, {"add_ball", Evt::add_ball},
                 {"add_key", Evt::add_key}, {"redeem_finish", Evt::redeem_finish}, {"Buff", Evt::Buff},
                 {"currency_record", Evt::currency_record}, {"add_score", Evt::add_score},
                 {"skin_change", Evt::skin_change});

using EvtListener = std::function<void(const Payload&)>;

// Identifies one joined listener, for Off.
struct ListenerId {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const ListenerId&) const = default;
};

// One event's listeners, called in the order they were added. A listener bound to an owner is skipped
// once the owner has been destroyed; panels join on creation and never leave, so the listeners of dead
// owners are also dropped as new ones join, or an event that is seldom sent would keep every game's.
class GameEvent {
public:
    // owner may be null: the listener is then never skipped.
    ListenerId AddListener(EvtListener fn, const engine::Object* owner);
    void RemoveListener(ListenerId id);
    void RemoveListeners(const engine::Object* owner);
    void Invoke(const Payload& payload) const;
    size_t Count() const;

private:
    struct Entry {
        uint64_t id;
        EvtListener fn;
        engine::LifeToken owner;
        const engine::Object* ownerKey;
        bool bound;
        bool removed = false;
    };
    void Compact() const;
    // Entries are heap-held so a listener that joins more listeners (growing the list) never moves
    // the one being called; removals during a dispatch wait until the outermost dispatch ends.
    mutable std::vector<std::unique_ptr<Entry>> listeners_;
    mutable int depth_ = 0;
    mutable bool dirty_ = false;
    size_t sweepAt_ = 16;  // the list length at which joining looks for dead owners again
};

// The event hub of the whole game: a component of the start scene.
class EvtCenter : public engine::Behaviour {
public:
    // The center in the scene; logs "no event center found!!!" and gives null when there is none.
    static EvtCenter* Instance();

    // Joins a listener; with an owner it is skipped once the owner is destroyed.
    static ListenerId On(Evt evt, EvtListener listener);
    static ListenerId On(Evt evt, const engine::Object* owner, EvtListener listener);
    static void Off(Evt evt, ListenerId id);
    static void Off(Evt evt, const engine::Object* owner);

    // Without a payload argument the payload is absent; Args{} sends an empty one.
    static void Emit(Evt evt);
    static void Emit(Evt evt, const Payload& payload);
    static void Emit(Evt evt, std::vector<Value> payload);

    std::unique_ptr<std::unordered_map<Evt, GameEvent>> eventDictionary;

    static inline engine::Ref<EvtCenter> evtCenter;
};
