/*
 * Checks that a sequence plays tweens, intervals, callbacks and other sequences as one timeline.
 * Tests build the timeline with chained calls, advance the engine by frames, then compare the
 * targets' values and the names Mark left in log. Expected numbers rest on sixty frames to a
 * second and on the linear ease set by MoveX, so 30 frames take a one-second move from 0 to 100 as
 * far as 50. A timeline must be built before its first update, since later additions are refused.
 * Checks near an end often run one frame past it, so that rounding in the summed steps does not
 * decide the result.
 */
#include "engine/tween/Sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/tween/Tw.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

class SequenceTest : public testsupport::EngineFixture {
  protected:
    // The name is copied into the closure because the callback runs long after this call has
    // returned. It also holds the fixture's this, so it must not run once the test object is gone.
    Tween::Callback Mark(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    // SetEase hands back a reference for chaining, not the pointer, so the tween is kept in a
    // local and returned from there. Linear replaces the default ease and keeps positions
    // proportional to time.
    TweenerPtr MoveX(RectTransform* rt, float x, float duration) {
        TweenerPtr t = DOLocalMoveX(rt, x, duration);
        t->SetEase(Ease::Linear);
        return t;
    }
    std::vector<std::string> log;
};

}  // namespace

TEST_F(SequenceTest, AppendJoinAndInsertPlaceTweensOnTheTimeline) {
    RectTransform* rt = Rect("piece");
    auto* image = rt->gameObject()->AddComponent<Image>();
    SequencePtr seq = DOSequence();
    seq->Append(MoveX(rt, 100, 1));
    // Join starts the scale together with the tween appended last, at 0, so it takes 0 to 0.5 and
    // does not lengthen the timeline.
    seq->Join(DOScale(rt, 2.0f, 0.5f)->SetEase(Ease::Linear));
    seq->Append(MoveX(rt, 200, 1));  // starts from where the first left it
    // The fade covers 0.25 to 0.75, so at 0.5 it is halfway and alpha is 0.5.
    seq->Insert(0.25f, DOFade(image, 0, 0.5f)->SetEase(Ease::Linear));
    seq->OnComplete(Mark("done"));
    EXPECT_EQ(seq->Duration(), 2);
    // The four tweens belong to the sequence, which is the one entry the manager counts.
    EXPECT_EQ(eng.tweens().ActiveCount(), 1);

    Frames(30);
    EXPECT_NEAR(rt->localPosition().x, 50, 0.01f);
    EXPECT_EQ(rt->localScale().x, 2);
    EXPECT_NEAR(image->alpha(), 0.5f, 0.01f);
    Frames(60);
    // Frame 90 is 1.5 s, half a second into the second move: 100 + (200 - 100) x 0.5 = 150.
    EXPECT_NEAR(rt->localPosition().x, 150, 0.01f);
    EXPECT_EQ(image->alpha(), 0);
    Frames(31);
    EXPECT_EQ(rt->localPosition().x, 200);
    EXPECT_EQ(log, std::vector<std::string>{"done"});
    EXPECT_FALSE(seq->IsActive());
}

TEST_F(SequenceTest, IntervalsShiftAndExtendTheTimeline) {
    RectTransform* rt = Rect("piece");
    SequencePtr seq = DOSequence();
    seq->Append(MoveX(rt, 100, 1)->OnStart(Mark("move starts")));
    // Prepending pushes the move to 0.5 - 1.5; the appended interval then runs to 2, where the
    // callback sits.
    seq->PrependInterval(0.5f).AppendInterval(0.5f).AppendCallback(Mark("end"));
    EXPECT_EQ(seq->Duration(), 2);
    // Frame 29 is at 0.483 s, just short of the move; two more frames reach 0.517 s and start it.
    Frames(29);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rt->localPosition().x, 0);
    Frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"move starts"});
    Frames(60);
    EXPECT_EQ(rt->localPosition().x, 100);
    EXPECT_EQ(log.size(), 1u);
    Frames(30);
    EXPECT_EQ(log.back(), "end");
}

