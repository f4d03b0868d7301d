/*
 * Checks the shape table and the search that decides where a shape fits on a grid. Row 0 is the
 * bottom row, so the search starts at the last row and answers with the row of the shape's upper
 * edge and the column of its left edge. The earlier tests pin answers worked out by hand; a
 * randomised one then compares the search, with and without prepared bit rows, to a plain
 * cell-by-cell version. The last two change one grid repeatedly between questions, because an
 * answer from outdated bit rows can only show on a grid that was asked about before.
 */
#include "player/MatrixHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "gameplay/ChessBoard.h"

namespace {

TEST(MatrixHelperTest, TableHoldsTheNineteenShapesInOrder) {
    const auto& map = MatrixHelper::Instance().matrixMap();
    const MatrixType order[] = {MatrixType::R1,   MatrixType::H2,   MatrixType::V2,   MatrixType::H3,
                                MatrixType::V3,   MatrixType::L3LU, MatrixType::L3LB, MatrixType::L3RU,
                                MatrixType::L3RB, MatrixType::H4,   MatrixType::V4,   MatrixType::R4,
                                MatrixType::H5,   MatrixType::V5,   MatrixType::L5LU, MatrixType::L5LB,
                                MatrixType::L5RB, MatrixType::L5RU, MatrixType::R9};
    const int counts[] = {1, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 9};
    // The loop indexes both arrays by i, so a table longer than 19 must stop here before it reads
    // past their ends.
    ASSERT_EQ(map.size(), 19u);
    for (size_t i = 0; i < map.size(); ++i) {
        EXPECT_EQ(map[i].first, order[i]) << i;
        EXPECT_EQ(map[i].second.id, order[i]);
        EXPECT_EQ(map[i].second.count, counts[i]) << MatrixTypeName(order[i]);
        EXPECT_EQ(map[i].second.width, map[i].second.matrix.cols());
        EXPECT_EQ(map[i].second.height, map[i].second.matrix.rows());
    }
}

TEST(MatrixHelperTest, SharedRecordsAndIndependentCopies) {
    auto& h = MatrixHelper::Instance();
    // Equal addresses show that two lookups give the same record, so a caller who wants to change
    // a shape needs a copy.
    EXPECT_EQ(&h.GetMatrix(MatrixType::L3LU), &h.GetMatrix(MatrixType::L3LU));
    MatrixData copy = h.GetMatrixCopy(MatrixType::L3LU);
    copy.matrix(0, 0) = 7;
    EXPECT_EQ(h.GetMatrix(MatrixType::L3LU).matrix(0, 0), 1);
    // 3 has two bits set and names no shape: GetMatrix throws for it, while FindMatrix answers
    // null for the same number. 2048 is 1 << 11, an id the table does hold.
    EXPECT_THROW(h.GetMatrix(static_cast<MatrixType>(3)), std::out_of_range);
    EXPECT_EQ(h.FindMatrix(3), nullptr);
    EXPECT_EQ(h.FindMatrix(0), nullptr);
    EXPECT_EQ(h.FindMatrix(1 << 19), nullptr);
    EXPECT_NE(h.FindMatrix(2048), nullptr);
    EXPECT_EQ(MatrixTypeFromName("L5RB"), MatrixType::L5RB);
    EXPECT_EQ(MatrixTypeFromName("X"), std::nullopt);
}

TEST(MatrixHelperTest, FitSearchGoesTopDownLeftToRight) {
    auto& h = MatrixHelper::Instance();
    IntGrid empty(10, 10);
    // The skip position -1, -1 equals no cell, so it leaves nothing out of the search. The 3 x 3
    // square hangs down from row 9 and covers rows 7 to 9.
    EXPECT_EQ(MatrixHelper::CanPutInWhere(empty, h.GetMatrix(MatrixType::R9).matrix, -1, -1),
              (std::array<int, 2>{9, 0}));
    // Fill the top row except its last three cells: H3 lands at the right end of the top row.
    IntGrid board(10, 10);
    for (int c = 0; c < 7; ++c)
        board(9, c) = 1;
    // Column 7 is the last start that keeps three cells inside ten columns. Four cells would have
    // to start at column 6, which is taken.
    EXPECT_EQ(MatrixHelper::CanPutInWhere(board, h.GetMatrix(MatrixType::H3).matrix, -1, -1),
              (std::array<int, 2>{9, 7}));
    // H4 does not fit there and drops to the row below, leftmost.
    EXPECT_EQ(MatrixHelper::CanPutInWhere(board, h.GetMatrix(MatrixType::H4).matrix, -1, -1),
              (std::array<int, 2>{8, 0}));
}

TEST(MatrixHelperTest, TheWholeBoundingBoxMustBeInsideTheGrid) {
    auto& h = MatrixHelper::Instance();
    // A grid whose only free cells are the last column's top three: L5LU's cells would fit its right
    // column there, but its box needs three columns.
    IntGrid grid(3, 3, 1);
    grid(0, 2) = grid(1, 2) = grid(2, 2) = 0;
    // Row 2 is the top row, so the free cells are now the whole top row and the right column, five
    // in all. L5LU has five cells and its 3 x 3 box has a single position here, so a fit means it
    // covers exactly those.
    grid(2, 0) = grid(2, 1) = 0;
    EXPECT_TRUE(MatrixHelper::CanPutIn(grid, h.GetMatrix(MatrixType::L5LU).matrix, -1, -1));
    // Every cell is free here, so only the missing third column can refuse the shape.
    IntGrid narrow(3, 2, 0);
    EXPECT_FALSE(MatrixHelper::CanPutIn(narrow, h.GetMatrix(MatrixType::L5LU).matrix, -1, -1));
}

TEST(MatrixHelperTest, SkipPositionAndNonOneCellsAreFree) {
    auto& h = MatrixHelper::Instance();
    IntGrid grid(1, 3, 1);
    grid(0, 1) = 0;
    const IntGrid& r1 = h.GetMatrix(MatrixType::R1).matrix;
    EXPECT_EQ(MatrixHelper::CanPutInWhere(grid, r1, -1, -1), (std::array<int, 2>{0, 1}));
    // The skip position rules out one answer: with the sole fit at (0, 1) skipped, no position is
    // left.
    EXPECT_EQ(MatrixHelper::CanPutInWhere(grid, r1, 0, 1), std::nullopt);
    grid(0, 2) = 2;  // only exactly 1 is occupied
    EXPECT_EQ(MatrixHelper::CanPutInWhere(grid, r1, 0, 1), (std::array<int, 2>{0, 2}));
}

TEST(MatrixHelperTest, SubMatrixAndEquality) {
    IntGrid m{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // The arguments are the first row and column, then the row and column to stop before: 1, 1, 3,
    // 3 takes rows 1 and 2 and columns 1 and 2.
    IntGrid sub = MatrixHelper::GetSubMatrix(m, 1, 1, 3, 3);
    EXPECT_TRUE(MatrixHelper::IsMatrixEqual(sub, IntGrid{{5, 6}, {8, 9}}));
    EXPECT_FALSE(MatrixHelper::IsMatrixEqual(sub, IntGrid{{5, 6}}));
    // The end row 1 lies before the start row 2, so the height is held at 0 instead of 1 - 2 = -1,
    // while the width stays 3 - 0 = 3.
    IntGrid none = MatrixHelper::GetSubMatrix(m, 2, 0, 1, 3);
    EXPECT_EQ(none.rows(), 0);
    EXPECT_EQ(none.cols(), 3);
}

// The fit search as written out cell by cell; the table's search must agree with it everywhere.
std::optional<std::array<int, 2>> LiteralFit(const IntGrid& m, const IntGrid& n, int r, int c) {
    // row is where the shape's last row goes; its other rows hang below. Scanning from the highest
    // row and from column 0 makes the first hit the topmost and then the leftmost fit.
    for (int row = m.rows() - 1; row >= 0; --row) {
        for (int col = 0; col < m.cols(); ++col) {
            // A shape without rows or columns fits nowhere. Starting from true, the loops would
            // not run for it and it would fit at once.
            bool fits = n.rows() > 0 && n.cols() > 0;
            for (int k = n.rows() - 1; k >= 0 && fits; --k) {
                // For a three-row shape at row 9, k = 2, 1, 0 gives grid rows 9, 8, 7. At row 1, k
                // = 0 gives -1, which fails even where the shape's cell is 0, so the whole box
                // must lie inside. The bounds are tested before the grid cell is read, and &&
                // stops there.
                const int gr = row - (n.rows() - 1 - k);
                for (int l = 0; l < n.cols() && fits; ++l)
                    fits = gr >= 0 && col + l < m.cols() && !(n(k, l) != 0 && m(gr, col + l) == 1);
            }
            // A fit at the skipped position is passed over and the search goes on, so the answer
            // is the next fit.
            if (fits && !(row == r && col == c)) return std::array<int, 2>{row, col};
        }
    }
    return std::nullopt;
}

TEST(MatrixHelperTest, FitSearchAgreesWithTheCellByCellSearch) {
    // mt19937 with a fixed seed gives the same numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(11);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<IntGrid> shapes;
    for (const auto& [id, data] : MatrixHelper::Instance().matrixMap())
        shapes.push_back(data.matrix);
    // Random shapes may have empty edges or no set cell at all, and may hold 2 as well as 1. In a
    // shape anything but 0 counts as set, while in a grid only 1 is occupied.
    for (int i = 0; i < 40; ++i) {
        IntGrid random(1 + pick(4), 1 + pick(4));
        for (int r = 0; r < random.rows(); ++r)
            for (int c = 0; c < random.cols(); ++c)
                random(r, c) = pick(3);
        shapes.push_back(random);
    }
    shapes.push_back(IntGrid(1, 66, 1));  // wider than a bit row
    // Widths of 64, 66 and 70 stand at and past 64 bits. The 1 x 66 strip can fit only the grids
    // of 66 and 70 columns.
    const std::pair<int, int> sizes[] = {{10, 10}, {1, 1},  {3, 7},   {12, 5},
                                         {2, 64},  {4, 70}, {130, 3}, {2, 66}};
    for (int round = 0; round < 300; ++round) {
        const auto [rows, cols] = sizes[round % std::size(sizes)];
        IntGrid grid(rows, cols);
        // A density of 0 leaves no cell at 1, and 3 fills about three in four. About one in five
        // of the others gets 2, which must still count as free.
        const int density = pick(4);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid(r, c) = pick(4) < density ? 1 : pick(5) == 0 ? 2 : 0;
        const FitGrid bits(grid);  // one for every shape
        for (const IntGrid& shape : shapes) {
            const auto first = LiteralFit(grid, shape, -1, -1);
            ASSERT_EQ(MatrixHelper::CanPutInWhere(grid, shape, -1, -1), first) << round;
            ASSERT_EQ(MatrixHelper::CanPutInWhere(bits, ShapeBits(shape), -1, -1), first) << round;
            // Skipping the first fit forces both searches on to a second one. The skip at (0, 0)
            // below also covers a position that may be no fit at all.
            if (first) {
                ASSERT_EQ(MatrixHelper::CanPutInWhere(grid, shape, (*first)[0], (*first)[1]),
                          LiteralFit(grid, shape, (*first)[0], (*first)[1]))
                    << round;
            }
            ASSERT_EQ(MatrixHelper::CanPutInWhere(grid, shape, 0, 0), LiteralFit(grid, shape, 0, 0)) << round;
        }
    }
}

// The board keeps its bit rows between checks: every way of changing the board must reach them.
TEST(MatrixHelperTest, TheBoardsFitCheckSeesEveryChangeOfTheBoard) {
    const auto& h = MatrixHelper::Instance();
    const MatrixData& r9 = h.GetMatrix(MatrixType::R9);
    const MatrixData& r1 = h.GetMatrix(MatrixType::R1);
    ChessBoard board;
    board.boardMatrix = IntGrid(10, 10);
    // Asked before the first change, so the board already has bit rows that a change could leave
    // outdated.
    ASSERT_TRUE(board.CanPlace(r9));
    IntGrid full(10, 10, 1);
    struct Step {
        const char* what;
        std::function<void(IntGrid&)> change;
        bool r9Fits, r1Fits;
    };
    // Each step works on what the one before left, so their order matters: the write at (4, 4)
    // opens a full board for R1 but not for R9.
    const std::vector<Step> steps = {
        {"a copy assigned", [&](IntGrid& m) { m = full; }, false, false},
        {"one cell written", [](IntGrid& m) { m(4, 4) = 0; }, false, true},
        {"filled", [](IntGrid& m) { m.Fill(0); }, true, true},
        {"a grid moved in", [](IntGrid& m) { m = IntGrid(10, 10, 1); }, false, false},
        {"moved out", [](IntGrid& m) { IntGrid gone = std::move(m); }, false, false},
        {"a 3 x 3 hole opened",
         [](IntGrid& m) {
             // The step before moved the cells out, so a full grid is put in before single cells
             // are written.
             m = IntGrid(10, 10, 1);
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 3; ++c)
                     m(r, c) = 0;
         },
         true, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(board.boardMatrix);
        EXPECT_EQ(board.CanPlace(r9), step.r9Fits);
        EXPECT_EQ(board.CanPlace(r1), step.r1Fits);
        EXPECT_EQ(board.CanPlace(r9), MatrixHelper::CanPutIn(board.boardMatrix, r9.matrix, -1, -1));
    }
}

// CanPutIn keeps the bit rows of the grids it was asked about: every change of a grid must reach
// them, and grids asked about in turn must not answer for each other.
TEST(MatrixHelperTest, CanPutInSeesEveryChangeOfTheGridItIsAskedAbout) {
    const auto& h = MatrixHelper::Instance();
    const IntGrid& r9 = h.GetMatrix(MatrixType::R9).matrix;
    const IntGrid& r1 = h.GetMatrix(MatrixType::R1).matrix;
    IntGrid grid(10, 10);
    ASSERT_TRUE(MatrixHelper::CanPutIn(grid, r9, -1, -1));
    struct Step {
        const char* what;
        std::function<void(IntGrid&)> change;
        bool r9Fits, r1Fits;
    };
    // The last step starts from a full grid, where 2 at (0, 0) frees that cell for R1. A write
    // from 1 to another non-zero value must count as a change too.
    const std::vector<Step> steps = {
        {"a full grid assigned", [](IntGrid& m) { m = IntGrid(10, 10, 1); }, false, false},
        {"one cell written", [](IntGrid& m) { m(4, 4) = 0; }, false, true},
        {"filled", [](IntGrid& m) { m.Fill(0); }, true, true},
        {"a copy of a full grid",
         [](IntGrid& m) {
             const IntGrid full(10, 10, 1);
             m = full;
         },
         false, false},
        {"a cell set to another value", [](IntGrid& m) { m(0, 0) = 2; }, false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(grid);
        EXPECT_EQ(MatrixHelper::CanPutIn(grid, r9, -1, -1), step.r9Fits);
        EXPECT_EQ(MatrixHelper::CanPutIn(grid, r1, -1, -1), step.r1Fits);
    }
    // More grids in turn than the rows kept: each answers for itself.
    std::vector<IntGrid> grids;
    for (int i = 0; i < 7; ++i) {
        grids.emplace_back(10, 10, 1);
        // Grid i has its one free cell at (i, i), so an answer borrowed from another grid shows up
        // as a different pair.
        grids.back()(i, i) = 0;
    }
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(MatrixHelper::CanPutInWhere(grids[static_cast<size_t>(i)], r1, -1, -1),
                      (std::array<int, 2>{i, i}))
                << i;
}

}  // namespace
