/*
 * Checks that the event manager is a thin front for the notification centre named "EventManager":
 * both share the same listeners, and calls made on one are seen by the other. What the manager
 * adds is a default owner, itself, for registrations that name none. Listeners append their ids to
 * a shared list, so a test can compare both which ones ran and in what order. The end of the file
 * checks one event name's spelling and the recorder that other tests use to observe posts.
 */
#include "events/EventManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "support/EventWatcher.h"
#include "support/TestEnvironment.h"

namespace {

class EventManagerTest : public ::testing::Test {
  protected:
    // Bound before the test body runs, which is why the test that restarts the process asks
    // Instance() again.
    EventManager& events = EventManager::Instance();
    std::vector<std::string> calls;
    // Only its address matters: it serves as a listener's identity.
    int owner = 0;

    // The id is captured by value, but the list is reached through the fixture, so the action must
    // not be run after the fixture is gone.
    Action Record(std::string id) {
        return Action::From([this, id](const Payload&) { calls.push_back(id); });
    }
};

TEST_F(EventManagerTest, ForwardsToTheInstanceNamedEventManager) {
    NotificationCenter& center = NotificationCenter::GetInstance("EventManager");
    EXPECT_EQ(&events.center(), &center);

    events.RegisterListener(GameEvent::CLASSIC_SCORE_CHANGE, Record("via manager"), &owner);
    int other = 0;
    center.RegisterListener(GameEvent::CLASSIC_SCORE_CHANGE, Record("via center"), &other);

    center.DispatchNotice(GameEvent::CLASSIC_SCORE_CHANGE, 5);
    events.DispatchNotice(GameEvent::CLASSIC_SCORE_CHANGE, 5);
    // Two posts, one from each side, reach both listeners, in the order they were registered.
    EXPECT_EQ(calls, (std::vector<std::string>{"via manager", "via center", "via manager", "via center"}));

    events.RemoveListener(&owner);
    EXPECT_FALSE(events.RemoveListener(GameEvent::CLASSIC_SCORE_CHANGE, Action(), &owner));
    // This owner was registered on the centre directly, yet the manager finds it.
    EXPECT_TRUE(events.RemoveListener(GameEvent::CLASSIC_SCORE_CHANGE, Action(), &other));
}

TEST_F(EventManagerTest, OwnerlessRegistrationsShareTheManagerAsOwner) {
    events.RegisterListener(QoConst::Event::NOTICE_BACK_TO_HALL, Record("first"));
    // Dropped, because the manager already owns an entry for this event and an owner gets one per
    // name. The next registration is kept since its event differs.
    events.RegisterListener(QoConst::Event::NOTICE_BACK_TO_HALL, Record("second"));
    events.RegisterListener(QoConst::Event::NOTICE_APP_PAUSE, Record("other event"));

    events.DispatchNotice(QoConst::Event::NOTICE_BACK_TO_HALL);
    events.DispatchNotice(QoConst::Event::NOTICE_APP_PAUSE);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "other event"}));

    EXPECT_TRUE(events.RemoveListener(QoConst::Event::NOTICE_BACK_TO_HALL, Action(), &events));
}

TEST_F(EventManagerTest, RemovalPassesAnAbsentOwnerThrough) {
    const Action act = Record("x");
    events.RegisterListener("E", act);
    try {
        // A null owner given explicitly is not replaced by the manager, so the centre refuses it
        // and the entry survives, as the removal below shows.
        events.RemoveListener("E", act, nullptr);
        ADD_FAILURE() << "no argument error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "target");
    }
    EXPECT_TRUE(events.RemoveListener("E", act, &events));
    events.DispatchNotice("E");
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, OnceRegistrationThroughTheManager) {
    events.RegisterListener("reply", Record("once"), &owner, /*isOnce=*/true);
    events.DispatchNotice("reply", Json{{"code", 0}});
    events.DispatchNotice("reply");
    EXPECT_EQ(calls, (std::vector<std::string>{"once"}));
}

TEST_F(EventManagerTest, TestResetStartsFromAnEmptyBus) {
    events.RegisterListener("E", Record("stale"), &owner);
    testsupport::RestartProcess();

    EventManager::Instance().DispatchNotice("E");
    EXPECT_TRUE(calls.empty());
}

// The one name whose spelling differs from its constant.
TEST(EventCatalogue, RewardCloseKeepsItsSpelling) {
    EXPECT_STREQ(QoConst::Event::NOTICE_MOPEX_REWARD_CLOSE, "NOTICE_MOPEX_REWARD_ClOSE");
}

}  // namespace

TEST(EventRecorderTest, SeesEveryPostWithItsPayloadListenedToOrNot) {
    // Has to exist before the posts, since it can only record what is dispatched during its
    // lifetime.
    testsupport::EventRecorder recorder;
    EventManager::Instance().DispatchNotice("nobody_listens", 3);
    EventManager::Instance().DispatchNotice("CLASSIC_LEVEL_CHANGE");
    ASSERT_EQ(recorder.posts.size(), 2u);
    EXPECT_EQ(recorder.posts[0].first, "nobody_listens");
    EXPECT_EQ(recorder.posts[0].second.AsInt(), 3);
    EXPECT_EQ(recorder.Count("CLASSIC_LEVEL_CHANGE"), 1);
}
