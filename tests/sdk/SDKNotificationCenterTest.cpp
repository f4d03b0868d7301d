/*
 * Checks how the notification center registers, calls and removes handlers. Handlers are kept by
 * event name and, under it, by target; a dispatch goes through the targets in order and runs all
 * handlers of one before the next. Two owners write to one shared log, so the order of its entries
 * is the order of the calls. The tests also cover the answers of the removals, changes and
 * exceptions in the middle of a dispatch, and the equality of delegates, on which the removal of a
 * single handler depends.
 */
#include "sdk/SDKNotificationCenter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Script::Sdk::SDKNotification;
using Script::Sdk::SDKNotificationCenter;
using Script::Sdk::SDKNotificationDelegate;

namespace {

// Handlers whose entries tell owner and method apart: owner "1" writes "1A:x" from A when the user
// info is "x", and "1B" from B, which ignores the user info.
struct Owner {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void A(const SDKNotification& n) { log->push_back(tag + "A:" + n.UserInfo); }
    void B(const SDKNotification&) { log->push_back(tag + "B"); }
};

class SDKNotificationCenterTest : public ::testing::Test {
  protected:
    SDKNotificationCenter& center = SDKNotificationCenter::defaultCenter();
    std::vector<std::string> log;
    Owner one{&log, "1"}, two{&log, "2"};
};

// The arguments are checked as name, action, target. With all three missing the error is "name";
// with a name but no action it is "action", even though the target is missing too. The exception's
// text is exactly the argument's name.
TEST_F(SDKNotificationCenterTest, MissingArgumentsAreNamedInOrder) {
    auto handler = SDKNotificationDelegate::Bind(&one, &Owner::A);
    struct Case {
        std::string name;
        const void* target;
        SDKNotificationDelegate action;
        const char* error;
    } cases[] = {
        {"", nullptr, {}, "name"},
        {"E", nullptr, {}, "action"},
        {"E", nullptr, handler, "target"},
        {"", &one, handler, "name"},
    };
    for (const auto& c : cases) {
        try {
            center.addEventLisener(c.name, c.target, c.action);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.error;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    EXPECT_THROW(center.removeEventLisener(""), std::invalid_argument);
    EXPECT_THROW(center.dispatchEventLisener("", nullptr, ""), std::invalid_argument);
}

// Removes A and then B from the same target. When the last handler goes, the target goes with it,
// so a further removal by target answers false.
TEST_F(SDKNotificationCenterTest, OneTargetsHandlersRunInOrderAndGoOneByOne) {
    center.addEventLisener("E", &one, SDKNotificationDelegate::Bind(&one, &Owner::A));
    center.addEventLisener("E", &one, SDKNotificationDelegate::Bind(&one, &Owner::B));
    center.dispatchEventLisener("E", nullptr, "x");
    EXPECT_EQ(log, (std::vector<std::string>{"1A:x", "1B"}));

    EXPECT_TRUE(center.removeEventLisener("E", &one, SDKNotificationDelegate::Bind(&one, &Owner::A)));
    log.clear();
    center.dispatchEventLisener("E", nullptr, "y");
    EXPECT_EQ(log, (std::vector<std::string>{"1B"}));

    EXPECT_TRUE(center.removeEventLisener("E", &one, SDKNotificationDelegate::Bind(&one, &Owner::B)));
    EXPECT_FALSE(center.removeEventLisener("E", &one)) << "the emptied target is gone";
    log.clear();
    center.dispatchEventLisener("E", nullptr, "z");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(center.handlerCount("E"), 0u);
}

// Registrations are not merged. Each removal takes away one of two equal handlers, so the count
// goes from 2 to 1.
TEST_F(SDKNotificationCenterTest, TheSameHandlerTwiceRunsTwiceAndIsRemovedOnceAtATime) {
    auto a = SDKNotificationDelegate::Bind(&one, &Owner::A);
    center.addEventLisener("E", &one, a);
    center.addEventLisener("E", &one, a);
    center.dispatchEventLisener("E", nullptr, "");
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(center.removeEventLisener("E", &one, a));
    EXPECT_EQ(center.handlerCount("E"), 1u);
}

// The second target's B is registered last but runs before the first target's A, because it joins
// a target that already has its place in the order.
TEST_F(SDKNotificationCenterTest, TargetsRunInTheOrderOfTheirFirstRegistration) {
    center.addEventLisener("E", &two, SDKNotificationDelegate::Bind(&two, &Owner::A));
    center.addEventLisener("E", &one, SDKNotificationDelegate::Bind(&one, &Owner::A));
    center.addEventLisener("E", &two, SDKNotificationDelegate::Bind(&two, &Owner::B));
    center.dispatchEventLisener("E", nullptr, "");
    EXPECT_EQ(log, (std::vector<std::string>{"2A:", "2B", "1A:"}));
}

// A removal answers true only if it took something away. A handler that was not registered, a name
// already emptied and an unknown name all give false and do not throw.
TEST_F(SDKNotificationCenterTest, RemovingByTargetOrByNameAnswersWhetherAnythingWent) {
    center.addEventLisener("E", &one, SDKNotificationDelegate::Bind(&one, &Owner::A));
    center.addEventLisener("E", &two, SDKNotificationDelegate::Bind(&two, &Owner::A));
    EXPECT_FALSE(center.removeEventLisener("E", &one, SDKNotificationDelegate::Bind(&one, &Owner::B)));
    EXPECT_TRUE(center.removeEventLisener("E", &one));
    EXPECT_EQ(center.handlerCount("E"), 1u);
    EXPECT_TRUE(center.removeEventLisener("E"));
    EXPECT_FALSE(center.removeEventLisener("E"));
    EXPECT_FALSE(center.removeEventLisener("other", &one));
}

// A dispatch works on the handlers as they were when it began. The first one therefore runs "2B"
// but not the late handler added meanwhile, and the second runs both. The handler calls the center
// from inside the dispatch, so the center must let the same thread in again.
TEST_F(SDKNotificationCenterTest, ChangesDuringADispatchTakeEffectFromTheNext) {
    int added = 0;
    // A delegate made from a function has no object of its own; the target it belongs to is given
    // at registration.
    auto late = SDKNotificationDelegate::From([&](const SDKNotification&) { ++added; });
    center.addEventLisener("E", &one, SDKNotificationDelegate::From([&](const SDKNotification&) {
                               center.addEventLisener("E", &two, late);
                               center.removeEventLisener("E", &one);
                           }));
    center.addEventLisener("E", &two, SDKNotificationDelegate::Bind(&two, &Owner::B));
    center.dispatchEventLisener("E", nullptr, "");
    EXPECT_EQ(added, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"2B"})) << "the removed target's peers still ran this time";
    log.clear();
    center.dispatchEventLisener("E", nullptr, "");
    EXPECT_EQ(added, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"2B"}));
}

