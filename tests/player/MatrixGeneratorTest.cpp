/*
 * Checks how three pieces are chosen for a deal: by weights that depend on the score, from a queue
 * of fixed shapes, or to fit the holes of a board. The tests share one MatrixGenerator instance,
 * so a test that draws by score first assigns weightScoreMap. Score bands become a weight map, a
 * draw picks one shape from it, and a deal returns three pointers to shape records. Seeded runs
 * are compared with the rules core, and saved random states must resume the same sequence.
 */
#include "player/MatrixGenerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <random>

#include "engine/Log.h"
#include "engine/Random.h"
#include "player/ChestConfigModel.h"
#include "player/GameConfig.h"
#include "player/MatrixHelper.h"
#include "rules/Generator.h"

namespace {

using Pairs = std::vector<std::array<int, 2>>;

// Returns the address of the helper's own record, so comparing two results compares identity, not
// contents. The generator must hand out these same records for the comparisons with Three() to
// hold.
const MatrixData* Shape(MatrixType t) {
    return &MatrixHelper::Instance().GetMatrix(t);
}

MatrixGenerator::Matrixs Three(MatrixType a, MatrixType b, MatrixType c) {
    return {Shape(a), Shape(b), Shape(c)};
}

// Joins the shape names with single spaces, such as "R4 R1 R1", so a failed comparison shows
// readable names instead of addresses.
std::string Names(const MatrixGenerator::Matrixs& m) {
    std::string out;
    for (const MatrixData* d : m)
        out += std::string(out.empty() ? "" : " ") + std::string(MatrixTypeName(d->id));
    return out;
}

// Each pair is a weight and the highest score it applies to, with the limit included: R1 weighs 10
// at 100 and 5 at 101. A weight of -1 makes its band pass to the next one, so V2 at 150 takes the
// 4 of the band up to 300. Above the last limit the last band stays in force, and negative scores
// fall into the first usable one.
TEST(MatrixGeneratorTest, WeightAtAScoreIsTheFirstBandReachingIt) {
    auto& g = MatrixGenerator::Instance();
    g.weightScoreMap = {{MatrixType::R1, {{10, 100}, {5, 1000}, {1, 2000}}, ""},
                        {MatrixType::H2, {{-1, 100}, {7, 200}}, ""},
                        {MatrixType::V2, {{3, 100}, {-1, 200}, {4, 300}}, ""}};
    struct Case {
        int score;
        int r1, h2, v2;
    };
    const Case cases[] = {
        {0, 10, 7, 3},  {100, 10, 7, 3}, {101, 5, 7, 4},  {150, 5, 7, 4},
        {201, 5, 7, 4}, {300, 5, 7, 4},  {5000, 1, 7, 4}, {-50, 10, 7, 3},
    };
    for (const Case& c : cases) {
        const auto map = g.GetWeightMapByScore(c.score);
        const MatrixGenerator::WeightMap expected = {
            {MatrixType::R1, c.r1}, {MatrixType::H2, c.h2}, {MatrixType::V2, c.v2}};
        EXPECT_EQ(map, expected) << "score " << c.score;
    }
}

// A row without pairs or with an unknown shape is left out, and of two rows for one shape the
// first counts. Rows with negative weights stay in the map with weight 0, so they are present but
// cannot be drawn.
TEST(MatrixGeneratorTest, BadRowsAreSkippedAndNegativeWeightsCountAsZero) {
    auto& g = MatrixGenerator::Instance();
    g.weightScoreMap = {{MatrixType::R1, {}, "no pairs"},
                        {MatrixType::H2, {{5, 100}}, "first"},
                        {MatrixType::H2, {{9, 100}}, "second"},
                        {MatrixType::V2, {{-7, 100}}, ""},
                        {MatrixType::H3, {{-1, 100}, {-1, 200}}, "only the last-pair marker"},
                        {static_cast<MatrixType>(3), {{1, 100}}, "no shape"}};
    const MatrixGenerator::WeightMap expected = {
        {MatrixType::H2, 5}, {MatrixType::V2, 0}, {MatrixType::H3, 0}};
    EXPECT_EQ(g.GetWeightMapByScore(0), expected);
}

// H2 holds the entire sum of 3, so whatever the random number is, no other shape may come out.
TEST(MatrixGeneratorTest, ZeroWeightsAreNeverDrawn) {
    engine::Random::InitState(7);
    const auto& g = MatrixGenerator::Instance();
    const MatrixGenerator::WeightMap map = {{MatrixType::R1, 0}, {MatrixType::H2, 3}, {MatrixType::V2, 0}};
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(g.SelectFromWeigetMap(map), MatrixType::H2);
}

// With an empty map, or one whose weights are zero or negative, there is no sum to draw from, and
// R1 is the fallback. The same holds for a whole deal without weight rows: the three slots get R1
// each.
TEST(MatrixGeneratorTest, NothingToDrawGivesASingleCell) {
    const auto& g = MatrixGenerator::Instance();
    EXPECT_EQ(g.SelectFromWeigetMap({}), MatrixType::R1);
    EXPECT_EQ(g.SelectFromWeigetMap({{MatrixType::R9, 0}, {MatrixType::H5, -3}}), MatrixType::R1);

    auto& gen = MatrixGenerator::Instance();
    gen.weightScoreMap.clear();
    EXPECT_EQ(gen.GetMatrixs(0), Three(MatrixType::R1, MatrixType::R1, MatrixType::R1));
}

// The weights 1, 2 and 7 add up to 10, so 20000 draws should give about 2000, 4000 and 14000. The
// tolerance of 300 is more than four standard deviations even for the widest of the three, and the
// fixed seed makes the result repeatable.
TEST(MatrixGeneratorTest, DrawsFollowTheWeights) {
    engine::Random::InitState(20240601);
    const auto& g = MatrixGenerator::Instance();
    const MatrixGenerator::WeightMap map = {{MatrixType::R1, 1}, {MatrixType::H2, 2}, {MatrixType::V2, 7}};
    std::map<MatrixType, int> counts;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i)
        ++counts[g.SelectFromWeigetMap(map)];
    EXPECT_NEAR(counts[MatrixType::R1], kDraws * 0.1, kDraws * 0.015);
    EXPECT_NEAR(counts[MatrixType::H2], kDraws * 0.2, kDraws * 0.015);
    EXPECT_NEAR(counts[MatrixType::V2], kDraws * 0.7, kDraws * 0.015);

