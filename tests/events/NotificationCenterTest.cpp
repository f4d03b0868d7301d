/*
 * Pins down the rules of the named notification centre: each event name has a table of owners, an
 * owner holds one entry in it, and a post calls the entries in registration order. A post works
 * from a snapshot, so changes made by a running listener take effect from the next one. One-shot
 * entries are not removed as they run but when a dispatch completes, which nested and failing
 * dispatches make visible. The last tests cover registration from many threads and the registry
 * that hands out one centre per name.
 */
#include "events/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/Concurrently.h"
#include "support/TestEnvironment.h"

namespace {

// Two methods on one object let the tests tell apart bindings that share a target but not a
// callable. The list is borrowed, so it has to be set before either method runs and must outlive
// the probe.
struct Probe {
    std::string id;
    std::vector<std::string>* calls = nullptr;
    void On(const Payload&) { calls->push_back(id); }
    void Other(const Payload&) { calls->push_back(id + "/other"); }
};

class NotificationCenterTest : public ::testing::Test {
  protected:
    NotificationCenter& center = NotificationCenter::GetInstance("Test");
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;  // owners

    Action Record(std::string id) {
        return Action::From([this, id](const Payload&) { calls.push_back(id); });
    }
    // Wraps code that needs no payload, for listeners that call back into the centre or throw.
    Action Run(std::function<void()> body) {
        return Action::From([body](const Payload&) { body(); });
    }
    bool HasEntry(const std::string& name, Target owner) { return center.HasListener(name, owner); }
};

TEST_F(NotificationCenterTest, ArgumentErrorsNameTheArgument) {
    const Action act = Record("x");
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Rows with several bad arguments fix the order of the checks: name first, then action, then
    // target. Removal with a null target is an error only when an action is given; with an empty
    // action it means the whole name, as later tests use it.
    const Case cases[] = {
        {"name", [&] { center.RegisterListener("", act, &a); }},
        {"name", [&] { center.RegisterListener("", Action(), nullptr); }},
        {"action", [&] { center.RegisterListener("E", Action(), &a); }},
        {"action", [&] { center.RegisterListener("E", Action(), nullptr); }},
        {"target", [&] { center.RegisterListener("E", act, nullptr); }},
        {"name", [&] { center.RemoveListener("", act, &a); }},
        {"name", [&] { center.RemoveListener("", Action(), nullptr); }},
        {"target", [&] { center.RemoveListener("E", act, nullptr); }},
        {"name", [&] { center.DispatchNotice(""); }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        try {
            cases[i].call();
            ADD_FAILURE() << "case " << i << " did not throw";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), cases[i].what) << "case " << i;
        }
    }
    center.DispatchNotice("E");
    EXPECT_TRUE(calls.empty());  // nothing was registered by the refused calls
}

