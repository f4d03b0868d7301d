/*
 * Steps frames and checks when timer callbacks run, and how pausing, cancelling, looping, losing
 * an owner or a throwing callback changes that. Registered timers are updated by one shared
 * manager in a pass over its list each frame, so they fire on a frame rather than at an exact
 * time. They follow scaled game time unless registered as real-time ones, which follow the wall
 * clock. Finished timers leave the list at the end of a complete pass, which is why the tests look
 * at the active count too.
 */
#include "util/Timer.h"

#include <gtest/gtest.h>

#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/WallClock.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

class TimerTest : public testsupport::EngineTest {};

TEST_F(TimerTest, OneShotFiresAtTheFirstFrameAtOrAfterItsTime) {
    int fired = 0;
    Timer::RegisterOnComplete(2.0f, [&] { ++fired; });
    driver->stepSeconds(1.95);
    EXPECT_EQ(fired, 0);
    driver->stepUntil([&] { return fired > 0; }, 3);
    EXPECT_EQ(fired, 1);
    EXPECT_GE(eng->clock().time, 2.0);
    // One and a half frames at 60 per second: the timer may fire one frame late, but not two.
    EXPECT_LT(eng->clock().time, 2.0 + 1.5 / 60);
    driver->step(200);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Timer::manager()->activeCount(), 0u) << "a completed timer leaves the runner";
}

TEST_F(TimerTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    int game = 0, real = 0;
    Timer::RegisterOnComplete(1.0f, [&] { ++game; });
    Timer::Register(
        1.0f, [&] { ++real; }, nullptr, false, true);
    engine::Time::SetTimeScale(0);
    driver->step(120);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
}

// Real-time timers are the network's and the platform's: they follow the wall clock, never the frames,
// which a headless run steps far faster than real time.
TEST_F(TimerTest, RealTimeTimersFollowTheWallClockNotTheFrames) {
    double wall = 0;
    // The provider reads a local variable by reference, so it must be taken out again before the
    // test returns. The later reset to nullptr does this as well.
    engine::WallClock::SetElapsedProvider([&] { return wall; });
    int game = 0, real = 0;
    Timer::RegisterOnComplete(10.0f, [&] { ++game; });
    Timer::Register(
        10.0f, [&] { ++real; }, nullptr, false, true);
    driver->stepSeconds(30);  // half a minute of frames, no wall time
    EXPECT_EQ(game, 1);
    EXPECT_EQ(real, 0);
    wall = 10.01;
    driver->step(1);
    EXPECT_EQ(real, 1);

    // Without an injected clock it is the steady clock: frames do not move it.
    engine::WallClock::SetElapsedProvider(nullptr);
    const double before = engine::WallClock::Elapsed();
    driver->stepSeconds(120);
    // Had the clock followed the frames, 120 seconds would have passed here. The bound only
    // assumes that stepping those frames takes less than a minute of real time.
    EXPECT_LT(engine::WallClock::Elapsed() - before, 60.0);
}

TEST_F(TimerTest, PauseShiftsTheFireTimeAndCancelFreezesElapsed) {
    int fired = 0;
    auto t = Timer::RegisterOnComplete(2.0f, [&] { ++fired; });
    driver->stepSeconds(1.0);
    Timer::Pause(t);
    driver->stepSeconds(5.0);
    EXPECT_TRUE(t->isPaused());
    Timer::Resume(t);
    // 1.0 second before the pause plus 0.9 after it makes 1.9 of the 2.0 needed, and the 5 paused
    // seconds do not count. The next 0.2 crosses the mark at about 7 seconds on the game clock.
    driver->stepSeconds(0.9);
    EXPECT_EQ(fired, 0);
    driver->stepSeconds(0.2);
    EXPECT_EQ(fired, 1) << "fires 5 seconds later than it would have";

    auto c = Timer::RegisterOnComplete(3.0f, [&] { ++fired; });
    driver->stepSeconds(1.0);
    Timer::Cancel(c);
    // Read right after the cancel, at about 1 second, and compared again 5 seconds later: a
    // cancelled timer no longer ages.
    float at = c->GetTimeElapsed();
    driver->stepSeconds(5.0);
    EXPECT_FLOAT_EQ(c->GetTimeElapsed(), at);
    EXPECT_EQ(fired, 1);
    Timer::Cancel(nullptr);  // none is fine
}

