// The board and its pieces in a headless scene, driven through real pointer events.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "events/GameEvent.h"
#include "gameplay/BoardCell.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GameRules.h"
#include "gameplay/Square.h"
#include "player/LevelScoreModel.h"
#include "player/MatrixHelper.h"
#include "player/PlayerDataModel.h"
#include "support/Driver.h"
#include "support/EventWatcher.h"
#include "support/TestEnvironment.h"

using engine::GameObject;
using engine::Vector2;

namespace {

// The smallest scene the tests need. The slots are named so that Piece() can build "slot" plus a
// number, they have no size of their own, and a held piece is moved under the overlay. The grid
// child is where the board's cells are laid out.
const char* kScene = R"({
  "name": "Canvas",
  "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "ClassicGameController"}],
  "children": [
    {"name": "board", "rect": {"pos": [0, 120], "size": [660, 660]}, "components": [{"type": "ChessBoard"}],
     "children": [{"name": "grid"}]},
    {"name": "slot0", "rect": {"pos": [-230, -420], "size": [0, 0]}},
    {"name": "slot1", "rect": {"pos": [0, -420], "size": [0, 0]}},
    {"name": "slot2", "rect": {"pos": [230, -420], "size": [0, 0]}},
    {"name": "overlay", "rect": {"stretch": true}}
  ]
})";

// gtest makes a new fixture per test, so a board, engine and store never carry over. Member order
// matters: data comes first, so its directory exists before the engine is built and goes after the
// engine has been destroyed. canvas, board and controller are plain pointers into the scene tree
// and own nothing.
class BoardSceneTest : public ::testing::Test {
  protected:
    BoardSceneTest() {
        engine::Resources::SetRoot(BP_SOURCE_ASSETS);
        // Preferences go to a database in this test's own temporary directory, set before the
        // scene is built, so that nothing built later can read or write a player's real store.
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(data.path() / "prefs.sqlite3"));
        // A fixed seed gives the same random sequence on each run.
        engine::Random::InitState(7);
        eng.rethrowExceptions = true;
        std::unique_ptr<GameObject> tree = engine::Template::Build(engine::Json::parse(kScene), "test scene");
        // The raw pointer is taken before the tree is moved away on the next line; afterwards tree
        // is empty and can no longer give it.
        canvas = tree.get();
        canvas->AttachDetached(std::move(tree), nullptr);
        board = canvas->Find("board")->GetComponent<ChessBoard>();
        controller = canvas->GetComponent<ClassicGameController>();
        driver.step();  // Start: the board takes its raycaster
    }
    // Drops the tweens still running when a test ends in mid-animation. It runs while the
    // fixture's members are still alive, so no tween is left to touch them during destruction.
    void TearDown() override { eng.tweens().Clear(); }

    // Puts a piece in a slot without the HUD dealing it, so the slot number has to be set by hand.
    // init gets the address of the shape held by the MatrixHelper singleton, not of a local copy.
    // The returned pointer must not be used once the piece has landed.
    CombinedSquares* Piece(int slot, MatrixType type) {
        GameObject* slotObj = canvas->Find("slot" + std::to_string(slot));
        GameObject* g = engine::Template::InstantiateOrThrow("prefabs/game/combined_squares", slotObj);
        auto* cs = g->GetComponent<CombinedSquares>();
        cs->init(&MatrixHelper::Instance().GetMatrix(type));
        cs->slot = slot;
        return cs;
    }
    Vector2 CellCenter(int r, int c) const { return board->CellAt(r, c)->transform()->position().xy(); }
    Vector2 PieceCenter(CombinedSquares* cs) const { return cs->transform()->position().xy(); }
    // Picks the piece up and holds it with its first square (bottom-left) over cell (r, c).
    void HoldOver(CombinedSquares* cs, int r, int c, int pointer = 0) {
        // The finger aims by offset. Once the lift has ended, the piece keeps a fixed distance
        // from the finger, so hand - sq is measured then and added to the cell's centre. With the
        // square 30 left of and 90 above the finger, the offset is (30, -90), and a cell at (100,
        // 200) needs the finger at (130, 110). Measuring during the lift would give an offset that
        // no longer holds afterwards.
        driver.down(pointer, PieceCenter(cs));
        driver.step(6);  // the lift takes 0.05 s
        Vector2 sq = cs->squares.front()->transform()->position().xy();
        Vector2 hand = eng.eventSystem().pointers().at(pointer).position;
        Vector2 target = CellCenter(r, c) + (hand - sq);
        driver.move(pointer, target);
        driver.step();
    }
    void Release(int pointer = 0) {
        // Lifts the finger where it last was, so the drop happens at the place HoldOver chose. The
        // pointer must still be down, since its position is read from the event system.
        driver.up(pointer, eng.eventSystem().pointers().at(pointer).position);
        driver.step();
    }
    // A copy, so a value kept from here does not follow later changes to the board.
    IntGrid Board() const { return board->boardMatrix; }

    testsupport::TempDir data;
    engine::Engine eng;
    testsupport::Driver driver{eng};
    GameObject* canvas = nullptr;
    ChessBoard* board = nullptr;
    ClassicGameController* controller = nullptr;
};

