#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/EventMgr.h"
#include "core/EvtCenter.h"
#include "support/SceneFixture.h"

class EvtCenterTest : public SceneFixture {
protected:
    // The base scene has to be set up before an object is created in it. Resetting the static
    // evtCenter keeps the static calls from going on with the center of an earlier test.
    void SetUp() override {
        SceneFixture::SetUp();
        EvtCenter::evtCenter.reset();
        center = engine::GameObject::Create("EvtCenter")->AddComponent<EvtCenter>();
    }
    EvtCenter* center = nullptr;
};

TEST_F(EvtCenterTest, EventValuesAreFixed) {
    // Pinned numbers fail here when an enumerator is inserted or moved and shifts the values after
    // it.
    EXPECT_EQ(static_cast<int>(Evt::loading), 2);
    EXPECT_EQ(static_cast<int>(Evt::finish_turntable), 12);
    EXPECT_EQ(static_cast<int>(Evt::skin_change), 19);
    EXPECT_EQ(engine::EnumToString(Evt::Buff), "Buff");
}

// No argument gives an absent payload, Args{} a present one of size 0, and Args{0.25f} one of size
// 1. ArgAs returns its last argument when the index holds nothing, so the empty payload yields -1,
// which std::to_string prints with six decimals.
TEST_F(EvtCenterTest, ListenersRunInOrderWithTheSamePayloadAbsentOrEmpty) {
    std::vector<std::string> calls;
    EvtCenter::On(Evt::loading, [&](const Payload& p) {
        calls.push_back("a:" + (p ? std::to_string(p->size()) : std::string("absent")));
    });
    EvtCenter::On(Evt::loading, [&](const Payload& p) {
        calls.push_back("b:" + (p ? std::to_string(ArgAs<float>(p, 0, -1)) : std::string("absent")));
    });
    EvtCenter::Emit(Evt::loading);
    EvtCenter::Emit(Evt::loading, Args{});
    EvtCenter::Emit(Evt::loading, Args{0.25f});
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a:absent", "b:absent", "a:0", "b:-1.000000", "a:1", "b:0.250000"}));
    // Nobody listens: nothing happens.
    EvtCenter::Emit(Evt::common, Args{1});
}

TEST_F(EvtCenterTest, DestroyedOwnerIsSkippedOthersStillCalled) {
    auto* owner = engine::GameObject::Create("Panel");
    int ownerCalls = 0, freeCalls = 0;
    // Passing the owner ties this listener to the object's life, while the one below has no owner.
    // Of the three emits, the first listener therefore sees two and the second sees three.
    EvtCenter::On(Evt::hp_change, owner, [&](const Payload&) { ++ownerCalls; });
    EvtCenter::On(Evt::hp_change, [&](const Payload&) { ++freeCalls; });
    EvtCenter::Emit(Evt::hp_change, Args{});
    engine::Destroy(owner);
    EvtCenter::Emit(Evt::hp_change, Args{});  // destruction is not effective until the frame ends
    driver.Step();
    EvtCenter::Emit(Evt::hp_change, Args{});
    EXPECT_EQ(ownerCalls, 2);
    EXPECT_EQ(freeCalls, 3);
}

// Every game's panels join events and die; an event that is never sent must not keep them all.
TEST_F(EvtCenterTest, ListenersOfDeadOwnersAreDroppedAsOthersJoin) {
    auto held = std::make_shared<int>(0);  // each stored listener holds a copy
    auto* keeper = engine::GameObject::Create("Keeper");
    int keeperCalls = 0;
    EvtCenter::On(Evt::lv_up, keeper, [&](const Payload&) { ++keeperCalls; });
    for (int game = 0; game < 1000; ++game) {
        auto* panel = engine::GameObject::Create("Panel");
        EvtCenter::On(Evt::lv_up, panel, [held](const Payload&) {});
        engine::Destroy(panel);
        driver.Step();
    }
    EXPECT_LT(held.use_count(), 40);
    EvtCenter::Emit(Evt::lv_up, Args{});
    EXPECT_EQ(keeperCalls, 1) << "a live owner's listener stays";
}

