/*
 * Checks single tweens: when they start and read their start value, what each helper animates, and
 * how easing, loops, delay, time scale, pausing, jumping and killing behave. A test makes a tween
 * with a DO function, sets it up by chaining, runs frames at sixty to the second and compares the
 * target with a value worked out by hand. Watch records the callbacks, whose order is start, then
 * step and complete, then kill. Linear ease is set wherever a value in mid-flight is compared,
 * because the default is OutQuad. The last tests cover targets that are destroyed while their
 * tweens run.
 */
#include "engine/tween/Tweener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tween/Tw.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class TweenerTest : public testsupport::EngineFixture {
  protected:
    // Records callbacks by name, in order.
    void Watch(Tween& t) {
        // Updates are counted rather than logged, since one entry per frame would bury the order
        // of the others.
        t.OnStart([this] { log.push_back("start"); })
            .OnUpdate([this] { ++updates; })
            .OnStepComplete([this] { log.push_back("step"); })
            .OnComplete([this] { log.push_back("complete"); })
            .OnKill([this] { log.push_back("kill"); });
    }
    std::vector<std::string> log;
    int updates = 0;
};

// The text names the case, since many cases share this one check.
void ExpectNear(Vector3 a, Vector3 b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

}  // namespace

TEST_F(TweenerTest, StartsOnTheNextUpdateAndReadsItsStartWhenTheDelayEnds) {
    RectTransform* rt = Rect("piece");
    // No start value is given: the tween reads it from the target when it starts, here after the
    // delay.
    TweenerPtr t = DOAnchorPos(rt, {100, 0}, 1);
    t->SetEase(Ease::Linear).SetDelay(0.5f);
    Watch(*t);
    EXPECT_TRUE(t->IsActive());
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_EQ(eng.tweens().ActiveCount(), 1);

    Frames(10);  // inside the delay: nothing written yet
    EXPECT_EQ(rt->anchoredPosition(), Vector2(0, 0));
    EXPECT_TRUE(log.empty());
    // The delay is not over, so the tween must pick up 40 as its start and not the 0 it was made
    // at.
    rt->SetAnchoredPosition({40, 0});  // moved by someone else before the tween starts

    // Frame 30 is 0.5 s, the end of the delay.
    Frames(20);
    ASSERT_EQ(log, std::vector<std::string>{"start"});
    EXPECT_EQ(t->startValue(), Vector3(40, 0, 0));
    Frames(30);
    // Half of the remaining way: 40 + (100 - 40) x 0.5 = 70.
    EXPECT_NEAR(rt->anchoredPosition().x, 70, 1e-3);  // halfway from 40
    Frames(31);
    EXPECT_EQ(rt->anchoredPosition(), Vector2(100, 0));
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(t->IsComplete());
    // The single loop counts as a step, so "step" comes before "complete", and a tween that
    // completes is killed right after.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "step", "complete", "kill"}));
    EXPECT_EQ(eng.tweens().ActiveCount(), 0);
}