TEST_F(BoardSceneTest, BuildsTenByTenCellsTopLeftFirst) {
    ASSERT_EQ(board->boardCells.size(), 100u);
    // Row 0 is the bottom line, but the list starts at the top: index 0 is row 9, column 0, and
    // index 99 is row 0, column 9.
    EXPECT_EQ(board->boardCells[0]->row, 9);
    EXPECT_EQ(board->boardCells[0]->col, 0);
    EXPECT_EQ(board->boardCells[99]->row, 0);
    EXPECT_EQ(board->boardCells[99]->col, 9);
    EXPECT_LT(CellCenter(9, 0).x, CellCenter(9, 9).x);
    EXPECT_GT(CellCenter(9, 0).y, CellCenter(0, 0).y);
    EXPECT_NEAR(CellCenter(0, 1).x - CellCenter(0, 0).x, board->cellSize.x + ChessBoard::kCellGap, 1e-3);
    // Ten cells have nine gaps between them, and 9 x 3 = 27.
    EXPECT_EQ(board->grid->transform()->size().x, board->cellSize.x * 10 + 27);
}

TEST_F(BoardSceneTest, DroppingAPieceThatCompletesARowAndAColumnClearsBothAndScores) {
    IntGrid m(10, 10);
    // Fills row 0 and column 0 except their shared corner, so that one single-square piece at (0,
    // 0) completes both lines.
    for (int i = 1; i < 10; ++i)
        m(0, i) = m(i, 0) = 1;
    board->SetBoard(m);
    CombinedSquares* piece = Piece(0, MatrixType::R1);
    testsupport::EventWatcher events{GameEvent::CLASSIC_BOARDCELL_STATE, GameEvent::CLASSIC_BOARDCELL_ETEST,
                                     GameEvent::CLASSIC_ELIMINATE, GameEvent::CLASSIC_BRICK_PICKUP,
                                     GameEvent::CLASSIC_SCORE_CHANGE};
    HoldOver(piece, 0, 0);
    EXPECT_EQ(board->CellAt(0, 0)->state, BoardCellState::BoardHalo);
    EXPECT_TRUE(board->CellAt(0, 5)->imgHighlight->gameObject()->activeSelf())
        << "the row it would complete lights";
    EXPECT_TRUE(board->CellAt(5, 0)->imgHighlight->gameObject()->activeSelf()) << "and the column";
    EXPECT_FALSE(board->CellAt(5, 5)->imgHighlight->gameObject()->activeSelf());

    Release();
    // One point for the one square placed, plus the clear score for two lines removed together.
    const int expected = 1 + PlayerDataModel::Instance().GetClearScore(2);
    EXPECT_EQ(PlayerDataModel::Instance().data().score, expected);
    ASSERT_EQ(events.Count(GameEvent::CLASSIC_ELIMINATE), 1);
    // Points into the watcher's own list, as the loop binds its entries by reference. The count of
    // one asserted above guarantees that the loop finds an entry.
    const Payload* eliminate = nullptr;
    for (auto& [name, p] : events.posts)
        if (name == GameEvent::CLASSIC_ELIMINATE) eliminate = &p;
    EXPECT_EQ(eliminate->AsArray().at(1).AsInt(), expected);
    EXPECT_TRUE(board->clearRowAndColLock) << "the lines are still clearing";
    EXPECT_TRUE(board->IsEmptyBoard()) << "occupancy is cleared at once, the look cell by cell";

    // The slowest line ends after 9 x 0.05 s of delay plus its 0.6 s animation.
    driver.stepSeconds(0.4);
    // At 0.4 s the longest delay, 9 x 0.05 = 0.45 s, has not run out, so the far end of the row
    // still looks filled although its occupancy is already gone.
    EXPECT_EQ(board->CellAt(0, 9)->state, BoardCellState::Square);
    // Brings the total to 1.2 s, past the 1.05 s that the slowest line takes.
    driver.stepSeconds(0.8);
    EXPECT_FALSE(board->clearRowAndColLock);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(board->CellAt(0, i)->state, BoardCellState::Board) << i;
        EXPECT_EQ(board->CellAt(i, 0)->state, BoardCellState::Board) << i;
    }
    EXPECT_EQ(board->CellAt(0, 0)->square->localScale().x, 1)
        << "the tile's look is restored for the next use";
}

