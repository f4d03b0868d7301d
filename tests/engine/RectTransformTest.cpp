/*
 * Checks how anchors, pivot, size, rotation and scale turn into a world position and size, and how
 * world points turn back into local ones. The fixture puts up a Canvas that covers the 720 x 1280
 * design screen, and the tests hang objects below it, so the expected numbers are design units
 * counted from the lower left corner. Parents are placed first, because a child's world position
 * follows from theirs.
 */
#include "engine/RectTransform.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class RectTransformTest : public testsupport::EngineTest {
  protected:
    GameObject* canvas = nullptr;
    void SetUp() override {
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
};

// Leaves z out, so a 3D position can be held against a 2D expectation.
void ExpectNear(Vector3 a, Vector2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST_F(RectTransformTest, CanvasCoversTheDesignScreen) {
    auto* rt = canvas->transform();
    EXPECT_EQ(rt->size(), Vector2(720, 1280));
    ExpectNear(rt->position(), {360, 640});
}

TEST_F(RectTransformTest, AnchorsPlaceChildrenInTheParent) {
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, pos;
        Vector2 expectWorld, expectSize;
    };
    // The expected position is that of the pivot, and the size is the span between the anchors
    // plus sizeDelta. In the fourth row the anchors span the whole parent, so 720 - 20 gives 700
    // and 1280 - 40 gives 1240. In the last row they span the top edge only: the width is 720 + 0,
    // the height is sizeDelta's 100, and the pivot lies at 1280 - 10 = 1270.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {360, 640}, {100, 50}},
        {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {10, 20}, {100, 50}},
        {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {0, 0}, {720, 1280}, {100, 50}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {360, 640}, {700, 1240}},
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, -10}, {360, 1270}, {720, 100}},
    };
    for (const auto& c : cases) {
        GameObject* g = GameObject::Create("g", canvas);
        auto* rt = g->transform();
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.pos);
        ExpectNear(rt->position(), c.expectWorld);
        EXPECT_EQ(rt->size(), c.expectSize);
        DestroyImmediate(g);
    }
}

TEST_F(RectTransformTest, RotationAndScaleComposeDownTheTree) {
    GameObject* parent = GameObject::Create("parent", canvas);
    parent->transform()->SetLocalRotation(90);
    parent->transform()->SetLocalScale({2, 2, 1});
    GameObject* child = GameObject::Create("child", parent);
    child->transform()->SetAnchoredPosition({10, 0});
    // 10 to the right, scaled by 2 and turned a quarter counter-clockwise: 20 up from the centre.
    ExpectNear(child->transform()->position(), {360, 660});
    EXPECT_FLOAT_EQ(child->transform()->rotation(), 90);
    // The point is the child's own pivot, so undoing the parent's turn and scale has to end at
    // zero.
    Vector2 local = child->transform()->InverseTransformPoint({360, 660});
    EXPECT_NEAR(local.x, 0, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    EXPECT_TRUE(child->transform()->ContainsWorldPoint({360, 660}));
}

TEST_F(RectTransformTest, SetPositionAndLocalPositionRoundTrip) {
    GameObject* parent = GameObject::Create("parent", canvas);
    parent->transform()->SetAnchors({0, 0});
    parent->transform()->SetPivot({0, 0});
    parent->transform()->SetAnchoredPosition({100, 200});
    GameObject* child = GameObject::Create("child", parent);
    child->transform()->SetAnchors({1, 1});
    child->transform()->SetPosition({150, 260, 0});
    ExpectNear(child->transform()->position(), {150, 260});
    // Local position counts from the parent's pivot at (100, 200), not from the child's anchor at
    // the parent's upper right corner: 150 - 100 = 50 and 260 - 200 = 60.
    ExpectNear(child->transform()->localPosition(), {50, 60});
    child->transform()->SetLocalPosition({5, 6, 0});
    ExpectNear(child->transform()->position(), {105, 206});
}

TEST_F(RectTransformTest, ZeroScaleIsNotInvertibleAndHitsNothing) {
    GameObject* g = GameObject::Create("g", canvas);
    g->transform()->SetLocalScale({0, 0, 1});
    EXPECT_FALSE(g->transform()->IsInvertible());
    // The point tested is the object's own centre, so the miss comes from the scale and not from
    // the place.
    EXPECT_FALSE(g->transform()->ContainsWorldPoint({360, 640}));
}

}  // namespace
