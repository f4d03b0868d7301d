// The built-in player answers the windows a game can put in its way, so that it keeps playing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/AutoPlayer.h"
#include "app/GameRateWindow.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "player/GameItemType.h"
#include "rewards/GameItemWindow.h"
#include "support/GameSceneFixture.h"

namespace {

class AutoPlayerTest : public testsupport::GameSceneTest {
  protected:
    AutoPlayer* Play() {
        auto* player = engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
        player->glideFrames = 1;
        player->pauseFrames = 0;
        return player;
    }
};

// An offer is declined, a window without one closed; the game goes on either way.
struct Case {
    const char* name;
    std::function<BaseWindow*()> open;
};
class AutoPlayerWindowTest : public AutoPlayerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(AutoPlayerWindowTest, AWindowInTheWayIsAnsweredAndTheGameGoesOn) {
    StartGame();
    engine::Ref<BaseWindow> w(GetParam().open());  // a closed window may be gone
    ASSERT_TRUE(w);
    driver->stepSeconds(0.5);
    AutoPlayer* player = Play();
    const auto up = [&] { return w && w->isShown; };
    for (int i = 0; i < 600 && (up() || player->movesMade() == 0); ++i)
        driver->step();
    EXPECT_FALSE(up()) << "the window was answered";
    EXPECT_GT(player->movesMade(), 0) << "and the game went on";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, AutoPlayerWindowTest,
    ::testing::Values(Case{"AnItemOffer",
                           []() -> BaseWindow* {
                               return ViewHelper::Instance().PopupWindow<GameItemWindow>(
                                   {Payload(static_cast<int>(GameItemType::ChangeItem))});
                           }},
                      Case{"TheRating",
                           []() -> BaseWindow* {
                               return ViewHelper::Instance().PopupWindow<GameRateWindow>();
                           }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