TEST_F(BoardSceneTest, ACrossingCellAnimatesOnceAndReportsTwice) {
    IntGrid m(10, 10);
    for (int i = 0; i < 10; ++i)
        m(4, i) = m(i, 4) = 1;
    board->SetBoard(m);
    int reports = 0;
    bool done = false;
    board->ClearRowsAndCols(CompletedLines{{4}, {4}}, [&] { done = true; });
    // One more request for the cell where row 4 and column 4 meet, made right after both lines
    // were told to clear. Its callback must still run exactly once. Both callbacks write to locals
    // of this test, so the steps below have to outlast the clearing: 0.2 + 1.2 = 1.4 s.
    board->CellAt(4, 4)->Eliminate(0, [&] { ++reports; });
    driver.stepSeconds(0.2);
    EXPECT_TRUE(board->CellAt(4, 4)->eliminatelock);
    driver.stepSeconds(1.2);
    EXPECT_TRUE(done) << "both lines report all their cells, the crossing cell included";
    EXPECT_EQ(reports, 1);
}

TEST_F(BoardSceneTest, ReleasingWhereItDoesNotFitReturnsThePieceAndClearsEveryPreview) {
    IntGrid m(10, 10);
    m(5, 5) = 1;
    board->SetBoard(m);
    CombinedSquares* piece = Piece(1, MatrixType::R4);
    // The slot and the home position are read before the pick-up, because holding the piece
    // changes both its parent and its position.
    GameObject* slot = piece->gameObject()->parent();
    Vector2 home = PieceCenter(piece);
    HoldOver(piece, 4, 4);  // its top-right square lands on the occupied cell
    // The 2 x 2 piece covers (4, 4), (4, 5), (5, 4) and (5, 5). A covered cell that is taken shows
    // SquareHalo and a free one BoardHalo, so the preview tells them apart even when the drop will
    // be refused.
    EXPECT_EQ(board->CellAt(5, 5)->state, BoardCellState::SquareHalo);
    EXPECT_EQ(board->CellAt(4, 4)->state, BoardCellState::BoardHalo);
    EXPECT_EQ(piece->gameObject()->parent()->name, "overlay") << "a held piece draws above everything";
    Release();
    driver.stepSeconds(0.1);
    EXPECT_EQ(piece->gameObject()->parent(), slot);
    EXPECT_NEAR(PieceCenter(piece).x, home.x, 1e-3);
    EXPECT_NEAR(piece->scaleRectTransform->localScale().x, CombinedSquares::kSlotScale, 1e-4);
    // Both cells return to the look their occupancy calls for, not to one common state.
    EXPECT_EQ(board->CellAt(5, 5)->state, BoardCellState::Square);
    EXPECT_EQ(board->CellAt(4, 4)->state, BoardCellState::Board);
    EXPECT_EQ(PlayerDataModel::Instance().data().score, 0);
}

TEST_F(BoardSceneTest, APieceHangingOffTheBoardPreviewsOnlyItsCellsInsideAndCannotLand) {
    CombinedSquares* piece = Piece(0, MatrixType::H3);
    HoldOver(piece, 3, 8);  // two of its three cells hang over the right edge
    // With its first square at column 8 the piece reaches for columns 8, 9 and 10. The first two
    // exist and are previewed; there is no column 10, so the piece as a whole does not fit.
    EXPECT_EQ(board->CellAt(3, 8)->state, BoardCellState::BoardHalo);
    EXPECT_EQ(board->CellAt(3, 9)->state, BoardCellState::BoardHalo);
    EXPECT_FALSE(board->TestCellUnderSquares(piece));
    Release();
    EXPECT_TRUE(board->IsEmptyBoard());
}

