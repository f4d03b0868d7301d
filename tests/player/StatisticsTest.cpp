// The statistics: counted through played games in the save of each move, kept across restarts, and
// begun from what an earlier version's record knows.
#include "player/Statistics.h"

#include <gtest/gtest.h>

#include "engine/WallClock.h"
#include "engine/ui/Text.h"
#include "hall/StatisticsWindow.h"
#include "support/GameSceneFixture.h"

namespace {

constexpr double kMonday = 1717372800.0;  // 2024-06-03 00:00 UTC
constexpr int kUtc2 = 2 * 3600;

class StatisticsTest : public testsupport::GameSceneTest {
  protected:
    // 10:00 UTC plus the two-hour offset is noon local time, so the date is 2024-06-03 either way
    // and the expected strings do not depend on the machine's clock or time zone.
    StatisticsTest() { engine::WallClock::Fix(kMonday + 10 * 3600, kUtc2); }
    // Puts a board and a hand on disk, then restarts the process, so the next StartGame has to
    // load them from the save instead of finding them in memory.
    void SaveGame(const IntGrid& grid, std::vector<int> slots) {
        Player().data().chessboard = grid;
        Player().data().slotbricks = std::move(slots);
        Player().Save();
        testsupport::RestartProcess();
        UseStoreOnDisk();
    }
    // Row 0 full but for its first cell and row 1 but for its first two; single squares in hand.
    void StartWithTwoRowsToClear() {
        // Row 0 gets nine cells and lacks (0, 0); row 1 gets eight and lacks (1, 0) and (1, 1).
        // Three single squares therefore close both rows with none to spare, and with only two
        // cells in a column no column can clear as well.
        IntGrid grid(10, 10);
        for (int c = 1; c < 10; ++c)
            grid(0, c) = 1;
        for (int c = 2; c < 10; ++c)
            grid(1, c) = 1;
        const int r1 = static_cast<int>(MatrixType::R1);
        SaveGame(grid, {r1, r1, r1});
        StartGame();
    }
    // Reads the store on disk, not the running game's statistics. A missing key parses as JSON
    // null.
    Json OnDisk() const { return Json::parse(StoreOnDisk().GetString(Statistics::KEY, "null")); }
    // Kills the game first, so the window can show only what reached the disk. Returns null if the
    // button opened nothing, which callers assert on before reading its labels.
    StatisticsWindow* OpenFromTheHall() {
        Kill();
        StartScene("hall");
        driver->click(driver->find("Canvas/home/statsBtn"));
        driver->stepSeconds(0.6);
        return Shown<StatisticsWindow>();
    }
};

TEST_F(StatisticsTest, APlayedGameIsCountedInTheSaveOfEachMoveAndKeptAcrossRestarts) {
    StartWithTwoRowsToClear();
    const Json begun = OnDisk();
    EXPECT_EQ(begun["since"], "2024-06-03");
    EXPECT_EQ(begun["moves"], 0);

    // The arguments are slot, row and column.
    Drop(0, 0, 0);  // clears row 0
    Settle();
    Drop(1, 1, 0);  // row 1 still misses (1, 1)
    Kill();         // nothing saved after the move's own save
    Json s = OnDisk();
    EXPECT_EQ(s["moves"], 2) << "on disk with the move";
    EXPECT_EQ(s["lines"], 1);
    EXPECT_EQ(s["bestClear"], 1);
    EXPECT_EQ(s["days"], 1);
    EXPECT_EQ(s["games"], 0) << "the game still runs";

    // The next day, after a restart: the game goes on and one move closes row 1.
    engine::WallClock::Fix(kMonday + 34 * 3600, kUtc2);
    // 34 hours after Monday 00:00 is Tuesday 10:00 UTC, a second date. The loaded board lacks only
    // (1, 1) in row 1, and slot 2 still holds its single square.
    StartGame();
    Drop(2, 1, 1);
    Settle();
    // Taken before the reset, to compare with what the finished game adds to scoreSum.
    const int score = Player().data().score;
    ASSERT_GT(score, 0);
    controller()->ResetGame();     // the game-over window's way to a new game
    controller()->StartNewGame();  // and the new game's start counts nothing more
    Kill();
    s = OnDisk();
    EXPECT_EQ(s["moves"], 3);
    EXPECT_EQ(s["lines"], 2);
    EXPECT_EQ(s["days"], 2);
    EXPECT_EQ(s["games"], 1);
    EXPECT_EQ(s["scoreSum"], score);
    EXPECT_FALSE(s["fromSave"].get<bool>()) << "a first install counts everything";

    StatisticsWindow* w = OpenFromTheHall();
    ASSERT_NE(w, nullptr) << "the hall's statistics button opens it";
    EXPECT_EQ(w->games->text, "1");
    EXPECT_EQ(w->average->text, std::to_string(score));
    EXPECT_EQ(w->best->text, std::to_string(Player().data().highscore));
    EXPECT_EQ(w->moves->text, "3");
    EXPECT_EQ(w->lines->text, "2");
    // The two lines fell in separate moves, so the best clear stays 1 while the line count is 2.
    EXPECT_EQ(w->bestClear->text, "1");
    EXPECT_EQ(w->days->text, "2");
    EXPECT_EQ(w->since->text, "Counted since 2024-06-03");
    EXPECT_FALSE(w->fromSave->activeSelf());
}

TEST_F(StatisticsTest, ARestartWithoutAMoveIsNoGameAndTwoMovesOneDayAreOneDay) {
    StartWithTwoRowsToClear();
    controller()->StartNewGame();
    EXPECT_EQ(OnDisk()["games"], 0) << "nothing was played";
    Drop(0, 5, 5);
    Drop(1, 7, 7);
    controller()->StartNewGame();  // the settings' restart
    Kill();
    const Json s = OnDisk();
    EXPECT_EQ(s["games"], 1);
    EXPECT_EQ(s["days"], 1);
    EXPECT_EQ(s["bestClear"], 0);
}

TEST_F(StatisticsTest, ASaveOfAnEarlierVersionShowsItsBestScoreAndLevelAndCountsTheRestFromNow) {
    Player().data().highscore = 4321;
    Player().data().totalscore = 9000;
    Player().data().currentLevel = 7;
    Player().Save();
    // Guards the premise: saving the record outside a game writes no statistics key, so the start
    // below really finds none.
    ASSERT_FALSE(StoreOnDisk().HasKey(Statistics::KEY)) << "an earlier version kept none";
    testsupport::RestartProcess();
    UseStoreOnDisk();
    StartGame();
    StatisticsWindow* w = OpenFromTheHall();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->best->text, "4321");
    EXPECT_EQ(w->level->text, "7");
    EXPECT_EQ(w->games->text, "0");
    EXPECT_EQ(w->moves->text, "0");
    EXPECT_EQ(w->since->text, "Counted since 2024-06-03");
    EXPECT_TRUE(w->fromSave->activeSelf()) << "the window says where best score and level come from";
    EXPECT_TRUE(OnDisk()["fromSave"].get<bool>());
}

TEST_F(StatisticsTest, UnreadableStatisticsAreKeptAsideAndCountingStartsAgain) {
    engine::PlayerPrefs::SetString(Statistics::KEY, "{not json");
    engine::PlayerPrefs::Save();
    StartWithTwoRowsToClear();
    Drop(0, 0, 0);
    Kill();
    const auto disk = StoreOnDisk();
    // The count starts at zero again and holds just the one drop made after the restart.
    EXPECT_EQ(Json::parse(disk.GetString(Statistics::KEY))["moves"], 1);
    bool keptAside = false;
    // rfind with position 0 can match only at the start of the key, so this is a prefix test;
    // whatever follows the prefix is left open.
    for (const auto& [key, value] : disk.values())
        keptAside = keptAside || key.rfind(std::string(Statistics::KEY) + "_UNREADABLE_", 0) == 0;
    EXPECT_TRUE(keptAside);
}

}  // namespace
