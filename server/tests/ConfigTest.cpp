// The operator's configuration: layered groups, red-packet settings and the downloadable tables.
#include <fstream>

#include "Crypto.h"
#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

// Asks for the groups by name as a bound player and expects one layer for each, since a player
// falls into a single layer of a group.
TEST(Config, EveryGroupTheClientAsksForHasAFirstLayer) {
    Parts p;
    SessionState s;
    p.BoundGuest(s);
    for (const char* group : {"ad_config", "ad_insert_config", "ad_reward_config", "difficult_config",
                              "chest_config", "level_score_config01", "rate_config"}) {
        const Json r = p.Command(s, "profile_rule", {{"group", group}});
        EXPECT_EQ(r["code"], 0) << group;
        EXPECT_EQ(r["group"], group);
        ASSERT_EQ(r["rule_config"].size(), 1u) << group;
        // The key is the layer's id, which the operator chooses, so it is taken from the reply and
        // then looked up in rule_result.
        const std::string layer = r["rule_config"].begin().key();
        EXPECT_EQ(r["rule_result"][layer], true) << group;
    }
    // An unknown group is no error: the reply has code 0 and no layers.
    const Json unknown = p.Command(s, "profile_rule", {{"group", "nothing"}});
    EXPECT_EQ(unknown["code"], 0);
    EXPECT_TRUE(unknown["rule_config"].empty());
}

TEST(Config, TablesAreServedAsVersionAndAddressOfTheirContent) {
    Parts p;
    // The last argument selects plain or secure addresses; false gives http here.
    p.backend.SetPublicAddress("127.0.0.1", 4321, false);
    SessionState s;
    p.BoundGuest(s);
    const Json chest =
        p.Command(s, "profile_rule", {{"group", "chest_config"}})["rule_config"].begin().value();
    EXPECT_EQ(chest["url"], "http://127.0.0.1:4321/files/ChestConfig.json");
    const auto file = p.backend.HandleHttp("GET", "/files/ChestConfig.json", "");
    ASSERT_EQ(file.status, 200u);
    // The version is the first 16 hex digits of the SHA-256 of the served bytes, so it changes
    // whenever the content does.
    EXPECT_EQ(chest["version"], Sha256Hex(file.body).substr(0, 16));
    // The client gets an address and a version; a "file" entry must not come through to it.
    EXPECT_FALSE(chest.contains("file"));

    const Json setting = p.Command(s, "profile_setup")["redenvelope_setting"];
    // The flag is sent as the text "1", not as a number or a boolean.
    EXPECT_EQ(setting["is_open"], "1");
    EXPECT_EQ(setting["redbag_open_list"].size(), 390u);
    EXPECT_EQ(setting["config"]["url"], "http://127.0.0.1:4321/files/RedPaperConfig.json");
    EXPECT_EQ(
        Json::parse(
            p.backend.HandleHttp("GET", "/files/RedPaperConfig.json", "").body)["2"]["levelHallRedPaper"],
        1);
}

TEST(Config, DownloadsStayInsideTheFilesFolder) {
    Parts p;
    // Tries parent folders in plain and escaped form, a hidden name, an empty one, an absolute
    // path and a subfolder. They get the same 404 as a file that does not exist, so the answer
    // tells nothing about what lies outside.
    for (const char* target :
         {"/files/../server.json", "/files/..%2fserver.json", "/files/%2e%2e/server.json", "/files/.hidden",
          "/files/", "/files//etc/passwd", "/files/sub/ChestConfig.json", "/files/NoSuch.json"}) {
        EXPECT_EQ(p.backend.HandleHttp("GET", target, "").status, 404u) << target;
    }
    // The file exists, so the method is the reason for the refusal and the answer is 405 instead
    // of 404.
    EXPECT_EQ(p.backend.HandleHttp("POST", "/files/ChestConfig.json", "").status, 405u);
}