TEST_F(EvtCenterTest, NestedEmitsAreHandledBeforeTheOuterReturns) {
    std::vector<std::string> order;
    EvtCenter::On(Evt::add_score, [&](const Payload&) {
        order.push_back("score");
        // The inner listeners run inside this call. If events were queued instead, the order would
        // be score, score-end, key.
        EvtCenter::Emit(Evt::add_key, Args{1.0f});
        order.push_back("score-end");
    });
    EvtCenter::On(Evt::add_key, [&](const Payload&) { order.push_back("key"); });
    EvtCenter::Emit(Evt::add_score, Args{});
    EXPECT_EQ(order, (std::vector<std::string>{"score", "key", "score-end"}));
}

TEST_F(EvtCenterTest, OffByIdAndByOwner) {
    auto* owner = engine::GameObject::Create("Owner");
    int a = 0, b = 0;
    ListenerId id = EvtCenter::On(Evt::call_ball, [&](const Payload&) { ++a; });
    EvtCenter::On(Evt::call_ball, owner, [&](const Payload&) { ++b; });
    EvtCenter::Off(Evt::call_ball, id);
    EvtCenter::Off(Evt::call_ball, owner);
    EvtCenter::Emit(Evt::call_ball, Args{});
    EXPECT_EQ(a + b, 0);
}

TEST_F(EvtCenterTest, WithoutACenter) {
    // A plain Destroy would leave the object in place until the frame ends, where the search made
    // by On could still find it.
    engine::DestroyImmediate(center->gameObject());
    EvtCenter::evtCenter.reset();
    // Emit and Off never search and stay silent; On searches and reports.
    EvtCenter::Emit(Evt::loading, Args{1.0f});
    EvtCenter::Off(Evt::loading, ListenerId{1});
    EXPECT_TRUE(console.empty());
    EXPECT_FALSE(EvtCenter::On(Evt::loading, [](const Payload&) {}));
    EXPECT_TRUE(Logged(engine::LogType::Error, "no event center found!!!"));
}

TEST_F(EvtCenterTest, EmitBeforeTheFirstOnDoesNothing) {
    int calls = 0;
    EvtCenter::Emit(Evt::loading);  // nothing recorded yet
    EvtCenter::On(Evt::loading, [&](const Payload&) { ++calls; });
    EvtCenter::Emit(Evt::loading);
    // The first emit is not replayed to a listener that registers later.
    EXPECT_EQ(calls, 1);
}

// ---- EventMgr ----

class EventMgrTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        mgr = EventMgr::Instance();
        // The manager is shared between tests, so old records could still hold lambdas that refer
        // to locals of a finished test.
        mgr->notifications.clear();
    }
    // The log is held by reference and the name by copy. Two calls give two different listeners,
    // so a test that adds or removes the same one twice keeps the result in a variable.
    EventListener Recorder(std::vector<std::string>& log, std::string name) {
        return EventListener([&log, name](const Payload&) { log.push_back(name); });
    }
    EventMgr* mgr = nullptr;
};

TEST_F(EventMgrTest, PriorityOrderAndNewestFirstAmongEquals) {
    std::vector<std::string> log;
    mgr->Add(EventList::SaveGame, Recorder(log, "first5"), 5);
    mgr->Add(EventList::SaveGame, Recorder(log, "one"), 1);
    mgr->Add(EventList::SaveGame, Recorder(log, "second5"), 5);
    mgr->Send(EventList::SaveGame, Args{});
    EXPECT_EQ(log, (std::vector<std::string>{"one", "second5", "first5"}));
}

