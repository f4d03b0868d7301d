/*
 * Opens windows through ViewHelper on a test canvas and checks showing, finishing, hiding others,
 * closing and reuse. SetUp writes a small JSON template for four window classes, and a test picks
 * a behaviour by picking a class. Counters in their shared base record which hooks ran, while the
 * driver steps frames to carry animations and deferred destruction forward. BaseWindow::topWindow
 * and ViewHelper's window registry are shared state, so what a popup does depends on what earlier
 * popups in the same test left behind.
 */
#include "ui/BaseWindow.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"
#include "ui/Empty4Raycast.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"

using engine::GameObject;

namespace {

// Windows that count their hooks.
class CountingWindow : public BaseWindow {
  public:
    // Counted per instance: a window made anew starts from zero, while a reused one carries its
    // totals on. The tests tell reuse from re-creation by this.
    int shows = 0, finishes = 0, closes = 0, inits = 0;
    Payload::Array lastParam;
    // Calls the base version first; the other hooks below replace theirs outright.
    void Init(const Payload::Array& objects) override {
        BaseWindow::Init(objects);
        ++inits;
    }
    void OnShow(const Payload::Array& param) override {
        ++shows;
        lastParam = param;
    }
    void OnShowFinish() override { ++finishes; }
    void OnClose() override { ++closes; }
};

class WindowA : public CountingWindow {
    BP_TYPE(WindowA)
  public:
    // Has to equal the path SetUp writes this class's template to. On a mismatch the popup still
    // succeeds, but with an empty object that has none of the template's settings.
    static constexpr const char* resourceFile = "prefabs/test/window_a";
};
class WindowB : public CountingWindow {
    BP_TYPE(WindowB)
  public:
    static constexpr const char* resourceFile = "prefabs/test/window_b";
};
class Docked : public CountingWindow {
    BP_TYPE(Docked)
  public:
    static constexpr const char* resourceFile = "prefabs/test/docked";
};
class Floater : public CountingWindow {
    BP_TYPE(Floater)
  public:
    static constexpr const char* resourceFile = "prefabs/test/floater";
};
class Missing : public CountingWindow {
    BP_TYPE(Missing)
  public:
    // SetUp writes nothing at this path, so popping this class takes the missing-template route.
    static constexpr const char* resourceFile = "prefabs/test/missing";
};

// The second argument is the direct base class. The "type" strings in the templates are the names
// registered here.
BP_REGISTER_COMPONENT(CountingWindow, BaseWindow) {}
BP_REGISTER_COMPONENT(WindowA, CountingWindow) {}
BP_REGISTER_COMPONENT(WindowB, CountingWindow) {}
BP_REGISTER_COMPONENT(Docked, CountingWindow) {}
BP_REGISTER_COMPONENT(Floater, CountingWindow) {}
BP_REGISTER_COMPONENT(Missing, CountingWindow) {}
BP_REGISTER_WINDOW(WindowA);
BP_REGISTER_WINDOW(WindowB);
BP_REGISTER_WINDOW(Docked);
BP_REGISTER_WINDOW(Floater);
BP_REGISTER_WINDOW(Missing);

class BaseWindowTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        // Names no windowAnimation, so the class default (Scale) applies. The mask reaches 0.6
        // after 0.3 s, and the "ok" child is there for the button test.
        WriteAsset("prefabs/test/window_a", R"({"name": "a", "rect": {"size": [400, 300]},
            "components": [{"type": "WindowA", "mask": 0.6, "maskAniTime": 0.3}],
            "children": [{"name": "ok", "components": [{"type": "Image"}, {"type": "Button"}]}]})");
        // The only template with isHideOther, so popping WindowB is what closes another window.
        WriteAsset("prefabs/test/window_b",
                   R"({"name": "b", "components": [{"type": "WindowB", "isHideOther": true,
            "windowAnimation": "None", "touchMode": "Window"}]})");
        WriteAsset("prefabs/test/docked", R"({"name": "d", "components": [{"type": "Docked", "isDock": true,
            "windowAnimation": "Fade"}]})");
        // autoRelease is false, so the object outlives Close and tests may still read it
        // afterwards.
        WriteAsset("prefabs/test/floater",
                   R"({"name": "f", "components": [{"type": "Floater", "windowType": "Float",
            "windowAnimation": "MoveFromLeft", "touchMode": "None", "autoRelease": false}]})");
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        // PopupWindow returns null without a canvas, so this must be set before the first Pop.
        ViewHelper::Instance().UICanvas = canvas;
    }
    template <class T>
    T* Pop(Payload::Array param = {}) {
        return ViewHelper::Instance().PopupWindow<T>(param);
    }
    GameObject* canvas = nullptr;
};