TEST_F(SequenceTest, CallbacksRunOncePerPassEvenWhenOneStepCrossesThemAll) {
    struct Case {
        LoopType type;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> forward{"0", "0.1", "0.2", "0.3", "end"};
    const std::vector<std::string> backward{"end", "0.3", "0.2", "0.1", "0"};
    auto times = [](const std::vector<std::string>& pass, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.insert(out.end(), pass.begin(), pass.end());
        return out;
    };
    // A yoyo runs forward, backward, forward. The callbacks at a turning point run once for each
    // pass that touches it, so "end" comes twice in a row, and later "0" does too.
    std::vector<std::string> yoyo = forward;
    yoyo.insert(yoyo.end(), backward.begin(), backward.end());
    yoyo.insert(yoyo.end(), forward.begin(), forward.end());
    const Case cases[] = {{LoopType::Restart, times(forward, 3)}, {LoopType::Yoyo, yoyo}};
    for (const Case& c : cases) {
        for (bool oneStep : {true, false}) {
            log.clear();
            SequencePtr seq = DOSequence();
            // Inserted out of time order on purpose: they must run by their place on the timeline,
            // not by the order they were added.
            seq->AppendInterval(0.5f).InsertCallback(0.2f, Mark("0.2")).InsertCallback(0.1f, Mark("0.1"));
            seq->InsertCallback(0.3f, Mark("0.3")).InsertCallback(0, Mark("0")).AppendCallback(Mark("end"));
            seq->SetLoops(3, c.type);
            seq->OnComplete(Mark("complete"));
            // Three passes of 0.5 s take 1.5 s. One ten-second step crosses them all at once,
            // while 100 small frames cross them bit by bit, and both must give the same log.
            if (oneStep)
                BigFrame(10);
            else
                Frames(100);
            std::vector<std::string> expected = c.expected;
            expected.push_back("complete");
            EXPECT_EQ(log, expected) << static_cast<int>(c.type)
                                     << (oneStep ? " in one step" : " frame by frame");
        }
    }
}

TEST_F(SequenceTest, LoopsRewindOrReverseTheTweensInside) {
    struct Case {
        LoopType type;
        float at1_25;
        float end;
    };
    for (const Case& c : {Case{LoopType::Restart, 25, 100}, Case{LoopType::Yoyo, 75, 0}}) {
        RectTransform* rt = Rect("piece");
        int childCompletes = 0;
        SequencePtr seq = DOSequence();
        seq->Append(MoveX(rt, 100, 1)->OnComplete([&] { ++childCompletes; }));
        seq->SetLoops(2, c.type);
        // 1.25 s is a quarter into the second pass: a restart is at 25 again, a yoyo is on its way
        // back at 75.
        Frames(75);
        EXPECT_NEAR(rt->localPosition().x, c.at1_25, 0.01f);
        Frames(50);
        EXPECT_EQ(rt->localPosition().x, c.end);
        EXPECT_FALSE(seq->IsActive());
        // The tween inside completes when a pass runs it forward to its end. A restart does that
        // twice; a yoyo's second pass runs it backward, which does not count.
        EXPECT_EQ(childCompletes, c.type == LoopType::Restart ? 2 : 1);
    }
}

TEST_F(SequenceTest, NestedSequencesRunAsOnePieceOfTheTimeline) {
    RectTransform* rt = Rect("piece");
    SequencePtr inner = DOSequence();
    inner->Append(MoveX(rt, 100, 0.5f)).AppendCallback(Mark("inner"));
    SequencePtr outer = DOSequence();
    // The inner sequence takes 0 to 0.5 of each pass and the scale 0.5 to 1, so two passes last 2
    // s.
    outer->Append(inner).Append(DOScale(rt, 2.0f, 0.5f)).AppendCallback(Mark("outer"));
    outer->SetLoops(2);
    EXPECT_EQ(eng.tweens().ActiveCount(), 1);
    EXPECT_EQ(outer->Duration(), 2);
    Frames(45);
    EXPECT_EQ(log, std::vector<std::string>{"inner"});
    EXPECT_EQ(rt->localPosition().x, 100);
    Frames(30);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_NEAR(rt->localPosition().x, 50, 0.01f);  // rewound for the second pass
    // Frame 95 is at 1.583 s, past the inner callback's second turn at 1.5 s but before the outer
    // one at 2 s.
    Frames(20);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer", "inner"}));
    Frames(60);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(rt->localScale().x, 2);
    EXPECT_FALSE(outer->IsActive());
    EXPECT_FALSE(inner->IsActive());
}

TEST_F(SequenceTest, TimeScalePauseAndUpdateModeApplyToTheWhole) {
    RectTransform* a = Rect("a");
    RectTransform* b = Rect("b");
    SequencePtr seq = DOSequence();
    seq->Append(MoveX(a, 100, 1)).AppendCallback(Mark("end"));
    Frames(30);
    seq->SetTimeScale(0);  // how the gift bar waits for a window
    Frames(60);
    EXPECT_NEAR(a->localPosition().x, 50, 0.01f);
    EXPECT_TRUE(log.empty());
    seq->SetTimeScale(2);
    // Seven frames at double speed add 14/60 s to the half second already played: 0.733 s, so x is
    // 73.33.
    Frames(7);
    EXPECT_NEAR(a->localPosition().x, 73.33f, 0.01f);
    seq->Pause();
    Frames(30);
    EXPECT_NEAR(a->localPosition().x, 73.33f, 0.01f);
    seq->Play();
    // Eight frames at double speed add 16/60 s and bring the timeline to its end at 1 s.
    Frames(8);
    EXPECT_EQ(log, std::vector<std::string>{"end"});

    RectTransform* c = Rect("c");
    SequencePtr game = DOSequence();
    game->Append(MoveX(c, 100, 1));
    SequencePtr real = DOSequence();
    // SetUpdate(true) puts this sequence on real time, so it moves on while the game's time scale
    // is 0 and the other one stands still.
    real->Append(MoveX(b, 100, 1)).SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(c->localPosition().x, 0);
    EXPECT_NEAR(b->localPosition().x, 50, 0.01f);
}

TEST_F(SequenceTest, KillAndCompleteApplyToTheWhole) {
    RectTransform* rt = Rect("piece");
    SequencePtr seq = DOSequence();
    seq->Append(MoveX(rt, 100, 1)->OnKill(Mark("child killed")));
    seq->AppendCallback(Mark("inner callback")).OnComplete(Mark("complete")).OnKill(Mark("killed"));
    Frames(30);
    seq->Kill();
    // The tweens inside report their kill before the sequence does, and neither the pending
    // callback nor OnComplete runs.
    EXPECT_EQ(log, (std::vector<std::string>{"child killed", "killed"}));
    Frames(60);
    EXPECT_NEAR(rt->localPosition().x, 50, 0.01f);

    // Completing jumps to the end; the timeline's own callbacks run only when asked.
    for (bool withCallbacks : {false, true}) {
        log.clear();
        RectTransform* other = Rect("other");
        SequencePtr s = DOSequence();
        s->Append(MoveX(other, 100, 1)).AppendCallback(Mark("inner callback")).OnComplete(Mark("complete"));
        Frames(10);
        s->Complete(withCallbacks);
        EXPECT_EQ(other->localPosition().x, 100);
        std::vector<std::string> expected{"complete"};
        if (withCallbacks) expected.insert(expected.begin(), "inner callback");
        EXPECT_EQ(log, expected);
        EXPECT_FALSE(s->IsActive());
    }
}

TEST_F(SequenceTest, ATweenInsideIsDrivenOnlyByTheSequence) {
    RectTransform* rt = Rect("piece");
    TweenerPtr child = MoveX(rt, 100, 1);
    SequencePtr seq = DOSequence();
    seq->Append(child);
    EXPECT_TRUE(child->isNested());
    // None of these calls may reach a nested tween: it keeps playing, and the sequence still lasts
    // 1 s, not 5.
    child->Pause();
    child->Kill();
    child->SetLoops(5);
    // Killing by target finds top-level tweens only, so the nested one is not counted.
    EXPECT_EQ(DOKill(rt), 0);
    EXPECT_EQ(eng.tweens().ActiveCount(), 1);
    Frames(30);
    EXPECT_NEAR(rt->localPosition().x, 50, 0.01f);
    EXPECT_TRUE(child->IsActive());
    EXPECT_EQ(seq->Duration(), 1);
}

TEST_F(SequenceTest, ATweenWhoseTargetDiesIsSkippedAndTheTimingKept) {
    GameObject* first = Child("first");
    RectTransform* second = Rect("second");
    SequencePtr seq = DOSequence();
    seq->Append(MoveX(first->transform(), 100, 1)->OnComplete(Mark("first complete")));
    seq->Append(MoveX(second, 100, 1)->OnStart(Mark("second starts")));
    seq->AppendCallback(Mark("end"));
    Frames(30);
    Destroy(first);
    Frames(35);
    // The first tween's slot still takes its full second: at frame 65 (1.083 s) the second has
    // just started, and the dead one has not reported a completion.
    EXPECT_EQ(log, std::vector<std::string>{"second starts"});
    Frames(25);
    EXPECT_NEAR(second->localPosition().x, 50, 0.01f);
    Frames(31);
    EXPECT_EQ(log.back(), "end");
    EXPECT_FALSE(seq->IsActive());
}

TEST_F(SequenceTest, KilledFromItsOwnCallback) {
    RectTransform* rt = Rect("piece");
    SequencePtr seq = DOSequence();
    // The callback is stored in the sequence itself, so a strong pointer captured there would make
    // the sequence keep itself alive. The weak one is locked only for the call.
    std::weak_ptr<Sequence> weak = seq;
    seq->Append(MoveX(rt, 100, 0.2f)->OnKill(Mark("child killed")));
    seq->AppendCallback([&, weak] {
        log.push_back("stop");
        if (auto s = weak.lock()) s->Kill();
    });
    // "never" sits at the same 0.2 s as the callback that kills, so a kill has to stop callbacks
    // due in the same step as well as later ones.
    seq->AppendCallback(Mark("never")).AppendInterval(0.2f).AppendCallback(Mark("never either"));
    seq = nullptr;  // only the manager holds it now
    Frames(30);
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "child killed"}));
    EXPECT_EQ(eng.tweens().ActiveCount(), 0);
}