TEST_F(BoardSceneTest, HoldingStillPostsNothingNew) {
    CombinedSquares* piece = Piece(0, MatrixType::V2);
    HoldOver(piece, 2, 2);
    // Made after HoldOver, so the previews posted while the piece was being brought here are not
    // counted.
    testsupport::EventWatcher events{GameEvent::CLASSIC_BOARDCELL_STATE, GameEvent::CLASSIC_BOARDCELL_ETEST};
    driver.step(20);
    EXPECT_TRUE(events.posts.empty());
    // 65 units is close to a tenth of the 660-unit board, which takes the piece over the next
    // column. Both of its squares change cells, yet a single post covers them.
    driver.move(0, eng.eventSystem().pointers().at(0).position + Vector2{65, 0});
    driver.step();
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_BOARDCELL_STATE), 1) << "a new cell posts the preview once";
    Release();
}

TEST_F(BoardSceneTest, ASecondFingerNeitherTakesNorDropsAHeldPiece) {
    CombinedSquares* piece = Piece(0, MatrixType::R1);
    // Held by pointer 1, so that pointer 2 can act as the stranger; the piece has to remember
    // which finger took it.
    HoldOver(piece, 5, 5, 1);
    driver.down(2, PieceCenter(piece));
    driver.step();
    EXPECT_EQ(piece->pointerId, 1);
    driver.up(2, PieceCenter(piece));
    driver.step();
    EXPECT_TRUE(piece->inDrag) << "lifting the other finger does not drop it";
    // The finger that took the piece is the one that can drop it, and the square lands at (5, 5).
    Release(1);
    EXPECT_EQ(Board()(5, 5), 1);
}

TEST_F(BoardSceneTest, AGreyedPieceIgnoresTouches) {
    CombinedSquares* piece = Piece(0, MatrixType::R1);
    piece->SetEnable(false);
    EXPECT_TRUE(piece->squares.front()->imgGray->gameObject()->activeSelf());
    driver.down(0, PieceCenter(piece));
    driver.step(3);
    EXPECT_FALSE(piece->inDrag);
    driver.up(0, PieceCenter(piece));
    driver.step();
}

TEST_F(BoardSceneTest, ADropWhileLinesAreClearingIsRefusedAndThePieceGoesBack) {
    IntGrid m(10, 10);
    for (int i = 1; i < 10; ++i)
        m(0, i) = 1;
    board->SetBoard(m);
    {
        // The inner scope ends the use of this pointer with the drop, since a piece that has
        // landed is gone.
        CombinedSquares* first = Piece(0, MatrixType::R1);
        HoldOver(first, 0, 0);
        Release();
    }
    // The rest of the test means something only while the first drop's line is still clearing.
    ASSERT_TRUE(board->clearRowAndColLock);
    CombinedSquares* second = Piece(1, MatrixType::R1);
    driver.down(0, PieceCenter(second));
    driver.step(6);
    EXPECT_FALSE(board->TestCellUnderSquares(second)) << "the drag test says no while locked";
    Release();
    driver.stepSeconds(0.1);
    EXPECT_EQ(second->gameObject()->parent()->name, "slot1");
    // The score is still that of the first drop: one square and one line. The refused piece added
    // nothing.
    EXPECT_EQ(PlayerDataModel::Instance().data().score, 1 + PlayerDataModel::Instance().GetClearScore(1));
}

TEST_F(BoardSceneTest, APlacementWithoutAFittingDragTestIsRefusedAndThePieceGoesBack) {
    testsupport::EventWatcher events{GameEvent::CLASSIC_ELIMINATE};
    CombinedSquares* held = Piece(0, MatrixType::R4);
    CombinedSquares* other = Piece(1, MatrixType::R1);
    // These references turn empty when their piece is destroyed, which is how the test can tell
    // later that neither piece was used up. A raw pointer could not show that.
    engine::Ref<CombinedSquares> heldRef(held), otherRef(other);
    HoldOver(held, 0, 0);
    ASSERT_TRUE(board->TestCellUnderSquares(held));
    // PlaceDown relies on the latest drag test, and that one was made for the held piece. The
    // single square would fit on this empty board, but it has not been tested and must be refused.
    controller->PlaceDown(other);  // the last test was for another piece
    driver.move(0, {0, -1000});    // off the board: the test finds no cell
    driver.step();
    controller->PlaceDown(held);
    driver.stepSeconds(0.1);
    EXPECT_TRUE(heldRef && otherRef) << "neither was placed";
    EXPECT_EQ(held->gameObject()->parent()->name, "slot0") << "back in its slot";
    EXPECT_TRUE(board->IsEmptyBoard());
    EXPECT_EQ(PlayerDataModel::Instance().data().score, 0);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_ELIMINATE), 0);
    // The piece is back in its slot, but pointer 0 is still down and is lifted here.
    Release();
}