// The exception reaches the caller of the dispatch, and the targets after the throwing one are not
// called.
TEST_F(SDKNotificationCenterTest, AThrowingHandlerEndsTheDispatchAndReleasesTheLock) {
    center.addEventLisener("E", &one, SDKNotificationDelegate::From([](const SDKNotification&) {
                               throw std::runtime_error("boom");
                           }));
    center.addEventLisener("E", &two, SDKNotificationDelegate::Bind(&two, &Owner::B));
    EXPECT_THROW(center.dispatchEventLisener("E", nullptr, ""), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // Uses another thread because the dispatching thread might get through a lock it still held.
    // If the lock were not released, join() would never return.
    std::thread other(
        [&] { center.addEventLisener("F", &one, SDKNotificationDelegate::Bind(&one, &Owner::A)); });
    other.join();
    EXPECT_EQ(center.handlerCount("F"), 1u);
}

// Two bound delegates are equal when both object and method match, so a handler can be removed
// with a newly bound one. Delegates made from functions equal only themselves, even if the bodies
// are the same; to remove such a handler singly, its delegate must be kept.
TEST_F(SDKNotificationCenterTest, DelegatesCompareByObjectAndMethod) {
    EXPECT_EQ(SDKNotificationDelegate::Bind(&one, &Owner::A), SDKNotificationDelegate::Bind(&one, &Owner::A));
    EXPECT_FALSE(SDKNotificationDelegate::Bind(&one, &Owner::A) ==
                 SDKNotificationDelegate::Bind(&two, &Owner::A));
    EXPECT_FALSE(SDKNotificationDelegate::Bind(&one, &Owner::A) ==
                 SDKNotificationDelegate::Bind(&one, &Owner::B));
    auto f = SDKNotificationDelegate::From([](const SDKNotification&) {});
    EXPECT_EQ(f, f);
    EXPECT_FALSE(f == SDKNotificationDelegate::From([](const SDKNotification&) {}));
}

}  // namespace