TEST_F(SequenceTest, GotoAndRestartMoveTheWholeTimelineWithoutItsCallbacks) {
    RectTransform* rt = Rect("piece");
    SequencePtr seq = DOSequence();
    seq->Append(MoveX(rt, 100, 1)).AppendCallback(Mark("middle")).Append(MoveX(rt, 300, 1));
    seq->Goto(1.5f);
    // Halfway through the second move: 100 + (300 - 100) x 0.5 = 200. The jump passes "middle" at
    // 1 s without running it.
    EXPECT_NEAR(rt->localPosition().x, 200, 1e-3);
    EXPECT_TRUE(log.empty());
    seq->Goto(0.25f);
    EXPECT_NEAR(rt->localPosition().x, 25, 1e-3);
    seq->Restart();
    EXPECT_EQ(rt->localPosition().x, 0);
    // Restart has set the timeline playing again, and callbacks run once more when time passes
    // them normally.
    Frames(61);
    EXPECT_EQ(log, std::vector<std::string>{"middle"});
}

TEST_F(SequenceTest, ChangesOnceStartedAreRefused) {
    testsupport::LogCapture capture;
    RectTransform* rt = Rect("piece");
    SequencePtr seq = DOSequence();
    seq->Append(MoveX(rt, 100, 1));
    // One update is enough to start the sequence and close it to changes.
    Frames(1);
    TweenerPtr late = MoveX(rt, 300, 1);
    seq->Append(late).AppendInterval(5).AppendCallback(Mark("late"));
    EXPECT_EQ(seq->Duration(), 1);
    EXPECT_TRUE(capture.Contains("refused"));
    EXPECT_FALSE(late->isNested());  // it runs on its own

    Frames(1);
    SequencePtr other = DOSequence();
    other->Append(late);  // already running
    // A sequence cannot hold itself, and the tween above has already run a frame, so both are
    // turned down and the duration stays 0.
    other->Append(*other);
    EXPECT_EQ(other->Duration(), 0);
    EXPECT_FALSE(late->isNested());
}