TEST_F(BoardSceneTest, ABoardOfOtherProportionsLaysItsCellsOutLineByLineFromTheTopLeft) {
    // Sizes with unequal sides, because on a square board a mix-up of rows and columns in the
    // layout would not show.
    for (auto [rows, cols] : {std::pair{8, 10}, std::pair{10, 8}, std::pair{3, 5}}) {
        engine::Json scene = {
            {"name", "other"},
            {"children",
             {{{"name", "board"},
               {"components", {{{"type", "ChessBoard"}, {"boardRow", rows}, {"boardCol", cols}}}},
               {"children", {{{"name", "grid"}}}}}}}};
        std::unique_ptr<GameObject> tree = engine::Template::Build(scene, "other board");
        GameObject* root = tree.get();
        root->AttachDetached(std::move(tree), nullptr);
        auto* other = root->Find("board")->GetComponent<ChessBoard>();
        ASSERT_EQ(other->boardCells.size(), static_cast<size_t>(rows * cols));
        for (int i = 0; i < rows * cols; ++i) {
            BoardCell* cell = other->boardCells[static_cast<size_t>(i)];
            EXPECT_EQ(cell->row, rows - 1 - i / cols) << rows << "x" << cols << " cell " << i;
            EXPECT_EQ(cell->col, i % cols) << rows << "x" << cols << " cell " << i;
            EXPECT_EQ(other->CellAt(cell->row, cell->col), cell);
        }
        EXPECT_EQ(other->grid->transform()->size().x, other->cellSize.x * cols + 3 * (cols - 1));
        EXPECT_EQ(other->grid->transform()->size().y, other->cellSize.y * rows + 3 * (rows - 1));
        // No frame is stepped in this loop, so the board is destroyed at once and not left
        // standing beside the next one.
        engine::DestroyImmediate(root);
    }
}

TEST_F(BoardSceneTest, AWrongSizedBoardIsRefused) {
    IntGrid m(10, 10);
    m(1, 1) = 1;
    board->SetBoard(m);
    // A grid one row short and full of ones. Had any part of it been taken over, cell (2, 2) would
    // show a square.
    board->SetBoard(IntGrid(9, 10, 1));
    EXPECT_EQ(Board(), m);
    EXPECT_EQ(board->CellAt(2, 2)->state, BoardCellState::Board);
}

TEST_F(BoardSceneTest, OnlyOnesCountAsOccupied) {
    IntGrid m(10, 10);
    // A value other than 0 and 1 counts neither as occupancy nor for the cell's look.
    m(3, 3) = 2;
    board->SetBoard(m);
    EXPECT_TRUE(board->IsEmptyBoard());
    EXPECT_EQ(board->CellAt(3, 3)->state, BoardCellState::Board);
}

TEST_F(BoardSceneTest, GameOverGreysOnlyOccupiedCellsThenRestoresThemAndAnnouncesTheEnd) {
    IntGrid m(10, 10);
    m(2, 3) = m(7, 7) = 1;
    board->SetBoard(m);
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_OVER};
    board->GameOverAnimation();
    EXPECT_TRUE(board->clearRowAndColLock);
    // At 1.5 s the occupied cells are grey and the end is not yet announced; by 2.1 s it has been,
    // and the lock is released. The lock holds from the call onwards, and the occupancy stays
    // untouched throughout.
    driver.stepSeconds(1.5);
    EXPECT_EQ(board->CellAt(2, 3)->state, BoardCellState::Gray);
    EXPECT_EQ(board->CellAt(7, 7)->state, BoardCellState::Gray);
    EXPECT_EQ(board->CellAt(0, 0)->state, BoardCellState::Board);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_OVER), 0);
    driver.stepSeconds(0.6);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_OVER), 1);
    EXPECT_FALSE(board->clearRowAndColLock);
    EXPECT_EQ(board->CellAt(2, 3)->state, BoardCellState::Square) << "ready for a revive on the same board";
    EXPECT_EQ(Board(), m);
}