TEST(Config, LayersSplitPlayersByWeightAndStayStablePerPlayer) {
    const Json doc = {{"groups",
                       {{"rate_config",
                         {{"layers",
                           {{{"id", "a"}, {"weight", 1}, {"value", {{"is_open", true}}}},
                            {{"id", "b"}, {"weight", 3}, {"value", {{"is_open", false}}}}}}}}}}};
    // The layers hold their values directly and need no table, so the folder does not have to
    // exist.
    const ServerConfig config = ServerConfig::FromJson(doc, "/nonexistent");
    int a = 0;
    for (std::int64_t user = 1; user <= 4000; ++user) {
        const Layer* layer = config.LayerFor("rate_config", user);
        ASSERT_NE(layer, nullptr);
        // Compares addresses: the second call must return the very same layer object, not an equal
        // copy.
        EXPECT_EQ(layer, config.LayerFor("rate_config", user));
        a += layer->id == "a";
    }
    // Weight 1 out of 4 should give about 1000 of 4000 players. The choice depends on the user id
    // and not on chance, so the count is the same in every run.
    EXPECT_NEAR(a, 1000, 150);
    // Pinned: a player keeps his layers across restarts and builds.
    std::string firstFive;
    for (std::int64_t user = 1; user <= 5; ++user)
        firstFive += config.LayerFor("rate_config", user)->id;
    // A change in how ids are mapped to layers shows up here, even if the proportions above still
    // hold.
    EXPECT_EQ(firstFive, "bbaab");
    // A group with an empty list of layers could serve nobody, so it is refused when the
    // configuration is loaded.
    EXPECT_THROW(ServerConfig::FromJson(Json{{"groups", {{"x", {{"layers", Json::array()}}}}}}, "/"),
                 std::runtime_error);
}

TEST(Config, OperatorRulesGiveLayersByLevelBandOrByBucketOfTheUserId) {
    // The first layer whose rule matches wins, and one without "when" matches everybody. The chest
    // group leaves bucket_to out, which must then mean the last bucket, as the equal results below
    // require.
    const Json doc = {
        {"groups",
         {{"difficult_config",
           {{"layers",
             {{{"id", "late"}, {"when", {{"level_min", 30}}}, {"value", {{"v", "late"}}}},
              {{"id", "band"}, {"when", {{"level_min", 10}, {"level_max", 19}}}, {"value", {{"v", "band"}}}},
              {{"id", "half"},
               {"when", {{"buckets", 2}, {"bucket_from", 1}, {"bucket_to", 1}, {"experiment", "split"}}},
               {"value", {{"v", "half"}}}},
              {{"id", "base"}, {"value", {{"v", "base"}}}}}}}},
          {"chest_config",
           {{"layers",
             {{{"id", "half"},
               {"when", {{"buckets", 2}, {"bucket_from", 1}, {"experiment", "split"}}},
               {"value", {{"v", "half"}}}},
              {{"id", "base"}, {"value", {{"v", "base"}}}}}}}}}}};
    const ServerConfig config = ServerConfig::FromJson(doc, "/nonexistent");
    int half = 0;
    for (std::int64_t user = 1; user <= 2000; ++user) {
        // At level 1 neither level rule matches, so the bucket alone decides between "half" and
        // "base".
        const std::string d = config.LayerFor("difficult_config", user, 1)->id;
        EXPECT_EQ(d, LayerRule::BucketOf(user, "split", 2) == 1 ? "half" : "base");
        // One experiment splits the players the same way in every group that names it.
        EXPECT_EQ(config.LayerFor("chest_config", user, 1)->id, d);
        half += d == "half";
        // A level band comes first in file order, whatever the bucket.
        EXPECT_EQ(config.LayerFor("difficult_config", user, 10)->id, "band");
        EXPECT_EQ(config.LayerFor("difficult_config", user, 19)->id, "band");
        // Both ends of the band are included, so 19 is still inside and 20 is not. What follows at
        // 20 depends on the player's bucket, hence the check for inequality.
        EXPECT_NE(config.LayerFor("difficult_config", user, 20)->id, "band");
        EXPECT_EQ(config.LayerFor("difficult_config", user, 30)->id, "late");
    }
    EXPECT_NEAR(half, 1000, 120);

    // In order: a misspelt key, a minimum above the maximum, bucket 4 where four buckets are
    // numbered 0 to 3, a bucket without a bucket count, an empty rule, and text for a level.
    for (const Json& when : {Json{{"level_mn", 3}}, Json{{"level_min", 5}, {"level_max", 4}},
                             Json{{"buckets", 4}, {"bucket_to", 4}}, Json{{"bucket_from", 1}}, Json::object(),
                             Json{{"level_min", "many"}}}) {
        // The second layer is a valid fallback, so the rule under test is the one thing wrong with
        // the document.
        const Json bad = {
            {"groups",
             {{"g",
               {{"layers", {{{"id", "r"}, {"when", when}, {"value", 1}}, {{"id", "d"}, {"value", 1}}}}}}}}};
        EXPECT_THROW(ServerConfig::FromJson(bad, "/"), std::runtime_error) << when.dump();
    }
    const Json onlyRules = {
        {"groups", {{"g", {{"layers", {{{"id", "r"}, {"when", {{"level_min", 2}}}, {"value", 1}}}}}}}}};
    EXPECT_THROW(ServerConfig::FromJson(onlyRules, "/"), std::runtime_error) << "a player may match no rule";
}

