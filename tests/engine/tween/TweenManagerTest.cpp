/*
 * Checks how the manager counts, updates, kills and clears running tweens, above all when
 * callbacks change the set during an update. Tweens made through the DO functions register
 * themselves, are updated in the order they were made, and leave when they finish or are killed. A
 * tween inside a sequence is the sequence's and is not counted. Callbacks here capture test locals
 * by reference, so those locals must live as long as the tweens can still run.
 */
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/tween/Tw.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {
class TweenManagerTest : public testsupport::EngineFixture {};
}  // namespace

TEST_F(TweenManagerTest, KillAllCountsTopLevelTweensAndCompletesWhenAsked) {
    RectTransform* a = Rect("a");
    RectTransform* b = Rect("b");
    int completes = 0, kills = 0;
    // Takes a reference so that tweens and sequences can share it. The counters add up over the
    // whole test, which is why kills ends at 3 + 2 = 5.
    auto watch = [&](Tween& t) { t.OnComplete([&] { ++completes; }).OnKill([&] { ++kills; }); };
    watch(*DOLocalMoveX(a, 100, 1));
    watch(*DOScale(a, 2.0f, 1));
    SequencePtr seq = DOSequence();
    seq->Append(DOLocalMoveX(b, 100, 1));
    watch(*seq);
    EXPECT_EQ(eng.tweens().ActiveCount(), 3);  // the tween inside the sequence is the sequence's
    Frames(10);
    EXPECT_EQ(eng.tweens().KillAll(), 3);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(eng.tweens().ActiveCount(), 0);
    // Killed tweens are no longer counted, so a second call finds nothing.
    EXPECT_EQ(eng.tweens().KillAll(), 0);

    watch(*DOLocalMoveX(a, -50, 1));
    watch(*DOScale(b, 3.0f, 1));
    // With true, each tween is first taken to its end value and completes, then is killed, so both
    // counters go up by two.
    EXPECT_EQ(eng.tweens().KillAll(true), 2);
    EXPECT_EQ(a->localPosition().x, -50);
    EXPECT_EQ(b->localScale().x, 3);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(kills, 5);
}

TEST_F(TweenManagerTest, KillByTargetAndById) {
    RectTransform* a = Rect("a");
    RectTransform* b = Rect("b");
    TweenerPtr move = DOLocalMoveX(a, 100, 1);
    TweenerPtr scale = DOScale(a, 2.0f, 1);
    TweenerPtr other = DOLocalMoveX(b, 100, 1);
    TweenerPtr tagged = DOLocalMoveY(b, 100, 1);
    tagged->SetId("bar");
    SequencePtr seq = DOSequence();
    seq->SetTarget(a->gameObject()).SetId("bar");
    // Matches the move and the scale on this transform; the sequence was given the game object,
    // which is another target.
    EXPECT_EQ(DOKill(a), 2);
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(scale->IsActive());
    EXPECT_TRUE(seq->IsActive());  // its target is the object, not the transform
    // Ids work across kinds: this takes the tagged tween and the sequence.
    EXPECT_EQ(DOKill(std::string("bar")), 2);
    // An empty id or a null target matches nothing, so tweens without an id are not swept up by
    // accident.
    EXPECT_EQ(DOKill(std::string()), 0);
    EXPECT_EQ(DOKill(static_cast<Object*>(nullptr)), 0);
    EXPECT_TRUE(other->IsActive());
    Frames(61);
    // y is still 0 because the tagged tween was killed before its first update.
    EXPECT_EQ(b->localPosition(), Vector3(100, 0, 0));
}

TEST_F(TweenManagerTest, ClearForgetsEverythingWithoutCallbacks) {
    RectTransform* a = Rect("a");
    int calls = 0;
    TweenerPtr t = DOLocalMoveX(a, 100, 1);
    t->OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
    SequencePtr seq = DOSequence();
    seq->AppendInterval(1).OnKill([&] { ++calls; });
    Frames(5);
    // Made after the last frame, so it has not run yet; Clear must drop such new tweens as well as
    // the running ones.
    TweenerPtr fresh = DOScale(a, 2.0f, 1);  // not yet updated
    eng.tweens().Clear();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(eng.tweens().ActiveCount(), 0);
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(fresh->IsActive());
    float x = a->localPosition().x;
    Frames(30);
    EXPECT_EQ(a->localPosition().x, x);
    EXPECT_EQ(a->localScale().x, 1);
}

