#include "rules/Generator.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "RulesTestSupport.h"

namespace {

using rules::Pieces;
using rules::ShapeId;
using rules::WeightRow;
using rulestest::Drawn;
using rulestest::FullBut;

int WeightOf(const rules::WeightMap& m, ShapeId id) {
    for (int i = 0; i < m.size; ++i)
        if (m.entries[static_cast<size_t>(i)].shape == id) return m.entries[static_cast<size_t>(i)].weight;
    return -100;  // not in the map
}

TEST(RulesGeneratorTest, WeightsByScoreBand) {
    const std::vector<WeightRow> rows = {
        {ShapeId::R1, {{10, 100}, {5, 1000}, {1, 2000}}},
        {ShapeId::H2, {{-1, 100}, {7, 1000}}},  // -1: the last pair's weight
        {ShapeId::V2, {{-3, 100}}},             // negative: 0, kept in the map
        {ShapeId::R1, {{99, 100}}},             // a second row for a shape: the first counts
        {ShapeId::H3, {}},                      // no pairs: not drawable
        {static_cast<ShapeId>(3), {{5, 5}}},    // no shape
    };
    struct Case {
        int score, r1, h2, v2;
    };
    const Case cases[] = {{0, 10, 7, 0}, {100, 10, 7, 0}, {101, 5, 7, 0}, {1000, 5, 7, 0}, {5000, 1, 7, 0}};
    for (const Case& c : cases) {
        const rules::WeightMap m = rules::WeightsAt(rows, c.score);
        ASSERT_EQ(m.size, 3) << c.score;
        EXPECT_EQ(m.entries[0].shape, ShapeId::R1) << "row order";
        EXPECT_EQ(WeightOf(m, ShapeId::R1), c.r1) << c.score;
        EXPECT_EQ(WeightOf(m, ShapeId::H2), c.h2) << c.score;
        EXPECT_EQ(WeightOf(m, ShapeId::V2), c.v2) << c.score;
        EXPECT_EQ(WeightOf(m, ShapeId::H3), -100);
    }
}

TEST(RulesGeneratorTest, DrawsFollowTheWeights) {
    rules::Random random(1);
    const rules::WeightMap onlyH2 = rules::WeightsAt({{ShapeId::R1, {{0, 10}}}, {ShapeId::H2, {{3, 10}}}}, 0);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(rules::Draw(onlyH2, random), ShapeId::H2);
    EXPECT_EQ(rules::Draw(rules::WeightsAt({{ShapeId::H2, {{0, 10}}}}, 0), random), ShapeId::R1)
        << "nothing drawable: a single square";
    EXPECT_EQ(rules::Draw(rules::WeightsAt({}, 0), random), ShapeId::R1);

    // 1 : 3 : 6 over many draws, and the running total walks the map in order.
    const rules::WeightMap m =
        rules::WeightsAt({{ShapeId::V2, {{1, 10}}}, {ShapeId::R9, {{3, 10}}}, {ShapeId::H5, {{6, 10}}}}, 0);
    std::map<ShapeId, int> counts;
    for (int i = 0; i < 30000; ++i)
        ++counts[rules::Draw(m, random)];
    EXPECT_NEAR(counts[ShapeId::V2], 3000, 300);
    EXPECT_NEAR(counts[ShapeId::R9], 9000, 450);
    EXPECT_NEAR(counts[ShapeId::H5], 18000, 600);
}

TEST(RulesGeneratorTest, TheRefillGuaranteeDealsUntilAPieceFits) {
    // Only single cells are free; R9 is the likelier draw by far.
    const rules::Board board = FullBut(10, 10, {{0, 0}, {5, 5}, {9, 9}});
    const std::vector<WeightRow> rows = {{ShapeId::R9, {{50, 100}}}, {ShapeId::R1, {{1, 100}}}};
    for (uint64_t seed = 0; seed < 20; ++seed) {
        rules::Random guaranteed(seed), plain(seed), reference(seed);
        const Pieces dealt = rules::Deal(board, rows, 0, {true, 200}, guaranteed);
        EXPECT_TRUE(std::find(dealt.begin(), dealt.end(), ShapeId::R1) != dealt.end()) << seed;
        // Without the guarantee: exactly one draw of three, whatever fits.
        EXPECT_EQ(rules::Deal(board, rows, 0, {false, 200}, plain), rules::DrawThree(rows, 0, reference));
        EXPECT_EQ(plain, reference);
    }
    // A board no configured shape fits gets the pieces that fit its holes.
    rules::Random random(3);
    const Pieces fallback = rules::Deal(board, {{ShapeId::R9, {{5, 100}}}}, 0, {true, 7}, random);
    EXPECT_EQ(fallback, (Pieces{ShapeId::R1, ShapeId::R1, ShapeId::R1}));
    rules::Random counted(3);
    for (int i = 0; i < 7 * 3; ++i)
        counted.Below(5);
    EXPECT_EQ(random, counted) << "seven tries of three draws, then the holes";
}

TEST(RulesGeneratorTest, TheReviveSetFitsTheHoles) {
    struct Case {
        const char* what;
        rules::Board board;
        Pieces want;
    };
    const Case cases[] = {
        {"a 2 x 2 hole",
         FullBut(10, 10, {{4, 4}, {4, 5}, {5, 4}, {5, 5}}),
         {ShapeId::R4, ShapeId::R1, ShapeId::R1}},
        {"a single cell: nothing from the region",
         FullBut(10, 10, {{3, 3}}),
         {ShapeId::R1, ShapeId::R1, ShapeId::R1}},
        {"a vertical 1 x 3",
         FullBut(10, 10, {{2, 7}, {3, 7}, {4, 7}}),
         {ShapeId::V3, ShapeId::R1, ShapeId::R1}},
        {"a horizontal 1 x 3: not the shape that fills it",
         FullBut(10, 10, {{2, 6}, {2, 7}, {2, 8}}),
         {ShapeId::H2, ShapeId::R1, ShapeId::R1}},
        {"an empty board: no region is looked at",
         rules::Board::Empty(10, 10),
         {ShapeId::R1, ShapeId::R1, ShapeId::R1}},
        {"three holes, largest first, repeats dropped",
         Drawn({"XXXXX", "X..XX", "X..XX", "XXXXX", "XX..X", "XX..X", "XXXXX", "X.XXX", "X.XXX"}),
         {ShapeId::R4, ShapeId::V2, ShapeId::R1}},
        {"an L of five and a square on an 8 x 6 board",
         Drawn({"XXXXXX", "X.XXXX", "X.XXXX", "X...XX", "XXXXXX", "XXXX..", "XXXX..", "XXXXXX"}),
         {ShapeId::L5RU, ShapeId::R4, ShapeId::R1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rules::FitHoles(c.board), c.want);
    }
}

// Cells that are neither empty nor occupied (a damaged save's other values) belong to no hole and
// are in no shape's way.
TEST(RulesGeneratorTest, OtherCellValuesAreNeitherHoleNorObstacle) {
    // An L-shaped hole of three cells whose box's fourth cell holds another value: the box is free.
    const rules::Board occupied = FullBut(4, 4, {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
    rules::Board empty = rules::Board::Empty(4, 4);
    for (auto [r, c] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}})
        empty.Set(r, c, true);
    EXPECT_EQ(rules::FitHoles(occupied, empty), (Pieces{ShapeId::R4, ShapeId::R1, ShapeId::R1}));
    // The same cell occupied is in the way.
    EXPECT_EQ(rules::FitHoles(FullBut(4, 4, {{1, 1}, {1, 2}, {2, 1}})),
              (Pieces{ShapeId::L3RU, ShapeId::R1, ShapeId::R1}));
}

}  // namespace
