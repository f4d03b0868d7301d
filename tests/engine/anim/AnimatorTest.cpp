/*
 * Drives an Animator frame by frame and checks both what its tracks write and which events it
 * calls. A probe component appends to a shared list when an event reaches it, so the tests can
 * compare the exact order of calls. Frames advances in steps of 1/60 s, which makes 30 frames half
 * a second, while BigFrame takes one long step. States come from template JSON or from SetStates,
 * and the later cases cover round trips, rejected states and events that disturb the animator
 * running them.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace animtest {

// Shared by every probe, so the list outlives the objects that write to it; the Vanish case reads
// it after its probe is gone.
std::vector<std::string> animCalls;

// What animation events call.
class AnimProbe : public Component {
    BP_TYPE(AnimProbe)
  public:
    void Hit() { animCalls.push_back("Hit"); }
    void HitWith(int v) { animCalls.push_back("HitWith:" + std::to_string(v)); }
    // Starts another state from inside an event, while the animator is still working through the
    // current one.
    void Switch() {
        animCalls.push_back("Switch");
        if (auto* a = GetComponent<Animator>()) a->Play("spin");
    }
    void Hide() {
        animCalls.push_back("Hide");
        gameObject()->SetActive(false);
    }
    // Destroys the probe's own object, and the animator with it, in the middle of the event call.
    // Nothing may touch members after that line, which is why the log entry comes first.
    void Vanish() {
        animCalls.push_back("Vanish");
        DestroyImmediate(gameObject());
    }
};

BP_REGISTER_COMPONENT(AnimProbe, ::engine::Component) {
    t.Method("Hit", &AnimProbe::Hit);
    t.Method("HitWith", &AnimProbe::HitWith);
    t.Method("Switch", &AnimProbe::Switch);
    t.Method("Hide", &AnimProbe::Hide);
    t.Method("Vanish", &AnimProbe::Vanish);
}

}  // namespace animtest

namespace {

using animtest::animCalls;
using Calls = std::vector<std::string>;

// An empty track path means the animator's own object, which carries both an Image and a
// CanvasGroup so that "alpha" has to choose between them. The events of "close" are written out of
// time order on purpose of the checks: 1 s stands before 0.5 s, yet they must run by time. "spin"
// turns 360 degrees in each half-second pass and has events at both ends of it.
const char* kCurtain = R"({
  "name": "curtain",
  "components": [
    { "type": "AnimProbe" },
    { "type": "Image" },
    { "type": "CanvasGroup" },
    { "type": "Animator", "states": {
        "close": { "length": 1,
                   "tracks": [ { "path": "left", "property": "posX", "keys": [[0, -360], [1, 0]] },
                               { "path": "", "property": "alpha", "keys": [[0, 0], [0.5, 1]] } ],
                   "events": [ { "time": 1, "call": "AnimProbe.Hit" },
                               { "time": 0.5, "call": "AnimProbe.HitWith", "arg": 5 } ] },
        "spin": { "length": 0.5, "loop": true,
                  "tracks": [ { "path": "left", "property": "rotation", "keys": [[0, 0], [0.5, -360]] } ],
                  "events": [ { "time": 0, "call": "AnimProbe.HitWith", "arg": 0 },
                              { "time": 0.5, "call": "AnimProbe.Hit" } ] } } } ],
  "children": [ { "name": "left", "components": [ { "type": "Image" } ] } ]
})";

class AnimatorTest : public testsupport::EngineFixture {
  protected:
    AnimatorTest() { animCalls.clear(); }

    GameObject* Build(const Json& description) {
        std::unique_ptr<GameObject> tree = Template::Build(description, "test");
        // The raw pointer is taken before ownership moves to the canvas, and stays usable for as
        // long as the canvas keeps the tree.
        GameObject* raw = tree.get();
        if (!raw) throw std::logic_error("nothing built");
        raw->AttachDetached(std::move(tree), canvas);
        return raw;
    }
    Animator* Curtain() {
        curtain = Build(Json::parse(kCurtain));
        left = Found(curtain, "left")->transform();
        return &Get<Animator>(curtain);
    }
    // A one-second state with one track from `from` to `to` on a child.
    Animator* OneTrack(const std::string& property, float from, float to) {
        // The animator sits on the host and the track moves its child, so an "active" track can
        // switch the child off without stopping the animator itself.
        GameObject* g = Build(Json::parse(R"({ "name": "host", "children": [ { "name": "child" } ] })"));
        auto* a = g->AddComponent<Animator>();
        a->SetStates(
            {{"s",
              {{"tracks",
                Json::array({{{"path", "child"},
                              {"property", property},
                              {"keys", Json::array({Json::array({0, from}), Json::array({1, to})})}}})}}}});
        return a;
    }

    GameObject* curtain = nullptr;
    RectTransform* left = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, PlaysAStateAndRunsEachEventOnceAtItsTime) {
    Animator* a = Curtain();
    EXPECT_EQ(a->currentState(), "");
    a->Play("close");
    Frames(30);
    // Halfway from -360 to 0 after 30 frames.
    EXPECT_NEAR(left->anchoredPosition().x, -180, 0.01f);
    EXPECT_EQ(Get<CanvasGroup>(curtain).alpha(), 1);  // the group, not the image
    EXPECT_EQ(Get<Image>(curtain).alpha(), 1);
    EXPECT_EQ(animCalls, Calls{"HitWith:5"});
    EXPECT_TRUE(a->IsPlaying());
    Frames(30);
    EXPECT_EQ(animCalls, (Calls{"HitWith:5", "Hit"}));  // the event at the very end
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(left->anchoredPosition().x, 0);
    // Another second past the end must neither repeat an event nor move the time beyond the
    // state's length.
    Frames(60);
    EXPECT_EQ(animCalls.size(), 2u);
    EXPECT_EQ(a->stateTime(), 1);
}

TEST_F(AnimatorTest, OneLargeStepRunsEveryEventItCrosses) {
    Animator* a = Curtain();
    a->Play("close");
    // Five seconds in one step over a one-second state: both events still run, in time order, and
    // the value stops at the last key.
    BigFrame(5);
    EXPECT_EQ(animCalls, (Calls{"HitWith:5", "Hit"}));
    EXPECT_EQ(left->anchoredPosition().x, 0);

    animCalls.clear();
    a->Play("spin");
    BigFrame(1.1f);  // two passes and a bit
    // 1.1 s holds two full passes of 0.5 s and 0.1 s of a third. Each pass gives its start and end
    // events, and the third only its start. The rotation is 0.1 / 0.5 of -360, which is -72.
    EXPECT_EQ(animCalls, (Calls{"HitWith:0", "Hit", "HitWith:0", "Hit", "HitWith:0"}));
    EXPECT_NEAR(left->localRotation(), -72, 0.01f);
}

TEST_F(AnimatorTest, LoopingStateRunsItsEventsEveryPass) {
    Animator* a = Curtain();
    a->Play("spin");
    // 61 frames are two passes and one frame more, so the third pass has begun. That one frame
    // turns 360 / 30 = 12 degrees.
    Frames(61);
    EXPECT_EQ(animCalls, (Calls{"HitWith:0", "Hit", "HitWith:0", "Hit", "HitWith:0"}));
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_NEAR(left->localRotation(), -12, 0.01f);
}

TEST_F(AnimatorTest, PlayRestartsAndAnUnknownStateKeepsTheCurrentOne) {
    Animator* a = Curtain();
    a->Play("close");
    // 45 frames reach 0.75 s, past the event at 0.5 s but short of the one at 1 s. After the
    // restart the first event therefore runs again, and "Hit" has not run yet.
    Frames(45);
    a->Play("close");
    EXPECT_EQ(a->stateTime(), 0);
    Frames(30);
    EXPECT_EQ(animCalls, (Calls{"HitWith:5", "HitWith:5"}));

    testsupport::LogCapture capture;
    a->Play("nope");
    EXPECT_TRUE(capture.Contains("\"nope\""));
    EXPECT_EQ(a->currentState(), "close");
    // The refused Play left "close" running at 0.5 s, so 31 more frames carry it over its end.
    Frames(31);
    EXPECT_EQ(animCalls.back(), "Hit");
}

TEST_F(AnimatorTest, SpeedAndUnscaledTime) {
    Animator* a = Curtain();
    a->speed = 2;
    a->Play("close");
    // At double speed 31 frames cover about 1.03 s of the state, just past its length of 1.
    Frames(31);
    EXPECT_FALSE(a->IsPlaying());

    a->speed = 1;
    a->Play("close");
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(a->stateTime(), 0);  // game time stands still
    // The time scale is still 0, so only the change of clock lets the state move on.
    a->updateMode = Animator::UpdateMode::UnscaledTime;
    Frames(30);
    EXPECT_NEAR(a->stateTime(), 0.5f, 1e-4);
}

TEST_F(AnimatorTest, AnInactiveOrDisabledAnimatorStandsStill) {
    Animator* a = Curtain();
    a->Play("close");
    Frames(6);
    float t = a->stateTime();
    EXPECT_EQ(eng.animators().count(), 1);
    curtain->SetActive(false);
    // An inactive animator leaves the system's count and joins it again when it comes back.
    EXPECT_EQ(eng.animators().count(), 0);
    Frames(30);
    EXPECT_EQ(a->stateTime(), t);
    curtain->SetActive(true);
    Frames(6);
    EXPECT_NEAR(a->stateTime(), 0.2f, 1e-4);  // carries on where it stopped
    a->set_enabled(false);
    Frames(30);
    EXPECT_NEAR(a->stateTime(), 0.2f, 1e-4);
    // The state only got to 0.2 s, before its first event at 0.5 s.
    EXPECT_TRUE(animCalls.empty());
}

TEST_F(AnimatorTest, DefaultStatePlaysWheneverTheAnimatorComesOn) {
    Json d = Json::parse(kCurtain);
    // Index 3 is the Animator in the component list of kCurtain; moving the components there
    // breaks this line.
    d["components"][3]["defaultState"] = "spin";
    curtain = Build(d);
    auto* a = &Get<Animator>(curtain);
    EXPECT_EQ(a->currentState(), "spin");
    Frames(12);
    curtain->SetActive(false);
    // With a default state, switching off and on starts it afresh, unlike the previous test, where
    // a state without one carried on from where it stopped.
    curtain->SetActive(true);
    EXPECT_EQ(a->stateTime(), 0);
}

TEST_F(AnimatorTest, EachTrackPropertyAnimatesItsValue) {
    struct Case {
        const char* property;
        float from, to;
        std::function<float(GameObject*)> read;
    };
    const Case cases[] = {
        {"posX", 0, 100, [](GameObject* g) { return g->transform()->anchoredPosition().x; }},
        {"posY", 0, -100, [](GameObject* g) { return g->transform()->anchoredPosition().y; }},
        {"scale", 1, 3,
         [](GameObject* g) { return g->transform()->localScale().x * g->transform()->localScale().y; }},
        {"scaleX", 1, 3, [](GameObject* g) { return g->transform()->localScale().x; }},
        {"scaleY", 1, 0, [](GameObject* g) { return g->transform()->localScale().y; }},
        {"rotation", 0, 90, [](GameObject* g) { return g->transform()->localRotation(); }},
        {"alpha", 1, 0, [](GameObject* g) { return Get<Image>(g).alpha(); }},
        {"active", 1, 0, [](GameObject* g) { return g->activeSelf() ? 1.0f : 0.0f; }},
    };
    // Matches the cases by position, so a new case needs its value at the same index. "scale"
    // reads x times y to cover both axes: halfway each is 2, which gives 4.
    const float expected[] = {50, -50, 4, 2, 0.5f, 45, 0.5f, 1};  // halfway; "active" only steps at the key
    int i = 0;
    for (const Case& c : cases) {
        Animator* a = OneTrack(c.property, c.from, c.to);
        GameObject* child = Found(a->gameObject(), "child");
        // The "alpha" track needs something on the child to write to, so the Image is added before
        // Play.
        child->AddComponent<Image>();
        a->Play("s");
        Frames(30);
        EXPECT_NEAR(c.read(child), expected[i], 1e-3) << c.property;
        Frames(31);
        // The scale case reads a product of two axes, so its end value is 3 * 3 = 9 and not 3.
        float end = std::string(c.property) == "scale" ? c.to * c.to : c.to;
        EXPECT_NEAR(c.read(child), end, 1e-5) << c.property;
        ++i;
    }
}

TEST_F(AnimatorTest, TemplateRoundTripKeepsTheStates) {
    Animator* a = Curtain();
    a->defaultState = "close";
    a->speed = 1.5f;
    a->updateMode = Animator::UpdateMode::UnscaledTime;
    Json saved = Template::Serialize(curtain);
    // Switched off so that only the copy can add to animCalls in the long frame below.
    curtain->SetActive(false);
    GameObject* copy = Build(saved);
    auto* b = &Get<Animator>(copy);
    EXPECT_EQ(b->states(), a->states());
    // This event was written second in kCurtain and comes first once sorted by time.
    EXPECT_EQ(b->states()["close"]["events"][0]["arg"], 5);  // events are kept in time order
    EXPECT_EQ(b->defaultState, "close");
    EXPECT_EQ(b->speed, 1.5f);
    EXPECT_EQ(b->updateMode, Animator::UpdateMode::UnscaledTime);
    EXPECT_EQ(Template::Serialize(copy)["components"], saved["components"]);
    EXPECT_EQ(b->currentState(), "close");  // its default state
    // No Play is called on the copy: its default state started when it was built.
    BigFrame(1);
    EXPECT_EQ(animCalls, (Calls{"HitWith:5", "Hit"}));
    EXPECT_EQ(Found(copy, "left")->transform()->anchoredPosition().x, 0);
}

TEST_F(AnimatorTest, BadStatesFailTheTemplate) {
    struct Case {
        const char* states;
        const char* message;
    };
    // Each text breaks one rule: a known property, at least one key, keys in time order, events
    // within the length, a call with type and method, known field names, and an object of named
    // states.
    const Case cases[] = {
        {R"({"s": {"tracks": [{"property": "wobble", "keys": [[0, 1]]}]}})", "wobble"},
        {R"({"s": {"tracks": [{"property": "posX", "keys": []}]}})", "keys"},
        {R"({"s": {"tracks": [{"property": "posX", "keys": [[1, 0], [0, 1]]}]}})", "time order"},
        {R"({"s": {"length": 1, "events": [{"time": 2, "call": "A.B"}]}})", "outside the clip"},
        {R"({"s": {"events": [{"time": 0, "call": "Hit"}]}})", "Type.Method"},
        {R"({"s": {"lenght": 1}})", "lenght"},
        {R"(["s"])", "named states"},
    };
    for (const Case& c : cases) {
        Json d = {{"name", "x"}, {"components", {{{"type", "Animator"}, {"states", Json::parse(c.states)}}}}};
        try {
            // Build throws on a bad template, where Instantiate returns null and fills an error
            // string. Reaching the next line means the bad state was accepted.
            Template::Build(d, "prefabs/test");
            ADD_FAILURE() << c.states;
        } catch (const TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The message must also name the component and field, so that the faulty entry can be
            // found in a large template.
            EXPECT_NE(std::string(e.what()).find("Animator.states"), std::string::npos) << e.what();
        }
    }
}

TEST_F(AnimatorTest, AnEventMaySwitchStopOrDestroyTheAnimator) {
    struct Case {
        const char* call;
        Calls expected;  // after the event's frame, and after one more
    };
    const Case cases[] = {
        {"AnimProbe.Switch", {"Switch", "HitWith:0"}},  // "spin" starts; the rest of "close" never runs
        {"AnimProbe.Hide", {"Hide"}},
        {"AnimProbe.Vanish", {"Vanish"}},
    };
    for (const Case& c : cases) {
        animCalls.clear();
        Json d = Json::parse(kCurtain);
        d["components"][3]["states"]["close"]["events"][1]["call"] = c.call;  // the one at 0.5 s
        Ref<GameObject> g = Build(d);
        Get<Animator>(g).Play("close");
        Frames(30);
        // Only the first call is expected in the event's own frame. After Switch, the event of
        // "spin" at time 0 waits for the next frame.
        EXPECT_EQ(animCalls, Calls{c.expected.front()}) << c.call;
        Frames(1);
        EXPECT_EQ(animCalls, c.expected) << c.call;
        // Vanish has already destroyed its object, so the reference is tested first. The other two
        // are removed here to keep them out of the next case.
        if (g) DestroyImmediate(g.get());
    }
}
