/*
 * Brings the game scene to a game over at score 345 and checks the window that then offers to go
 * on. The fixture posts the game-over event, keeps the window that opens and lets half a second
 * pass, so times in the tests start at 0.5 s of a ten-second countdown. From there the tests
 * follow the two ways out: the result window with the kept score, or a respawn with that score put
 * back. Ad outcomes are played by calling the window's handlers or posting the reward event.
 */
#include "rewards/GameReviveWindow.h"

#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "player/PlayerDataModel.h"
#include "rewards/GameFinishWindow.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"
#include "support/NativeRecord.h"
#include "ui/HallTipWindow.h"
#include "ui/Word.h"

namespace {

class GameReviveWindowTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override {
        StartGame();
        // The HUD's road into the window: a game over with the score at that moment.
        PlayerDataModel::Instance().data().score = 345;
        EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_GAME_OVER);
        revive = Shown<GameReviveWindow>();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so the tests may use
        // revive without checking it.
        ASSERT_NE(revive, nullptr);
        driver->stepSeconds(0.5);  // the opening animation
    }
    std::string TipText() const {
        // A missing tip gives a text of its own, so a failed comparison shows whether the tip was
        // absent or had other words.
        HallTipWindow* tip = Shown<HallTipWindow>();
        return tip ? tip->tip->text : "(no tip)";
    }
    // A plain pointer into the scene: once the window has closed and a step has run, it may no
    // longer be used.
    GameReviveWindow* revive = nullptr;
};

TEST_F(GameReviveWindowTest, CountdownFillsTheRingLinearlyInTenSeconds) {
    EXPECT_EQ(revive->countDownTime, 10);
    EXPECT_EQ(revive->_lastScore, 345);
    auto shown = testsupport::BiLogs(204462045);
    ASSERT_EQ(shown.size(), 1u) << "the window reports itself with the score";
    EXPECT_EQ(shown[0]["param_0"], "345");
    ASSERT_EQ(testsupport::BiLogs(204460029).size(), 1u);
    EXPECT_EQ(testsupport::BiLogs(204460029)[0]["WindowName"], "revive");
    driver->stepSeconds(2.0);  // 2.5 s in
    EXPECT_NEAR(revive->progress->fillAmount(), 0.25f, 0.01f) << "linear, not eased";
    // 0.5 + 2.0 + 5.0 = 7.5 s of ten, hence 0.75; two marks are taken to show an even speed.
    driver->stepSeconds(5.0);
    EXPECT_NEAR(revive->progress->fillAmount(), 0.75f, 0.01f);
    EXPECT_NE(Shown<GameReviveWindow>(), nullptr);
    EXPECT_EQ(Shown<GameFinishWindow>(), nullptr);
}

// Running out and pressing "No, thanks" are one and the same way to the result.
class ReviveEndTest : public GameReviveWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReviveEndTest, OpensTheResultWindowWithTheScoreAndCloses) {
    const bool byButton = GetParam();
    // Follows the window without a raw pointer: the reference turns false when the window is
    // destroyed, which is what the check after the next step reads.
    engine::Ref<GameReviveWindow> ref(revive);
    testsupport::EventWatcher closes{GameEvent::CLASSIC_INFO_WINDOW_CLOSE};
    if (byButton) {
        Click(revive, "content/closeBtn");
    } else {
        // With the half second from SetUp() this reaches 9.8 s, and the next 0.3 s goes to 10.1 s,
        // so the end is pinned between the two.
        driver->stepSeconds(9.3);
        EXPECT_NE(Shown<GameReviveWindow>(), nullptr) << "not before ten seconds";
        driver->stepSeconds(0.3);
    }
    GameFinishWindow* result = Shown<GameFinishWindow>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(closes.Count(GameEvent::CLASSIC_INFO_WINDOW_CLOSE), 0) << "the result window follows at once";
    EXPECT_EQ(result->_lastScore, 345);
    EXPECT_EQ(result->score->text, "345");
    driver->step();
    EXPECT_FALSE(ref) << "the revive window is gone";
    EXPECT_EQ(eng->scenes().FindObjectsOfType<GameFinishWindow>(true).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CloseOrTimeout, ReviveEndTest, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "CloseButton" : "Countdown"; });

TEST_F(GameReviveWindowTest, WithoutAnAdTheGreyButtonShowsAndItsTipSaysOffline) {
    EXPECT_FALSE(revive->adBtn->activeSelf());
    EXPECT_TRUE(revive->grayBtn->activeSelf());
    Click(revive, "content/countdown/grayBtn");
    EXPECT_EQ(TipText(), Word::GetWord("Tips_ads_failed"));
    EXPECT_FALSE(TipText().empty());
    EXPECT_NE(Shown<GameReviveWindow>(), nullptr) << "the tip changes nothing else";
}