    // Weights whose sum passes the int range still draw both shapes about equally.
    const int big = std::numeric_limits<int>::max();
    const MatrixGenerator::WeightMap huge = {{MatrixType::R9, big}, {MatrixType::R4, big}};
    int r9 = 0;
    for (int i = 0; i < 2000; ++i)
        r9 += g.SelectFromWeigetMap(huge) == MatrixType::R9;
    EXPECT_NEAR(r9, 1000, 100);
}

// At each of the two scores one shape has weight 1 and the other 0, so the outcome does not depend
// on the seed. Score 50 lies in the first band and 500 in the second, which swaps the two weights.
TEST(MatrixGeneratorTest, GetMatrixsDrawsThreeFromTheSharedRecords) {
    engine::Random::InitState(1);
    auto& g = MatrixGenerator::Instance();
    g.weightScoreMap = {{MatrixType::R9, {{0, 100}, {1, 1000}}, ""},
                        {MatrixType::L5LU, {{1, 100}, {0, 1000}}, ""}};
    EXPECT_EQ(g.GetMatrixs(50), Three(MatrixType::L5LU, MatrixType::L5LU, MatrixType::L5LU));
    EXPECT_EQ(g.GetMatrixs(500), Three(MatrixType::R9, MatrixType::R9, MatrixType::R9));
}

