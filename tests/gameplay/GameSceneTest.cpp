// The game scene played headless through pointer events, as a player would.
#include "support/GameSceneFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "gameplay/FlyText.h"
#include "gameplay/GiftBox.h"
#include "player/LevelScoreModel.h"
#include "player/MatrixGenerator.h"
#include "player/MatrixHelper.h"
#include "support/EventWatcher.h"
#include "support/NativeRecord.h"
#include "support/TestEnvironment.h"

using engine::GameObject;

namespace {

// Adds saved games, boards and level tables to the shared scene fixture. A test that resumes a
// game calls SaveGame first and StartGame after it, because the start is what reads the stored
// record.
class GameSceneTest : public testsupport::GameSceneTest {
  protected:
    // A saved game to resume: the board (1 = filled) and the pieces in the slots.
    void SaveGame(const IntGrid& grid, std::vector<int> slots, int score = 0) {
        // The record is saved before the simulated restart and the disk store is taken up after
        // it, so the following StartGame resumes from what was stored.
        auto& p = Player();
        p.data().chessboard = grid;
        p.data().slotbricks = std::move(slots);
        p.data().score = score;
        p.Save();
        testsupport::RestartProcess();
        UseStoreOnDisk();
    }
    // Two isolated holes in every row and column: no line is full, only single squares fit.
    static IntGrid Riddled() {
        // Row i has its holes at columns i and i + 5, wrapped at 10: row 0 at 0 and 5, row 7 at 7
        // and 2. No two holes share an edge, and filling one still leaves its row and column with
        // another, so a single drop clears nothing.
        IntGrid g(10, 10, 1);
        for (int i = 0; i < 10; ++i)
            g(i, i) = g(i, (i + 5) % 10) = 0;
        return g;
    }
    void Click(const std::string& pathUnderHud) { driver->click(hud()->gameObject()->Find(pathUnderHud)); }
    // Every level takes the same number of points.
    static void LevelsOf(int points) {
        // Both callers store the table before SaveGame, so it is in place when the game starts
        // after the restart.
        Json levels = {{"score", Json::array()}, {"end_score", 40000}};
        for (int i = 0; i < 1200; ++i)
            levels["score"].push_back(points);
        engine::PlayerPrefs::SetString("LEVEL_SCORE", levels.dump());
    }
    // Levels of 10 points, a nearly empty board and three 2 x 2 squares: one placed passes the
    // first gift box.
    void StartTenPointLevelsWithSquares() {
        // A placed 2 x 2 square scores 4 of the 10 points, which is 40 % of the level and past the
        // box at 35 %.
        LevelsOf(10);
        IntGrid grid(10, 10);
        grid(9, 9) = 1;
        const int r4 = static_cast<int>(MatrixType::R4);
        SaveGame(grid, {r4, r4, r4});
        StartGame();
    }
    // The pair is in the order ChangeItem, TrashBin, read from the live record and not from the
    // HUD labels.
    std::pair<int, int> Items() const {
        return {Player().GetItemCount(GameItemType::ChangeItem),
                Player().GetItemCount(GameItemType::TrashBin)};
    }
};

TEST_F(GameSceneTest, AFirstStartStartsANewGameAndSavesItAtOnce) {
    StartGame();
    EXPECT_TRUE(board()->IsEmptyBoard());
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Slot(i), nullptr);
    engine::PlayerPrefs::Flush();
    // A second store opened on the same file shows what was really written, not what the running
    // game holds in memory; hence the flush before it.
    engine::PreferenceStore disk(data.path() / "prefs.sqlite3");
    disk.Load();
    const std::string saved = disk.GetString(PlayerDataModel::GUEST_INFO_KEY);
    ASSERT_FALSE(saved.empty());
    Json record = Json::parse(saved);
    EXPECT_TRUE(record["chessboard"].is_array());
    EXPECT_EQ(record["slotbricks"].size(), 3u);
    // 0 stands for an empty slot, so a new game must have stored a real piece here.
    EXPECT_NE(record["slotbricks"][0].get<int>(), 0);
}