TEST_F(NotificationCenterTest, DispatchCallsOwnersInRegistrationOrderWithThePayload) {
    std::vector<int> seen;
    // The owners register in the order b, a, c, which differs from their order in memory. With
    // payload 7 this gives 7, 70, 700; a table sorted by address would give 70, 7, 700.
    center.RegisterListener("E", Action::From([&](const Payload& p) { seen.push_back(p.AsInt()); }), &b);
    center.RegisterListener("E", Action::From([&](const Payload& p) { seen.push_back(p.AsInt() * 10); }), &a);
    center.RegisterListener("E", Action::From([&](const Payload& p) { seen.push_back(p.AsInt() * 100); }),
                            &c);
    center.RegisterListener("Other", Record("other"), &a);  // names are exact and case-sensitive
    center.RegisterListener("e", Record("lower"), &a);

    center.DispatchNotice("E", 7);

    EXPECT_EQ(seen, (std::vector<int>{7, 70, 700}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationCenterTest, SecondRegistrationOfAnOwnerIsIgnored) {
    Probe probe{"p", &calls};
    EXPECT_FALSE(HasEntry("E", &probe));
    center.RegisterListener("E", Action::Bind(&probe, &Probe::On), &probe);
    // The whole call is dropped, not merged: neither the other method nor the one-shot flag
    // reaches the existing entry.
    center.RegisterListener("E", Action::Bind(&probe, &Probe::Other), &probe, /*isOnce=*/true);
    center.RegisterListener("F", Action::Bind(&probe, &Probe::Other), &probe);  // other events are fine
    EXPECT_TRUE(HasEntry("E", &probe));
    EXPECT_TRUE(HasEntry("F", &probe));
    EXPECT_FALSE(HasEntry("E", &a));

    center.DispatchNotice("E");
    center.DispatchNotice("E");  // the dropped once flag did not stick either
    center.DispatchNotice("F");
    EXPECT_EQ(calls, (std::vector<std::string>{"p", "p", "p/other"}));
}

TEST_F(NotificationCenterTest, OnceEntryRunsOnceAndFreesItsOwner) {
    center.RegisterListener("E", Record("once"), &a, /*isOnce=*/true);
    center.RegisterListener("E", Record("always"), &b);

    center.DispatchNotice("E");
    center.DispatchNotice("E");
    // The first post runs both, the second only the lasting one.
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always", "always"}));

    EXPECT_FALSE(HasEntry("E", &a));
    // Accepted only because the one-shot entry is gone; otherwise it would be ignored as a second
    // registration of the same owner.
    center.RegisterListener("E", Record("again"), &a);
    center.DispatchNotice("E");
    // It comes last because the new entry is placed behind that of b.
    EXPECT_EQ(calls.back(), "again");
}

TEST_F(NotificationCenterTest, RunningDispatchKeepsItsSnapshot) {
    // Three ways to take b away while the dispatch is running: by name and owner, by owner
    // everywhere, and by dropping the whole name.
    const std::function<void()> removals[] = {
        [&] { center.RemoveListener("E", Action(), &b); },
        [&] { center.RemoveListener(&b); },
        [&] { center.RemoveListener("E", Action(), nullptr); },
    };
    for (size_t i = 0; i < std::size(removals); ++i) {
        calls.clear();
        // Starts each round without a table. In the first round there is none to drop, so the
        // result is ignored.
        center.RemoveListener("E", Action(), nullptr);
        // The listener removes b and adds c in the middle of the dispatch. The snapshot was taken
        // before, so b still runs and c does not.
        center.RegisterListener("E", Run([&, i] {
                                    calls.push_back("a");
                                    removals[i]();
                                    center.RegisterListener("E", Record("c"), &c);
                                }),
                                &a);
        center.RegisterListener("E", Record("b"), &b);

        center.DispatchNotice("E");
        EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"})) << "removal " << i;

        calls.clear();
        // Takes out the listener that changes the table, so that the next post shows only the
        // outcome of the first. In the third round it is already gone with the rest of the name.
        center.RemoveListener("E", Action(), &a);
        center.DispatchNotice("E");
        EXPECT_EQ(calls, (std::vector<std::string>{"c"})) << "removal " << i;
        center.RemoveListener(&c);
    }
}

TEST_F(NotificationCenterTest, NestedPostRunsFirstAndCarriesOutOuterOnceRemovals) {
    bool onceGoneInsideOuter = false;
    center.RegisterListener("Outer", Record("once"), &a, /*isOnce=*/true);
    center.RegisterListener("Outer", Run([&] {
                                calls.push_back("outer>");
                                // The nested post runs to its end before this call returns. On
                                // completing it also carries out the removal the outer dispatch
                                // had left waiting, so the one-shot entry is gone while the outer
                                // listener is still running.
                                center.DispatchNotice("Inner");
                                onceGoneInsideOuter = !HasEntry("Outer", &a);
                                calls.push_back("<outer");
                            }),
                            &b);
    center.RegisterListener("Inner", Record("inner"), &c);

    center.DispatchNotice("Outer");

    EXPECT_EQ(calls, (std::vector<std::string>{"once", "outer>", "inner", "<outer"}));
    EXPECT_TRUE(onceGoneInsideOuter);
}

TEST_F(NotificationCenterTest, FailingListenerEndsTheDispatchAndLeavesRemovalsPending) {
    center.RegisterListener("E", Record("once"), &a, /*isOnce=*/true);
    // The exception leaves DispatchNotice and reaches the poster, so the listener registered after
    // this one is not called.
    center.RegisterListener("E", Run([] { throw std::runtime_error("boom"); }), &b);
    center.RegisterListener("E", Record("after"), &c);

    EXPECT_THROW(center.DispatchNotice("E"), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"once"}));
    EXPECT_TRUE(HasEntry("E", &a));  // its removal waits for a dispatch that completes

    // The lock was released: another thread gets through.
    bool otherThreadDone = false;
    // A separate thread is needed because a lock that allows re-entry would let the same thread
    // through even if it were still held. The join makes the plain flag readable afterwards.
    std::thread([&] {
        center.DispatchNotice("Unrelated");
        otherThreadDone = true;
    }).join();
    EXPECT_TRUE(otherThreadDone);

    // That dispatch had no table and still carried out the pending removal.
    EXPECT_FALSE(HasEntry("E", &a));
}