TEST(Config, TwoPlayersAtDifferentLevelsAreServedDifferentLayers) {
    // Starts from the configuration in the data folder, so the new rule is tried among the real
    // layers.
    Json doc = Json::parse(std::ifstream(BP_SERVER_DATA "/server.json"));
    // Has to go in front: order decides, and an earlier layer that takes everybody would hide it.
    doc["groups"]["difficult_config"]["layers"].insert(
        doc["groups"]["difficult_config"]["layers"].begin(),
        Json{{"id", "hard"}, {"when", {{"level_min", 5}}}, {"value", {{"weightMap", Json::array()}}}});
    Parts p(ServerConfig::FromJson(doc, BP_SERVER_DATA "/files"));
    SessionState low, high;
    p.BoundGuest(low);
    const std::int64_t highUser = p.BoundGuest(high);
    // Sending 6 stores level 7, which passes the rule's minimum of 5; the other player stays at
    // the starting level.
    EXPECT_EQ(p.Command(high, "level_set_level", {{"level", 6}})["code"], 0);
    EXPECT_EQ(p.store.Level(highUser), 7);
    const Json a = p.Command(low, "profile_rule", {{"group", "difficult_config"}})["rule_config"];
    const Json b = p.Command(high, "profile_rule", {{"group", "difficult_config"}})["rule_config"];
    EXPECT_TRUE(a.contains("difficulty_default"));
    // Comparing the whole object shows that the rule's own "when" is not sent and that no second
    // layer comes with it.
    EXPECT_EQ(b, (Json{{"hard", {{"weightMap", Json::array()}}}}));
}

TEST(Config, GameInfoAndCollector) {
    Parts p;
    p.backend.SetPublicAddress("127.0.0.1", 4321, true);
    const Json info = p.Http("GET", "/game_info?user_id=12");
    // With the secure flag set, the socket address uses wss; the port is also given on its own, as
    // a number.
    EXPECT_EQ(info["host"], "wss://127.0.0.1:4321/ws");
    EXPECT_EQ(info["port"], 4321);
    EXPECT_EQ(p.backend.HandleHttp("GET", "/game_info?user_id=x", "").status, 400u);
    EXPECT_EQ(p.backend.HandleHttp("GET", "/nowhere", "").status, 404u);

    const std::string bearer = "Bearer " + p.Guest()["token"].get<std::string>();
    // Five lines with mixed endings: two objects are stored, the plain text and the array are
    // rejected, and the blank line counts as neither.
    const auto r = p.backend.HandleHttp("POST", "/collect",
                                        "{\"event\":1}\n\nnot json\r\n{\"event\":2}\r\n[1]\n", {"", bearer});
    EXPECT_EQ(Json::parse(r.body), (Json{{"code", 0}, {"stored", 2}, {"rejected", 2}}));
    EXPECT_EQ(p.store.AnalyticsCount(), 2);
}

}  // namespace
}  // namespace bpserver::testing