TEST_F(TweenerTest, EachHelperAnimatesItsProperty) {
    struct Case {
        const char* name;
        // Functions rather than ready tweens, because each case gets a target of its own inside
        // the loop.
        std::function<TweenerPtr(RectTransform*)> make;
        std::function<Vector3(RectTransform*)> read;
        Vector3 end;
    };
    auto image = [](RectTransform* rt) { return &Get<Image>(rt->gameObject()); };
    const Case cases[] = {
        {"DOMove",
         [](RectTransform* rt) {
             // The end is a world position, so the holder's offset, turn and scale must be taken
             // out before anything is written locally.
             return DOMove(rt, {300, 400, 0}, 1);
         },
         [](RectTransform* rt) { return rt->position(); },
         {300, 400, 0}},
        {"DOLocalMove",
         [](RectTransform* rt) {
             // Written as it stands, without regard to the holder, and z is carried along.
             return DOLocalMove(rt, {30, -20, 5}, 1);
         },
         [](RectTransform* rt) { return rt->localPosition(); },
         {30, -20, 5}},
        {"DOLocalMoveX",
         [](RectTransform* rt) { return DOLocalMoveX(rt, 70, 1); },
         [](RectTransform* rt) { return rt->localPosition(); },
         {70, 0, 0}},
        {"DOLocalMoveY",
         [](RectTransform* rt) { return DOLocalMoveY(rt, -40, 1); },
         [](RectTransform* rt) { return rt->localPosition(); },
         {0, -40, 0}},
        {"DOAnchorPos",
         [](RectTransform* rt) {
             return DOAnchorPos(rt, {12, 34}, 1);
         },
         [](RectTransform* rt) { return Vector3(rt->anchoredPosition()); },
         {12, 34, 0}},
        {"DOScale vector",
         [](RectTransform* rt) { return DOScale(rt, Vector3(2, 3, 1), 1); },
         [](RectTransform* rt) { return rt->localScale(); },
         {2, 3, 1}},
        {"DOScale uniform",
         [](RectTransform* rt) { return DOScale(rt, 0.5f, 1); },
         [](RectTransform* rt) { return rt->localScale(); },
         {0.5f, 0.5f, 0.5f}},
        {"DORotate",
         [](RectTransform* rt) { return DORotate(rt, 90, 1); },
         [](RectTransform* rt) { return Vector3(rt->rotation(), rt->localRotation(), 0); },
         {90, 60, 0}},
        {"DOLocalRotate",
         [](RectTransform* rt) { return DOLocalRotate(rt, -360, 1); },
         [](RectTransform* rt) { return Vector3(rt->localRotation(), 0, 0); },
         {-360, 0, 0}},
        {"DOFade image",
         [image](RectTransform* rt) { return DOFade(image(rt), 0, 1); },
         [image](RectTransform* rt) { return Vector3(image(rt)->alpha(), 0, 0); },
         {0, 0, 0}},
        {"DOFade text",
         [](RectTransform* rt) { return DOFade(&Get<Text>(rt->gameObject()), 0.25f, 1); },
         [](RectTransform* rt) { return Vector3(Get<Text>(rt->gameObject()).alpha(), 0, 0); },
         {0.25f, 0, 0}},
        {"DOFade group",
         [](RectTransform* rt) { return DOFade(&Get<CanvasGroup>(rt->gameObject()), 0, 1); },
         [](RectTransform* rt) { return Vector3(Get<CanvasGroup>(rt->gameObject()).alpha(), 0, 0); },
         {0, 0, 0}},
        {"DOFillAmount",
         [image](RectTransform* rt) { return DOFillAmount(image(rt), 0.2f, 1); },
         [image](RectTransform* rt) { return Vector3(image(rt)->fillAmount(), 0, 0); },
         {0.2f, 0, 0}},
    };
    for (const Case& c : cases) {
        // Under a moved, turned and scaled parent, so that world and local differ.
        RectTransform* holder = Rect(std::string("holder ") + c.name);
        holder->SetAnchoredPosition({100, 50});
        holder->SetLocalRotation(30);
        holder->SetLocalScale({2, 2, 1});
        RectTransform* rt = Rect("target", holder->gameObject());
        // Each target gets all three components, so that any case finds the one it needs.
        rt->gameObject()->AddComponent<Image>();
        rt->gameObject()->AddComponent<Text>();
        rt->gameObject()->AddComponent<CanvasGroup>();

        // Read before the tween is made, for the halfway check below. It is not zero in every
        // case: the world position and rotation come from the holder.
        Vector3 start = c.read(rt);
        TweenerPtr t = c.make(rt);
        t->SetEase(Ease::Linear);
        EXPECT_NE(t->target(), nullptr) << c.name;
        Frames(30);
        // Looser than the check at the end, where the value must land on the target.
        ExpectNear(c.read(rt), Vector3::Lerp(start, c.end, 0.5f), 1e-2f, c.name);
        Frames(31);
        ExpectNear(c.read(rt), c.end, 1e-4f, c.name);
        EXPECT_FALSE(t->IsActive()) << c.name;
    }
}

TEST_F(TweenerTest, VirtualFloatHandsOutEachValue) {
    std::vector<float> seen;
    DOVirtualFloat(5, 15, 0.5f, [&](float v) { seen.push_back(v); })->SetEase(Ease::Linear);
    Frames(40);
    // Half a second is 30 frames. The first value comes with the first update, already past 5, and
    // the ten extra frames add none.
    ASSERT_EQ(seen.size(), 30u);  // one value per frame until the end
    // The fifteenth value, at 0.25 s: 5 + 10 x 0.5 = 10.
    EXPECT_NEAR(seen[14], 10, 1e-3);
    EXPECT_EQ(seen.back(), 15);
}