TEST_F(NotificationCenterTest, WrongPayloadTypeReachesThePoster) {
    // Reading the integer 3 as a bool throws inside the listener, and the dispatch passes the
    // error on instead of swallowing it. The post with a real bool goes through.
    center.RegisterListener("E", Action::From([](const Payload& p) { (void)p.AsBool(); }), &a);
    EXPECT_THROW(center.DispatchNotice("E", 3), PayloadTypeError);
    EXPECT_NO_THROW(center.DispatchNotice("E", true));
}

TEST_F(NotificationCenterTest, PostWithoutListenersDoesNothing) {
    EXPECT_NO_THROW(center.DispatchNotice("Nobody", 1));
    center.RegisterListener("E", Record("a"), &a);
    center.RemoveListener(&a);
    center.DispatchNotice("E");  // the emptied table stays and dispatches to nobody
    EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationCenterTest, RemoveOneCallable) {
    Probe probe{"p", &calls};
    // The result of a removal says whether the owner has an entry under that name, not whether the
    // callable matched.
    const Action on = Action::Bind(&probe, &Probe::On);

    EXPECT_FALSE(center.RemoveListener("E", on, &probe));  // no table
    center.RegisterListener("E", on, &probe);
    EXPECT_FALSE(center.RemoveListener("E", on, &a));  // owner without an entry

    // Another method of the same object is not the registered callable: found, nothing removed.
    EXPECT_TRUE(center.RemoveListener("E", Action::Bind(&probe, &Probe::Other), &probe));
    center.DispatchNotice("E");
    EXPECT_EQ(calls, (std::vector<std::string>{"p"}));

    // A fresh binding of the same method to the same object is equal and empties the entry.
    EXPECT_TRUE(center.RemoveListener("E", Action::Bind(&probe, &Probe::On), &probe));
    EXPECT_FALSE(HasEntry("E", &probe));
    center.DispatchNotice("E");
    // Still the one call from before the removal.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(NotificationCenterTest, RemovingTheCallableOfAOnceEntryLeavesItsMarker) {
    const Action act = Record("once");
    // A one-shot entry holds a marker beside its callable, and the entry goes away only when both
    // are gone.
    center.RegisterListener("E", act, &a, /*isOnce=*/true);

    EXPECT_TRUE(center.RemoveListener("E", act, &a));
    EXPECT_TRUE(HasEntry("E", &a));  // the marker still counts as a callable

    center.DispatchNotice("E");
    // The post reached the entry but found only the marker in it, so nothing was recorded.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(HasEntry("E", &a));  // and the marker removed the entry
}