TEST_F(EventMgrTest, SameListenerTwiceIsCalledOnce) {
    std::vector<std::string> log;
    auto l = Recorder(log, "x");
    mgr->Add(EventList::LoadGame, l, 0);
    // Another priority does not make this a second registration, because copies of one listener
    // compare equal.
    mgr->Add(EventList::LoadGame, l, 3);
    mgr->Send(EventList::LoadGame);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventMgrTest, RemovalDuringDispatchIsDeferred) {
    std::vector<std::string> log;
    // Both are declared before the lambda because it names them by reference. It reads self only
    // during the dispatch, when the assignment below is long complete.
    EventListener self, later;
    later = Recorder(log, "later");
    self = EventListener([&](const Payload&) {
        log.push_back("self");
        mgr->Remove(EventList::Drag, self);   // still listed until the dispatch ends
        mgr->Remove(EventList::Drag, later);  // removed before its turn: skipped
        EXPECT_EQ(mgr->notifications[EventList::Drag].funcs.size(), 3u);
    });
    auto tail = Recorder(log, "tail");
    mgr->Add(EventList::Drag, self, 0);
    mgr->Add(EventList::Drag, later, 1);
    mgr->Add(EventList::Drag, tail, 2);
    mgr->Send(EventList::Drag);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "tail"}));
    // Both removals took effect, whatever order they were recorded in.
    ASSERT_EQ(mgr->notifications[EventList::Drag].funcs.size(), 1u);
    EXPECT_EQ(mgr->notifications[EventList::Drag].funcs[0].first, tail);
}

TEST_F(EventMgrTest, RemovalsRecordedHighestFirstRemoveTheRightListeners) {
    std::vector<std::string> log;
    auto a = Recorder(log, "a"), b = Recorder(log, "b"), c = Recorder(log, "c");
    EventListener trigger([&](const Payload&) {
        // The listeners sit at indices 0 to 3, with c at 3 and a at 1. Removing index 1 first
        // would move c to 2, so a stale index 3 would miss it. The test above records its removals
        // in the opposite order, lowest first.
        mgr->Remove(EventList::PushClear, c);
        mgr->Remove(EventList::PushClear, a);
    });
    mgr->Add(EventList::PushClear, trigger, 0);
    mgr->Add(EventList::PushClear, a, 1);
    mgr->Add(EventList::PushClear, b, 2);
    mgr->Add(EventList::PushClear, c, 3);
    mgr->Send(EventList::PushClear);
    auto& funcs = mgr->notifications[EventList::PushClear].funcs;
    ASSERT_EQ(funcs.size(), 2u);
    EXPECT_EQ(funcs[0].first, trigger);
    EXPECT_EQ(funcs[1].first, b);
}

TEST_F(EventMgrTest, ListenerErrorIsWrappedWithTheEventName) {
    mgr->Add(EventList::ChangeLangEvent,
             EventListener([](const Payload&) { throw std::runtime_error("boom"); }), 0);
    // EXPECT_THROW would check only the type, while the message and the wrapped cause matter here
    // too.
    try {
        mgr->Send(EventList::ChangeLangEvent, Args{});
        FAIL() << "the listener's error must come out";
    } catch (const EventDispatchError& e) {
        EXPECT_EQ(std::string(e.what()), "Error dispatching eventChangeLangEvent: boom ");
        ASSERT_TRUE(e.cause());
        EXPECT_THROW(std::rethrow_exception(e.cause()), std::runtime_error);
    }
    // The executing flag has to be lowered even when a listener throws out of the dispatch.
    EXPECT_FALSE(mgr->notifications[EventList::ChangeLangEvent].isExecute);
}

TEST_F(EventMgrTest, AbsentListenersAndUnknownTypes) {
    // A default-constructed listener holds no function. It is refused with a logged error before a
    // record is made, so the map stays empty.
    mgr->Add(EventList::SaveGame, EventListener(), 0);
    mgr->Remove(EventList::SaveGame, EventListener());
    EXPECT_TRUE(Logged(engine::LogType::Error, "registerObserver: listener不能为空"));
    EXPECT_TRUE(Logged(engine::LogType::Error, "removeObserver: listener不能为空"));
    EXPECT_TRUE(mgr->notifications.empty());
    mgr->Send(EventList::Debug_log);  // no record: nothing happens

    std::vector<std::string> log;
    mgr->Add(EventList::SaveGame, Recorder(log, "x"), 0);
    mgr->RemoveAllObservers();
    mgr->Send(EventList::SaveGame);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(mgr->notifications.count(EventList::SaveGame), 1u);  // records stay
    EXPECT_EQ(ExtensionEventList::ChangeLangEvent, 1000001);
}