TEST_F(TweenerTest, NullTargetIsAnArgumentError) {
    EXPECT_THROW(DOMove(nullptr, {1, 1, 0}, 1), std::invalid_argument);
    // The cast picks the overload for graphics; a bare null pointer would not say which one is
    // meant.
    EXPECT_THROW(DOFade(static_cast<Graphic*>(nullptr), 0, 1), std::invalid_argument);
    EXPECT_THROW(DOFillAmount(nullptr, 0, 1), std::invalid_argument);
    // The arguments are checked before the tween is registered, so nothing is left behind.
    EXPECT_EQ(eng.tweens().ActiveCount(), 0);
}

TEST_F(TweenerTest, EaseShapesTheMotion) {
    RectTransform* rt = Rect("piece");
    rt->SetLocalScale({0, 0, 1});
    DOScale(rt, 1.0f, 0.25f)->SetEase(Ease::OutBack);
    float peak = 0;
    // The tween takes 15 frames; the other five show that it settles at exactly 1 after
    // overshooting.
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        peak = std::max(peak, rt->localScale().x);
    }
    EXPECT_GT(peak, 1.05f);  // springs past its size
    EXPECT_EQ(rt->localScale().x, 1);

    // The window opening: 98% to full size, elastic with amplitude 2; at a tenth of the time it is at
    // start + 2 x change.
    rt->SetLocalScale({0.98f, 0.98f, 1});
    TweenerPtr open = DOScale(rt, Vector3(1, 1, 1), 0.8f);
    open->SetEase(Ease::OutElastic, 2);
    // 0.08 of 0.8 s is a tenth of the time: 0.98 + 2 x 0.02 = 1.02. Goto works on a tween that has
    // not been updated yet.
    open->Goto(0.08f);
    EXPECT_NEAR(rt->localScale().x, 1.02f, 1e-5);
    // z starts and ends at 1, so its change is 0 and the overshoot leaves it alone.
    EXPECT_EQ(rt->localScale().z, 1);
    // Unset, the ease is OutQuad.
    TweenerPtr plain = DOLocalMoveX(rt, 100, 1);
    EXPECT_EQ(plain->ease(), Ease::OutQuad);
}

TEST_F(TweenerTest, LoopTypes) {
    struct Case {
        LoopType type;
        int frames;     // to look at it once in its second loop
        float between;  // value then
        float end;
    };
    // Yoyo is looked at after 75 frames because at 90 it would be at 50, the same as Restart. At
    // 1.25 s it is a quarter of the way back, at 75. Incremental adds 100 per loop: 150 at 1.5 s
    // and 200 at the end.
    const Case cases[] = {
        {LoopType::Restart, 90, 50, 100},
        {LoopType::Yoyo, 75, 75, 0},
        {LoopType::Incremental, 90, 150, 200},
    };
    for (const Case& c : cases) {
        RectTransform* rt = Rect("piece");
        int steps = 0;
        TweenerPtr t = DOLocalMoveX(rt, 100, 1);
        t->SetEase(Ease::Linear).SetLoops(2, c.type).OnStepComplete([&] { ++steps; });
        Frames(c.frames);
        EXPECT_NEAR(rt->localPosition().x, c.between, 0.01f) << static_cast<int>(c.type);
        EXPECT_EQ(steps, 1);
        // Brings each case to 125 frames, a little past the two seconds that both loops take.
        Frames(125 - c.frames);
        EXPECT_EQ(rt->localPosition().x, c.end) << static_cast<int>(c.type);
        EXPECT_EQ(steps, 2);
        EXPECT_FALSE(t->IsActive());
    }
}

TEST_F(TweenerTest, EndlessLoopsRunUntilCompletedAtTheEndOfTheirLoop) {
    RectTransform* rt = Rect("spinner");
    TweenerPtr t = DOLocalRotate(rt, -360, 2);
    // A loop count of -1 repeats without end, so the total duration is infinite while one loop
    // still lasts 2 s.
    t->SetEase(Ease::Linear).SetLoops(-1);
    Watch(*t);
    Frames(630);  // 10.5 s
    EXPECT_TRUE(t->IsActive());
    // 10.5 s are five loops of 2 s and a quarter of the sixth: -360 x 0.25 = -90.
    EXPECT_NEAR(rt->localRotation(), -90, 0.05f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "step"), 5);
    EXPECT_TRUE(std::isinf(t->Duration()));
    EXPECT_EQ(t->Duration(false), 2);

    t->Complete();
    // With no last loop to jump to, completing goes to the end of the current one.
    EXPECT_EQ(rt->localRotation(), -360);
    EXPECT_EQ(log.back(), "kill");
    EXPECT_EQ(log[log.size() - 2], "complete");
    EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenerTest, TimeScales) {
    RectTransform* game = Rect("game");
    RectTransform* real = Rect("real");
    RectTransform* fast = Rect("fast");
    DOLocalMoveX(game, 100, 1)->SetEase(Ease::Linear);
    DOLocalMoveX(real, 100, 1)->SetEase(Ease::Linear).SetUpdate(true);
    TweenerPtr quick = DOLocalMoveX(fast, 100, 1);
    quick->SetEase(Ease::Linear).SetTimeScale(2);
    // Stops game time for the first and third tweens; the second was set to real time and runs on.
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(game->localPosition().x, 0);  // game time stands still
    EXPECT_NEAR(real->localPosition().x, 50, 0.01f);
    EXPECT_EQ(fast->localPosition().x, 0);
    Time::SetTimeScale(1);
    Frames(15);
    EXPECT_NEAR(game->localPosition().x, 25, 0.01f);
    // 15 frames at double speed are 0.5 s. Its own factor multiplies game time, which is why it
    // also stood at 0 above.
    EXPECT_NEAR(fast->localPosition().x, 50, 0.01f);  // twice as fast
    EXPECT_EQ(quick->timeScale(), 2);
}