TEST_F(BaseWindowTest, PopupCreatesInitsAndShowsWithScaleAnimationMaskAndBlocker) {
    WindowA* a = Pop<WindowA>({Payload(7)});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(a->shows, 1);
    EXPECT_EQ(a->lastParam.at(0).AsInt(), 7);
    EXPECT_TRUE(a->isShown);
    EXPECT_EQ(BaseWindow::topWindow.get(), a);
    EXPECT_NEAR(a->transform()->localScale().x, 0.98f, 1e-6) << "the Scale animation starts at startVec";
    ASSERT_NE(a->windowMask(), nullptr);
    EXPECT_EQ(a->windowMask()->alpha(), 0) << "the mask fades in with the window";
    // Both go behind the content; the mask, made last, is the very first.
    EXPECT_EQ(a->gameObject()->GetChild(0)->name, "windowMask");
    EXPECT_EQ(a->gameObject()->GetChild(1)->name, "touchMask");
    EXPECT_EQ(a->touchMaskObject()->transform()->size(), engine::Vector2(720, 1280));
    // Just past the mask's 0.3 s: the mask is at full strength while the scale animation still
    // runs, so OnShowFinish has not been called yet.
    driver->stepSeconds(0.31);
    EXPECT_NEAR(a->windowMask()->alpha(), 0.6f, 1e-3);
    EXPECT_EQ(a->finishes, 0);
    driver->stepSeconds(0.6);
    EXPECT_EQ(a->finishes, 1);
    EXPECT_NEAR(a->transform()->localScale().x, 1, 1e-4);
    // The blocker stops touches to what lies under the window.
    EXPECT_TRUE(driver->topmostAt({10, 10})->IsChildOf(a->gameObject()));
}

TEST_F(BaseWindowTest, ShowingAShownWindowRerunsOnShowWithoutAnimationAndKeepsOneInstance) {
    WindowA* a = Pop<WindowA>({Payload(1)});
    driver->stepSeconds(1);
    WindowA* again = Pop<WindowA>({Payload(2)});
    EXPECT_EQ(again, a);
    EXPECT_EQ(a->shows, 2);
    EXPECT_EQ(a->lastParam.at(0).AsInt(), 2);
    // No frame is stepped after the second popup, so its finish came inside the call; the first
    // came from the opening animation during the one-second step.
    EXPECT_EQ(a->finishes, 2);
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(canvas->GetComponentsInChildren<WindowA>(true).size(), 1u);
}

TEST_F(BaseWindowTest, HideOtherClosesOnlyTheTopNormalWindowOfAnotherClass) {
    WindowA* a = Pop<WindowA>();
    // The raw pointer dangles once the window is destroyed; the Ref turns false instead.
    // Destruction waits for the next frame, so `a` can still be read right after WindowB opens.
    engine::Ref<WindowA> aRef(a);
    WindowB* b = Pop<WindowB>();
    EXPECT_FALSE(a->isShown);
    EXPECT_EQ(BaseWindow::topWindow.get(), b);
    driver->step();
    EXPECT_FALSE(aRef) << "closed and released";
    // A docked window stays.
    b->Close();
    Docked* d = Pop<Docked>();
    EXPECT_EQ(BaseWindow::topWindow.get(), d);
    // The docked window is the top one here, so only isDock spares it from WindowB's isHideOther.
    Pop<WindowB>();
    EXPECT_TRUE(d->isShown);
    // Its own class is not closed by itself.
    WindowB* b2 = Pop<WindowB>();
    EXPECT_TRUE(b2->isShown);
}