TEST_F(NotificationCenterTest, RemoveByOwnerOrWholeName) {
    center.RegisterListener("E", Record("a"), &a);
    center.RegisterListener("E", Record("b"), &b);

    EXPECT_FALSE(center.RemoveListener("Missing", Action(), &a));
    // The table exists but has no entry for this owner, which gives the same answer as a missing
    // table.
    EXPECT_FALSE(center.RemoveListener("E", Action(), &c));
    EXPECT_TRUE(center.RemoveListener("E", Action(), &a));
    EXPECT_FALSE(center.RemoveListener("E", Action(), &a));
    center.DispatchNotice("E");
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));

    // An empty action with a null owner drops the table for the name. The repeat returns false
    // because there is no table left.
    EXPECT_TRUE(center.RemoveListener("E", Action(), nullptr));
    EXPECT_FALSE(center.RemoveListener("E", Action(), nullptr));
    center.DispatchNotice("E");
    EXPECT_EQ(calls.size(), 1u);

    // A later registration starts a new table; the old owner is not in it.
    center.RegisterListener("E", Record("a2"), &a);
    center.DispatchNotice("E");
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a2"}));
}

TEST_F(NotificationCenterTest, RemoveOwnerEverywhereLeavesOthers) {
    center.RegisterListener("E", Record("a@E"), &a);
    // One-shot, to show that removal by owner takes such entries as well and works across event
    // names.
    center.RegisterListener("F", Record("a@F"), &a, /*isOnce=*/true);
    center.RegisterListener("E", Record("b@E"), &b);
    center.RegisterListener("F", Record("b@F"), &b);

    center.RemoveListener(&a);
    center.RemoveListener(nullptr);  // no owner, nothing to do
    center.DispatchNotice("E");
    center.DispatchNotice("F");

    EXPECT_EQ(calls, (std::vector<std::string>{"b@E", "b@F"}));
}

TEST_F(NotificationCenterTest, ConcurrentRegistrationsAllArrive) {
    constexpr int kThreads = 8, kEach = 50;
    // One owner per registration, since repeated owners would be ignored: 8 threads times 50 make
    // 400. The vector has its full size from the start, so the addresses stay valid, and t * kEach
    // + i runs from 0 to 399 without overlap between threads.
    std::vector<int> owners(kThreads * kEach);
    std::atomic<int> hits{0};
    const Action count = Action::From([&](const Payload&) { ++hits; });
    testsupport::RunConcurrently(kThreads, [&](int t) {
        for (int i = 0; i < kEach; ++i)
            center.RegisterListener("E", count, &owners[t * kEach + i]);
    });

    center.DispatchNotice("E");
    // A registration lost to a race would leave the count below 400.
    EXPECT_EQ(hits.load(), kThreads * kEach);
}

TEST(NotificationCenterRegistry, OneInstancePerName) {
    NotificationCenter& first = NotificationCenter::GetInstance("One");
    EXPECT_EQ(&first, &NotificationCenter::GetInstance("One"));
    EXPECT_NE(&first, &NotificationCenter::GetInstance("Two"));
    EXPECT_EQ(first.instName, "One");
    EXPECT_EQ(NotificationCenter::GetInstance("Two").instName, "Two");
}

TEST(NotificationCenterRegistry, ConcurrentFirstRequestsYieldOneInstance) {
    constexpr int kThreads = 16;
    std::vector<NotificationCenter*> got(kThreads);
    // Each thread writes only its own slot, so the vector needs no lock. The name is first
    // requested here, which makes the threads compete to create the instance.
    testsupport::RunConcurrently(kThreads, [&](int t) { got[t] = &NotificationCenter::GetInstance("Race"); });
    for (auto* p : got)
        EXPECT_EQ(p, got[0]);
}

TEST(NotificationCenterRegistry, ResetForgetsInstancesAndTheirListeners) {
    int owner = 0, hits = 0;
    NotificationCenter::GetInstance("R").RegisterListener("E", Action::From([&](const Payload&) { ++hits; }),
                                                          &owner);
    testsupport::RestartProcess();
    // The centre is looked up again after the restart instead of through an earlier reference, and
    // the new one under the same name has no listeners.
    NotificationCenter::GetInstance("R").DispatchNotice("E");
    EXPECT_EQ(hits, 0);
}

}  // namespace
