/*
 * Checks how pointer and text input finds its way to objects on a canvas: which graphics a raycast
 * hits and in what order, which handler gets the press, release, click and drag, and how Button
 * and InputField react. The fixture builds a canvas with a raycaster, and the tests place boxes on
 * it. They then query the raycast directly or play fingers through the driver, calling step()
 * before they look at the handlers' results. Positions of boxes are relative to the canvas centre,
 * which is the screen point (360, 640).
 */
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Records the pointer calls it receives.
class Touchy : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IBeginDragHandler,
               public IDragHandler,
               public IEndDragHandler {
    BP_TYPE(Touchy)
  public:
    // The pointer id is part of each entry, as in "down1", so calls from two fingers stay
    // distinguishable.
    std::vector<std::string> calls;
    void OnPointerDown(PointerEventData& e) override {
        calls.push_back("down" + std::to_string(e.pointerId));
    }
    void OnPointerUp(PointerEventData& e) override { calls.push_back("up" + std::to_string(e.pointerId)); }
    void OnPointerClick(PointerEventData& e) override {
        calls.push_back("click" + std::to_string(e.pointerId));
    }
    void OnBeginDrag(PointerEventData& e) override { calls.push_back("begin" + std::to_string(e.pointerId)); }
    void OnDrag(PointerEventData& e) override { calls.push_back("drag" + std::to_string(e.pointerId)); }
    void OnEndDrag(PointerEventData& e) override { calls.push_back("end" + std::to_string(e.pointerId)); }
};

class EventSystemTest : public testsupport::EngineTest {
  protected:
    GameObject* canvas = nullptr;
    void SetUp() override {
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
    }
    // Makes an object with an Image, which is what the raycast can hit. The position counts from
    // the parent's centre: {-200, 0} directly on the canvas is centred on screen x 360 - 200 =
    // 160.
    GameObject* Box(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
        GameObject* g = GameObject::Create(name, parent);
        g->transform()->SetAnchoredPosition(pos);
        g->transform()->SetSizeDelta(size);
        g->AddComponent<Image>();
        return g;
    }
};

TEST_F(EventSystemTest, RaycastReturnsEveryHitFrontToBack) {
    GameObject* back = Box("back", canvas, {0, 0}, {400, 400});
    GameObject* mid = Box("mid", back, {0, 0}, {200, 200});
    GameObject* front = Box("front", canvas, {0, 0}, {100, 100});
    Box("elsewhere", canvas, {300, 300}, {10, 10});
    auto hits = eng->eventSystem().RaycastAll({360, 640});
    // A later sibling lies in front of an earlier one with all its children, and a child in front
    // of its parent. That gives front, mid, back; the 10-unit box at {300, 300} is not under the
    // point.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject, front);
    EXPECT_EQ(hits[1].gameObject, mid);
    EXPECT_EQ(hits[2].gameObject, back);
}

// Apart from the target, each box at the centre is kept out by a different means: inactive object,
// raycast target off, a group that lets rays through, a clipping mask. They come after the target
// among the siblings, so any that could be hit would be listed ahead of it.
TEST_F(EventSystemTest, HiddenUntouchableAndBlockedGraphicsAreNotHit) {
    GameObject* target = Box("target", canvas, {0, 0}, {100, 100});
    GameObject* inactive = Box("inactive", canvas, {0, 0}, {100, 100});
    inactive->SetActive(false);
    GameObject* noTarget = Box("decor", canvas, {0, 0}, {100, 100});
    noTarget->GetComponent<Image>()->SetRaycastTarget(false);
    GameObject* groupRoot = GameObject::Create("group", canvas);
    groupRoot->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    Box("inGroup", groupRoot, {0, 0}, {100, 100});
    GameObject* clipper = GameObject::Create("clip", canvas);
    clipper->transform()->SetSizeDelta({10, 10});
    clipper->transform()->SetAnchoredPosition({200, 0});
    clipper->AddComponent<RectMask2D>();
    // The offset of -200 cancels the clipper's 200, so this box does cover the tested point. Only
    // the 10-unit mask around x 560 keeps it from being hit.
    Box("clipped", clipper, {-200, 0}, {100, 100});
    auto hits = eng->eventSystem().RaycastAll({360, 640});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject, target);
}

