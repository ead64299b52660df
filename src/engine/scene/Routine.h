#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Life.h"
#include "engine/scene/Coroutine.h"

namespace engine {

struct RoutineChain;

// A timed routine: a C++20 coroutine resumed by the engine between frames. Write it as a function
// returning Routine and co_await one of the wait instructions, or another Routine (which then runs to
// its end as part of this one). It does nothing until started (Behaviour::StartCoroutine or
// Routines::Start), then runs at once up to its first wait.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // Awaiters hand the next routine to resume to the chain's runner rather than returning it from
    // await_suspend: that symmetric transfer is a tail call, which WebAssembly runs only where the
    // browser has tail calls. The runner resumes it at once, so the order is the same.
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        void await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        RoutineChain* chain = nullptr;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it inside the awaiting one; an error it raises comes out of the co_await.
    struct Awaiter {
        Handle child;
        bool await_ready() noexcept { return !child || child.done(); }
        void await_suspend(Handle parent) noexcept;
        void await_resume() {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() & { return Awaiter{h_}; }
    Awaiter operator co_await() && { return Awaiter{h_}; }

private:
    Handle h_;
};

// What a routine is waiting for, kept on its chain.
enum class WaitKind { None, Seconds, RealSeconds, Frame, Until };

struct RoutineChain {
    Routine::Handle root;
    Routine::Handle leaf;  // the innermost routine, suspended on a wait
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    int frame = 0;
    int awaitedIn = -1;  // the frame of the last await: a wait never ends in the frame it began
    std::function<bool()> until;
    LifeToken owner;  // null: not bound to an object
    bool bound = false;
    const void* ownerKey = nullptr;
    bool done = false;
    bool cancelled = false;
    bool running = false;
    std::coroutine_handle<> next;  // to resume as soon as the running routine has suspended
};

// Wait a number of seconds of game time.
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait a number of real seconds (unaffected by the time scale).
struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait until a condition holds; checked once per frame from the next frame on.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// A started routine: awaitable (waits until it has ended) and stoppable.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::weak_ptr<RoutineChain> c) : chain_(std::move(c)) {}
    bool running() const {
        auto c = chain_.lock();
        return c && !c->done && !c->cancelled;
    }
    WaitUntil operator co_await() const {
        auto w = chain_;
        return WaitUntil{[w] {
            auto c = w.lock();
            return !c || c->done || c->cancelled;
        }};
    }
    const std::weak_ptr<RoutineChain>& chain() const { return chain_; }

private:
    std::weak_ptr<RoutineChain> chain_;
};

// The scheduler of all running routines.
class Routines {
public:
    // Starts a routine now (it runs up to its first wait). With an owner, it ends when the owner dies.
    static Coroutine Start(Routine routine, LifeToken owner = nullptr, const void* ownerKey = nullptr);
    static void Stop(const Coroutine& c);
    static void StopAll(const void* ownerKey);
    // Resumes every routine whose wait is over; the runtime calls it once per frame after Update.
    static void Step();
    static size_t Count();
    // Real seconds until the earliest wait of a running routine may end: 0 when one waits for the next
    // frame, Runtime::kConditionPoll for a condition (it cannot say when it holds), a negative number
    // when none waits. A sleeping driver sleeps this long at most.
    static double NextWake();
    static void Clear();
};

}  // namespace engine
