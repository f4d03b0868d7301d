/*
 * Sends events through BIClientLog and AFClientLog and reads back the calls that reached the
 * native layer, by way of BiLogs, CallsOf and TrackedEvents. Business events carry a common record
 * drawn from the player's data, the game state and a running counter, so each test sets those
 * values before it sends. The exact counter values hold only if a test starts with the counter at
 * zero or sets it itself.
 */
#include "analytics/BIClientLog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "analytics/AFClientLog.h"
#include "events/QoConst.h"
#include "player/GameItemType.h"
#include "player/PlayerDataModel.h"
#include "support/ModelFixture.h"
#include "support/NativeRecord.h"

using Script::BI::AFClientLog;
using Script::BI::BIClientLog;
using namespace testsupport;

namespace {

// Adds a look at the order of keys to the model fixture, because the order in which an event's
// keys are sent is part of what is tested.
class BIClientLogTest : public ModelTest {
  protected:
    // Returns the keys in the order the object yields them. The comparisons work only because Json
    // keeps insertion order; an object sorted by key would put BI_LOG_COUNTER before param_0.
    static std::vector<std::string> Keys(const Json& j) {
        std::vector<std::string> out;
        for (auto& [k, v] : j.items())
            out.push_back(k);
        return out;
    }
};

TEST_F(BIClientLogTest, ABusinessEventIsTheCallersKeysThenTheCommonRecord) {
    PlayerDataModel::Instance().data().highscore = 57;
    QoConst::IsGaming = true;
    // The list has no keys of its own, so each value is named by its position: "hall_home" becomes
    // param_0 and "start" becomes param_1.
    BIClientLog::BI_COMMON(204462050, {"hall_home", "start"});
    auto sent = BiLogs(204462050);
    ASSERT_EQ(sent.size(), 1u);
    // Compares names and order together: a key added to the common record, dropped from it or
    // moved within it fails here.
    EXPECT_EQ(Keys(sent[0]), (std::vector<std::string>{"param_0", "param_1", "BI_LOG_COUNTER", "level",
                                                       "levelInfo", "redbag_index", "high_score", "is_gaming",
                                                       "amount_withdrawal", "amount_total", "refresh_count",
                                                       "delete_count", "sn", "version", "packageType"}));
    EXPECT_EQ(sent[0]["param_0"], "hall_home");
    EXPECT_EQ(sent[0]["BI_LOG_COUNTER"], "1") << "the first event of the process";
    EXPECT_EQ(sent[0]["level"], "1");
    EXPECT_EQ(sent[0]["levelInfo"], "-1");
    EXPECT_EQ(sent[0]["high_score"], "57");
    EXPECT_EQ(sent[0]["is_gaming"], "1");
    EXPECT_EQ(sent[0]["version"], "1.0.216");
    EXPECT_EQ(sent[0]["packageType"], "English");
    // Numbers and flags travel as strings too, so a value sent as a bare number fails with its key
    // named.
    for (auto& [k, v] : sent[0].items())
        EXPECT_TRUE(v.is_string()) << k;
}

TEST_F(BIClientLogTest, LevelZeroLeavesTheLevelOutAndARecordKeyWinsInPlace) {
    // At level 0 the common record leaves out both level and levelInfo, so nothing overwrites the
    // caller's "mine".
    PlayerDataModel::Instance().data().currentLevel = 0;
    BIClientLog::SendBiLogWithUserInfo(7, {{"level", "mine"}, {"x", "y"}});
    auto sent = BiLogs(7).at(0);
    EXPECT_EQ(sent["level"], "mine") << "no level at 0: the caller's value stays";
    EXPECT_FALSE(sent.contains("levelInfo"));
    // From level 1 up the record has a level of its own. It replaces the caller's value but not
    // its position, so level stays the first key, ahead of x.
    PlayerDataModel::Instance().data().currentLevel = 4;
    BIClientLog::SendBiLogWithUserInfo(8, {{"level", "mine"}, {"x", "y"}});
    sent = BiLogs(8).at(0);
    EXPECT_EQ(sent["level"], "4");
    EXPECT_EQ(Keys(sent)[0], "level") << "replaced where the caller put it";
    EXPECT_EQ(sent["BI_LOG_COUNTER"], "2");
}

TEST_F(BIClientLogTest, TheFirstEventOfAStartCarriesThePlayersValuesFromTheStore) {
    UsePackagedAssets();  // the packaged cash settings: a threshold of 50
    {
        // The inner block ends the use of this reference before Restart discards the model it
        // points to.
        auto& player = PlayerDataModel::Instance();
        player.data().currentLevel = 12;
        player.data().highscore = 900;
        player.data().abSN = "B";
        player.data().amountTotal = 6.5f;
        player.data().LocalMoneyTimes = 4;
        player.AddItem(GameItemType::ChangeItem, 3);
        player.AddItem(GameItemType::TrashBin, 2);
        // Only what is saved here survives the restart; without it the event below could not show
        // these values.
        player.Save();
    }
    Restart();  // the next start: no model exists when the login flow reports itself
    // Makes sure the values below can't come from a model still in memory.
    ASSERT_FALSE(PlayerDataModel::HasInstance());
    BIClientLog::GAME_SHELL_INIT();
    const auto sent = BiLogs(204460011).at(0);
    // Most entries repeat what was saved above, such as LocalMoneyTimes 4 as redbag_index and the
    // 3 ChangeItem as refresh_count. amount_withdrawal is not the player's: its 50 is the
    // threshold from the packaged settings.
    const std::map<std::string, std::string> expected = {{"level", "12"},
                                                         {"levelInfo", "-1"},
                                                         {"high_score", "900"},
                                                         {"sn", "B"},
                                                         {"redbag_index", "4"},
                                                         {"amount_total", "6.5"},
                                                         {"refresh_count", "3"},
                                                         {"delete_count", "2"},
                                                         {"amount_withdrawal", "50"}};
    // Looking up with a null default turns a missing key into a failed comparison that names the
    // key, where indexing a const object would be undefined.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(sent.value(key, Json()), value) << key;
}

TEST_F(BIClientLogTest, TheCounterSkipsItsLastValue) {
    // The counter moves on before each send, so the first event shows 4294967294. The next step
    // would give 4294967295, the largest 32-bit value, but the counter goes to 0 instead and then
    // on to 1.
    BIClientLog::_BI_LOG_COUNTER = 4294967293u;
    for (int i = 0; i < 3; ++i)
        BIClientLog::NO_PARAM_LOG(9);
    auto sent = BiLogs(9);
    EXPECT_EQ(sent[0]["BI_LOG_COUNTER"], "4294967294");
    EXPECT_EQ(sent[1]["BI_LOG_COUNTER"], "0");
    EXPECT_EQ(sent[2]["BI_LOG_COUNTER"], "1");
}

TEST_F(BIClientLogTest, OperatingEventsWithoutParametersSendNoJsonAndTrackAnEmptyMap) {
    BIClientLog::SendOperatingLog("TomorrowLogin");
    BIClientLog::SendOperatingLog("Use_Tools1", {"a"});
    auto ops = CallsOf("SendOperatingLog");
    ASSERT_EQ(ops.size(), 2u);
    // Without parameters the native call gets the name alone, not a second argument with an empty
    // object. The tracker differs: it gets an empty object for the same event.
    EXPECT_EQ(ops[0].args.size(), 1u);
    EXPECT_EQ(ops[0].Str(0), "TomorrowLogin");
    EXPECT_EQ(Json::parse(ops[1].Str(1)), (Json{{"param_0", "a"}}));
    auto tracked = TrackedEvents();
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_EQ(tracked[0].first, "TomorrowLogin");
    EXPECT_EQ(tracked[0].second, Json::object());
    EXPECT_TRUE(BiLogs(0).empty());
}

TEST_F(BIClientLogTest, WindowEventsUseTheirOwnKeys) {
    // An empty count leaves the key out altogether rather than sending an empty string.
    BIClientLog::PLAY_AD_FAIL("GameReviveWindow", "");
    BIClientLog::PLAY_AD_FAIL("GameReviveWindow", "2");
    EXPECT_FALSE(BiLogs(204460020)[0].contains("count"));
    EXPECT_EQ(BiLogs(204460020)[1]["count"], "2");
    // Each list is joined with commas into one string, since payload values are strings.
    BIClientLog::HALL_LEVEL_STATUS({1, 2}, {3, 4}, 9);
    auto status = BiLogs(204462020).at(0);
    EXPECT_EQ(status["slotx"], "1,2");
    EXPECT_EQ(status["sloty"], "3,4");
    EXPECT_EQ(status["score"], "9");
    // Set explicitly because the flag is static and another test turns it on.
    QoConst::IsGaming = false;
    BIClientLog::GAME_APPLICATION_QUIT();
    EXPECT_EQ(BiLogs(204460006).at(0)["position"], "0");
}

TEST_F(BIClientLogTest, LevelMilestonesFollowTheirBands) {
    // The levels sit at or near the edges of the bands. Besides af_level at most one milestone is
    // sent, that of the highest band reached: 34 sends af_level_20 and not af_level_15 as well.
    // Level 19 sends af_level_15 just as 15 does, so a milestone is not tied to its exact level.
    struct Case {
        int level;
        std::vector<std::string> events;
    } cases[] = {
        {14, {"af_level"}},
        {15, {"af_level", "af_level_15"}},
        {19, {"af_level", "af_level_15"}},
        {34, {"af_level", "af_level_20"}},
        {35, {"af_level", "af_level_35"}},
        {74, {"af_level", "af_level_50"}},
        {99, {"af_level", "af_level_75"}},
        {250, {"af_level", "af_level_100"}},
    };
    for (const auto& c : cases) {
        // The recorded calls pile up, so without this each case would also see the events of the
        // cases before it.
        platform::GetNativeLayer().ClearCalls();
        AFClientLog::AF_LEVEL_ACHIEVED(c.level);
        std::vector<std::string> names;
        for (auto& [name, values] : TrackedEvents()) {
            names.push_back(name);
            EXPECT_EQ(values["af_curlevel"], std::to_string(c.level));
        }
        EXPECT_EQ(names, c.events) << c.level;
    }
}

TEST_F(BIClientLogTest, ARegistrationSetsTheCustomerUserIdAndALoginDoesNot) {
    AFClientLog::AF_LOGIN(5);
    EXPECT_TRUE(CallsOf("af.setCustomerUserId").empty());
    AFClientLog::AF_REGISTRATION(6);
    ASSERT_EQ(CallsOf("af.setCustomerUserId").size(), 1u);
    EXPECT_EQ(CallsOf("af.setCustomerUserId")[0].Str(0), "6");
    // Index 1 is the registration, because the login above was tracked first.
    EXPECT_EQ(TrackedEvents()[1].second, (Json{{"uid", "6"}}));
}

}  // namespace