TEST_F(TweenManagerTest, CallbacksMayKillThemselvesAndOthers) {
    RectTransform* rt = Rect("a");
    std::vector<std::string> log;
    TweenerPtr before = DOLocalMoveY(rt, 100, 1);
    TweenerPtr killer = DOLocalMoveX(rt, 100, 1);
    TweenerPtr after = DOScale(rt, 2.0f, 1);
    int frames = 0;
    before->OnUpdate([&] { log.push_back("before"); }).OnKill([&] { log.push_back("before killed"); });
    after->OnUpdate([&] { log.push_back("after"); }).OnKill([&] { log.push_back("after killed"); });
    // Captures the pointers by reference; a copy of killer stored in its own callback would keep
    // the tween alive through itself.
    killer->OnUpdate([&] {
        if (++frames < 3) return;
        before->Kill();
        after->Kill();
        killer->Kill();
    });
    killer->OnKill([&] { log.push_back("killer killed"); });
    Frames(5);
    // In the third frame "before" has already updated when the killer runs, but "after" has not
    // and must be skipped. The kill callbacks run at once, in the order of the Kill calls.
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after", "before", "after", "before", "before killed",
                                             "after killed", "killer killed"}));
    EXPECT_EQ(eng.tweens().ActiveCount(), 0);
}

TEST_F(TweenManagerTest, KillAllAndClearFromInsideAnUpdate) {
    RectTransform* rt = Rect("a");
    int killedByCallback = -1;
    DOLocalMoveY(rt, 100, 1);
    // The count of 3 takes in the tween whose callback is running and the one still waiting for
    // its turn in this update.
    DOLocalMoveX(rt, 100, 1)->OnUpdate([&] { killedByCallback = eng.tweens().KillAll(); });
    DOScale(rt, 2.0f, 1);
    Frames(1);
    EXPECT_EQ(killedByCallback, 3);
    EXPECT_EQ(eng.tweens().ActiveCount(), 0);

    // Clear empties the set in the middle of an update; the following frames show that the manager
    // carries on from there.
    DOScale(rt, 3.0f, 1)->OnUpdate([&] { eng.tweens().Clear(); });
    DOLocalMoveX(rt, -100, 1);
    Frames(3);
    EXPECT_EQ(eng.tweens().ActiveCount(), 0);
}

TEST_F(TweenManagerTest, TweensCreatedInACallbackStartOnTheNextUpdate) {
    RectTransform* rt = Rect("a");
    TweenerPtr second;
    TweenerPtr first = DOLocalMoveX(rt, 100, 0.5f);
    first->SetEase(Ease::Linear).OnComplete([&] {
        second = DOLocalMoveY(rt, 60, 1);
        second->SetEase(Ease::Linear);
    });
    // 30 frames are the first tween's half second, so the second one is made during the last of
    // these updates.
    Frames(30);
    ASSERT_TRUE(second);
    EXPECT_EQ(eng.tweens().ActiveCount(), 1);
    EXPECT_EQ(rt->localPosition().y, 0);  // not run in the update that made it
    Frames(1);
    // One frame of a one-second move to 60: 60 / 60 = 1.
    EXPECT_NEAR(rt->localPosition().y, 1, 1e-4);
}

TEST_F(TweenManagerTest, AFailingCallbackIsLoggedAndTheOthersRunOn) {
    // Lets the manager log a callback's exception instead of passing it on to the test.
    eng.rethrowExceptions = false;
    testsupport::LogCapture capture;
    RectTransform* rt = Rect("a");
    DOLocalMoveX(rt, 100, 1)->OnUpdate([] { throw std::runtime_error("boom"); });
    // Updated after the throwing tween, so it gets to 50 only if each exception stops at the tween
    // that threw it.
    DOLocalMoveY(rt, 100, 1)->SetEase(Ease::Linear);
    Frames(30);
    EXPECT_TRUE(capture.Contains("boom"));
    EXPECT_NEAR(rt->localPosition().y, 50, 0.01f);
}