TEST_F(GameReviveWindowTest, TheAdButtonWithNoAdGivesTheTipAndCountsNoPress) {
    // Called directly, since without an ad the button is inactive and the grey one stands in its
    // place.
    revive->OnClickAdBtn();
    EXPECT_EQ(TipText(), Word::GetWord("Tips_ads_failed"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameReviveWindow::kReviveTimesKey));
    EXPECT_FALSE(revive->CountdownPaused());
}

TEST_F(GameReviveWindowTest, ARevivedGameGetsItsScoreBackAndNewPiecesBeforeTheWindowCloses) {
    auto& player = PlayerDataModel::Instance();
    // Zeroed so that the 345 read at the respawn can only have come back from the score the window
    // kept.
    player.data().score = 0;
    bool shownAtRespawn = false;
    int scoreAtRespawn = -1;
    // Reads the state from inside the event: by the time DispatchNotice() returns the window is
    // closed, and the order could no longer be seen. The lambda refers to locals, so the listener
    // is removed at the end of the test.
    EventManager::Instance().RegisterListener(GameEvent::CLASSIC_GAME_RESPAWN,
                                              Action::From([&](const Payload&) {
                                                  shownAtRespawn = revive->isShown;
                                                  scoreAtRespawn = player.data().score;
                                              }),
                                              this);
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_RESPAWN, GameEvent::CLASSIC_INFO_WINDOW_CLOSE};
    // As the window does once an ad has started playing.
    revive->RegisterListener(QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS,
                             Action::Bind(revive, &GameReviveWindow::OnRewardSuccess));
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS);

    EXPECT_TRUE(shownAtRespawn);
    EXPECT_EQ(scoreAtRespawn, 345);
    EXPECT_EQ(player.data().score, 345);
    EXPECT_EQ(Shown<GameReviveWindow>(), nullptr);
    EXPECT_EQ(Shown<GameFinishWindow>(), nullptr) << "the game goes on";
    EXPECT_EQ(events.Names(), (std::vector<std::string>{GameEvent::CLASSIC_GAME_RESPAWN,
                                                        GameEvent::CLASSIC_INFO_WINDOW_CLOSE}))
        << "no popup is left over the game: the banner may come back";
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_NE(hud()->SlotBrick(slot), nullptr) << slot;

    // Its subscriptions went with it: a late event grants nothing more.
    driver->step();
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_RESPAWN), 1);
    EventManager::Instance().RemoveListener(this);
}

TEST_F(GameReviveWindowTest, AnAdFailureResumesTheCountdownWithATip) {
    revive->_tween->SetTimeScale(0);  // as while an ad plays
    ASSERT_TRUE(revive->CountdownPaused());
    // The close comes before the failure because OnRewardFail() is what starts the countdown
    // again; after it, a still paused countdown could not be checked.
    revive->OnRewardClose();
    EXPECT_TRUE(revive->CountdownPaused()) << "a closed ad leaves the countdown paused";
    revive->OnRewardFail();
    EXPECT_FALSE(revive->CountdownPaused());
    EXPECT_EQ(TipText(), Word::GetWord("Tips_ads_failed"));
}

// Shot to <build>/screenshots for people to look at; a few pixels are checked.
class GameReviveWindowTestLooks : public GameReviveWindowTest {
  public:
    // Set in the constructor because SetUp(), which starts the game, runs after it.
    GameReviveWindowTestLooks() { withCamera = true; }
};

TEST_F(GameReviveWindowTestLooks, LooksRight) {
    driver->stepSeconds(2.0);  // a quarter of the ring
    engine::SoftwareCanvas& shot = Shoot("game_revive_window");
    const engine::Vector2 ring = revive->progress->transform()->position().xy();
    // 0.7071 is the sine and cosine of 45 degrees, so each offset is about 99.7 units. At 2.5 s of
    // ten the fill covers 0 to 90 degrees from the top: the upper right point at 45 degrees is
    // inside, the lower right one at 135 degrees is not.
    const float r = 141;  // between the inner disc and the ring's edge
    EXPECT_TRUE(Near(shot.DesignPixelAt(ring + engine::Vector2{r * 0.7071f, r * 0.7071f}), "#ffe066"))
        << "the elapsed part, clockwise from the top";
    EXPECT_TRUE(Near(shot.DesignPixelAt(ring + engine::Vector2{r * 0.7071f, -r * 0.7071f}), "#0d1430"))
        << "the part still to come";
    EXPECT_TRUE(Near(shot.DesignPixelAt({20, 640}), "#040611", 6)) << "the board behind, dimmed";

    revive->OnClickGrayBtn();
    driver->stepSeconds(0.4);
    Shoot("hall_tips_window");
}

}  // namespace