TEST_F(TweenerTest, PauseAndPlay) {
    RectTransform* rt = Rect("piece");
    TweenerPtr t = DOLocalMoveX(rt, 100, 1);
    t->SetEase(Ease::Linear);
    Frames(30);
    t->Pause();
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_TRUE(t->IsActive());
    float held = rt->localPosition().x;
    Frames(30);
    EXPECT_EQ(rt->localPosition().x, held);
    t->TogglePause();
    EXPECT_TRUE(t->IsPlaying());
    Frames(15);
    t->TogglePause();
    Frames(5);
    t->Play();
    // Only the frames played count: 30 + 15 + 15 = 60, exactly the one second needed.
    Frames(15);
    EXPECT_EQ(rt->localPosition().x, 100);
    EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenerTest, KillRunsOnKillOnlyAndKillCompleteRunsBoth) {
    RectTransform* a = Rect("a");
    TweenerPtr t = DOLocalMoveX(a, 100, 1);
    t->SetEase(Ease::Linear);
    Watch(*t);
    Frames(30);
    t->Kill();
    float held = a->localPosition().x;
    // A plain kill leaves the target where it is, with no step or complete, and the tween does not
    // count as complete afterwards.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "kill"}));
    Frames(40);
    EXPECT_EQ(a->localPosition().x, held);
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(t->IsComplete());

    log.clear();
    RectTransform* b = Rect("b");
    TweenerPtr u = DOLocalMoveX(b, 100, 1);
    Watch(*u);
    Frames(10);
    // Jumps to the end first, so the log is the same as for a tween that ran out by itself.
    u->Kill(true);
    EXPECT_EQ(b->localPosition().x, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "step", "complete", "kill"}));

    // Killed before it ever ran: its target is never touched and it never starts.
    log.clear();
    RectTransform* c = Rect("c");
    TweenerPtr v = DOLocalMoveX(c, 100, 1);
    Watch(*v);
    v->Kill();
    Frames(5);
    EXPECT_EQ(c->localPosition().x, 0);
    EXPECT_EQ(log, std::vector<std::string>{"kill"});
}

TEST_F(TweenerTest, DeadHandleIgnoresEveryCall) {
    RectTransform* rt = Rect("piece");
    TweenerPtr t = DOLocalMoveX(rt, 100, 0.1f);
    // Six frames finish the tween. The pointer held here keeps the object usable after the manager
    // has let go of it.
    Frames(10);
    ASSERT_FALSE(t->IsActive());
    // Attached after the end, so an entry in the log would mean that one of the calls below woke
    // the tween.
    Watch(*t);
    t->Pause();
    t->Play();
    t->Restart();
    t->Goto(0.05f, true);
    t->Complete();
    t->Kill(true);
    Frames(5);
    EXPECT_EQ(rt->localPosition().x, 100);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(t->IsPlaying());
}

TEST_F(TweenerTest, RestartKeepsTheStartValueAndReplaysTheDelay) {
    RectTransform* rt = Rect("piece");
    TweenerPtr t = DOLocalMoveX(rt, 100, 1);
    t->SetEase(Ease::Linear).SetDelay(0.25f);
    Watch(*t);
    // 0.75 s less the delay of 0.25 s is half of the move.
    Frames(45);
    EXPECT_NEAR(rt->localPosition().x, 50, 0.01f);
    t->Restart();
    // The start value read the first time is written back at once, before the delay runs again.
    EXPECT_EQ(rt->localPosition().x, 0);
    EXPECT_EQ(t->Elapsed(), 0);
    // 14 frames are 0.233 s, still inside the delay; with the next 31 it is 0.75 s again, and x is
    // 50.
    Frames(14);  // the delay again
    EXPECT_EQ(rt->localPosition().x, 0);
    Frames(31);
    EXPECT_NEAR(rt->localPosition().x, 50, 0.01f);
    // OnStart belongs to the tween's first start, not to each restart.
    EXPECT_EQ(std::count(log.begin(), log.end(), "start"), 1);
}