TEST(MatrixGeneratorTest, QueuedShapesComeFirstAsTheQueueShrinks) {
    auto& g = MatrixGenerator::Instance();
    // R4 is the only shape that can be drawn, so any R4 in a result marks a slot that was not
    // served from the queue.
    g.weightScoreMap = {{MatrixType::R4, {{1, 100}}, ""}};
    const MatrixType three[] = {MatrixType::H5, MatrixType::V5, MatrixType::L3LB};
    g.SetGenerateSequence(three);
    // Slot i takes a queued shape only while more than i remain: the third stays queued.
    EXPECT_EQ(g.GetMatrixs(0), Three(MatrixType::H5, MatrixType::V5, MatrixType::R4));
    EXPECT_EQ(g.GetMatrixs(0), Three(MatrixType::L3LB, MatrixType::R4, MatrixType::R4));
    EXPECT_EQ(g.GetMatrixs(0), Three(MatrixType::R4, MatrixType::R4, MatrixType::R4));

    // With two queued shapes, slot 0 takes H5 and leaves one. Slot 1 needs more than one, so it
    // draws R4, and V5 waits for the next deal.
    const MatrixType two[] = {MatrixType::H5, MatrixType::V5};
    g.SetGenerateSequence(two);
    EXPECT_EQ(g.GetMatrixs(0), Three(MatrixType::H5, MatrixType::R4, MatrixType::R4));
    ASSERT_TRUE(g.generateSequence);
    EXPECT_EQ(*g.generateSequence, std::deque<MatrixType>{MatrixType::V5});

    // Ids without a shape are dropped when the queue is set. The V5 left from before is gone too,
    // so a new sequence replaces the old one and does not append to it.
    const MatrixType bad[] = {static_cast<MatrixType>(0), MatrixType::R9, static_cast<MatrixType>(12)};
    g.SetGenerateSequence(bad);
    EXPECT_EQ(*g.generateSequence, std::deque<MatrixType>{MatrixType::R9});
}

// A full 10 x 10 board with the given cells empty.
IntGrid FullBoardExcept(std::initializer_list<std::pair<int, int>> holes) {
    // A cell of 1 is occupied and 0 is empty, so the board starts full and the listed cells are
    // opened.
    IntGrid board(10, 10, 1);
    for (auto [r, c] : holes)
        board(r, c) = 0;
    return board;
}

// The result lists up to three distinct shapes by falling size and fills the remaining slots with
// R1. In the case with four holes the sizes are 9, 4, 3 and 2, so V2 drops out. Two separate R4
// holes yield a single R4, because a repeated shape is not listed twice.
TEST(MatrixGeneratorTest, FitShapesFollowTheHoles) {
    struct Case {
        const char* what;
        IntGrid board;
        const char* expected;
    };
    const Case cases[] = {
        {"a 2 x 2 hole", FullBoardExcept({{4, 4}, {4, 5}, {5, 4}, {5, 5}}), "R4 R1 R1"},
        {"a single cell gets nothing of its own", FullBoardExcept({{3, 7}}), "R1 R1 R1"},
        {"a vertical 1 x 3 hole", FullBoardExcept({{2, 0}, {3, 0}, {4, 0}}), "V3 R1 R1"},
        {"a horizontal 1 x 3 hole misses the exact fit", FullBoardExcept({{6, 2}, {6, 3}, {6, 4}}),
         "H2 R1 R1"},
        {"an L-shaped hole", FullBoardExcept({{5, 0}, {5, 1}, {4, 0}}), "L3RB R1 R1"},
        {"a full board", IntGrid(10, 10, 1), "R1 R1 R1"},
        {"an empty board: every row is skipped", IntGrid(10, 10), "R1 R1 R1"},
        {"repeats are dropped",
         FullBoardExcept({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {7, 7}, {7, 8}, {8, 7}, {8, 8}}), "R4 R1 R1"},
        {"the three largest, largest first",
         FullBoardExcept({{0, 0},
                          {1, 0},  // V2
                          {0, 3},
                          {1, 3},
                          {2, 3},  // V3
                          {5, 5},
                          {5, 6},
                          {6, 5},
                          {6, 6},  // R4
                          {7, 0},
                          {7, 1},
                          {7, 2},
                          {8, 0},
                          {8, 1},
                          {8, 2},
                          {9, 0},
                          {9, 1},
                          {9, 2}}),  // R9
         "R9 R4 V3"},
        // Row 5 holds two holes; only the first from the left is looked at, so the 1 x 5 goes unseen.
        {"one region per row", FullBoardExcept({{5, 0}, {5, 1}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}}),
         "R1 R1 R1"},
        // The box keeps the occupied cell in the middle of a ring: no R9, the largest corner instead.
        {"a ring around an occupied cell",
         FullBoardExcept({{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 4}, {4, 2}, {4, 3}, {4, 4}}), "L5RB R1 R1"},
    };
    auto& g = MatrixGenerator::Instance();
    for (const Case& c : cases)
        EXPECT_EQ(Names(g.GetFitMatrixs(c.board)), c.expected) << c.what;
}

