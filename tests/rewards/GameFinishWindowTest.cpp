/*
 * Opens the result window over a real game scene at a chosen level, total and score, and checks
 * its texts, progress, reward node and buttons. Each test opens it through OpenAt, which fills the
 * record before the window reads it. Showing the window already resets and saves the game behind
 * it, so a test that needs an earlier board or flag sets it up before opening. Retry goes on in
 * the same scene, while home and close lead through the loading scene to the hall. The last test
 * renders the window and samples a few pixels.
 */
#include "rewards/GameFinishWindow.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "gameplay/ChessBoard.h"
#include "player/PlayerDataModel.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"
#include "support/ParamName.h"
#include "ui/GameSetting.h"
#include "ui/Word.h"

namespace {

class GameFinishWindowTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
    // The record is written before the window opens because showing it sets the record's score to
    // 0 and takes the total back to the start of the level. The round's score also travels in the
    // payload.
    GameFinishWindow* OpenAt(int level, int total, int score) {
        auto& record = PlayerDataModel::Instance().data();
        record.currentLevel = level;
        record.totalscore = total;
        record.score = score;
        return Open<GameFinishWindow>({Payload(score)});
    }
};

// The packaged thresholds: level 1 takes 500 points, level 2 540, level 3 570.
struct Case {
    // The total runs across levels and decides both need and fill; score is only the round's own
    // result shown in the window. The fill is a fraction from 0 to 1 of the current level's
    // points.
    int level, total, score;
    const char* need;
    float fill;
};
class ResultTextsTest : public GameFinishWindowTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ResultTextsTest, ShowTheScoreWhatTheNextLevelNeedsAndTheProgress) {
    const Case c = GetParam();
    GameFinishWindow* w = OpenAt(c.level, c.total, c.score);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->score->text, std::to_string(c.score));
    EXPECT_EQ(w->needScore->text, c.need);
    EXPECT_NEAR(w->progress->fillAmount(), c.fill, 1e-4);
    // Level 1 ends in a gift, levels 2 and 3 in a cash reward (the packaged red-packet table).
    const bool cash = c.level > 1;
    EXPECT_EQ(w->cashNode->activeSelf(), cash);
    EXPECT_EQ(w->giftNode->activeSelf(), !cash);
    EXPECT_EQ(w->title->text, Word::GetWord("Block_good_job"));
}

// Level 2 begins at 500, so a total of 900 is 400 into its 540: 140 to go and a fill of 400/540.
// Level 3 begins at 500 + 540 = 1040, so 1325 is 285 into 570: 285 to go, half full.
INSTANTIATE_TEST_SUITE_P(Levels, ResultTextsTest,
                         ::testing::Values(Case{1, 0, 0, "500", 0.0f}, Case{1, 250, 250, "250", 0.5f},
                                           Case{2, 900, 120, "140", 400.0f / 540},
                                           Case{3, 1325, 80, "285", 0.5f}),
                         [](const auto& p) {
                             // Test name suffixes must be unique and alphanumeric; level and total
                             // together tell the two level 1 cases apart, as in Level1Total250.
                             return "Level" + std::to_string(p.param.level) + "Total" +
                                    std::to_string(p.param.total);
                         });

TEST_F(GameFinishWindowTest, ANewHighScoreGetsItsTitle) {
    // The flag has to be set before the window opens, since the title is already chosen when
    // OpenAt returns.
    QoConst::UpdateHighScore = true;
    EXPECT_EQ(OpenAt(1, 10, 10)->title->text, Word::GetWord("Block_new_score"));
}

TEST_F(GameFinishWindowTest, ShowingResetsTheGameBehindAndSavesIt) {
    IntGrid m(10, 10);
    m(0, 0) = m(4, 5) = 1;
    controller()->chessBoard->SetBoard(m);
    // Puts the occupied board on disk first, so the empty board read back below can only come from
    // the save made on showing.
    controller()->SaveBoard();
    // Starts watching before the window opens; the event is sent while it is being shown.
    testsupport::EventWatcher events{GameEvent::CLASSIC_INFO_WINDOW_SHOW};
    OpenAt(2, 700, 300);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_INFO_WINDOW_SHOW), 1);
    EXPECT_TRUE(controller()->chessBoard->IsEmptyBoard());
    EXPECT_EQ(PlayerDataModel::Instance().data().score, 0);
    // Of the 700 points, 500 belong to the finished level 1 and stay; the 200 gained within level
    // 2 are dropped.
    EXPECT_EQ(PlayerDataModel::Instance().data().totalscore, 500) << "back to the start of the level";
    auto saved = ClassicGameData::Parse(StoreOnDisk().GetString(PlayerDataModel::GUEST_INFO_KEY));
    ASSERT_TRUE(saved && saved->chessboard);
    EXPECT_EQ(*saved->chessboard, IntGrid(10, 10));
    EXPECT_EQ(saved->score, 0);
}

