#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Life.h"

namespace engine {

// A multicast event: join with +=, leave with -= using the token += gave back.
// Handlers run in the order they joined; one that leaves during a dispatch is not called afterwards,
// one that joins during a dispatch is first called by the next dispatch. A handler may be bound to an
// owner's life, and is then skipped (and dropped) once the owner is gone.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    struct Token {
        uint64_t id = 0;
        explicit operator bool() const { return id != 0; }
        bool operator==(const Token&) const = default;
    };

    Event() = default;
    // Copies take the handlers but keep their own lifetime flag.
    Event(const Event& o) : entries_(o.entries_), nextId_(o.nextId_) {}
    Event& operator=(const Event& o) {
        entries_ = o.entries_;
        nextId_ = o.nextId_;
        return *this;
    }
    ~Event() { *alive_ = false; }

    Token operator+=(Handler handler) { return Add(std::move(handler), nullptr); }
    void operator-=(Token token) { Remove(token); }

    Token Add(Handler handler, std::shared_ptr<Life> owner) {
        auto e = std::make_shared<Entry>();
        e->id = ++nextId_;
        e->handler = std::move(handler);
        e->owner = std::move(owner);
        e->bound = e->owner != nullptr;
        entries_.push_back(e);
        return Token{e->id};
    }

    void Remove(Token token) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == token.id) {
                (*it)->removed = true;
                entries_.erase(it);
                return;
            }
        }
    }

    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        auto alive = alive_;  // a handler may destroy the event itself (a panel closing from its click)
        for (auto& e : snapshot) {
            if (e->removed) continue;
            if (e->bound && !IsAlive(e->owner)) continue;
            if (e->handler) e->handler(args...);
        }
        if (*alive) Prune();
    }

    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

private:
    struct Entry {
        uint64_t id = 0;
        Handler handler;
        std::shared_ptr<Life> owner;
        bool bound = false;
        bool removed = false;
    };

    void Prune() const {
        std::erase_if(entries_,
                      [](const std::shared_ptr<Entry>& e) { return e->bound && !IsAlive(e->owner); });
    }

    mutable std::vector<std::shared_ptr<Entry>> entries_;
    uint64_t nextId_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
