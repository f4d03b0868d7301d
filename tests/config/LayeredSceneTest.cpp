// What a server layer gave reaches the game at the next start of the game scene.
#include <gtest/gtest.h>

#include "config/LayerConfigModel.h"
#include "player/MatrixGenerator.h"
#include "support/FakeHttp.h"
#include "support/GameSceneFixture.h"

namespace {

class LayeredSceneTest : public testsupport::GameSceneTest {};

TEST_F(LayeredSceneTest, TheNextGameSceneDrawsWithTheLayersWeightsAndShowsItsChests) {
    testsupport::FakeHttp http;
    auto reply = [](const char* group, const Json& value) {
        return Json{{"group", group}, {"rule_config", {{"layer", value}}}};
    };
    // Only single squares, and one chest at the end of level 1.
    LayerConfigModel::Instance().OnServerDataBack(
        reply("difficult_config",
              Json{{"weightMap", {{{"id", 1}, {"weight", {{5, 1000000}}}}}}, {"scoreArr", Json::array()}}));
    LayerConfigModel::Instance().OnServerDataBack(
        reply("chest_config", Json{{"version", "late"}, {"url", "http://127.0.0.1:9/chests.json"}}));
    http.Serve("http://127.0.0.1:9/chests.json",
               R"({"1": [{"rate": 1, "reward": [[{"id": 2, "count": 3, "weight": 1}]]}]})");
    http.Answer();

    StartGame();
    ASSERT_EQ(MatrixGenerator::Instance().weightScoreMap.size(), 1u);
    EXPECT_EQ(MatrixGenerator::Instance().weightScoreMap[0].id, MatrixType::R1);
    EXPECT_EQ(PlayerDataModel::Instance().data().slotbricks, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(hud()->giftBoxs.size(), 1u);
}

}  // namespace
