#include "core/EvtCenter.h"

#include "engine/Debug.h"

BINGO_REGISTER_COMPONENT(EvtCenter);

namespace {
uint64_t g_nextListenerId = 0;
}

ListenerId GameEvent::AddListener(EvtListener fn, const engine::Object* owner) {
    auto e = std::make_shared<Entry>();
    e->id = ++g_nextListenerId;
    e->fn = std::move(fn);
    e->bound = owner != nullptr;
    e->owner = owner ? owner->life() : nullptr;
    e->ownerKey = owner;
    listeners_.push_back(e);
    return ListenerId{e->id};
}

void GameEvent::RemoveListener(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if ((*it)->id == id.id) {
            (*it)->removed = true;
            listeners_.erase(it);
            return;
        }
}

void GameEvent::RemoveListeners(const engine::Object* owner) {
    std::erase_if(listeners_, [&](const std::shared_ptr<Entry>& e) {
        if (e->ownerKey != owner) return false;
        e->removed = true;
        return true;
    });
}

void GameEvent::Invoke(const Payload& payload) const {
    if (listeners_.empty()) return;
    // Listeners may join, leave or emit again while we call them; walk a snapshot.
    auto snapshot = listeners_;
    bool dead = false;
    for (auto& e : snapshot) {
        if (e->removed) continue;
        if (e->bound && !engine::IsAlive(e->owner)) {
            dead = true;
            continue;
        }
        if (e->fn) e->fn(payload);
    }
    if (dead)
        std::erase_if(listeners_,
                      [](const std::shared_ptr<Entry>& e) { return e->bound && !engine::IsAlive(e->owner); });
}

EvtCenter* EvtCenter::Instance() {
    if (!evtCenter) {
        auto* found = engine::GameObject::FindObjectOfType<EvtCenter>();
        if (!found) {
            engine::Debug::LogError("no event center found!!!");
            return nullptr;
        }
        evtCenter = found;
        if (!found->eventDictionary) found->eventDictionary = std::make_unique<std::unordered_map<Evt, GameEvent>>();
    }
    return evtCenter.get();
}

ListenerId EvtCenter::On(Evt evt, EvtListener listener) {
    EvtCenter* c = Instance();
    if (!c) return {};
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
    if (!c || !c->eventDictionary || !owner) return;
    auto it = c->eventDictionary->find(evt);
    if (it != c->eventDictionary->end()) it->second.RemoveListeners(owner);
}

void EvtCenter::Emit(Evt evt) { Emit(evt, Payload{}); }

void EvtCenter::Emit(Evt evt, std::vector<Value> payload) { Emit(evt, Payload(std::move(payload))); }

void EvtCenter::Emit(Evt evt, const Payload& payload) {
    // Emitting never searches the scene: before the first On there is nothing to call.
    EvtCenter* c = evtCenter.get();
    if (!c || !c->eventDictionary) return;
    auto it = c->eventDictionary->find(evt);
    if (it == c->eventDictionary->end()) return;
    it->second.Invoke(payload);
}
