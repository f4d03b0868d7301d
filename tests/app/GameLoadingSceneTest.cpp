/*
 * Steps a running game frame by frame through the loading scene and checks its two uses: a cover
 * that calls back once, and a passage from one game scene to a new one.
 */
#include "app/GameLoadingScene.h"

#include <gtest/gtest.h>

#include "events/QoConst.h"
#include "support/GameSceneFixture.h"
#include "ui/ViewFactory.h"

namespace {

class GameLoadingSceneTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
};

TEST_F(GameLoadingSceneTest, ShowCallsBackOnceTheScreenIsCoveredAndASceneChangeCancelsIt) {
    int calls = 0;
    GameLoadingScene::Show([&] { ++calls; });
    // The callback falls between 0.35 and 0.45 seconds after Show.
    driver->stepSeconds(0.35);
    EXPECT_EQ(calls, 0);
    driver->stepSeconds(0.1);
    EXPECT_EQ(calls, 1);
    driver->stepSeconds(1);
    EXPECT_EQ(calls, 1);

    // The scene changes before this cover is complete, so the count stays at the 1 left by the
    // first Show.
    GameLoadingScene::Show([&] { ++calls; });
    ViewFactory::Instance().RunToEmptyScene();
    driver->stepSeconds(1);
    EXPECT_EQ(calls, 1);
}

// Both roads end in the game scene for now; only the flag tells where the player meant to go.
TEST_F(GameLoadingSceneTest, BothWaysPassThroughTheLoadingSceneIntoANewGameScene) {
    for (bool toHall : {true, false}) {
        // This handle turns false once the old controller is destroyed, which the check after the
        // loop relies on.
        engine::Ref<ClassicGameController> before(controller());
        std::vector<std::string> scenes;
        if (toHall) {
            GameLoadingScene::GoToHall();
            EXPECT_FALSE(QoConst::IsGaming);
        } else {
            GameLoadingScene::GoToGame();
            EXPECT_TRUE(QoConst::IsGaming);
        }
        for (int i = 0; i < 10; ++i) {
            driver->step();
            // A name is added only when it differs from the last, so ten frames shrink to the
            // order of scenes visited.
            if (scenes.empty() || scenes.back() != eng->scenes().activeSceneName())
                scenes.push_back(eng->scenes().activeSceneName());
        }
        EXPECT_EQ(scenes, (std::vector<std::string>{"loading", "classicgame"})) << toHall;
        EXPECT_FALSE(before);
        ASSERT_NE(controller(), nullptr);
        EXPECT_TRUE(QoConst::IsGaming) << "the game scene is current";
    }
}

}  // namespace