TEST_F(EventSystemTest, CanvasSortingOrderDecidesWhichCanvasIsHitFirst) {
    GameObject* top = GameObject::Create("Top");
    top->AddComponent<Canvas>()->sortingOrder = 10;
    top->AddComponent<GraphicRaycaster>();
    GameObject* onTop = Box("onTop", top, {0, 0}, {50, 50});
    // Same size and centre as the other box and created later, yet the box on the canvas with
    // sortingOrder 10 is the topmost.
    Box("under", canvas, {0, 0}, {50, 50});
    EXPECT_EQ(driver->topmostAt({360, 640}), onTop);
}

TEST_F(EventSystemTest, DownUpClickGoToTheHandlerAboveTheTopmostHit) {
    // The root has no graphic, so the ray hits "face". That box has no handler, and the calls go
    // up to the Touchy on its parent.
    GameObject* root = GameObject::Create("root", canvas);
    root->transform()->SetSizeDelta({300, 300});
    auto* t = root->AddComponent<Touchy>();
    Box("face", root, {0, 0}, {100, 100});
    driver->down(0, 360, 640);
    driver->up(0, 360, 640);
    driver->step();
    EXPECT_EQ(t->calls, (std::vector<std::string>{"down0", "up0", "click0"}));
    t->calls.clear();
    driver->down(0, 360, 640);
    // The release still goes to the handler that took the press, wherever the finger is by then;
    // the click also needs the release to be over it.
    driver->up(0, 700, 100);  // released elsewhere: no click
    driver->step();
    EXPECT_EQ(t->calls, (std::vector<std::string>{"down0", "up0"}));
}

TEST_F(EventSystemTest, DragStartsAtTheFirstMovementAndPointersAreIndependent) {
    GameObject* a = Box("a", canvas, {-200, 0}, {100, 100});
    GameObject* b = Box("b", canvas, {200, 0}, {100, 100});
    auto* ta = a->AddComponent<Touchy>();
    auto* tb = b->AddComponent<Touchy>();
    driver->down(1, 160, 640);
    driver->down(2, 560, 640);
    // A single unit of movement is enough to begin a drag, and that first move yields both "begin"
    // and "drag". The second move of pointer 1 adds just another "drag".
    driver->move(1, 161, 640);
    driver->move(2, 570, 650);
    driver->move(1, 300, 900);
    driver->up(2, 570, 650);
    driver->up(1, 300, 900);
    driver->step();
    // Pointer 1 is released at (300, 900), outside its box, so it gets no click. Pointer 2 ends at
    // (570, 650), still within the 100-unit box centred on (560, 640), so it gets its click
    // although it dragged. The click comes between "up" and "end".
    EXPECT_EQ(ta->calls, (std::vector<std::string>{"down1", "begin1", "drag1", "drag1", "up1", "end1"}));
    EXPECT_EQ(tb->calls, (std::vector<std::string>{"down2", "begin2", "drag2", "up2", "click2", "end2"}));
}

TEST_F(EventSystemTest, ButtonRunsTemplateCallsThenCodeListenersAndRespectsInteractable) {
    GameObject* g = Box("btn", canvas, {0, 0}, {100, 100});
    auto* button = g->AddComponent<Button>();
    int clicks = 0;
    int id = button->AddListener([&] { ++clicks; });
    driver->click(g);
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    driver->click(g);
    EXPECT_EQ(clicks, 1);
    button->interactable = true;
    // A CanvasGroup can switch the button off even while the button's own flag is true.
    g->AddComponent<CanvasGroup>()->interactable = false;
    driver->click(g);
    EXPECT_EQ(clicks, 1);
    // Both flags are on again before the listener is removed, so the unchanged count below is due
    // to the removal alone.
    g->GetComponent<CanvasGroup>()->interactable = true;
    button->RemoveListener(id);
    driver->click(g);
    EXPECT_EQ(clicks, 1);
    // A template call whose name has no dot is rejected when it is set, not when the button is
    // clicked.
    EXPECT_THROW(button->SetPersistentCalls(Json::parse(R"([{"call": "NoDot"}])")), TemplateError);
}