TEST_F(GameSceneTest, AKilledGameResumesWithTheSameBoardPiecesAndScore) {
    StartGame();
    Drop(0, 0, 0);
    Settle();
    const IntGrid before = board()->boardMatrix;
    const std::vector<int> pieces = hud()->GetSlotBricks();
    const int score = Player().data().score;
    // Without a scored move the comparisons after the restart would also pass for a game that had
    // lost everything.
    ASSERT_GT(score, 0);
    KillAndRestart();
    EXPECT_EQ(board()->boardMatrix, before);
    EXPECT_EQ(hud()->GetSlotBricks(), pieces);
    EXPECT_EQ(Player().data().score, score);
    EXPECT_EQ(hud()->score->text, std::to_string(score));
}

TEST_F(GameSceneTest, AStoredBoardOfAnotherSizeIsRefusedAndTheGameGoesOnOnAnEmptyBoard) {
    const int r4 = static_cast<int>(MatrixType::R4), h2 = static_cast<int>(MatrixType::H2);
    // One text is a proper grid with 2 rows instead of 10, the other is valid JSON but no grid at
    // all; both have to be refused without touching the rest of the record.
    for (const char* stored : {"[[1,1,1,1,1,1,1,1,1,1],[1,1,1,1,1,1,1,1,1,1]]", R"("no board")"}) {
        Player().data().totalscore = 57;
        Player().data().highscore = 90;
        SaveGame(IntGrid(), {r4, h2, 0}, 57);
        Json record = Json::parse(engine::PlayerPrefs::GetString(PlayerDataModel::GUEST_INFO_KEY));
        // The stored board is swapped after SaveGame and before StartGame, so the start is the
        // first to read it.
        record["chessboard"] = Json::parse(stored);
        engine::PlayerPrefs::SetString(PlayerDataModel::GUEST_INFO_KEY, record.dump());
        StartGame();
        EXPECT_TRUE(board() && board()->IsEmptyBoard()) << stored;
        EXPECT_EQ(Player().data().score, 57) << stored;
        EXPECT_EQ(Player().data().totalscore, 57) << stored;
        EXPECT_EQ(Player().data().highscore, 90) << stored;
        EXPECT_EQ(hud()->GetSlotBricks(), (std::vector<int>{r4, h2, 0})) << stored;
        EXPECT_EQ(hud()->score->text, "57") << stored;
        EXPECT_GT(hud()->giftProgress->fillAmount(), 0) << stored;
        Drop(0, 0, 0);
        // 57 plus 4 for the four squares of the piece. The best score of 90 is deliberately out of
        // reach of this move.
        EXPECT_EQ(Player().data().score, 61) << "and the next move is saved on the 10 x 10 board";
        KillAndRestart();
        EXPECT_EQ(board()->boardMatrix(0, 0), 1);
        EXPECT_EQ(Player().data().score, 61);
        // Ends this run so that the second stored text is met by a fresh start.
        Kill();
    }
}

