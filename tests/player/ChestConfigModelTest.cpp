/*
 * Chest rates and rewards are checked by level and box index, mostly against a small document that
 * the fixture writes as the packaged asset. The model prefers text stored under its key, sets that
 * text aside when it cannot be parsed and then reads the packaged document; with neither it
 * answers nothing. Random draws are seeded so that their results repeat. The last test works
 * without the fixture and walks the shipped assets level by level.
 */
#include "player/ChestConfigModel.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "support/ModelFixture.h"

namespace {

class ChestConfigModelTest : public testsupport::ModelTest {
  protected:
    void SetUp() override {
        // Level 1 has three boxes, level 2 is present but empty, and level 3 has a box without
        // rewards. A reward is a list of groups, each a list of alternatives from which one is
        // drawn, so box 2 of level 1 yields two items.
        WriteAsset("Configs/ChestConfig", R"({
          "1": [{"rate": 0.3, "reward": [[{"id": 1, "count": 1, "weight": 1}]]},
                {"rate": "0.6", "reward": [[{"id": 2, "count": 2, "weight": 0}, {"id": 1, "count": 5, "weight": 0}]]},
                {"rate": 1.0, "reward": [[{"id": 2, "count": 1, "weight": 3}], [{"id": 1, "count": 1, "weight": 1}]]}],
          "2": [],
          "3": [{"rate": 0.5, "reward": []}]
        })");
    }
};

TEST_F(ChestConfigModelTest, ReadsRatesAndRewardsAndCopiesThePackagedDocumentIntoTheStore) {
    auto& m = ChestConfigModel::Instance();
    EXPECT_EQ(m.GetChestCount(1), 3);
    EXPECT_EQ(m.GetChestCount(2), 0);
    EXPECT_EQ(m.GetChestCount(99), 0);
    EXPECT_EQ(m.GetChestRateArray(1), (std::vector<float>{0.3f, 0.6f, 1.0f}))
        << "a rate written as text reads too";
    EXPECT_FALSE(m.GetChestRateArray(2).has_value());
    // An index past the last box gives -1, which cannot be mistaken for one of the rates.
    EXPECT_EQ(m.GetChestRate(1, 7), -1);
    auto reward = m.GetChestReward(1, 2);
    ASSERT_TRUE(reward.has_value());
    EXPECT_EQ(*reward, (std::vector<ItemInfo>{{GameItemType::TrashBin, 1}, {GameItemType::ChangeItem, 1}}));
    EXPECT_FALSE(m.GetChestReward(3, 0).has_value()) << "a chest without rewards grants nothing";
    EXPECT_FALSE(engine::PlayerPrefs::GetString(ChestConfigModel::KEY).empty());
}

TEST_F(ChestConfigModelTest, AlternativesWithoutWeightGiveTheFirst) {
    // Both alternatives weigh 0, so there is no total to draw from. Twenty rounds show that the
    // first entry is a fixed answer and not a lucky draw.
    engine::Random::InitState(3);
    for (int i = 0; i < 20; ++i) {
        auto reward = ChestConfigModel::Instance().GetChestReward(1, 1);
        ASSERT_TRUE(reward.has_value());
        EXPECT_EQ(reward->front(), (ItemInfo{GameItemType::TrashBin, 2}));
    }
}

TEST_F(ChestConfigModelTest, WeightedDrawFollowsTheWeights) {
    engine::Random::InitState(9);
    Json list = Json::parse(R"([{"id": 1, "weight": 1}, {"id": 2, "weight": 3}])");
    int second = 0;
    for (int i = 0; i < 4000; ++i)
        second += ChestConfigModel::GetRandomReward(list)->at("id").get<int>() == 2;
    // The expected share is 3 / (1 + 3) = 0.75. With 4000 draws the standard deviation is about
    // 0.007, so 0.03 leaves room for more than four of them.
    EXPECT_NEAR(second / 4000.0, 0.75, 0.03);
}

TEST_F(ChestConfigModelTest, AnUnreadableStoredDocumentIsKeptAsideAndThePackagedOneUsed) {
    engine::PlayerPrefs::SetString(ChestConfigModel::KEY, "{broken");
    EXPECT_EQ(ChestConfigModel::Instance().GetChestCount(1), 3);
    bool kept = false;
    // The match is on the start of the key, so anything may follow the suffix; rfind with position
    // 0 looks nowhere else.
    for (const auto& [key, value] : engine::PlayerPrefs::Store().values())
        kept = kept || (key.rfind(std::string(ChestConfigModel::KEY) + "_UNREADABLE", 0) == 0);
    EXPECT_TRUE(kept);
}

TEST_F(ChestConfigModelTest, NoDocumentAtAllAnswersNothing) {
    RemoveAsset("Configs/ChestConfig");
    EXPECT_EQ(ChestConfigModel::Instance().GetChestData(1, 0), nullptr);
}

TEST(ShippedChestConfigTest, EveryLevelUpToTheLastLayoutHasBoxesWithRewards) {
    // A plain TEST has no fixture to prepare assets and preferences, so both are set here, before
    // the model is first used.
    engine::Resources::SetRoot(BP_SOURCE_ASSETS);
    engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(""));
    auto& m = ChestConfigModel::Instance();
    for (int level = 1; level <= 1201; ++level) {
        // ASSERT ends the test at the first level that is too short, so the rates are not
        // dereferenced for a level without boxes.
        ASSERT_GE(m.GetChestCount(level), 2) << level;
        auto rates = *m.GetChestRateArray(level);
        EXPECT_FLOAT_EQ(rates.back(), 1.0f) << level;
        for (int i = 0; i < m.GetChestCount(level); ++i)
            ASSERT_TRUE(m.GetChestReward(level, i).has_value()) << level;
    }
}

}  // namespace
