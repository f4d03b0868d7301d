/*
 * Checks that process-wide statics return to their initial values between tests. The cases change
 * values held in ProcessWide and Injected wrappers, or register callbacks with JoinOnce, then call
 * ProcessState::Reset and look at what is left. A restart differs from a reset in one way here: it
 * keeps the injected value. All cases share the same registry, so each leaves it reset.
 */
#include "engine/ProcessState.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

using engine::Injected;
using engine::ProcessState;
using engine::ProcessWide;

struct Statics {
    static inline ProcessWide<int> counter = 7;
    static inline ProcessWide<bool> flag = false;
    static inline ProcessWide<std::string> name = "start";
    // With no initial value given, a reset leaves this one and `owned` empty; `owned` also covers
    // a type that can be moved but not copied.
    static inline ProcessWide<std::optional<std::string>> user;
    static inline ProcessWide<std::unique_ptr<int>> owned;
    static inline Injected<std::string> source = "system";
};

TEST(ProcessStateTest, EveryStaticGoesBackToItsInitialValue) {
    Statics::counter += 5;
    ++Statics::counter;
    Statics::flag = true;
    Statics::name = "changed";
    Statics::user = "4242";
    Statics::owned = std::make_unique<int>(3);
    Statics::source = "a test's clock";
    ProcessState::Reset();
    EXPECT_EQ(Statics::counter, 7);
    EXPECT_FALSE(Statics::flag);
    EXPECT_EQ(Statics::name, "start");
    EXPECT_FALSE(Statics::user.has_value());
    EXPECT_EQ(Statics::owned, nullptr);
    EXPECT_EQ(Statics::source, "system");
}

// A restart is a new start on the same machine: what was injected stays.
TEST(ProcessStateTest, ARestartKeepsWhatWasInjected) {
    Statics::counter = 1;
    Statics::source = "a test's clock";
    testsupport::RestartProcess();
    EXPECT_EQ(Statics::counter, 7);
    EXPECT_EQ(Statics::source, "a test's clock");
    // The restart kept the injected clock, so a full reset has to put "system" back before another
    // test reads it.
    ProcessState::Reset();
    EXPECT_EQ(Statics::source, "system");
}

TEST(ProcessStateTest, WhatJoinsOnceGoesAtTheNextResetNewestFirst) {
    std::vector<int> order;
    ProcessState::JoinOnce([&] { order.push_back(1); });
    ProcessState::JoinOnce([&] { order.push_back(2); });
    ProcessState::Reset();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    ProcessState::Reset();
    EXPECT_EQ(order.size(), 2u) << "once only";
}

// A singleton made while another goes (a destructor that reaches one) joins for the next reset.
TEST(ProcessStateTest, WhatJoinsDuringAResetWaitsForTheNext) {
    int later = 0;
    // The inner callback is registered only while the first reset runs the outer one, so `later`
    // stays 0 until the second reset.
    ProcessState::JoinOnce([&] { ProcessState::JoinOnce([&] { ++later; }); });
    ProcessState::Reset();
    EXPECT_EQ(later, 0);
    ProcessState::Reset();
    EXPECT_EQ(later, 1);
}

TEST(ProcessStateTest, AStaticThatLeavesIsNoLongerReset) {
    auto temporary = std::make_unique<ProcessWide<int>>(3);
    *temporary = 9;
    temporary.reset();  // would be written after its end if it stayed
    ProcessState::Reset();
    SUCCEED();
}

}  // namespace