TEST_F(GameSceneTest, EachTileComesBackInItsOwnColour) {
    IntGrid grid(10, 10);
    grid(9, 9) = 1;
    const int r4 = static_cast<int>(MatrixType::R4), h2 = static_cast<int>(MatrixType::H2);
    SaveGame(grid, {r4, h2, h2});
    StartGame();
    Drop(0, 0, 0);
    Drop(1, 5, 5);
    Settle();
    // As a player tells colours apart: to the byte.
    auto hexes = [this] {
        std::vector<std::vector<std::string>> out;
        // An empty cell becomes an empty string, so one comparison covers both which cells are
        // filled and their colours.
        for (const auto& row : board()->CellColors()) {
            out.emplace_back();
            for (const auto& c : row)
                out.back().push_back(c ? c->ToHex() : "");
        }
        return out;
    };
    // Reads the colour from the square on the board, while hexes takes the list the board gives
    // out through CellColors.
    auto hex = [this](int r, int c) { return board()->CellAt(r, c)->SquareColor().ToHex(); };
    const auto colors = hexes();
    ASSERT_NE(colors[0][0], colors[5][5]) << "two shapes, two colours";
    // The colours are stored under their own key next to the record, so they can be damaged here
    // while the board itself stays readable.
    const std::string key =
        std::string(PlayerDataModel::GUEST_INFO_KEY) + PlayerDataModel::CELL_COLORS_SUFFIX;
    KillAndRestart();
    EXPECT_EQ(hexes(), colors);
    EXPECT_EQ(colors[3][3], "") << "an empty cell has none";

    // Missing, unreadable or partly unreadable colours: one colour where it is not known.
    struct Case {
        const char* what;
        std::optional<std::string> stored;
    };
    Json partly = Json::parse(StoreOnDisk().GetString(key));
    // Spoils one cell with a text that is no hex colour and the whole of row 5 with a number in
    // place of a list; the cells of the first piece other than (0,0) stay readable.
    partly[0][0] = "pink";
    partly[5] = 7;
    for (const Case& c : {Case{"missing", std::nullopt}, Case{"unreadable", "[[\"#ff"},
                          Case{"not a list", R"({"a": 1})"}, Case{"partly", partly.dump()}}) {
        // The game is ended before the key is edited, so it cannot save its own colours over the
        // change; the second Kill then makes the start read the edited text from disk.
        Kill();
        if (c.stored) {
            engine::PlayerPrefs::SetString(key, *c.stored);
        } else {
            engine::PlayerPrefs::DeleteKey(key);
        }
        engine::PlayerPrefs::Save();
        Kill();
        StartGame();
        ASSERT_EQ(board()->boardMatrix(0, 0), 1) << c.what;
        // Cell (0,0) has no readable colour in any of the four cases, so what it shows is the
        // substitute, and the cells of row 5 must show the same one.
        const std::string one = hex(0, 0);
        EXPECT_EQ(hex(5, 5), one) << c.what;
        EXPECT_EQ(hex(5, 6), one) << c.what;
        // Just the object text gets this far: the other two stored texts begin with a bracket, and
        // the missing case has nothing stored.
        if (c.stored && c.stored->front() != '[') {
            bool keptAside = false;
            const engine::PreferenceStore disk = StoreOnDisk();
            for (const auto& entry : disk.values())
                keptAside = keptAside || (entry.first.rfind(key + "_UNREADABLE", 0) == 0 &&
                                          disk.GetString(entry.first) == *c.stored);
            EXPECT_TRUE(keptAside) << c.what << ": kept aside, not thrown away";
        }
        if (std::string(c.what) == "partly") {
            EXPECT_NE(one, colors[0][0]);
            EXPECT_EQ(hex(1, 1), colors[1][1]) << "the readable ones are kept";
        } else {
            EXPECT_EQ(hex(1, 1), one) << c.what;
            EXPECT_EQ(hex(9, 9), one) << c.what;
        }
    }
}

TEST_F(GameSceneTest, TheColoursReachTheDiskInTheSaveOfTheMove) {
    StartGame();
    Drop(0, 4, 4);
    // Killed straight after the drop with no time stepped, so colours found on disk must have been
    // written along with the move.
    Kill();
    const engine::PreferenceStore disk = StoreOnDisk();
    auto record = ClassicGameData::Parse(disk.GetString(PlayerDataModel::GUEST_INFO_KEY));
    const Json colors = Json::parse(
        disk.GetString(std::string(PlayerDataModel::GUEST_INFO_KEY) + PlayerDataModel::CELL_COLORS_SUFFIX));
    ASSERT_TRUE(record && record->chessboard);
    ASSERT_EQ(colors.size(), 10u);
    // A string must stand exactly where the board has a 1. Colours and board saved at different
    // moments would disagree at the cells of the new piece.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(colors[r][c].is_string(), (*record->chessboard)(r, c) == 1) << r << "," << c;
}

