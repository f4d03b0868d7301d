/*
 * Drives the loading overlay through whole scene changes: it covers the screen, calls back to
 * start the change, and leaves when the target scene is there. Show takes that callback and,
 * optionally, settings that choose the curtain or the login background. One overlay outlives the
 * scenes, so the status left by one change decides whether the next Show is accepted. Time passes
 * only when a test steps the driver, so the checks between steps pin down the moments.
 */
#include "ui/GameLoadingScene.h"

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "events/QoConst.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"
#include "ui/ViewFactory.h"

namespace {

class GameLoadingSceneTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
    GameLoadingScene& Overlay() { return GameLoadingScene::Instance(); }
    // Exists is asked first, so Instance is not touched while there is no overlay.
    bool OverlayUp() { return GameLoadingScene::Exists() && Overlay().gameObject()->activeSelf(); }
    // Steps until the overlay is gone, keeping the scenes passed through.
    std::vector<std::string> RunChange() {
        std::vector<std::string> scenes;
        for (int i = 0; i < 600 && (scenes.empty() || OverlayUp()); ++i) {
            driver->step();
            if (scenes.empty() || scenes.back() != eng->scenes().activeSceneName())
                scenes.push_back(eng->scenes().activeSceneName());
        }
        return scenes;
    }
};

TEST_F(GameLoadingSceneTest, ShowCoversTheScreenThenCallsBackOnceAndIgnoresASecondShowMeanwhile) {
    int calls = 0, second = 0;
    GameLoadingScene::Show([&] { ++calls; });
    EXPECT_TRUE(OverlayUp());
    EXPECT_TRUE(Overlay().curtain()->activeSelf());
    EXPECT_FALSE(Overlay().loginBg()->activeSelf());
    EXPECT_EQ(Overlay().curtain()->GetComponent<engine::Animator>()->currentState(),
              GameLoadingScene::kCloseState);
    EXPECT_EQ(Overlay().status(), loadingSceneStatus::loading);
    GameLoadingScene::Show([&] { ++second; });  // a second tap on the way
    Overlay().DoLoading();                      // and the curtain's own event
    // The callback is due between 0.35 and 0.45 s after Show. The second request is dropped, not
    // queued, so its counter stays at 0 later on as well.
    driver->stepSeconds(0.35);
    EXPECT_EQ(calls, 0);
    driver->stepSeconds(0.1);
    EXPECT_EQ(calls, 1);
    driver->stepSeconds(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second, 0);

    // Once the change has begun, a stray animation event does not start it again.
    Overlay().DoLoading();
    driver->stepSeconds(1);
    EXPECT_EQ(calls, 1);

    // A scene change while the screen closes cancels the call, and the overlay steps aside.
    GameLoadingScene::Show([&] { ++second; });
    // The scene changes before the closing time is over, so the pending callback must never run.
    ViewFactory::Instance().RunToEmptyScene();
    driver->stepSeconds(1);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(OverlayUp());
    GameLoadingScene::Show([&] { ++second; });
    driver->stepSeconds(0.45);
    EXPECT_EQ(second, 1) << "the next change is not held up";
}

TEST_F(GameLoadingSceneTest, EveryChangePassesThroughTheLoadingSceneAndTheCurtainOpensOnTheTarget) {
    testsupport::EventWatcher events{QoConst::Event::NOTICE_LOADING_FINISH};
    // The reference turns false when the controller is destroyed, which shows that the old game
    // scene was really unloaded.
    engine::Ref<ClassicGameController> before(controller());
    GameLoadingScene::Show(&GameLoadingScene::GoToHall);
    EXPECT_EQ(RunChange(), (std::vector<std::string>{"classicgame", "loading", "hall"}));
    EXPECT_FALSE(before);
    EXPECT_FALSE(QoConst::IsGaming);
    EXPECT_EQ(Overlay().status(), loadingSceneStatus::none);
    EXPECT_EQ(events.Count(QoConst::Event::NOTICE_LOADING_FINISH), 1) << "the curtain's last event";

    GameLoadingScene::Show(&GameLoadingScene::GoToGame, {LoadingType::defaultType, true});
    EXPECT_EQ(RunChange(), (std::vector<std::string>{"hall", "loading", "classicgame"}));
    EXPECT_TRUE(QoConst::IsGaming);
    ASSERT_NE(controller(), nullptr);
    EXPECT_EQ(events.Count(QoConst::Event::NOTICE_LOADING_FINISH), 2);
}

TEST_F(GameLoadingSceneTest, TheFirstStartShowsItsBackgroundAndTheOverlayIsMadeOnlyOnce) {
    GameLoadingScene* first = &Overlay();
    GameLoadingScene::Show(&GameLoadingScene::GoToHall, {LoadingType::login, false});
    EXPECT_TRUE(Overlay().loginBg()->activeSelf());
    EXPECT_FALSE(Overlay().curtain()->activeSelf());
    // The target loads under the background; it goes at most 0.5 + 1 s after.
    ASSERT_TRUE(driver->stepUntil([&] { return eng->scenes().activeSceneName() == "hall"; }, 60));
    // The background may stay for 1.5 s after the target appears. It is checked at 1.45 s, still
    // up, and at 1.55 s, gone.
    driver->stepSeconds(1.45);
    EXPECT_TRUE(OverlayUp());
    driver->stepSeconds(0.1);
    EXPECT_FALSE(OverlayUp());
    EXPECT_EQ(&Overlay(), first) << "one overlay, kept across the changes";
    // The overlay is inactive by now, so the search has to include inactive objects to count it.
    EXPECT_EQ(engine::FindObjectsOfType<GameLoadingScene>(true).size(), 1u);
}

}  // namespace