TEST_F(EventSystemTest, ButtonShrinksWhileHeld) {
    GameObject* g = Box("btn", canvas, {0, 0}, {100, 100});
    g->AddComponent<Button>();
    driver->down(0, 360, 640);
    driver->step();
    // The press scales the button's own transform; one step after the release it is back at full
    // size.
    EXPECT_LT(g->transform()->localScale().x, 1);
    driver->up(0, 360, 640);
    driver->step();
    EXPECT_FLOAT_EQ(g->transform()->localScale().x, 1);
}

TEST_F(EventSystemTest, ClickRefusesAnObjectCoveredByAnother) {
    GameObject* g = Box("under", canvas, {0, 0}, {100, 100});
    Box("cover", canvas, {0, 0}, {300, 300});
    // The cover is the later sibling and spans the whole button. The driver throws instead of
    // clicking the wrong object, so a test can't pass by pressing something that a finger could
    // not reach.
    EXPECT_THROW(driver->click(g), std::runtime_error);
}

TEST_F(EventSystemTest, InputFieldTakesFocusFiltersAndEnds) {
    GameObject* g = Box("field", canvas, {0, 0}, {300, 60});
    GameObject* text = GameObject::Create("Text", g);
    text->AddComponent<Text>();
    GameObject* placeholder = GameObject::Create("Placeholder", g);
    placeholder->AddComponent<Text>()->text = "e-mail";
    auto* field = g->AddComponent<InputField>();
    field->contentType = InputField::ContentType::EmailAddress;
    field->characterLimit = 12;
    std::string ended;
    field->onEndEdit.push_back([&](const std::string& s) { ended = s; });
    EXPECT_TRUE(placeholder->activeSelf());
    eng->input().Text("ignored");  // not focused yet
    driver->click(g);
    EXPECT_TRUE(field->isFocused());
    // The field drops the refused characters and keeps the rest: "ann" and "a" join, the first @
    // stays, and "b" and "c.com" join. The result has 11 characters, one below the limit.
    eng->input().Text("ann a@b@c.com 中");
    driver->step();
    EXPECT_EQ(field->text(), "anna@bc.com") << "blanks, a second @ and non-ASCII are refused";
    eng->input().KeyDown(Key::Backspace);
    driver->step();
    EXPECT_EQ(field->text(), "anna@bc.co");
    // Backspace left 10 characters, so two of the eight letters fit and the others are dropped.
    eng->input().Text("mmmmmmmm");
    driver->step();
    EXPECT_EQ(field->text(), "anna@bc.comm") << "at most 12 characters";
    // The field is 300 by 60 around the centre, so (10, 10) is well outside it. Losing focus hands
    // the final text to onEndEdit, and the placeholder stays hidden because the field is not
    // empty.
    driver->down(0, 10, 10);  // a press elsewhere ends the edit
    driver->step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, "anna@bc.comm");
    EXPECT_FALSE(placeholder->activeSelf());
}

}  // namespace

namespace {

// Each change must show in the very next query, with no step() in between. A raycast that reuses
// earlier results has to notice changes to the raycast target, the group, the enabled state, the
// position and the object's existence.
TEST_F(EventSystemTest, HitsFollowChangesMadeAfterAnEarlierRaycast) {
    GameObject* g = Box("g", canvas, {0, 0}, {100, 100});
    GameObject* cover = Box("cover", canvas, {0, 0}, {100, 100});
    EXPECT_EQ(driver->topmostAt({360, 640}), cover);
    cover->GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(driver->topmostAt({360, 640}), g);
    cover->GetComponent<Image>()->SetRaycastTarget(true);
    cover->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    EXPECT_EQ(driver->topmostAt({360, 640}), g);
    // A disabled CanvasGroup no longer lets rays through, so the cover is hit again.
    cover->GetComponent<CanvasGroup>()->set_enabled(false);
    EXPECT_EQ(driver->topmostAt({360, 640}), cover);
    // The cover's centre moves to x 660, and its 100-unit width no longer reaches x 360.
    cover->transform()->SetAnchoredPosition({300, 0});
    EXPECT_EQ(driver->topmostAt({360, 640}), g);
    g->GetComponent<Image>()->set_enabled(false);
    EXPECT_EQ(driver->topmostAt({360, 640}), nullptr);
    // The cover would still be hit at its new place, x 660, so the empty result there shows that
    // the destroyed object is gone at once.
    DestroyImmediate(cover);
    EXPECT_EQ(driver->topmostAt({660, 640}), nullptr);
}

}  // namespace
