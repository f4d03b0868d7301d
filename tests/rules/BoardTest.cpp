/*
 * Checks the board rules by comparing them with hand-drawn pictures and with a deliberately slow
 * search. Pictures are written top row first, while positions and bit masks count rows from the
 * bottom and columns from the left. A Pos names the bottom-left corner of a shape's box, whether
 * or not that corner holds a cell. The shape table comes first, since the fit, clearing and
 * placing tests take their shapes or expected answers on the same conventions. LiteralFit is the
 * yardstick for both forms of FindFit, the one given a board and the one given a prepared
 * FitTable.
 */
#include "rules/Board.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "RulesTestSupport.h"
#include "rules/Shape.h"

namespace {

using rules::Board;
using rules::Lines;
using rules::Pos;
using rules::ShapeId;
using rulestest::Drawn;

// Each shape as the player sees it: top row first, X = cell.
TEST(RulesBoardTest, TheNineteenShapesInTableOrder) {
    struct Case {
        ShapeId id;
        std::vector<std::string> picture;
    };
    const Case cases[] = {
        {ShapeId::R1, {"X"}},
        {ShapeId::H2, {"XX"}},
        {ShapeId::V2, {"X", "X"}},
        {ShapeId::H3, {"XXX"}},
        {ShapeId::V3, {"X", "X", "X"}},
        {ShapeId::L3LU, {".X", "XX"}},
        {ShapeId::L3LB, {"XX", ".X"}},
        {ShapeId::L3RU, {"X.", "XX"}},
        {ShapeId::L3RB, {"XX", "X."}},
        {ShapeId::H4, {"XXXX"}},
        {ShapeId::V4, {"X", "X", "X", "X"}},
        {ShapeId::R4, {"XX", "XX"}},
        {ShapeId::H5, {"XXXXX"}},
        {ShapeId::V5, {"X", "X", "X", "X", "X"}},
        {ShapeId::L5LU, {"XXX", "..X", "..X"}},
        {ShapeId::L5LB, {"..X", "..X", "XXX"}},
        {ShapeId::L5RB, {"XXX", "X..", "X.."}},
        {ShapeId::L5RU, {"X..", "X..", "XXX"}},
        {ShapeId::R9, {"XXX", "XXX", "XXX"}},
    };
    // Must stop the test on a mismatch, because the loop below uses one index for both this list
    // and kShapes.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(rules::kShapeCount));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const rules::Shape& s = rules::kShapes[i];
        SCOPED_TRACE(std::string(s.name));
        EXPECT_EQ(s.id, cases[i].id);
        const Board drawn = Drawn(cases[i].picture);
        EXPECT_EQ(s.height, drawn.rows);
        EXPECT_EQ(s.width, drawn.cols);
        EXPECT_EQ(s.count, drawn.Count());
        // Row 0 is the bottom one and bit 0 the left column, so L3LU gives 0b11, then 0b10. Rows
        // above the shape's height must be zero.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(s.rows[static_cast<size_t>(k)],
                      k < drawn.rows ? drawn.bits[static_cast<size_t>(k)] : 0u)
                << k;
        EXPECT_EQ(rules::ShapeIndex(s.id), static_cast<int>(i));
    }
    // Numbers that are no shape's id must give -1, not some table index.
    EXPECT_EQ(rules::ShapeIndex(0), -1);
    EXPECT_EQ(rules::ShapeIndex(3), -1);
    EXPECT_EQ(rules::ShapeIndex(1 << 19), -1);
}

// The fit search written out cell by cell, top-anchored as the board's search is described.
std::optional<Pos> LiteralFit(const Board& b, const rules::Shape& s, std::optional<Pos> skip) {
    // The highest place wins, then the leftmost; callers compare exact positions, so this order
    // matters as much as the fit itself.
    for (int top = b.rows - 1; top >= 0; --top) {
        for (int col = 0; col < b.cols; ++col) {
            bool fits = true;
            for (int k = s.height - 1; k >= 0 && fits; --k) {
                // Shape row k counts from the bottom, so the last one lies on `top` and row 0 lies
                // height - 1 lower: with top 9 and height 3, rows 9, 8 and 7.
                const int gr = top - (s.height - 1 - k);
                for (int l = 0; l < s.width && fits; ++l)
                    fits = gr >= 0 && col + l < b.cols &&
                           !((s.rows[static_cast<size_t>(k)] >> l & 1) && b.Get(gr, col + l));
            }
            // Only this exact position is passed over; another place overlapping it may still be
            // returned.
            const Pos at{top - (s.height - 1), col};
            if (fits && !(skip && *skip == at)) return at;
        }
    }
    return std::nullopt;
}

TEST(RulesBoardTest, FitSearchAgreesWithTheCellByCellSearchOnEveryBoardSize) {
    // The fixed seed gives the same boards on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    const std::pair<int, int> sizes[] = {{10, 10}, {8, 10},  {10, 8}, {3, 5}, {1, 1},
                                         {2, 9},   {32, 32}, {5, 32}, {32, 3}};
    for (int round = 0; round < 240; ++round) {
        const auto [rows, cols] = sizes[static_cast<size_t>(round) % std::size(sizes)];
        Board b = Board::Empty(rows, cols);
        // Density 0 leaves the board empty, and 3 fills about three cells in four.
        const unsigned density = rng() % 4;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                b.Set(r, c, rng() % 4 < density);
        // Built only after the board is filled, and the board stays unchanged while the table is
        // in use.
        const rules::FitTable table(b);  // one for every shape
        for (int i = 0; i < rules::kShapeCount; ++i) {
            const rules::Shape& s = rules::kShapes[static_cast<size_t>(i)];
            const auto first = LiteralFit(b, s, std::nullopt);
            ASSERT_EQ(rules::FindFit(b, s), first) << rows << "x" << cols << " " << s.name;
            ASSERT_EQ(rules::FindFit(table, i), first) << rows << "x" << cols << " " << s.name;
            // Without a first place there is nothing to check or to skip.
            if (!first) continue;
            ASSERT_TRUE(rules::Fits(b, s, *first));
            // Skipping the first place must yield the next one in search order, or nothing if it
            // was the only one.
            ASSERT_EQ(rules::FindFit(b, s, first), LiteralFit(b, s, first)) << s.name;
            ASSERT_EQ(rules::FindFit(table, i, first), LiteralFit(b, s, first)) << s.name;
        }
    }
}