TEST_F(GameSceneTest, APlacementThatCompletesARowScoresTheBonusAndRefillsTheLastSlot) {
    // Row 0 is full except for column 0, so the single square completes that row; column 0 has
    // nothing else in it, which makes it one cleared line.
    IntGrid grid(10, 10);
    for (int c = 1; c < 10; ++c)
        grid(0, c) = 1;
    SaveGame(grid, {static_cast<int>(MatrixType::R1), 0, 0});
    StartGame();
    ASSERT_EQ(hud()->brickNum, 1);
    // Watching and the cleared call list begin after the start, so what is counted below comes
    // from the drop alone.
    testsupport::EventWatcher events{GameEvent::CLASSIC_ELIMINATE, GameEvent::CLASSIC_SCORE_CHANGE};
    platform::GetNativeLayer().ClearCalls();
    Drop(0, 0, 0);
    // One point for the placed square plus the bonus for one cleared line.
    EXPECT_EQ(Player().data().score, 1 + Player().GetClearScore(1));
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_ELIMINATE), 1);
    auto vibrations = testsupport::CallsOf("Vibrate");
    ASSERT_EQ(vibrations.size(), 1u) << "the placement asks the native layer for a short vibration";
    EXPECT_EQ(std::get<int>(vibrations[0].args.at(0)), 75);
    auto status = testsupport::BiLogs(204462020);
    ASSERT_EQ(status.size(), 1u) << "and reports the move";
    EXPECT_EQ(status[0]["slotx"], "0");
    EXPECT_EQ(status[0]["sloty"], "0");
    EXPECT_EQ(hud()->brickNum, 3) << "the last piece placed refills all three slots";
    // New pieces are random, so the test asks that at least one of them fits and not for
    // particular shapes.
    bool anyFits = false;
    for (int i = 0; i < 3; ++i)
        anyFits = anyFits || board()->CanPlace(*Slot(i)->matrix);
    EXPECT_TRUE(anyFits);
    // The score and the refill are there at once, but the board and the score label are compared
    // after the animations have run out.
    Settle();
    EXPECT_TRUE(board()->IsEmptyBoard());
    EXPECT_EQ(hud()->score->text, std::to_string(Player().data().score));
    // A floating "+points" went over the board and is gone again.
    EXPECT_EQ(hud()->gameObject()->Find("uinode")->GetComponentsInChildren<FlyText>().size(), 0u);
}

TEST_F(GameSceneTest, TheThirdPieceRefillsAndEveryRefillLeavesAMove) {
    IntGrid grid(10, 10);
    grid(9, 9) = 1;
    const int r1 = static_cast<int>(MatrixType::R1);
    SaveGame(grid, {r1, r1, r1});
    StartGame();
    Drop(0, 0, 0);
    Drop(1, 0, 2);
    // Two of three pieces are gone and no refill has come yet: it waits until the last slot is
    // empty.
    EXPECT_EQ(hud()->brickNum, 1);
    CombinedSquares* last = Slot(2);
    Drop(2, 0, 4);
    EXPECT_EQ(hud()->brickNum, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(Slot(i), last);
}

TEST_F(GameSceneTest, ARefillNoDrawnShapeFitsTakesThePiecesThatFitTheHoles) {
    SaveGame(Riddled(), {static_cast<int>(MatrixType::R1), 0, 0});
    StartGame();
    // Replaced after the start, so that the refill is the first to draw from it. A 3 x 3 piece
    // cannot fit into single holes, which forces the fallback.
    MatrixGenerator::Instance().weightScoreMap = {Weight{MatrixType::R9, {{1, 1000000}}, ""}};  // 3 x 3 only
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_OVER};
    Drop(0, 0, 0);
    ASSERT_EQ(board()->boardMatrix(0, 0), 1);
    ASSERT_EQ(hud()->brickNum, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Slot(i)->matrix->id, MatrixType::R1) << "single holes get single squares";
    EXPECT_TRUE(Slot(0)->touchEnabled);
    Settle();
    // The lock is set when the game-over animation starts, so an open lock together with no event
    // shows that the end was not even begun.
    EXPECT_FALSE(board()->clearRowAndColLock);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_OVER), 0) << "the game goes on";
}