TEST_F(GameFinishWindowTest, RetryRestartsTwiceAndStartsANewGameInThisScene) {
    GameFinishWindow* w = OpenAt(1, 120, 120);
    driver->stepSeconds(0.5);
    // Kept only to compare addresses after the retry, never dereferenced.
    ClassicGameController* before = controller();
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_RESTART, GameEvent::CLASSIC_INFO_WINDOW_CLOSE};
    Click(w, "content/retryBtn");
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_RESTART), 2) << "the click and the continuation";
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_INFO_WINDOW_CLOSE), 1);
    EXPECT_EQ(Shown<GameFinishWindow>(), nullptr);
    EXPECT_EQ(PlayerDataModel::Instance().data().score, 0);
    // A brick in each of the three slots shows that a new hand was dealt, not just the old game
    // cleared.
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_NE(hud()->SlotBrick(slot), nullptr) << slot;
    driver->stepSeconds(1.0);
    EXPECT_EQ(controller(), before) << "no scene change";
}

// Home and the close button both go back to the hall; the game left behind starts afresh next time.
class BackToHallTest : public GameFinishWindowTest, public ::testing::WithParamInterface<const char*> {
  protected:
    // Replaces the base SetUp instead of calling it, because the asset root must be in place
    // before the scene starts; the test requires the music to be playing.
    void SetUp() override {
        engine::Resources::SetRoot(BP_BUILD_ASSETS);  // with the music
        StartGame();
    }
};

TEST_P(BackToHallTest, GoesThroughTheLoadingSceneIntoTheHall) {
    GameFinishWindow* w = OpenAt(1, 120, 120);
    driver->stepSeconds(0.5);
    // The reference turns false once the controller is destroyed, so it can be tested after the
    // scene change, where a raw pointer would dangle.
    engine::Ref<ClassicGameController> before(controller());
    ASSERT_TRUE(GameSetting::Instance().musicChannel()->isPlaying());
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_RESTART};
    Click(w, GetParam());
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_RESTART), 1);
    EXPECT_EQ(Shown<GameFinishWindow>(), nullptr);

    driver->stepSeconds(0.3);
    EXPECT_TRUE(before) << "the screen is not covered yet";
    EXPECT_FALSE(GameSetting::Instance().musicChannel()->isPlaying()) << "the music has faded out";
    // The loading scene is awaited first, as waiting for the hall straight away would step past it
    // unnoticed.
    ASSERT_TRUE(driver->stepUntil([&] { return eng->scenes().activeSceneName() == "loading"; }, 60));
    EXPECT_FALSE(QoConst::IsGaming) << "on the way to the hall";
    ASSERT_TRUE(driver->stepUntil([&] { return eng->scenes().activeSceneName() == "hall"; }, 60));
    driver->step();
    EXPECT_FALSE(before);
    EXPECT_FALSE(QoConst::IsGaming);
    // The stored board is optional: with none saved the loop does not run and the board counts as
    // empty.
    const auto& board = Player().data().chessboard;
    bool empty = true;
    for (int r = 0; board && r < board->rows(); ++r)
        for (int c = 0; c < board->cols(); ++c)
            empty = empty && (*board)(r, c) == 0;
    EXPECT_TRUE(empty) << "the next game starts on an empty board";
}

INSTANTIATE_TEST_SUITE_P(HomeAndClose, BackToHallTest,
                         ::testing::Values("content/homeBtn", "content/closeBtn"), testsupport::ParamName());

// Shot to <build>/screenshots for people to look at; a few pixels are checked.
class GameFinishWindowTestLooks : public GameFinishWindowTest {
  public:
    // Set in the constructor because SetUp starts the scene before the test body runs.
    GameFinishWindowTestLooks() { withCamera = true; }
};

TEST_F(GameFinishWindowTestLooks, LooksRight) {
    GameFinishWindow* w = OpenAt(2, 900, 1234);
    driver->stepSeconds(0.6);
    engine::SoftwareCanvas& shot = Shoot("game_finish_window");
    auto at = [&](const char* path) { return testsupport::Driver::centerOf(Part(w, path)); };
    EXPECT_TRUE(Near(shot.DesignPixelAt(at("content/retryBtn") + engine::Vector2{150, 0}), "#4ddc8c", 30))
        << "the big green retry button";
    EXPECT_TRUE(Near(shot.DesignPixelAt({20, 640}), "#040611", 6)) << "the board behind, dimmed";
    // At 400 of 540 points the bar is about 74% full, so the fill ends right of the centre: the
    // sample 150 to the left lies in the fill, the one 150 to the right beyond it.
    const engine::Vector2 bar = at("content/level/bar");
    EXPECT_TRUE(Near(shot.DesignPixelAt(bar + engine::Vector2{-150, 0}), "#4ddc8c", 40)) << "filled";
    EXPECT_TRUE(Near(shot.DesignPixelAt(bar + engine::Vector2{150, 0}), "#0d1430", 10)) << "still to go";
}

}  // namespace
