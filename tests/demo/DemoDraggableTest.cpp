/*
 * Drives the demo scene's piece with simulated touches, one engine step after each, and compares
 * its centre and scale with those at rest. The fixture loads the scene before each test; a drag
 * then goes through down, moves and up, after which the piece glides home over several frames.
 */
#include "support/demo/DemoDraggable.h"

#include <gtest/gtest.h>

#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "support/EngineFixture.h"

using namespace engine;
using testsupport::Driver;

namespace {

// The packaged demo scene, driven like a player would.
class DemoSceneTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        Resources::SetRoot(BP_DEMO_ASSETS);
        ASSERT_TRUE(eng->scenes().LoadSceneNow("demo"));
        driver->step();
    }
    // The root is global, so the demo assets are swapped out again for later tests.
    void TearDown() override { Resources::SetRoot(assetsDir()); }
};

TEST_F(DemoSceneTest, ThePieceFollowsTheDragAndGlidesHome) {
    GameObject* piece = driver->find("Canvas/piece");
    auto* drag = piece->GetComponent<demo::DemoDraggable>();
    ASSERT_NE(drag, nullptr);
    const Vector2 home = Driver::centerOf(piece);
    // The touch lands on the tile, a child, while the piece as a whole is expected to move.
    const Vector2 grab = Driver::centerOf(driver->find("Canvas/piece/tile"));
    driver->down(0, grab);
    driver->step();
    EXPECT_TRUE(drag->held());
    EXPECT_GT(piece->transform()->localScale().x, 1.05f) << "lifted";
    for (int i = 1; i <= 10; ++i) {
        // Ten moves of 15 by 40 add up to the 150 by 400 expected below.
        driver->move(0, grab + Vector2{15.0f * i, 40.0f * i});
        driver->step();
    }
    Vector2 moved = Driver::centerOf(piece);
    EXPECT_NEAR(moved.x - home.x, 150, 1);
    EXPECT_NEAR(moved.y - home.y, 400, 1);
    driver->up(0, grab + Vector2{150, 400});
    driver->step();
    EXPECT_FALSE(drag->held());
    ASSERT_TRUE(driver->stepUntil([&] { return !drag->returning(); }, 120)) << "home within two seconds";
    // Compared exactly: the glide has to end on the home position, not merely near it.
    EXPECT_EQ(Driver::centerOf(piece), home);
    EXPECT_FLOAT_EQ(piece->transform()->localScale().x, 1);
}

TEST_F(DemoSceneTest, ATapLiftsAndReturnsWithoutMoving) {
    GameObject* piece = driver->find("Canvas/piece");
    const Vector2 home = Driver::centerOf(piece);
    driver->click("Canvas/piece/tile");
    driver->step(60);
    EXPECT_EQ(Driver::centerOf(piece), home);
    auto* drag = piece->GetComponent<demo::DemoDraggable>();
    ASSERT_NE(drag, nullptr);
    EXPECT_FALSE(drag->returning());
}

}  // namespace
