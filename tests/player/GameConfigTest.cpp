/*
 * The game's configuration is parsed, written and checked: a weight table that gives each shape
 * its bands, and a table of line bonuses whose rows count by position. Small handwritten texts
 * show which spellings of a shape are accepted and how damaged rows are treated. The packaged file
 * is then parsed the same way, and its weights are handed to MatrixGenerator to see what they
 * yield at several scores.
 */
#include "player/GameConfig.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/Log.h"
#include "player/MatrixGenerator.h"
#include "support/LogCapture.h"
#include "support/ModelFixture.h"
#include "util/ResourceManager.h"

namespace {

TEST(GameConfigTest, ReadsShapesByValueOrNameAndTheBonusTable) {
    // A shape may be given as a number, a name or a number written as text: 2048 gives R4, "L5RB"
    // itself and "16" gives V3. The weight 1.9 is cut to 1, and the second bonus row, which has no
    // num, reads it as 0.
    auto config = GameConfig::Parse(R"({
        "scoreArr": [{"num": 1, "baseScore": 10, "extraScore": 0}, {"extraScore": 5, "baseScore": 20}],
        "weightMap": [
            {"id": 2048, "weight": [[10, 100], [5, 1000]], "desc": "square"},
            {"id": "L5RB", "weight": [[3, 50]]},
            {"id": "16", "weight": [[1.9, 7]]}
        ]})");
    ASSERT_TRUE(config);
    ASSERT_EQ(config->weightMap.size(), 3u);
    EXPECT_EQ(config->weightMap[0].id, MatrixType::R4);
    EXPECT_EQ(config->weightMap[0].weight, (std::vector<std::array<int, 2>>{{10, 100}, {5, 1000}}));
    EXPECT_EQ(config->weightMap[0].desc, "square");
    EXPECT_EQ(config->weightMap[1].id, MatrixType::L5RB);
    EXPECT_EQ(config->weightMap[1].desc, "");
    EXPECT_EQ(config->weightMap[2].id, MatrixType::V3);
    EXPECT_EQ(config->weightMap[2].weight, (std::vector<std::array<int, 2>>{{1, 7}}));
    ASSERT_EQ(config->scoreArr.size(), 2u);
    EXPECT_EQ(config->scoreArr[1].num, 0);
    EXPECT_EQ(config->scoreArr[1].baseScore, 20);
    EXPECT_EQ(config->scoreArr[1].extraScore, 5);
}

TEST(GameConfigTest, WritesNumericIdsInTheGivenForm) {
    GameConfig config;
    // The negative weight is deliberate: it must be written and read back as it is, not raised to
    // 0.
    config.weightMap.push_back({MatrixType::L3RU, {{4, 100}, {-1, 200}}, "corner"});
    config.scoreArr.push_back({1, 10, 0});
    EXPECT_EQ(config.ToJsonText(), R"({"weightMap":[{"id":128,"weight":[[4,100],[-1,200]],"desc":"corner"}],)"
                                   R"("scoreArr":[{"num":1,"baseScore":10,"extraScore":0}]})");
    auto again = GameConfig::Parse(config.ToJsonText());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ToJsonText(), config.ToJsonText());
}

TEST(GameConfigTest, DamagedRowsAreDroppedOrReadAsZero) {
    // The first three rows name no shape and are dropped. In the row with id 1, [7] is too short,
    // "x" is no pair and [3, "y"] has no second number, while [4, 20, 99] loses its extra value,
    // leaving {2, 10} and {4, 20}. The row with id 2 stays with an empty list, since its shape is
    // still valid.
    auto config = GameConfig::Parse(R"({
        "weightMap": [
            {"id": 3, "weight": [[1, 1]]},
            {"id": "X9", "weight": [[1, 1]]},
            "not a row",
            {"id": 1, "weight": [[7], [2, 10], "x", [3, "y"], [4, 20, 99]]},
            {"id": 2, "weight": "none"}
        ],
        "scoreArr": [7, {"baseScore": "12"}]})");
    ASSERT_TRUE(config);
    ASSERT_EQ(config->weightMap.size(), 2u);
    EXPECT_EQ(config->weightMap[0].id, MatrixType::R1);
    EXPECT_EQ(config->weightMap[0].weight, (std::vector<std::array<int, 2>>{{2, 10}, {4, 20}}));
    EXPECT_EQ(config->weightMap[1].id, MatrixType::H2);
    EXPECT_TRUE(config->weightMap[1].weight.empty());
    ASSERT_EQ(config->scoreArr.size(), 2u);  // positions matter: the damaged row stays as zeros
    EXPECT_EQ(config->scoreArr[0].baseScore, 0);
    EXPECT_EQ(config->scoreArr[1].baseScore, 12);

    // Only an object is a configuration; an empty one is accepted and gives empty tables.
    for (const char* text : {"", "[]", "12", "{", "\"weightMap\""})
        EXPECT_FALSE(GameConfig::Parse(text)) << text;
    auto empty = GameConfig::Parse("{}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->weightMap.empty());
}

// The packaged configuration: every shape once, bands ascending, never a dead start, bonuses rising.
class PackagedGameConfigTest : public testsupport::ModelTest {};

TEST_F(PackagedGameConfigTest, CoversEveryShapeAndRewardsMoreLinesMore) {
    UsePackagedAssets();
    auto text = ResourceManager::LoadText("Configs/GameConfig");
    ASSERT_TRUE(text);
    auto config = GameConfig::Parse(*text);
    ASSERT_TRUE(config);
    std::set<MatrixType> shapes;
    for (const Weight& row : config->weightMap) {
        // insert reports false for a shape already in the set, so a repeated row fails here by
        // name. Together with the size check below, this means 19 different shapes.
        EXPECT_TRUE(shapes.insert(row.id).second) << MatrixTypeName(row.id);
        ASSERT_FALSE(row.weight.empty());
        // Compares the second number of neighbouring bands, starting at the second band. Equal
        // bounds fail as well, because the order must be strict.
        for (size_t i = 1; i < row.weight.size(); ++i)
            EXPECT_LT(row.weight[i - 1][1], row.weight[i][1]) << MatrixTypeName(row.id);
    }
    EXPECT_EQ(shapes.size(), 19u);

    auto& generator = MatrixGenerator::Instance();
    // The table is put straight into the shared generator, so the weights below come from the
    // packaged rows. It must be assigned before the first GetWeightMapByScore call.
    generator.weightScoreMap = config->weightMap;
    for (int score : {0, 100, 101, 500, 1500, 100000}) {
        for (const auto& [id, weight] : generator.GetWeightMapByScore(score)) {
            // These three shapes must keep a positive weight at every score tried, so there is
            // always something to draw. The others may fall to 0 but not below it.
            if (id == MatrixType::R1 || id == MatrixType::H2 || id == MatrixType::V2) {
                EXPECT_GT(weight, 0) << score;
            }
            EXPECT_GE(weight, 0);
        }
    }

    ASSERT_EQ(config->scoreArr.size(), 6u);  // a 3 x 3 piece can complete 3 rows and 3 columns
    // Starting from 0 makes the first bonus positive too. Base and extra are compared as a sum, so
    // a row with 10 + 0 may be followed by 20 + 5, but not by 5 + 5.
    int previous = 0;
    for (const ScoreRange& row : config->scoreArr) {
        const int bonus = row.baseScore + row.extraScore;
        EXPECT_GT(bonus, previous);
        previous = bonus;
    }
}

}  // namespace
