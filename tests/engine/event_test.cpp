#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Life.h"

using engine::Event;

namespace {

using Calls = std::vector<std::string>;

TEST(EngineEvent, HandlersRunInJoinOrderWithTheArguments) {
    Event<int, const std::string&> e;
    Calls calls;
    e += [&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); };
    auto b = e += [&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); };
    e += [&](int n, const std::string& s) { calls.push_back("c" + std::to_string(n) + s); };
    e.Invoke(1, "x");
    e -= b;
    e.Invoke(2, "y");
    EXPECT_EQ(calls, (Calls{"a1x", "b1x", "c1x", "a2y", "c2y"}));
    EXPECT_EQ(e.Count(), 2u);
    e -= b;  // a stale or empty token is ignored
    e -= {};
    EXPECT_EQ(e.Count(), 2u);
    e.Clear();
    e.Invoke(3, "z");
    // Three calls from the first Invoke and two from the second; the one after Clear adds none.
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_TRUE(e.Empty());
}

TEST(EngineEvent, LeavingAndJoiningDuringADispatch) {
    Event<> e;
    Calls calls;
    // Declared ahead of the lambdas, which capture them by reference and read them only once +=
    // has assigned them.
    Event<>::Token self, later, joined;
    self = e += [&] {
        calls.push_back("self");
        e -= self;  // leaves while running
    };
    e += [&] {
        calls.push_back("remover");
        e -= later;  // a handler not yet reached this time
        // The guard lets it join once. The newcomer waits for the next Invoke, so "joined" is
        // missing from the first log.
        if (!joined) joined = e += [&] { calls.push_back("joined"); };
    };
    later = e += [&] { calls.push_back("later"); };
    e.Invoke();
    EXPECT_EQ(calls, (Calls{"self", "remover"}));
    e.Invoke();
    EXPECT_EQ(calls, (Calls{"self", "remover", "remover", "joined"}));
}

TEST(EngineEvent, HandlersBoundToADeadOwnerAreSkippedAndDropped) {
    Event<int> e;
    Calls calls;
    auto owner = std::make_shared<engine::Life>();
    auto other = std::make_shared<engine::Life>();
    e.Add([&](int) { calls.push_back("owned"); }, owner);
    e.Add(
        [&](int) {
            calls.push_back("killer");
            other->alive = false;  // dies during the dispatch: skipped from then on
        },
        owner);
    e.Add([&](int) { calls.push_back("other"); }, other);
    e += [&](int) { calls.push_back("free"); };
    e.Invoke(0);
    EXPECT_EQ(calls, (Calls{"owned", "killer", "free"}));
    owner->alive = false;
    calls.clear();
    e.Invoke(0);
    EXPECT_EQ(calls, Calls{"free"});
    EXPECT_EQ(e.Count(), 1u);
}

TEST(EngineEvent, TheEventMayDieDuringItsOwnDispatch) {
    // A panel that destroys itself from its own click handler.
    struct Panel {
        Event<> clicked;
    };
    auto panel = std::make_unique<Panel>();
    Calls calls;
    // The test keeps no reference to this Life, yet "first" must run.
    panel->clicked.Add([&] { calls.push_back("first"); }, std::make_shared<engine::Life>());
    panel->clicked += [&] {
        calls.push_back("closer");
        // Destroys the event while its Invoke is on the stack, so the dispatch may not depend on
        // the event's own storage afterwards.
        panel.reset();
    };
    panel->clicked += [&] { calls.push_back("after"); };  // already queued for this dispatch
    panel->clicked.Invoke();
    EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(calls, (Calls{"first", "closer", "after"}));
}

TEST(EngineEvent, ReentrantDispatch) {
    Event<int> e;
    Calls calls;
    e += [&](int depth) {
        calls.push_back("h" + std::to_string(depth));
        // Depths 0, 1 and 2 nest inside each other; the condition ends the recursion.
        if (depth < 2) e.Invoke(depth + 1);
    };
    e.Invoke(0);
    EXPECT_EQ(calls, (Calls{"h0", "h1", "h2"}));
}

}  // namespace
