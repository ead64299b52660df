#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Life.h"

namespace engine {

class Object;

// Notes whether one object dies (is killed or deleted) while it is held, without taking a share of
// its life token: the frame loop guards every call it makes, and the token's count lives in a block
// of its own, one more cache line a call. Held on the stack, innermost first.
class DeathWatch {
public:
    explicit DeathWatch(const Object& o) : object_(&o), outer_(Top()) { Top() = this; }
    ~DeathWatch() { Top() = outer_; }
    DeathWatch(const DeathWatch&) = delete;
    DeathWatch& operator=(const DeathWatch&) = delete;
    bool died() const { return died_; }
    static void Dying(const Object& o) {
        for (DeathWatch* w = Top(); w; w = w->outer_)
            if (w->object_ == &o) w->died_ = true;
    }

private:
    static DeathWatch*& Top() {
        thread_local DeathWatch* top = nullptr;
        return top;
    }
    const Object* object_;
    DeathWatch* outer_;
    bool died_ = false;
};

// Base of scene objects and components: carries the liveness flag. A copy is a new object with a
// life of its own, never a second handle on the original's.
class Object {
public:
    Object() : life_(std::make_shared<Life>()) {}
    Object(const Object&) : life_(std::make_shared<Life>()) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() {
        life_->alive = false;
        DeathWatch::Dying(*this);
    }

    const LifeToken& life() const { return life_; }
    bool alive() const { return life_->alive; }

protected:
    void Kill() {
        life_->alive = false;
        DeathWatch::Dying(*this);
    }

private:
    LifeToken life_;
};

// A weak reference to a scene object or component. It reads as empty once its target is destroyed
// (at the end of the frame of the Destroy call, or at once when the target is deleted).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->life() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.get()), life_(ptr_ ? o.life_token() : nullptr) {}

    T* get() const { return IsAlive(life_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    const LifeToken& life_token() const { return life_; }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    // Any pointer to T, const or not, compares without going through operator T* (which is ambiguous).
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, const T*>>>
    friend bool operator==(const Ref& a, U* b) {
        return a.get() == b;
    }

private:
    T* ptr_ = nullptr;
    LifeToken life_;
};

}  // namespace engine