TEST_F(TimerTest, LoopsRestartFromTheFrameTheyFired) {
    int fired = 0;
    Timer::RegisterOnCompleteLoop(0.5f, [&] { ++fired; });
    // Each round counts from the frame that fired, so late frames add up. Even with one extra
    // frame per round, four rounds take about 2.07 seconds and fit into 2.2; a fifth needs at
    // least 2.5.
    driver->stepSeconds(2.2);
    EXPECT_EQ(fired, 4);
    EXPECT_FALSE(Timer::manager()->activeCount() == 0) << "a loop never completes";
}

TEST_F(TimerTest, OwnerDestructionEndsTheTimerSilently) {
    GameObject* owner = GameObject::Create("owner");
    int fired = 0;
    auto t = TimerExtensions::AttachTimer(owner, 1.0f, [&] { ++fired; });
    driver->step();
    engine::Destroy(owner);
    // These frames let the destruction take effect and give the runner a pass in which to notice
    // it.
    driver->step(2);
    EXPECT_TRUE(t->isOwnerDestroyed());
    // Done means that the timer will not run any more, not that its callback was called.
    EXPECT_TRUE(t->isDone());
    driver->stepSeconds(2);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(Timer::manager()->activeCount(), 0u);
}

TEST_F(TimerTest, CancelAllSparesTimersRegisteredAsNotCancellable) {
    int loading = 0, reload = 0, reloadPending = 0;
    Timer::RegisterOnComplete(0.5f, [&] { ++loading; });
    Timer::RegisterOnComplete(
        0.5f, [&] { ++reload; }, nullptr, false);
    // After this frame the first two timers are in the running list, while the next two are still
    // pending. The cancel thus meets both kinds in both states.
    driver->step();
    // Registered in the same frame as the cancel: still pending, still spared.
    Timer::RegisterOnComplete(
        0.5f, [&] { ++reloadPending; }, nullptr, false);
    auto pendingCancellable = Timer::RegisterOnComplete(0.5f, [&] { ++loading; });
    Timer::CancelAllRegisteredTimers();
    EXPECT_TRUE(pendingCancellable->isCancelled());
    driver->stepSeconds(1);
    EXPECT_EQ(loading, 0);
    EXPECT_EQ(reload, 1);
    EXPECT_EQ(reloadPending, 1);
}

TEST_F(TimerTest, RunnerSurvivesSceneChangesAndIsReusedWhenPresent) {
    Timer::RegisterOnComplete(1.0f, [] {});
    TimerManager* first = Timer::manager();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform()->localPosition().x, 9999999);
    // The manager must outlive the scene, or timers that are still running would be lost with it.
    eng->scenes().UnloadCurrent();
    EXPECT_EQ(Timer::manager(), first);
}

TEST_F(TimerTest, AThrowingCallbackSkipsTheRestOfThatFramesPass) {
    int later = 0;
    bool thrown = false;
    Timer::RegisterOnComplete(0.1f, [&] {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("boom");
        }
    });
    // Fires at 0.05 seconds, in an earlier frame whose pass completes and removes it. When the
    // throw comes at 0.1, only the thrower and the third timer are left, hence the count of 2.
    auto done = Timer::RegisterOnComplete(0.05f, [&] { ++later; });
    Timer::RegisterOnComplete(0.1f, [&] { ++later; });
    // The one that throws is first in the list: the third is not updated in that frame.
    driver->stepUntil([&] { return thrown; }, 20);
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(done->isDone());
    EXPECT_EQ(Timer::manager()->activeCount(), 2u) << "the finished thrower stays until a complete pass";
    // This pass runs to its end: the third timer fires one frame late, then both finished timers
    // are removed.
    driver->step();
    EXPECT_EQ(later, 2);
    EXPECT_EQ(Timer::manager()->activeCount(), 0u);
}

}  // namespace