TEST_F(TweenerTest, GotoJumpsAndPausesUnlessAskedToPlay) {
    RectTransform* rt = Rect("piece");
    TweenerPtr t = DOLocalMoveX(rt, 100, 1);
    t->SetEase(Ease::Linear).SetLoops(3).SetDelay(1);
    // Three loops of one second; the delay is not part of the duration.
    EXPECT_EQ(t->Duration(), 3);
    EXPECT_EQ(t->Duration(false), 1);
    // The position counts over all loops: 1.25 is a quarter into the second, so x is 25 and the
    // elapsed time within the loop is 0.25.
    t->Goto(1.25f);
    EXPECT_NEAR(rt->localPosition().x, 25, 1e-4);
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_FLOAT_EQ(t->Elapsed(), 1.25f);
    EXPECT_FLOAT_EQ(t->Elapsed(false), 0.25f);
    Frames(10);
    EXPECT_NEAR(rt->localPosition().x, 25, 1e-4);
    // Passing true plays on from there. After 29 frames it is at 0.5 + 0.483 = 0.983, so the jump
    // has also left the delay behind.
    t->Goto(0.5f, true);
    EXPECT_NEAR(rt->localPosition().x, 50, 1e-4);
    Frames(29);
    EXPECT_NEAR(rt->localPosition().x, 98.33f, 0.01f);
}

TEST_F(TweenerTest, DestroyedTargetEndsTheTweenQuietly) {
    GameObject* piece = Child("piece");
    auto* image = piece->AddComponent<Image>();
    GameObject* other = Child("other");
    auto* otherImage = other->AddComponent<Image>();
    int completes = 0, kills = 0;
    auto watch = [&](Tween& t) {
        t.OnUpdate([this] { ++updates; }).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    };
    watch(*DOAnchorPos(piece->transform(), {100, 0}, 1));
    watch(*DOFade(image, 0, 1));
    TweenerPtr onComponent = DOFade(otherImage, 0, 1);
    watch(*onComponent);
    // Not watched, so its updates do not blur the count below. It moves the object that only loses
    // its image, and must reach its end.
    TweenerPtr survivor = DOAnchorPos(other->transform(), {100, 0}, 1);
    Frames(10);
    Destroy(piece);
    Destroy(otherImage);  // a component alone
    Frames(1);            // they go at the end of this frame
    // Taken once the frame that removes the objects is over, since the tweens may still have
    // updated during it.
    int updatesThen = updates;
    Frames(1);
    // The tweens on dead targets were killed by this next frame: OnKill runs, OnComplete does not.
    EXPECT_EQ(kills, 3);
    Frames(60);
    EXPECT_EQ(updates, updatesThen);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(onComponent->IsActive());
    EXPECT_EQ(other->transform()->anchoredPosition(), Vector2(100, 0));
    EXPECT_FALSE(survivor->IsActive());
    EXPECT_EQ(eng.tweens().ActiveCount(), 0);
}

TEST_F(TweenerTest, ATweenEndsWithWhatItWritesWhateverItsTargetAndAVirtualOneWithItsTarget) {
    GameObject* piece = Child("piece");
    GameObject* group = Child("group");
    Image* image = group->AddComponent<Image>();
    TweenerPtr move = DOAnchorPos(piece->transform(), {100, 0}, 1);
    // The target set here serves for killing by target. The group outlives the move, so only the
    // loss of the piece can end it.
    move->SetTarget(group);  // killed with the group's tweens, yet it writes to the piece
    float written = 0;
    TweenerPtr countdown = DOVirtualFloat(0, 1, 1, [&](float v) { written = v; });
    // A virtual tween writes to no object of its own, so the target is what ties it to a lifetime.
    countdown->SetTarget(image);
    Frames(5);
    DestroyImmediate(piece);
    DestroyImmediate(image);
    float seen = written;
    Frames(5);
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(countdown->IsActive());
    // The callback has not been called again since its target went.
    EXPECT_EQ(written, seen);
}