TEST_F(GameSceneTest, ARefreshReplacesThePiecesWithASingleSquareAmongThem) {
    StartGame();
    Player().AddItem(GameItemType::ChangeItem, 1);
    // The label follows AddItem directly, without a step, and the ad icon gives way because there
    // is an item to spend.
    EXPECT_EQ(hud()->changeBtnCount->text, "x1");
    EXPECT_FALSE(hud()->changeBtnAdIcon->activeSelf());
    std::vector<CombinedSquares*> old = {Slot(0), Slot(1), Slot(2)};
    Click("uinode/items/changeBtn");
    // The new pieces are drawn, and the single square may come in any of the three slots.
    bool single = false;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(Slot(i), nullptr);
        EXPECT_NE(Slot(i), old[static_cast<size_t>(i)]);
        single = single || Slot(i)->matrix->id == MatrixType::R1;
    }
    EXPECT_TRUE(single);
    EXPECT_EQ(Player().GetItemCount(GameItemType::ChangeItem), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Use_Tools"), 1);
    EXPECT_FALSE(hud()->changeBtnCount->gameObject()->activeSelf());
    EXPECT_TRUE(hud()->changeBtnGray->activeSelf()) << "no item and no ad: greyed";
}

TEST_F(GameSceneTest, DeletingAPieceUsesTheItemAndCancellingUsesNone) {
    IntGrid grid(10, 10);
    grid(9, 9) = 1;
    const int r1 = static_cast<int>(MatrixType::R1), r4 = static_cast<int>(MatrixType::R4);
    SaveGame(grid, {r1, r4, r1});
    StartGame();
    Player().AddItem(GameItemType::TrashBin, 1);
    Click("uinode/items/trashBinBtn");
    EXPECT_TRUE(hud()->trashMask->gameObject()->activeSelf());
    driver->click(hud()->trashMask->gameObject());  // tap beside the pieces: cancel
    EXPECT_FALSE(hud()->trashMask->gameObject()->activeSelf());
    EXPECT_EQ(Player().GetItemCount(GameItemType::TrashBin), 1);
    // While a piece is being chosen the slots hang under the mask, as the path of the click
    // further down shows; cancelling has to put them back under uinode.
    EXPECT_EQ(hud()->slotnode->gameObject()->parent()->name, "uinode");

    Click("uinode/items/trashBinBtn");
    CombinedSquares* doomed = Slot(1);
    // The slot is emptied at once while the piece itself lives on until its flight ends, so the
    // object needs a reference of its own.
    engine::Ref<CombinedSquares> ref(doomed);
    driver->click(hud()->trashMask->gameObject()->Find("slotnode/slot1/highlight"));
    EXPECT_EQ(Slot(1), nullptr);
    EXPECT_EQ(Player().GetItemCount(GameItemType::TrashBin), 0);
    EXPECT_EQ(hud()->brickNum, 2);
    driver->stepSeconds(0.5);
    EXPECT_FALSE(ref) << "it flew into the bin";
    KillAndRestart();
    EXPECT_EQ(hud()->GetSlotBricks()[1], 0) << "the deletion was saved";
}

TEST_F(GameSceneTest, DeletingTheOnlyPieceThatFitsEndsTheGame) {
    // The holes are single squares, so R1 is the one piece of the three with a place to go;
    // deleting it leaves no move.
    SaveGame(Riddled(), {static_cast<int>(MatrixType::R1), static_cast<int>(MatrixType::R9),
                         static_cast<int>(MatrixType::H2)});
    StartGame();
    EXPECT_FALSE(Slot(1)->touchEnabled) << "a piece that fits nowhere is greyed";
    Player().AddItem(GameItemType::TrashBin, 1);
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_OVER};
    Click("uinode/items/trashBinBtn");
    driver->click(hud()->trashMask->gameObject()->Find("slotnode/slot0/highlight"));
    EXPECT_TRUE(board()->clearRowAndColLock) << "the game-over animation started";
    driver->stepSeconds(2.1);
    // The event comes at the end of the animation, well after the lock was set, and must come
    // exactly once.
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_OVER), 1);
}

