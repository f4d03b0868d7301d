/*
 * Checks the object pool and the scrolling list that takes its rows from it. SetUp writes a small
 * row prefab and builds a canvas, and the tests then spawn, return and count objects by the
 * prefab's path. Row records which index it was last given, so the list test can tell whether a
 * recycled row shows the right entry.
 */
#include "engine/ObjectPool.h"

#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/LoopVerticalScrollRect.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Stands in for a real list row: ScrollCell is how it learns the index it has to show.
class Row : public Component, public IScrollCell {
    BP_TYPE(Row)
  public:
    int index = -1;
    int calls = 0;
    void ScrollCell(int i) override {
        index = i;
        ++calls;
    }
};
// The prefab text names its component "Row", so the type has to be known under that name before
// the prefab is loaded.
BP_REGISTER_COMPONENT(Row, Component) {}

class PoolTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        WriteAsset("prefabs/row", R"({"name": "row", "components": [{"type": "Row"}],
            "children": [{"name": "label", "components": [{"type": "Text"}]}]})");
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        // The list test drags and scrolls at screen positions, and the raycaster on the canvas is
        // there to find the list under the pointer.
        canvas->AddComponent<GraphicRaycaster>();
    }
    GameObject* canvas = nullptr;
};

TEST_F(PoolTest, SpawnReusesAndGrowsOneByOne) {
    ASSERT_TRUE(ObjectPool::CreatePool("prefabs/row", 2, 1));
    ASSERT_TRUE(ObjectPool::CreatePool("prefabs/row", 50, 1)) << "a second set-up is ignored";
    // Still 2: the later request for 50 returns true but changes nothing.
    EXPECT_EQ(ObjectPool::TotalCount("prefabs/row"), 2);
    GameObject* a = ObjectPool::Spawn("prefabs/row", canvas);
    GameObject* b = ObjectPool::Spawn("prefabs/row", canvas);
    GameObject* c = ObjectPool::Spawn("prefabs/row", canvas);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(c->activeInHierarchy());
    // Two objects were ready, so the third Spawn has to make one more, and just one.
    EXPECT_EQ(ObjectPool::TotalCount("prefabs/row"), 3);
    EXPECT_EQ(ObjectPool::AvailableCount("prefabs/row"), 0);
    ObjectPool::Despawn(b);
    // A second return of the same object must not count: were it listed twice, two later Spawns
    // could hand out the same object.
    ObjectPool::Despawn(b);
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_EQ(ObjectPool::AvailableCount("prefabs/row"), 1);
    EXPECT_EQ(ObjectPool::Spawn("prefabs/row", canvas), b);
}

TEST_F(PoolTest, PoolsSurviveSceneChangesAndBadTemplatesFail) {
    ASSERT_TRUE(ObjectPool::CreatePool("prefabs/row", 1));
    eng->scenes().UnloadCurrent();
    EXPECT_EQ(ObjectPool::AvailableCount("prefabs/row"), 1);
    // Takes in what the failing calls log about the missing prefab.
    testsupport::LogCapture log;
    EXPECT_FALSE(ObjectPool::CreatePool("prefabs/missing", 3));
    EXPECT_EQ(ObjectPool::Spawn("prefabs/missing"), nullptr);
}

TEST_F(PoolTest, RecyclingListMakesOnlyVisibleRowsAndScrolls) {
    GameObject* listObj = GameObject::Create("list", canvas);
    listObj->transform()->SetSizeDelta({400, 500});
    auto* list = listObj->AddComponent<LoopVerticalScrollRect>();
    // Source, cell height and count have to be set before RefillCells, which builds the first rows
    // from them.
    list->prefabSource = "prefabs/row";
    list->cellHeight = 100;
    list->totalCount = 1000;
    list->RefillCells();
    auto rows = listObj->GetComponentsInChildren<Row>();
    // The view is 500 high and a cell is 100.
    EXPECT_EQ(rows.size(), 6u) << "five rows fill the view, a sixth peeks in at its edge";
    ASSERT_NE(list->RowAt(0), nullptr);
    EXPECT_EQ(list->RowAt(0)->GetComponent<Row>()->index, 0);
    // Drag the list up by 250 units: rows 2.. come into view.
    driver->drag(0, {360, 640}, {360, 890}, 5);
    EXPECT_GE(list->scrollOffset(), 250);
    float released = list->scrollOffset();
    // Long enough for the glide to die out, so that `settled` is a resting position.
    driver->step(600);
    EXPECT_GT(list->scrollOffset(), released) << "the list glides on after the release";
    float settled = list->scrollOffset();
    driver->step(10);
    EXPECT_EQ(list->scrollOffset(), settled) << "and then stops";
    // The topmost row in view. If the list rests at 437, for example, this is 4: row 3 ends at 400
    // and must be gone, while the view reaches 937 and so needs row 9, which is first + 5.
    int first = static_cast<int>(settled / 100);
    EXPECT_EQ(list->RowAt(first - 1), nullptr);
    ASSERT_NE(list->RowAt(first + 5), nullptr);
    EXPECT_EQ(list->RowAt(first + 5)->GetComponent<Row>()->index, first + 5);
    EXPECT_LE(ObjectPool::TotalCount("prefabs/row"), 8) << "rows are reused, not made anew";
    eng->input().Scroll({360, 640}, 100);
    driver->step();
    EXPECT_EQ(list->scrollOffset(), 0) << "the wheel scrolls back to the top and stops there";
    // Far past the end, so the offset must be cut to the maximum, where the last of the 1000 rows,
    // index 999, is present.
    list->SetScrollOffset(1e9f);
    EXPECT_EQ(list->scrollOffset(), list->maxScrollOffset());
    ASSERT_NE(list->RowAt(999), nullptr);
}

}  // namespace