TEST_F(BoardSceneTest, TheHintShowsOnlyForAShapeWithExactlyOnePlace) {
    // A full board with two free cells side by side: the horizontal pair fits in one place, while
    // a single square fits in two.
    IntGrid m(10, 10, 1);
    m(4, 4) = m(4, 5) = 0;  // one horizontal gap of two cells
    board->SetBoard(m);
    const auto& h2 = MatrixHelper::Instance().GetMatrix(MatrixType::H2);
    board->ShowCanPlaceOne(h2.matrix);
    EXPECT_TRUE(board->CellAt(4, 4)->imgHint->gameObject()->activeSelf());
    EXPECT_TRUE(board->CellAt(4, 5)->imgHint->gameObject()->activeSelf());
    // Cleared before the next shape is tried, so that the last check sees what that call does and
    // not a ghost left from this one.
    board->ClearCanPlaceOne();
    EXPECT_FALSE(board->CellAt(4, 4)->imgHint->gameObject()->activeSelf());
    board->ShowCanPlaceOne(MatrixHelper::Instance().GetMatrix(MatrixType::R1).matrix);  // two places: no hint
    EXPECT_FALSE(board->CellAt(4, 4)->imgHint->gameObject()->activeSelf());
}

// A drop through the board and the same move through the rules core end alike: the board, the
// score, the total and the level.
TEST_F(BoardSceneTest, ADropScoresWhatTheRulesCoreScores) {
    // One drop: the cells taken beforehand, the piece and where it goes, and the total it starts
    // from. Different totals start the drop at different levels.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> filled;
        MatrixType piece;
        int row, col;  // the piece's bottom-left cell
        int total;     // the record's total before the drop
    };
    std::vector<std::pair<int, int>> rowAndColumn, twoRows;
    for (int i = 1; i < 10; ++i)
        rowAndColumn.insert(rowAndColumn.end(), {{0, i}, {i, 0}});
    // Rows 3 and 4 are filled from column 2 on. A 2 x 2 piece at (3, 0) supplies columns 0 and 1
    // of both rows and completes the two together.
    for (int c = 2; c < 10; ++c)
        twoRows.insert(twoRows.end(), {{3, c}, {4, c}});
    const Case cases[] = {
        {"nothing cleared", {{5, 5}}, MatrixType::R4, 0, 0, 0},
        {"a row and a column", rowAndColumn, MatrixType::R1, 0, 0, 0},
        {"two rows", twoRows, MatrixType::R4, 3, 0, 0},
        {"a level passed", twoRows, MatrixType::R4, 3, 0, 495},
        {"deep into the levels", twoRows, MatrixType::L3LU, 3, 0, 250000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A reference to the live record, so after the drop the same name reads the result to
        // compare.
        auto& record = PlayerDataModel::Instance().data();
        record.score = 0;
        record.totalscore = k.total;
        record.currentLevel = LevelScoreModel::Instance().Table().LevelOf(k.total, 1);
        // The record was written directly, so the level model is told by hand, and after
        // currentLevel has been set.
        LevelScoreModel::Instance().OnLevelChange({});
        IntGrid m(10, 10);
        for (auto [r, c] : k.filled)
            m(r, c) = 1;
        board->SetBoard(m);
        CombinedSquares* piece = Piece(0, k.piece);
        const rules::Config config = GameRules::Config();
        // The core's state is taken from the record and board before the drop. Apply then changes
        // it in place, leaving two independent results of the same move. Built after the drop, it
        // would count the move twice.
        rules::State core = GameRules::State(record, board->boardMatrix, {static_cast<int>(k.piece), 0, 0});
        const rules::Outcome o = rules::Apply(core, config, rules::Move::Place(0, k.row, k.col));
        ASSERT_TRUE(o.ok());

        HoldOver(piece, k.row, k.col);
        Release();
        EXPECT_EQ(record.score, core.score);
        EXPECT_EQ(record.totalscore, core.total);
        EXPECT_EQ(record.currentLevel, core.level);
        // The slots do not matter here, as only the board of this state is compared.
        EXPECT_EQ(GameRules::State(record, board->boardMatrix, {0, 0, 0}).board, core.board);
        // The next case needs the lock released, or its drop would be refused; 1.5 s is more than
        // the 1.05 s that the slowest line takes.
        driver.stepSeconds(1.5);  // the clearing ends
    }
}

}  // namespace