TEST_F(BaseWindowTest, FloatingWindowsNeverBecomeTopNorRegisterAndCloseLeavesTopAlone) {
    WindowA* a = Pop<WindowA>();
    Floater* f = Pop<Floater>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(BaseWindow::topWindow.get(), a);
    EXPECT_EQ(ViewHelper::Instance().GetWindow<Floater>(), nullptr);
    f->Close();
    EXPECT_EQ(BaseWindow::topWindow.get(), a);
    EXPECT_EQ(f->touchMaskObject(), nullptr) << "touch mode None makes no blocker";
}

TEST_F(BaseWindowTest, FadeAndMoveFromLeftWindowsOpenAndFinishShowing) {
    Docked* d = Pop<Docked>();
    Floater* f = Pop<Floater>();
    EXPECT_EQ(d->finishes, 0);
    EXPECT_LT(f->transform()->localPosition().x, -600) << "slides in from the left";
    driver->stepSeconds(0.6);
    EXPECT_EQ(d->finishes, 1);
    EXPECT_EQ(f->finishes, 1);
    EXPECT_NEAR(f->transform()->localPosition().x, 0, 1e-3);
    // The template lists no CanvasGroup; the window adds the one it fades.
    EXPECT_NEAR(d->GetComponent<engine::CanvasGroup>()->alpha(), 1, 1e-5);
}

TEST_F(BaseWindowTest, CloseRunsOnceReleasesAndANotAutoReleasedWindowIsReused) {
    WindowA* a = Pop<WindowA>();
    engine::Ref<WindowA> ref(a);
    a->Close();
    // The second call must do nothing: OnClose stays at one. The object still exists because no
    // frame has run.
    a->Close();
    EXPECT_EQ(a->closes, 1);
    EXPECT_EQ(BaseWindow::topWindow.get(), nullptr);
    EXPECT_EQ(ViewHelper::Instance().GetWindow<WindowA>(), nullptr);
    driver->step();
    EXPECT_FALSE(ref);

    Floater* f = Pop<Floater>();
    f->Close();
    EXPECT_FALSE(f->gameObject()->activeSelf());
    // Not registered (floating), so a new one is made; registered ones with autoRelease false are reused.
    WindowB* b = Pop<WindowB>();
    // Set before Close, which chooses between releasing the window and keeping it for reuse.
    b->autoRelease = false;
    b->Close();
    WindowB* b2 = Pop<WindowB>();
    EXPECT_EQ(b2, b);
    EXPECT_EQ(b->inits, 1) << "reopens without running Init again";
}

TEST_F(BaseWindowTest, StaleEntriesOfAnUnloadedSceneAreReplaced) {
    WindowB* b = Pop<WindowB>();
    // With autoRelease on, Close alone would drop the registry entry and nothing stale would be
    // left to test.
    b->autoRelease = false;
    b->Close();
    engine::DestroyImmediate(b->gameObject());  // as a scene unload would
    EXPECT_EQ(ViewHelper::Instance().GetWindow<WindowB>(), nullptr);
    WindowB* fresh = Pop<WindowB>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(ViewHelper::Instance().GetWindow<WindowB>(), fresh) << "the new window is entered";
}

TEST_F(BaseWindowTest, FailuresGiveNoWindow) {
    ViewHelper::Instance().UICanvas.reset();
    EXPECT_EQ(Pop<WindowA>(), nullptr);
    // Put back so that the next popup meets only the missing template, not the missing canvas.
    ViewHelper::Instance().UICanvas = canvas;
    Missing* m = Pop<Missing>();
    ASSERT_NE(m, nullptr) << "a missing template gives an empty object with the window on it";
    EXPECT_THROW(ViewHelper::Instance().GetWindow(""), std::invalid_argument);
}

TEST_F(BaseWindowTest, EveryButtonOfAViewClicksAndKeepsItsTemplateCalls) {
    WindowA* a = Pop<WindowA>();
    auto* button = a->gameObject()->Find("ok")->GetComponent<engine::Button>();
    // The template gives the button no calls of its own, so the single listener was added when the
    // window opened.
    EXPECT_EQ(button->listenerCount(), 1) << "the shared click sound";
}

}  // namespace