// The fill as a recursion, the order the generator's fill must keep.
void RecursiveFill(const IntGrid& m, IntGrid& seen, int x, int y, int value,
                   std::vector<std::pair<int, int>>& out) {
    // A cell is marked as seen before its value is checked, so cells of another value are also
    // visited just once and the recursion must end.
    if (!m.Contains(x, y) || seen(x, y) == 1) return;
    seen(x, y) = 1;
    if (m(x, y) != value) return;
    out.emplace_back(x, y);
    // The order of these four calls decides the order of the output: previous row, next row,
    // previous column, next column. The results are compared as sequences, so swapping two calls
    // would make the comparison fail even though the same cells are found.
    RecursiveFill(m, seen, x - 1, y, value, out);
    RecursiveFill(m, seen, x + 1, y, value, out);
    RecursiveFill(m, seen, x, y - 1, value, out);
    RecursiveFill(m, seen, x, y + 1, value, out);
}

// From the centre of an open 3 x 3 grid the fill goes up to (0, 1), left to (0, 0), then down the
// left column and around through the bottom row to the right column. It follows one path as deep
// as it can before returning, unlike a fill that spreads in rings.
TEST(MatrixGeneratorTest, FindShapeVisitsTheRegionInFillOrder) {
    auto& g = MatrixGenerator::Instance();
    const IntGrid open(3, 3);
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {2, 0},
                                                       {2, 1}, {2, 2}, {1, 2}, {0, 2}};
    EXPECT_EQ(g.FindShape(open, 1, 1, 0), expected);
    // Row 3 is outside the grid, and in the second call the start cell holds 0 while 1 is asked
    // for. Both give an empty region.
    EXPECT_TRUE(g.FindShape(open, 3, 0, 0).empty());
    EXPECT_TRUE(g.FindShape(open, 0, 0, 1).empty());

    // The fixed seed gives the same boards on every run, as std::mt19937 is fully specified. About
    // a third of the cells are occupied. The board has 7 rows and 9 columns, so mixing up the two
    // indices would show.
    std::mt19937 rng(5);
    for (int round = 0; round < 50; ++round) {
        IntGrid board(7, 9);
        for (int r = 0; r < board.rows(); ++r)
            for (int c = 0; c < board.cols(); ++c)
                board(r, c) = static_cast<int>(rng() % 3 == 0);
        // The start may land on an occupied cell; then both fills have to return nothing.
        const int x = static_cast<int>(rng() % 7), y = static_cast<int>(rng() % 9);
        IntGrid seen(7, 9);
        std::vector<std::pair<int, int>> reference;
        RecursiveFill(board, seen, x, y, 0, reference);
        EXPECT_EQ(g.FindShape(board, x, y, 0), reference) << round;
    }
}

}  // namespace