TEST_F(GameSceneTest, TheGameOverWaitsForTheGiftBarToFinish) {
    SaveGame(Riddled(), {static_cast<int>(MatrixType::R1), static_cast<int>(MatrixType::H2),
                         static_cast<int>(MatrixType::V2)});
    StartGame();
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_OVER};
    // Uses up the one piece that fits. The two left in the slots need two neighbouring holes, so
    // the game is lost, yet the points also set the bar moving.
    Drop(0, 0, 0);
    ASSERT_EQ(board()->boardMatrix(0, 0), 1);
    EXPECT_TRUE(hud()->_progressIsRunning);
    EXPECT_FALSE(board()->clearRowAndColLock) << "held back while the bar moves";
    // The bar's own end has to start the held-back game over, as no further move will come to
    // trigger it.
    driver->stepUntil([&] { return !hud()->_progressIsRunning; }, 300);
    EXPECT_TRUE(board()->clearRowAndColLock) << "and started when it ends";
    driver->stepSeconds(2.1);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_OVER), 1);
}

TEST_F(GameSceneTest, AMoveThatPassesTwoLevelsAnimatesTwoBarsAndOpensTheirBoxes) {
    // 4 points at 2 per level carry the game from level 1 to level 3.
    LevelsOf(2);  // placing four squares passes two levels
    IntGrid grid(10, 10);
    grid(9, 9) = 1;
    SaveGame(grid, {static_cast<int>(MatrixType::R4), 0, 0});
    StartGame();
    ASSERT_EQ(Player().data().currentLevel, 1);
    ASSERT_EQ(hud()->getCurrentSlider(), 1);
    testsupport::EventWatcher events{GameEvent::CLASSIC_LEVEL_CHANGE, GameEvent::CLASSIC_OPEN_REDBAG};
    Drop(0, 0, 0);
    EXPECT_EQ(Player().data().currentLevel, 3);
    // The jump over two levels is announced once, while the boxes give one event each, and those
    // wait for the bar.
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_LEVEL_CHANGE), 1);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_OPEN_REDBAG), 0) << "the bar is still filling";
    driver->stepUntil([&] { return !hud()->_progressIsRunning; }, 600);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_OPEN_REDBAG), 2);
    // The record is at level 3 as soon as the piece is placed; the slider runs through the bars
    // one after the other and catches up here.
    EXPECT_EQ(hud()->getCurrentSlider(), 3);
    EXPECT_NEAR(hud()->giftProgress->fillAmount(), 0, 1e-4) << "level 3 has only begun";
}

TEST_F(GameSceneTest, BoxesOpenAtTheirFractionAndAnOpenedBoxStaysOpenAfterARestart) {
    StartTenPointLevelsWithSquares();
    ASSERT_FALSE(hud()->giftBoxs.empty());
    // The fraction of the first box is taken from the level configuration and checked below
    // against the 4 / 10 = 0.4 that the move reaches.
    const float firstRate = hud()->curLevelConfig.front();
    Drop(0, 0, 0);  // 4 of 10 points
    Settle();
    ASSERT_GE(0.4f, firstRate) << "the first box of level 1 sits before 40%";
    EXPECT_TRUE(hud()->giftBoxs.front()->_hasOpen);
    EXPECT_TRUE(hud()->giftBoxs.front()->openedNode->activeSelf());
    // The last box sits beyond 40 %, so it shows that boxes open by their own fraction and not all
    // together.
    EXPECT_FALSE(hud()->giftBoxs.back()->_hasOpen);
    // The packaged first box of level 1 holds one refresh; it has flown to its button.
    EXPECT_EQ(Player().GetItemCount(GameItemType::ChangeItem), 1);
    EXPECT_EQ(hud()->changeBtnCount->text, "x1");
    KillAndRestart();
    Settle();
    EXPECT_TRUE(hud()->giftBoxs.front()->_hasOpen) << "opened boxes are remembered";
    EXPECT_FALSE(hud()->giftBoxs.back()->_hasOpen);
    EXPECT_EQ(Player().GetItemCount(GameItemType::ChangeItem), 1) << "and pay once";
}