TEST(RulesBoardTest, FitCasesAtTheEdges) {
    const auto& R9 = rules::ShapeOf(ShapeId::R9);
    const auto& H3 = rules::ShapeOf(ShapeId::H3);
    const auto& H4 = rules::ShapeOf(ShapeId::H4);
    const auto& L5LU = rules::ShapeOf(ShapeId::L5LU);
    const auto& R1 = rules::ShapeOf(ShapeId::R1);
    const auto& L5LB = rules::ShapeOf(ShapeId::L5LB);
    struct Case {
        const char* what;
        Board board;
        const rules::Shape* shape;
        std::optional<Pos> skip;
        std::optional<Pos> want;
    };
    // On the ten-wide boards with seven cells filled, columns 7 to 9 are free: H3 just fits at {2,
    // 7}, but H4 would need column 10 and drops to row 1.
    const Case cases[] = {
        {"empty board: top-left", Board::Empty(10, 10), &R9, std::nullopt, Pos{7, 0}},
        {"right end of the top row", Drawn({"XXXXXXX...", "..........", ".........."}), &H3, std::nullopt,
         Pos{2, 7}},
        {"too long for the top row: the row below", Drawn({"XXXXXXX...", "..........", ".........."}), &H4,
         std::nullopt, Pos{1, 0}},
        {"the whole box must be inside", Drawn({"X.", "X.", ".."}), &L5LU, std::nullopt, std::nullopt},
        {"only place skipped", Drawn({"X.X"}), &R1, Pos{0, 1}, std::nullopt},
        {"full board", rulestest::FullBut(4, 4, {}), &R1, std::nullopt, std::nullopt},
        {"the box's empty corner may lie on a cell", Drawn({"XX.", "XX.", "..."}), &L5LB, std::nullopt,
         Pos{0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rules::FindFit(c.board, *c.shape, c.skip), c.want);
    }
}

TEST(RulesBoardTest, FullLinesAndTheirClearing) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        Lines lines;
        std::vector<std::string> after;
    };
    // Lines holds the row mask, then the column mask. In the crossing case the full row is second
    // from the top of four, so bit 2, and the column is the leftmost, bit 0. Cells outside the
    // cleared lines stay where they are; nothing falls.
    const Case cases[] = {
        {"none", {"X..", ".X.", "..X"}, {0, 0}, {"X..", ".X.", "..X"}},
        {"a row", {"...", "XXX", "X.."}, {0b010, 0}, {"...", "...", "X.."}},
        {"a column", {".X.", ".XX", ".X."}, {0, 0b010}, {"...", "..X", "..."}},
        {"a row and a column cross",
         {"X...", "XXXX", "X.X.", "X..X"},
         {0b0100, 0b0001},
         {"....", "....", "..X.", "...X"}},
        {"everything", {"XX", "XX"}, {0b11, 0b11}, {"..", ".."}},
        {"a wide board", {"XXXXXXXXXXXX", "X..........."}, {0b10, 0b1}, {"............", "............"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b = Drawn(c.before);
        EXPECT_EQ(rules::FullLines(b), c.lines);
        // Clears the expected lines rather than the found ones, so a wrong FullLines result can't
        // carry over into the check of Clear.
        rules::Clear(b, c.lines);
        EXPECT_EQ(b, Drawn(c.after));
        EXPECT_TRUE(rules::FullLines(b).Empty());
    }
}

TEST(RulesBoardTest, PlacingMarksExactlyTheShapesCells) {
    Board b = Board::Empty(6, 7);
    const auto& L3LU = rules::ShapeOf(ShapeId::L3LU);
    // The box covers columns 5 and 6, the last two of seven, and rows 2 and 3. One column further
    // right needs column 7; starting at row 5 needs row 6, and both are outside.
    ASSERT_TRUE(rules::Fits(b, L3LU, {2, 5}));
    EXPECT_FALSE(rules::Fits(b, L3LU, {2, 6})) << "off the right edge";
    EXPECT_FALSE(rules::Fits(b, L3LU, {5, 0})) << "off the top";
    EXPECT_FALSE(rules::Fits(b, L3LU, {-1, 0}));
    // Returns the number of cells placed, three here, not the four of the box.
    EXPECT_EQ(rules::Place(b, L3LU, {2, 5}), 3);
    EXPECT_EQ(b, Drawn({".......", ".......", "......X", ".....XX", ".......", "......."}));
    EXPECT_FALSE(rules::Fits(b, L3LU, {2, 5}));
    EXPECT_TRUE(rules::Fits(b, rules::ShapeOf(ShapeId::R1), {3, 5})) << "the shape's empty corner";
    // Sizes are refused by exception: zero rows is too few and 33 columns too many, while 32 is
    // accepted, as the fit search test shows.
    EXPECT_THROW(Board::Empty(0, 10), std::invalid_argument);
    EXPECT_THROW(Board::Empty(10, 33), std::invalid_argument);
}

}  // namespace