namespace {

// The generator deals what the rules core deals from the same seed and weights, so a seeded game
// and a replay with the core agree piece by piece.
TEST(MatrixGeneratorTest, ASeedDealsWhatTheRulesCoreDeals) {
    // The two bands are crossed during the run: scores rise by 30 per deal, so deals 0 and 1 use
    // the limit of 50, deals 2 to 33 the limit of 1000, and from deal 34 at score 1020 the last
    // weight stays in force.
    auto& g = MatrixGenerator::Instance();
    g.weightScoreMap = {{MatrixType::R9, {{8, 50}, {2, 1000}}, ""},
                        {MatrixType::L3LU, {{3, 50}, {6, 1000}}, ""},
                        {MatrixType::H5, {{1, 1000}}, ""},
                        {MatrixType::R1, {{1, 1000}}, ""}};
    IntGrid board(10, 10);
    rules::Board core = rules::Board::Empty(10, 10);
    // Both boards get the same pattern, with six occupied and four empty cells in each row, so
    // neither side meets a completely full or empty row.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            if ((r * 7 + c * 3) % 5 < 3) {
                board(r, c) = 1;
                core.Set(r, c, true);
            }
    // Both streams must start from the same seed directly before the first deal; one extra draw on
    // either side would shift the pieces that follow.
    g.Seed(77);
    rules::Random random(77);
    const auto rows = GameConfig::RulesWeights(g.weightScoreMap);
    for (int deal = 0; deal < 40; ++deal) {
        const int score = deal * 30;
        const MatrixGenerator::Matrixs dealt = g.Deal(board, score, 200);
        const rules::Pieces want = rules::Deal(core, rows, score, {true, 200}, random);
        for (size_t i = 0; i < 3; ++i)
            ASSERT_EQ(static_cast<int>(dealt[i]->id), static_cast<int>(want[i])) << deal;
    }
    // Equal states at the end also reveal a surplus draw that happened not to change any piece.
    EXPECT_EQ(g.GetRandomState(), random.GetState());

    // Pinned for seed 7 on an empty board: a change of the generator or its random source shows here.
    g.Seed(7);
    std::string names;
    for (int deal = 0; deal < 4; ++deal)
        names += Names(g.Deal(IntGrid(10, 10), 0, 200)) + "/";
    EXPECT_EQ(names, "R9 R9 H5/R9 R9 L3LU/R9 R1 R9/R1 R9 R9/");
}

// A saved state is enough to repeat the draws that followed it. Four shapes with equal weights
// make it practically impossible for ten deals to agree by chance.
TEST(MatrixGeneratorTest, TheRandomStatesArePlainIntegersThatResumeTheDraws) {
    auto& g = MatrixGenerator::Instance();
    g.weightScoreMap = {{MatrixType::R1, {{1, 100}}, ""},
                        {MatrixType::H2, {{1, 100}}, ""},
                        {MatrixType::V5, {{1, 100}}, ""},
                        {MatrixType::R9, {{1, 100}}, ""}};
    g.Seed(3);
    // The state is taken before the first draw, so restoring it replays the sequence from
    // first[0].
    const rules::Random::State saved = g.GetRandomState();
    std::vector<std::string> first;
    for (int i = 0; i < 10; ++i)
        first.push_back(Names(g.GetMatrixs(0)));
    // Seeding with another value moves the generator away first, so the match below can come only
    // from the restored state.
    g.Seed(99);
    g.SetRandomState(saved);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Names(g.GetMatrixs(0)), first[static_cast<size_t>(i)]) << i;

    // The chests draw from a stream of their own: the pieces never depend on them.
    g.SetRandomState(saved);
    const rules::Random::State chests = g.GetChestRandomState();
    // Two alternatives of equal weight leave a real choice, so the rewards have to use random
    // numbers.
    const Json alternatives = Json::parse(R"([{"id": 1, "weight": 1}, {"id": 2, "weight": 1}])");
    for (int i = 0; i < 25; ++i)
        ChestConfigModel::GetRandomReward(alternatives);
    // The chest stream has moved while the piece stream has not, which shows that the 25 rewards
    // used the chest stream alone.
    EXPECT_NE(g.GetChestRandomState(), chests);
    EXPECT_EQ(g.GetRandomState(), saved);
    EXPECT_EQ(Names(g.GetMatrixs(0)), first[0]);
    g.SetChestRandomState(chests);
    EXPECT_EQ(g.GetChestRandomState(), chests);
}

}  // namespace