TEST_F(GameSceneTest, ANewBestScoreShowsInTheWordTableForm) {
    StartGame();
    // A new game has no best score to beat, so the first drop sets one.
    Drop(0, 4, 4);
    EXPECT_EQ(hud()->highscore->text, "Best:" + std::to_string(Player().data().highscore));
    EXPECT_GT(Player().data().highscore, 0);
}

// The best score reads the same whichever way it reached the label: a new game, a beaten best, a
// load of a saved game, a restart.
TEST_F(GameSceneTest, TheBestScoreLabelHasOneFormInEveryCase) {
    StartGame();
    // Reads the best score at the time of the call, so the same lambda holds before and after the
    // best changes.
    auto expected = [&] { return "Best:" + std::to_string(Player().data().highscore); };
    EXPECT_EQ(hud()->highscore->text, expected()) << "a new game";
    Drop(0, 4, 4);
    EXPECT_EQ(hud()->highscore->text, expected()) << "a beaten best";
    KillAndRestart();
    Settle();
    EXPECT_EQ(hud()->highscore->text, expected()) << "a saved game started";
    // Loads again without a new process, so a label already filled once is written a second time.
    controller()->LoadBoard();
    EXPECT_EQ(hud()->highscore->text, expected()) << "a saved game loaded on the same window";
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_GAME_RESTART);
    driver->step();
    EXPECT_EQ(hud()->highscore->text, expected()) << "a restart";
}

}  // namespace

namespace {

TEST_F(GameSceneTest, ARevivedGameIsSavedAtOnce) {
    // No 3 x 3 piece fits the single holes and the third slot is empty, so the game is lost as
    // stored; the revival has to fill all three slots anew.
    SaveGame(Riddled(), {static_cast<int>(MatrixType::R9), static_cast<int>(MatrixType::R9), 0});
    StartGame();
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_GAME_RESPAWN);
    const std::vector<int> revived = hud()->GetSlotBricks();
    EXPECT_EQ(revived, (std::vector<int>{1, 1, 1})) << "single holes get single squares";
    // Nothing is placed or stepped after the revival, so pieces that survive the restart were
    // saved by the revival itself.
    KillAndRestart();
    EXPECT_EQ(hud()->GetSlotBricks(), revived);
}

}  // namespace

namespace {

// A move passes the first gift box (a refresh at 35 % of a 10-point level); the run ends a while later:
// before the bar has moved, while it fills, while the item flies, or after it has landed.
class RunEndsAfterAMoveTest : public GameSceneTest, public ::testing::WithParamInterface<double> {};

TEST_P(RunEndsAfterAMoveTest, TheBoxItPassedPaysExactlyOnce) {
    StartTenPointLevelsWithSquares();
    Drop(0, 0, 0);
    // Confirms that the move scored 4 of 10 points and so passed the box before the run is cut
    // off.
    ASSERT_EQ(Player().data().totalscore, 4);
    driver->stepSeconds(GetParam());
    // The first restart has to deliver the item if it had not landed yet; the second shows that a
    // delivered one is not paid again.
    for (int run = 0; run < 2; ++run) {
        KillAndRestart();
        Settle(4);
        EXPECT_EQ(Items(), std::make_pair(1, 0)) << "run " << run;
        EXPECT_TRUE(hud()->giftBoxs.front()->_hasOpen);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, RunEndsAfterAMoveTest,
                         ::testing::Values(0.0, 0.4, 0.9, 1.2, 1.6, 2.1, 2.6, 4.0), [](const auto& p) {
                             // A test name may not contain a point, so the time is given in
                             // tenths: 1.2 becomes After12tenths.
                             return "After" + std::to_string(static_cast<int>(p.param * 10)) + "tenths";
                         });

}  // namespace
