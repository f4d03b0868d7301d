/*
 * Drives an Engine one Frame call at a time and checks what a frame does: the order of its phases,
 * how its clocks advance, when posted callbacks and pollers run, what a throwing component does,
 * and what reaches the draw list. The order test has a backend, two components, a posted callback
 * and a tween write words into one shared list, which is then compared with the expected sequence.
 * The backend also keeps the last draw list for the drawing test. The last test is about opening
 * addresses and needs no engine.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/render/DrawList.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/TestEnvironment.h"

using namespace engine;

namespace {

// Shared by the backend and the components below. The drawing test's backend writes here too, so a
// test that compares the list has to clear it first.
std::vector<std::string> gOrder;

class RecordingBackend : public HeadlessBackend {
  public:
    // The press is fed in during polling, so the same frame's pointer phase delivers it. The flag
    // is then dropped, which is why the second frame of the order test has no "pointer".
    void PollEvents(Input& input) override {
        gOrder.push_back("input");
        if (pendingDown) {
            input.PointerDown(0, {360, 640});
            pendingDown = false;
        }
    }
    bool WantsDrawList() const override { return true; }
    void Present(const DrawList& list) override {
        gOrder.push_back("render");
        // A copy, so a test can inspect the commands after Frame has returned.
        last = list;
    }
    bool pendingDown = false;
    DrawList last;
};

class Recorder : public Component, public IPointerDownHandler {
    BP_TYPE(Recorder)
  public:
    void Start() override { gOrder.push_back("start"); }
    void Update() override {
        gOrder.push_back("update");
        // Destroy is called during "update", yet the victim's "destroy" is expected after "tween":
        // the destruction waits for a later phase of the same frame.
        if (destroyNextUpdate) {
            Destroy(victim);
            destroyNextUpdate = false;
        }
        if (postNextUpdate) {
            // Posted from inside a frame, the callback is not run by that frame: "queued" appears
            // in the second frame's list.
            Engine::Get().Post([] { gOrder.push_back("queued"); });
            // One frame is 1/60, about 0.0167 s, still short of 0.02; the second brings the total
            // to about 0.033 and ends the tween. Each of the two frames therefore logs one
            // "tween".
            DOVirtualFloat(0, 1, 0.02f, [](float) { gOrder.push_back("tween"); });  // steps in both frames
            postNextUpdate = false;
        }
    }
    void LateUpdate() override { gOrder.push_back("late"); }
    void OnPointerDown(PointerEventData&) override { gOrder.push_back("pointer"); }
    bool destroyNextUpdate = false;
    bool postNextUpdate = false;
    GameObject* victim = nullptr;
};

class Victim : public Component {
    BP_TYPE(Victim)
  public:
    void OnDestroy() override { gOrder.push_back("destroy"); }
};

TEST(EngineFrameTest, OneFrameRunsItsPhasesInOrder) {
    gOrder.clear();
    auto backendOwned = std::make_unique<RecordingBackend>();
    // The engine takes ownership of the backend, so this raw pointer is valid only as long as eng
    // lives.
    RecordingBackend* backend = backendOwned.get();
    Engine eng(std::move(backendOwned));
    // Makes an exception in a component fail the test instead of being logged and passed over.
    eng.rethrowExceptions = true;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    GameObject* g = GameObject::Create("g", canvas);
    g->AddComponent<Image>();
    auto* rec = g->AddComponent<Recorder>();
    GameObject* victim = GameObject::Create("victim");
    victim->AddComponent<Victim>();
    rec->victim = victim;
    rec->destroyNextUpdate = true;
    rec->postNextUpdate = true;
    backend->pendingDown = true;
    eng.Frame(1.0f / 60);
    // The press reaches the new component before its Start has run, so a pointer handler can't
    // count on what Start sets up.
    EXPECT_EQ(gOrder, (std::vector<std::string>{"input", "pointer", "start", "update", "late", "tween",
                                                "destroy", "render"}));
    gOrder.clear();
    eng.Frame(1.0f / 60);
    EXPECT_EQ(gOrder, (std::vector<std::string>{"input", "update", "late", "tween", "queued", "render"}));
}

TEST(EngineFrameTest, GameTimeScalesRealTimeDoesNotAndStallsAreCapped) {
    Engine eng;
    eng.Frame(0.5f);
    // The 0.5 s frame adds only a third of a second to game time, while unscaled time takes the
    // full 0.5.
    EXPECT_NEAR(eng.clock().time, 1.0 / 3.0, 1e-6)
        << "a stall advances the game by at most a third of a second";
    EXPECT_NEAR(eng.clock().unscaledTime, 0.5, 1e-6);
    Time::SetTimeScale(0.5f);
    eng.Frame(0.1f);
    EXPECT_NEAR(Time::deltaTime(), 0.05, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1, 1e-6);
    Time::SetTimeScale(0);
    eng.Frame(0.1f);
    // The second frame added 0.1 * 0.5 = 0.05 and the third, at scale 0, added nothing. Real time
    // went on regardless: 0.5 + 0.1 + 0.1 = 0.7.
    EXPECT_NEAR(eng.clock().time, 1.0 / 3.0 + 0.05, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.7, 1e-6);
    EXPECT_EQ(Time::frameCount(), 3);
}

TEST(EngineFrameTest, PostedCallbacksRunOnTheFrameTheyAreDueAndFromOtherThreads) {
    Engine eng;
    std::vector<int> ran;
    eng.Post([&] { ran.push_back(1); });
    eng.PostAfterFrames(3, [&] { ran.push_back(3); });
    // Joining before the first frame makes the order certain: 1 is already queued when the thread
    // adds 2.
    std::thread([&] { eng.Post([&] { ran.push_back(2); }); }).join();
    eng.Frame(0.016f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // The callback posted for 3 frames is due on the third Frame call, so this second one runs
    // nothing.
    eng.Frame(0.016f);
    EXPECT_EQ(ran.size(), 2u);
    eng.Frame(0.016f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(EngineFrameTest, PollersRunEveryFrameBeforeThePostedCallbacksUntilRemoved) {
    Engine eng;
    std::vector<std::string> ran;
    // Declared ahead of the first poller because that lambda captures it by reference; its value
    // is set when the second poller is added.
    int second = 0;
    const int first = eng.AddPoller([&] {
        // The first frame leaves three entries, so the size is 4 right after the second frame's
        // "poll". The second poller is removed before its turn in that same walk, and no "poll2"
        // follows.
        ran.push_back("poll");
        // A poller may remove another, or itself, while the pollers are walked.
        if (ran.size() == 4) eng.RemovePoller(second);
    });
    second = eng.AddPoller([&] { ran.push_back("poll2"); });
    eng.Post([&] { ran.push_back("posted"); });
    eng.Frame(0.016f);
    EXPECT_EQ(ran, (std::vector<std::string>{"poll", "poll2", "posted"}));
    eng.Frame(0.016f);
    EXPECT_EQ(ran, (std::vector<std::string>{"poll", "poll2", "posted", "poll"}));
    eng.RemovePoller(first);
    eng.Frame(0.016f);
    EXPECT_EQ(ran.size(), 4u);
}

// The first engine is destroyed before the next is made, so the larger serial shows that numbering
// does not start over with a new engine.
TEST(EngineFrameTest, ANewEngineHasANewSerial) {
    uint64_t first = 0;
    {
        Engine eng;
        first = eng.serial();
    }
    Engine again;
    EXPECT_GT(again.serial(), first);
}

TEST(EngineFrameTest, AFailingComponentIsLoggedAndTheFrameGoesOn) {
    struct Bad : Component {
        const char* TypeName() const override { return "Bad"; }
        void Update() override { throw std::runtime_error("boom"); }
    };
    struct Good : Component {
        const char* TypeName() const override { return "Good"; }
        int n = 0;
        void Update() override { ++n; }
    };
    Engine eng;
    GameObject::Create("bad")->AddComponent<Bad>();
    auto* good = GameObject::Create("good")->AddComponent<Good>();
    // With rethrowExceptions left at its default, Bad throws in both frames and Good still counts
    // 2. Once the flag is set, the same exception leaves Frame.
    eng.Frame(0.016f);
    eng.Frame(0.016f);
    EXPECT_EQ(good->n, 2);
    eng.rethrowExceptions = true;
    EXPECT_THROW(eng.Frame(0.016f), std::runtime_error);
}

TEST(EngineFrameTest, DrawListFollowsSiblingOrderAndCanvasGroupAlpha) {
    auto backendOwned = std::make_unique<RecordingBackend>();
    RecordingBackend* backend = backendOwned.get();
    Engine eng(std::move(backendOwned));
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* group = GameObject::Create("group", canvas);
    group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    group->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    GameObject* label = GameObject::Create("label", group);
    label->AddComponent<Text>()->text = "Hi";
    GameObject* hidden = GameObject::Create("hidden", canvas);
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    eng.Frame(0.016f);
    // The group's image and its label give one command each, parent before child. The inactive
    // object gives none, and the image's alpha is 1 * 0.5 from the CanvasGroup.
    ASSERT_EQ(backend->last.commands.size(), 2u);
    EXPECT_EQ(backend->last.commands[0].kind, DrawCommand::Kind::Shape);
    EXPECT_FLOAT_EQ(backend->last.commands[0].color.a, 0.5f);
    EXPECT_EQ(backend->last.commands[1].kind, DrawCommand::Kind::Text);
    EXPECT_EQ(backend->last.commands[1].text, "Hi");
}

TEST(ApplicationTest, OnlyWebPagesAreOpened) {
    std::vector<std::string> opened;
    // This opener accepts whatever it is given, so a false result below comes from OpenURL's own
    // check. The single entry in opened shows that the refused strings never got as far as the
    // opener.
    Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(Application::OpenURL("https://example.com/en/Privacy_Policy.html"));
    EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(Application::OpenURL("--help"));
    EXPECT_FALSE(Application::OpenURL("https://example.com/ with space"));
    EXPECT_EQ(opened.size(), 1u);
    // The opener outlives the test unless it is reset, and it holds a reference to the local
    // vector.
    Application::SetUrlOpener(nullptr);
}

}  // namespace
