/*
 * Checks how a singleton model takes in replies with layered rules: it keeps the rating rule
 * itself, stored as JSON text under LAYER_CONFIG, and hands the other groups on to the models that
 * own them. Tests feed it replies and compare its configuration in memory with the stored text.
 * The model reads the store when it is first used, so a test that needs a stored record must write
 * it before its first Layers() call. Tables named by a url go through a fake HTTP layer and arrive
 * only once it is told to answer.
 */
#include "config/LayerConfigModel.h"

#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "player/ChestConfigModel.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"
#include "support/FakeHttp.h"
#include "support/ModelFixture.h"

namespace {

using engine::PlayerPrefs;

class LayerConfigModelTest : public testsupport::ModelTest {
  protected:
    void SetUp() override { UsePackagedAssets(); }
    static LayerConfigModel& Layers() { return LayerConfigModel::Instance(); }
    // The rule sits under a layer name inside rule_config; the group beside it decides which model
    // gets it.
    static Json Reply(const std::string& group, const Json& value) {
        return Json{{"code", 0}, {"group", group}, {"rule_config", {{"layer_a", value}}}};
    }
};

TEST_F(LayerConfigModelTest, AFirstStartStoresTheInitialRecordAtOnce) {
    Layers();
    // Compared as exact text, so key order counts too. With no popup counts the key is left out
    // rather than stored as an empty list.
    EXPECT_EQ(StoreOnDisk().GetString("LAYER_CONFIG"), R"({"rate_is_open":false,"layer_sn":{}})");
    EXPECT_FALSE(Layers().Config().rateSwitch);
    EXPECT_EQ(Layers().GetLayerSN("chest_config"), "");
}

TEST_F(LayerConfigModelTest, TheRatingRuleIsReadTolerantlyAndKept) {
    struct Case {
        Json value;
        bool on;
        std::vector<int> counts;
        const char* stored;
    };
    // The number 1 does not count as true, but the string "tRUE" does, and a popup_count that is
    // no list gives no counts. The model lives on between cases, so the second must also clear the
    // {2, 5} of the first, and the fourth the {3} of the third.
    const Case cases[] = {
        {Json{{"is_open", true}, {"popup_count", {2, 5}}},
         true,
         {2, 5},
         R"({"rate_is_open":true,"rate_popup_count":[2,5],"layer_sn":{}})"},
        {Json{{"is_open", 1}}, false, {}, R"({"rate_is_open":false,"layer_sn":{}})"},
        {Json{{"is_open", "tRUE"}, {"popup_count", {3}}},
         true,
         {3},
         R"({"rate_is_open":true,"rate_popup_count":[3],"layer_sn":{}})"},
        {Json{{"popup_count", "3"}}, false, {}, R"({"rate_is_open":false,"layer_sn":{}})"},
    };
    for (const Case& c : cases) {
        Layers().OnServerDataBack(Reply("rate_config", c.value));
        EXPECT_EQ(Layers().Config().rateSwitch, c.on) << c.value.dump();
        EXPECT_EQ(Layers().Config().rateArray, c.counts) << c.value.dump();
        EXPECT_EQ(StoreOnDisk().GetString("LAYER_CONFIG"), c.stored);
    }
    // The loop ended with the rule closed, so an open one is sent again; otherwise the values
    // after the restart could not be told from the initial record.
    Layers().OnServerDataBack(Reply("rate_config", cases[0].value));
    Restart();
    EXPECT_TRUE(Layers().Config().rateSwitch);
    EXPECT_EQ(Layers().Config().rateArray, (std::vector<int>{2, 5}));
}

TEST_F(LayerConfigModelTest, OnlyTheFirstRuleOfAReplyCountsAndEmptyOrUnknownRepliesChangeNothing) {
    Json two = Reply("rate_config", Json{{"is_open", true}});
    two["rule_config"]["layer_b"] = Json{{"is_open", false}};
    Layers().OnServerDataBack(two);
    EXPECT_TRUE(Layers().Config().rateSwitch);
    const std::string before = PlayerPrefs::GetString("LAYER_CONFIG");
    // In turn: no rule_config, an empty one, an array in its place, a null rule, a group in the
    // wrong letter case, an unknown group and no object at all. The switch is on beforehand, so a
    // reply wrongly taken as a rule would turn it off.
    for (const Json& reply :
         {Json{{"group", "rate_config"}}, Json{{"group", "rate_config"}, {"rule_config", Json::object()}},
          Json{{"group", "rate_config"}, {"rule_config", Json::array({1})}}, Reply("rate_config", nullptr),
          Reply("RATE_CONFIG", Json{{"is_open", false}}), Reply("nothing", Json{{"is_open", false}}),
          Json(nullptr)}) {
        Layers().OnServerDataBack(reply);
        EXPECT_TRUE(Layers().Config().rateSwitch) << reply.dump();
        EXPECT_EQ(PlayerPrefs::GetString("LAYER_CONFIG"), before) << reply.dump();
    }
}

TEST_F(LayerConfigModelTest, EveryGroupReachesTheModelThatOwnsIt) {
    testsupport::FakeHttp http;
    Layers().OnServerDataBack(
        Reply("difficult_config",
              Json{{"weightMap", {{{"id", 4}, {"weight", {{9, 100}}}}}}, {"scoreArr", Json::array()}}));
    ASSERT_EQ(PlayerDataModel::Instance().config().weightMap.size(), 1u);
    EXPECT_EQ(PlayerDataModel::Instance().config().weightMap[0].weight[0][0], 9);

    Layers().OnServerDataBack(
        Reply("chest_config", Json{{"version", "c2"}, {"url", "http://127.0.0.1:9/c"}}));
    Layers().OnServerDataBack(Reply(
        "level_score_config01", Json{{"version", "l2"}, {"url", "http://127.0.0.1:9/l"}, {"end_score", 7}}));
    EXPECT_EQ(http.urls, (std::vector<std::string>{"http://127.0.0.1:9/c", "http://127.0.0.1:9/l"}));
    // The reply's own fields can be read before the table behind its url has arrived.
    EXPECT_EQ(LevelScoreModel::Instance().document()["end_score"], 7);
    http.Serve("http://127.0.0.1:9/c", R"({"1": [{"rate": 1, "reward": []}]})");
    http.Serve("http://127.0.0.1:9/l", "[10, 20]");
    http.Answer();
    EXPECT_EQ(ChestConfigModel::Instance().GetChestCount(1), 1);
    // With the table [10, 20], level 3 starts at 10 + 20 = 30.
    EXPECT_EQ(LevelScoreModel::Instance().GetCurrentStartLevelScore(3), 30);

    // The groups whose models come later are accepted and change nothing here.
    const std::string layers = PlayerPrefs::GetString("LAYER_CONFIG");
    for (const char* group : {"ad_config", "ad_insert_config", "ad_reward_config"})
        Layers().OnServerDataBack(Reply(group, Json{{"is_open", true}}));
    Layers().OnRedPaperConfigBack(Json{{"redenvelope_setting", {{"is_open", "1"}}}});
    EXPECT_EQ(PlayerPrefs::GetString("LAYER_CONFIG"), layers);
}

TEST_F(LayerConfigModelTest, AnUnreadableStoredRecordIsKeptAsideAndStartsAfresh) {
    PlayerPrefs::SetString("LAYER_CONFIG", "{\"rate_is_open\": tru");
    Layers();
    EXPECT_EQ(PlayerPrefs::GetString("LAYER_CONFIG"), R"({"rate_is_open":false,"layer_sn":{}})");
    // The key is matched by its beginning only, so whatever follows the prefix is left open.
    bool kept = false;
    for (const auto& [key, value] : PlayerPrefs::Store().values())
        kept = kept || key.rfind("LAYER_CONFIG_UNREADABLE", 0) == 0;
    EXPECT_TRUE(kept);
}

TEST_F(LayerConfigModelTest, StoredSerialsAreReadBackAndNotWritten) {
    PlayerPrefs::SetString("LAYER_CONFIG",
                           R"({"rate_is_open":"True","layer_sn":{"chest_config":"7","n":3}})");
    // The stored switch is read as tolerantly as a reply: the string "True" turns it on, and the
    // number 3 below comes back as the string "3".
    EXPECT_TRUE(Layers().Config().rateSwitch);
    EXPECT_EQ(Layers().GetLayerSN("chest_config"), "7");
    EXPECT_EQ(Layers().GetLayerSN("n"), "3");
    Layers().SetLayerSN("chest_config", "8");
    EXPECT_EQ(Layers().GetLayerSN("chest_config"), "7");
    PlayerPrefs::SetString("LAYER_CONFIG", R"({"layer_sn":[1]})");
    Layers().ParseConfig(Json{{"layer_sn", Json::array({1})}});
    EXPECT_EQ(Layers().GetLayerSN("chest_config"), "7") << "a serial map that is no object keeps the old one";
}

}  // namespace
