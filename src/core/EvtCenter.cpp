#include "core/EvtCenter.h"

#include <algorithm>

#include "engine/core/Debug.h"

BINGO_REGISTER_COMPONENT(EvtCenter);

namespace {
// Shared by all events and raised before use, so the first id is 1 and 0 stays free to mean no
// listener.
uint64_t g_nextListenerId = 0;
}

ListenerId GameEvent::AddListener(EvtListener fn, const engine::Object* owner) {
    // Each sweep waits for the list to double, so joining stays cheap on average.
    if (listeners_.size() >= sweepAt_) {
        for (auto& e : listeners_)
            if (e->bound && !e->removed && !engine::IsAlive(e->owner)) e->removed = dirty_ = true;
        Compact();
        sweepAt_ = std::max<size_t>(16, 2 * listeners_.size());
    }
    auto e = std::make_unique<Entry>();
    e->id = ++g_nextListenerId;
    e->fn = std::move(fn);
    e->bound = owner != nullptr;
    e->owner = owner ? owner->life() : nullptr;
    e->ownerKey = owner;
    listeners_.push_back(std::move(e));
    return ListenerId{g_nextListenerId};
}

void GameEvent::RemoveListener(ListenerId id) {
    for (auto& e : listeners_)
        if (e->id == id.id && !e->removed) {
            e->removed = true;
            dirty_ = true;
            break;
        }
    Compact();
}

void GameEvent::RemoveListeners(const engine::Object* owner) {
    for (auto& e : listeners_)
        if (e->ownerKey == owner && !e->removed) {
            e->removed = true;
            dirty_ = true;
        }
    Compact();
}

// A listener whose owner has died still counts until the next Invoke marks it.
size_t GameEvent::Count() const {
    size_t n = 0;
    for (auto& e : listeners_) n += !e->removed;
    return n;
}

void GameEvent::Compact() const {
    if (depth_ > 0 || !dirty_) return;
    std::erase_if(listeners_, [](const std::unique_ptr<Entry>& e) { return e->removed; });
    dirty_ = false;
}

void GameEvent::Invoke(const Payload& payload) const {
    // Listeners joined during this dispatch are first called by the next one.
    const size_t count = listeners_.size();
    ++depth_;
    // A destructor does the leaving so that a throwing listener still lowers the depth; otherwise
    // Compact would never erase again.
    struct Leave {
        const GameEvent& ev;
        ~Leave() {
            --ev.depth_;
            ev.Compact();
        }
    } leave{*this};
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *listeners_[i];
        // Catches listeners taken off earlier in this same dispatch, whose entries are still in
        // the list.
        if (e.removed) continue;
        if (e.bound && !engine::IsAlive(e.owner)) {
            // The owner is gone: drop the listener for good.
            e.removed = true;
            dirty_ = true;
            continue;
        }
        if (e.fn) e.fn(payload);
    }
}

EvtCenter* EvtCenter::Instance() {
    if (!evtCenter) {
        auto* found = engine::GameObject::FindObjectOfType<EvtCenter>();
        if (!found) {
            engine::Debug::LogError("no event center found!!!");
            return nullptr;
        }
        evtCenter = found;
        if (!found->eventDictionary)
            found->eventDictionary = std::make_unique<std::unordered_map<Evt, GameEvent>>();
    }
    return evtCenter.get();
}

ListenerId EvtCenter::On(Evt evt, EvtListener listener) {
    EvtCenter* c = Instance();
    if (!c) return {};
    // Creates the event's entry on first use. An unordered_map keeps its elements in place as it
    // grows, so a listener may join other events while its own is being invoked.
    return (*c->eventDictionary)[evt].AddListener(std::move(listener), nullptr);
}

ListenerId EvtCenter::On(Evt evt, const engine::Object* owner, EvtListener listener) {
    EvtCenter* c = Instance();
    if (!c) return {};
    return (*c->eventDictionary)[evt].AddListener(std::move(listener), owner);
}

void EvtCenter::Off(Evt evt, ListenerId id) {
    EvtCenter* c = evtCenter.get();
    if (!c || !c->eventDictionary) return;
    auto it = c->eventDictionary->find(evt);
    if (it != c->eventDictionary->end()) it->second.RemoveListener(id);
}

void EvtCenter::Off(Evt evt, const engine::Object* owner) {
    EvtCenter* c = evtCenter.get();
    // A null owner is turned away because listeners joined without one have a null ownerKey and
    // would all match.
    if (!c || !c->eventDictionary || !owner) return;
    auto it = c->eventDictionary->find(evt);
    if (it != c->eventDictionary->end()) it->second.RemoveListeners(owner);
}

void EvtCenter::Emit(Evt evt) {
    Emit(evt, Payload{});
}

void EvtCenter::Emit(Evt evt, std::vector<Value> payload) {
    Emit(evt, Payload(std::move(payload)));
}

void EvtCenter::Emit(Evt evt, const Payload& payload) {
    // Emitting never searches the scene: before the first On there is nothing to call.
    EvtCenter* c = evtCenter.get();
    if (!c || !c->eventDictionary) return;
    auto it = c->eventDictionary->find(evt);
    if (it == c->eventDictionary->end()) return;
    it->second.Invoke(payload);
}
