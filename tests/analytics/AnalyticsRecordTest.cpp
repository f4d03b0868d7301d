// Every business event carries the common record of the player's state, with its keys in order and
// its values as text: each reporter operation once, and every record of a game played headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "analytics/AFClientLog.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "app/AutoPlayer.h"
#include "engine/GameObject.h"
#include "events/QoConst.h"
#include "platform/DesktopLayer.h"
#include "platform/NativeLayer.h"
#include "player/PlayerDataModel.h"
#include "support/GameSceneFixture.h"
#include "support/ModelFixture.h"
#include "support/NativeRecord.h"

using Script::BI::BIClientLog;
using namespace testsupport;

namespace {

// The order is part of the check, since the keys are compared as a vector. This relies on the
// payload's items() giving back the keys in the order they were written.
const std::vector<std::string> kRecord = {
    "BI_LOG_COUNTER",    "level",        "levelInfo",     "redbag_index", "high_score", "is_gaming",
    "amount_withdrawal", "amount_total", "refresh_count", "delete_count", "sn",         "version",
    "packageType"};
// Keys whose text must consist of digits alone. The amounts are left out because they may hold a
// decimal point, and "levelInfo" because its expected "-1" has a sign.
const std::set<std::string> kDecimal = {"BI_LOG_COUNTER", "level",         "redbag_index",
                                        "high_score",     "refresh_count", "delete_count"};

// Stricter than a number parse: "12" passes, while an empty text, "-1" and "3.5" are refused.
bool IsDecimal(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}
// std::stod stops at the first character it cannot use, so "12.40x" would parse as 12.4. Comparing
// the consumed length with the size refuses such leftovers. Text without a number, or out of
// range, throws and counts as no number.
bool IsNumber(const std::string& s) {
    size_t used = 0;
    try {
        std::stod(s, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == s.size();
}

// The record sits after the caller's keys, in its own order; "level" and "levelInfo" only above
// level 0; every value text, the A/B serial text or null.
void ExpectCommonRecord(const Json& payload, const std::vector<std::string>& callerKeys,
                        const std::string& what) {
    SCOPED_TRACE(what + ": " + payload.dump());
    // A failed ASSERT returns from this helper and not from the test, so a caller's loop goes on
    // to its next record.
    ASSERT_TRUE(payload.is_object());
    std::vector<std::string> keys;
    for (auto& [k, v] : payload.items())
        keys.push_back(k);
    // Builds the full key list: the caller's keys first, then the record's keys that the caller
    // has not used. For {"window_name", "btn_name", "amount_total"} the tail runs from
    // "BI_LOG_COUNTER" through "amount_withdrawal" straight to "refresh_count", because
    // "amount_total" already stands in front.
    std::vector<std::string> expected = callerKeys;
    // Taken from the payload itself, so records from level 0 and above pass through the same
    // check. If just one of "level" and "levelInfo" were present, the key comparison would still
    // fail: both are expected or neither is.
    const bool levelled = payload.contains("levelInfo");
    // A caller key of the record's (the cash windows' "amount_total") keeps its place, the record's value.
    for (const auto& k : kRecord)
        if ((levelled || (k != "level" && k != "levelInfo")) &&
            std::find(callerKeys.begin(), callerKeys.end(), k) == callerKeys.end())
            expected.push_back(k);
    EXPECT_EQ(keys, expected);
    for (auto& [k, v] : payload.items()) {
        // Handled before the string assertion below, which a null serial would fail.
        if (k == "sn") {
            EXPECT_TRUE(v.is_string() || v.is_null()) << k;
            continue;
        }
        ASSERT_TRUE(v.is_string()) << k;
        const std::string text = v.get<std::string>();
        if (kDecimal.count(k)) EXPECT_TRUE(IsDecimal(text)) << k << "=" << text;
        if (k == "amount_total" || k == "amount_withdrawal") EXPECT_TRUE(IsNumber(text)) << k << "=" << text;
        if (k == "is_gaming") EXPECT_TRUE(text == "0" || text == "1") << text;
    }
    if (levelled) EXPECT_EQ(payload["levelInfo"], "-1");
    // Fixed texts of the build under test. Changing the version or the package type means changing
    // them here too.
    EXPECT_EQ(payload["version"], "1.0.216");
    EXPECT_EQ(payload["packageType"], "English");
}

class AnalyticsRecordTest : public ModelTest {};

TEST_F(AnalyticsRecordTest, EveryReporterOperationSendsItsIdItsKeysAndTheCommonRecord) {
    using L = sdkMediaInterface::BiEventLevel;
    using G = sdkMediaInterface::BiEventGame;
    using H = sdkMediaInterface::BiEventHall;
    // A level above 0 puts "level" and "levelInfo" into every record sent by this test.
    PlayerDataModel::Instance().data().currentLevel = 3;
    struct Case {
        const char* name;
        int id;
        std::function<void()> send;
        std::vector<std::string> keys;
    };
    // Each row lists the keys the reporter itself sends, in payload order. Empty arguments are not
    // treated alike: REDBAG_GET_INFO keeps all 13 keys though five values are empty, while
    // PLAY_AD_FAIL drops the key of its empty second argument. A new row has to follow what its
    // operation does.
    const std::vector<Case> cases = {
        {"GAME_SHELL_INIT", 204460011, [] { BIClientLog::GAME_SHELL_INIT(); }, {}},
        {"GAME_HELLO", 204460003, [] { BIClientLog::GAME_HELLO(true, 200); }, {"success", "statusCode"}},
        {"GAME_LOGIN_SUCCESS", 204460013, [] { BIClientLog::GAME_LOGIN_SUCCESS(); }, {}},
        {"GAME_BIND_USER",
         204460016,
         [] { BIClientLog::GAME_BIND_USER(true, "NL"); },
         {"isNewUser", "country"}},
        {"GAME_ENTER_HALL", 204460005, [] { BIClientLog::GAME_ENTER_HALL(); }, {}},
        {"GAME_ENTER_LEVEL", 204460009, [] { BIClientLog::GAME_ENTER_LEVEL(); }, {}},
        {"GAME_APPLICATION_QUIT", 204460006, [] { BIClientLog::GAME_APPLICATION_QUIT(); }, {"position"}},
        {"HALL_LEVEL_STATUS",
         204462020,
         [] { BIClientLog::HALL_LEVEL_STATUS({1}, {2}, 9); },
         {"score", "slotx", "sloty"}},
        {"REWARD_WINDOW_SHOW",
         204460029,
         [] { BIClientLog::REWARD_WINDOW_SHOW("revive", "1"); },
         {"WindowName", "canshow_ad"}},
        {"REWARD_AD_BUTTON_CLICK",
         204460028,
         [] { BIClientLog::REWARD_AD_BUTTON_CLICK("revive", "1"); },
         {"WindowName", "canshow_ad"}},
        {"LOAD_REWARD_AD_SUCCESS", 204460021, [] { BIClientLog::LOAD_REWARD_AD_SUCCESS(); }, {}},
        {"LOAD_REWARD_AD_FAIL", 204460022, [] { BIClientLog::LOAD_REWARD_AD_FAIL(); }, {}},
        {"PLAY_REWARD_AD_SUCCESS",
         204460023,
         [] { BIClientLog::PLAY_REWARD_AD_SUCCESS("revive", "1", "noLevel"); },
         {"WindowName", "position", "from_name"}},
        {"PLAY_REWARD_AD_FAIL",
         204460024,
         [] { BIClientLog::PLAY_REWARD_AD_FAIL("revive", "0"); },
         {"WindowName", "position"}},
        {"REWARD_AD_CLICK", 204460025, [] { BIClientLog::REWARD_AD_CLICK("revive"); }, {"WindowName"}},
        {"REWARD_AD_CLOSE", 204460026, [] { BIClientLog::REWARD_AD_CLOSE("revive"); }, {"WindowName"}},
        {"PLAY_REWARD_PLAY_FAIL_REASON",
         204460076,
         [] { BIClientLog::PLAY_REWARD_PLAY_FAIL_REASON("switch_close", "-", "7"); },
         {"error", "ad_sn", "detail"}},
        {"PLAY_AD_SUCCESS",
         204460019,
         [] {
             // The reward map adds one key per item, named by the item's number, after "count":
             // items 0 and 1 give the keys "0" and "1".
             BIClientLog::PLAY_AD_SUCCESS("GameRewardWindow", {{0, 2}, {1, 3}}, "2");
         },
         {"playWindowName", "count", "0", "1"}},
        {"PLAY_AD_FAIL",
         204460020,
         [] { BIClientLog::PLAY_AD_FAIL("GameReviveWindow", ""); },
         {"playWindowName"}},
        {"GOTO_PLAY_INSERT",
         204460056,
         [] { BIClientLog::GOTO_PLAY_INSERT("end_retry"); },
         {"playWindowName"}},
        {"PLAY_INSERT_SUCCESS", 204460047, [] { BIClientLog::PLAY_INSERT_SUCCESS(); }, {}},
        {"PLAY_INSERT_CLOSE",
         204460048,
         [] { BIClientLog::PLAY_INSERT_CLOSE("end_retry"); },
         {"playWindowName"}},
        {"PLAY_INSERT_LOAD_FAIL", 204460054, [] { BIClientLog::PLAY_INSERT_LOAD_FAIL(); }, {}},
        {"PLAY_INSERT_PLAY_FAIL",
         204460055,
         [] { BIClientLog::PLAY_INSERT_PLAY_FAIL("Load_fail", "-", ""); },
         {"error", "ad_sn", "detail"}},
        {"PLAY_InfoAD_SUCCESS",
         204460050,
         [] { BIClientLog::PLAY_InfoAD_SUCCESS("prop_hall"); },
         {"playInfoWindowName"}},
        {"PLAY_InfoAD_Fail",
         204460051,
         [] { BIClientLog::PLAY_InfoAD_Fail("prop_hall"); },
         {"playInfoWindowName"}},
        {"LOAD_BANNER_AD_SUCCESS", 204460057, [] { BIClientLog::LOAD_BANNER_AD_SUCCESS(); }, {}},
        {"LOAD_BANNER_AD_FAIL", 204460058, [] { BIClientLog::LOAD_BANNER_AD_FAIL(); }, {}},
        {"SHOW_BANNER_AD", 204460059, [] { BIClientLog::SHOW_BANNER_AD("GameBanner"); }, {"window_name"}},
        {"HIDE_BANNER_AD", 204460060, [] { BIClientLog::HIDE_BANNER_AD("GameBanner"); }, {"window_name"}},
        {"CLICK_BANNER_AD", 204460061, [] { BIClientLog::CLICK_BANNER_AD("GameBanner"); }, {"window_name"}},
        {"LOAD_NATIVEFEED_AD_SUCCESS", 204460063, [] { BIClientLog::LOAD_NATIVEFEED_AD_SUCCESS(); }, {}},
        {"LOAD_NATIVEFEED_AD_FAIL", 204460064, [] { BIClientLog::LOAD_NATIVEFEED_AD_FAIL(); }, {}},
        {"SHOW_NATIVEFEED_AD", 204460065, [] { BIClientLog::SHOW_NATIVEFEED_AD(); }, {}},
        {"HIDE_NATIVEFEED_AD", 204460066, [] { BIClientLog::HIDE_NATIVEFEED_AD(); }, {}},
        {"Load_AD_Info",
         204460049,
         [] { BIClientLog::Load_AD_Info("s1", "test", "reward"); },
         {"ad_slotId", "ad_provider", "ad_load_type"}},
        {"GAME_AD_LAYER_CHANGE", 204460067, [] { BIClientLog::GAME_AD_LAYER_CHANGE("12"); }, {"ad_sn"}},
        {"REDBAG_GET_INFO",
         204460046,
         [] { BIClientLog::REDBAG_GET_INFO("1", "0", "1", "0", "3", "2", "10", "5", "", "", "", "", ""); },
         {"is_open", "force_popup", "is_withdraw_open", "is_withdraw_type", "count_day", "count_level",
          "redbag_receive_limit_day", "redbag_open_limit_day", "levelCount", "money", "amountWithdraw",
          "isNewUser", "request_sn"}},
        {"REDBAG_CLICK_BTN",
         204460033,
         [] { BIClientLog::REDBAG_CLICK_BTN("1", "0"); },
         {"position", "state"}},
        {"GAME_REDPAPER_OPEN_SUCCESS",
         204460036,
         [] { BIClientLog::GAME_REDPAPER_OPEN_SUCCESS("local", "0.35", "12.40", "880"); },
         {"from", "amountThisTime", "amountTotal", "score"}},
        {"HW_REDPAPER_OPEN_WINDOW_DATA_BACK",
         204460052,
         [] { BIClientLog::HW_REDPAPER_OPEN_WINDOW_DATA_BACK("12.40", "0.35", "server"); },
         {"amount_total", "amount_thistime", "from"}},
        {"HW_REDPAPER_CLICK_BTN",
         204460053,
         [] { BIClientLog::HW_REDPAPER_CLICK_BTN("open", "paypal", "12.40"); },
         {"window_name", "btn_name", "amount_total"}},
        {"GAME_REDPAPER_CLICK_RECORD_BTN",
         204460039,
         [] { BIClientLog::GAME_REDPAPER_CLICK_RECORD_BTN(); },
         {}},
        {"GAME_REDPAPER_WITHDRAW_SUCCESS",
         204460044,
         [] { BIClientLog::GAME_REDPAPER_WITHDRAW_SUCCESS("50.00", "51.20"); },
         {"amountWithdraw", "amountTotal"}},
        {"GAME_REDPAPER_WITHDRAW_FAIL",
         204460045,
         [] { BIClientLog::GAME_REDPAPER_WITHDRAW_FAIL("50.00", "12.40"); },
         {"amountWithdraw", "amountTotal"}},
        // The generic ids.
        {"BI_LEVEL_PASS_LEVEL",
         L::BI_LEVEL_PASS_LEVEL,
         [] { BIClientLog::BI_COMMON(L::BI_LEVEL_PASS_LEVEL, {"3"}); },
         {"param_0"}},
        {"BI_FINISH_WINDOW_SHOW",
         L::BI_FINISH_WINDOW_SHOW,
         [] {
             // The generic reporter names its values by position, so four values become "param_0"
             // to "param_3" and an empty list adds no keys.
             BIClientLog::BI_COMMON(L::BI_FINISH_WINDOW_SHOW, {"1", "2", "3", "4"});
         },
         {"param_0", "param_1", "param_2", "param_3"}},
        {"BI_LOAD_LOADING_START",
         L::BI_LOAD_LOADING_START,
         [] { BIClientLog::BI_COMMON(L::BI_LOAD_LOADING_START, {}); },
         {}},
        {"BI_LOAD_LOADING_SUCCESS",
         L::BI_LOAD_LOADING_SUCCESS,
         [] { BIClientLog::BI_COMMON(L::BI_LOAD_LOADING_SUCCESS, {}); },
         {}},
        {"BI_RATE_WINDOW_SHOW",
         L::BI_RATE_WINDOW_SHOW,
         [] { BIClientLog::BI_COMMON(L::BI_RATE_WINDOW_SHOW, {}); },
         {}},
        {"BI_GAME_REDPAPER_HW_REQUEST",
         G::BI_GAME_REDPAPER_HW_REQUEST,
         [] { BIClientLog::NO_PARAM_LOG(G::BI_GAME_REDPAPER_HW_REQUEST); },
         {}},
        {"BI_GAME_REDPAPER_HW_OPEN_WINDOW_SHOW",
         G::BI_GAME_REDPAPER_HW_OPEN_WINDOW_SHOW,
         [] { BIClientLog::BI_COMMON(G::BI_GAME_REDPAPER_HW_OPEN_WINDOW_SHOW, {"local"}); },
         {"param_0"}},
        {"BI_GET_GOOGLE_ID_SUCCESS",
         H::BI_GET_GOOGLE_ID_SUCCESS,
         [] { BIClientLog::BI_COMMON(H::BI_GET_GOOGLE_ID_SUCCESS, {"g"}); },
         {"param_0"}},
    };
    for (const auto& c : cases) {
        // Clearing before each row makes the count of exactly one below apply to that row's
        // operation alone.
        platform::GetNativeLayer().ClearCalls();
        c.send();
        const auto calls = CallsOf("sendBiLog");
        // These two assertions guard the reads after them: calls[0] needs an element, and std::get
        // throws if the first argument does not hold an int.
        ASSERT_EQ(calls.size(), 1u) << c.name;
        ASSERT_TRUE(std::holds_alternative<int>(calls[0].args.at(0))) << c.name;
        EXPECT_EQ(std::get<int>(calls[0].args[0]), c.id) << c.name;
        ExpectCommonRecord(Json::parse(calls[0].Str(1)), c.keys, c.name);
    }
}

TEST_F(AnalyticsRecordTest, ARewardIsOneDecimalKeyPerItemAfterTheCount) {
    // An empty count text leaves the key "count" out entirely, unlike the "2" in the table above.
    // The items are given with 1 before 0 and looked up by key, so this test does not fix their
    // order.
    BIClientLog::PLAY_AD_SUCCESS("GameRewardWindow", {{1, 3}, {0, 2}}, "");
    const Json sent = BiLogs(204460019).at(0);
    EXPECT_FALSE(sent.contains("count"));
    EXPECT_EQ(sent["0"], "2");
    EXPECT_EQ(sent["1"], "3");
    BIClientLog::Info info = BIClientLog::Info::object();
    // A list with an empty name adds nothing, which is why 1 and 2 are missing from the dump
    // below. A named list becomes one text joined by commas, and each map entry gets the prefix
    // plus its number as key: "item_" and 7 give "item_7".
    BIClientLog::AddExtraListInfo(info, "", {1, 2});
    BIClientLog::AddExtraListInfo(info, "cells", {4, 5, 6});
    BIClientLog::AddExtraDicInfo(info, "item_", {{7, 1}});
    EXPECT_EQ(info.dump(), R"({"cells":"4,5,6","item_7":"1"})");
}

// A game played by the built-in player, headless, against the desktop layer's sinks on disk.
class PlayedGameAnalytics : public GameSceneTest {};

TEST_F(PlayedGameAnalytics, EveryRecordOfAPlayedGameHasTheCommonRecordAndReachesTheSink) {
    // Installed before the game starts so that the records of the start-up reach the file too.
    // Both the line count and the unbroken counter checked below depend on that.
    platform::SetNativeLayer(platform::MakeDesktopLayer({.dataDir = data.path(), .seed = 5}));
    testsupport::SaveARecordAboutToEnd();  // the first game ends at once, so the next one begins
    StartGame();
    engine::GameObject* player = engine::GameObject::Create("AutoPlayer");
    auto* ap = player->AddComponent<AutoPlayer>();
    // One-frame glides and no pauses between moves keep the played game short enough for the step
    // limit below.
    ap->glideFrames = 1;
    ap->pauseFrames = 0;
    // The step limit ends the loop even if the player gets stuck, so a broken game shows up as a
    // failed check and not as a hanging test.
    for (int i = 0; i < 6000 && ap->gamesStarted() < 2; ++i)
        driver->step();
    ASSERT_GE(ap->gamesStarted(), 1) << "a game ended and another began";
    const auto calls = CallsOf("sendBiLog");
    // The file is read right after this, so records still held back by the layer have to be
    // written out first or the last lines could be missing.
    platform::GetNativeLayer().Flush();

    // The bridge's own records and the identity bindings carry no common record.
    auto plain = [](int id) { return (id >= 99990000 && id <= 99990053) || id == 4001 || id == -1; };
    std::ifstream in(data.path() / "analytics" / "bi.jsonl");
    std::set<int> ids;
    int lines = 0;
    uint64_t counter = 0;
    // Lines are counted in the loop header, so records skipped by the continue below are included.
    // The total can then be compared with the number of all sendBiLog calls.
    for (std::string text; std::getline(in, text); ++lines) {
        const Json line = Json::parse(text);
        const int id = line["evtId"].get<int>();
        ASSERT_TRUE(line["time"].is_number());
        // Collected before the skip, so the set holds the ids of plain records as well.
        ids.insert(id);
        if (plain(id)) continue;
        const Json& payload = line["payload"];
        // Here the caller's keys are not known in advance, so whatever stands before
        // "BI_LOG_COUNTER" is taken as theirs. The check thus covers the order and form of the
        // common record, not which keys each reporter sends; the table test covers those.
        std::vector<std::string> callerKeys;
        for (auto& [k, v] : payload.items()) {
            if (k == "BI_LOG_COUNTER") break;
            callerKeys.push_back(k);
        }
        ExpectCommonRecord(payload, callerKeys, "event " + std::to_string(id));
        // The counter has to start at 1 and rise by one per common record, in file order. Plain
        // records are skipped before this and do not advance it: common, plain, common gives 1 and
        // 2. A lost or reordered record breaks the sequence.
        EXPECT_EQ(std::stoull(payload["BI_LOG_COUNTER"].get<std::string>()), ++counter)
            << "none lost on the way";
    }
    EXPECT_EQ(lines, static_cast<int>(calls.size())) << "every record reached the sink";
    // Events that a played game must have produced, whatever else it reported. Among them are
    // entering a level (204460009) and the level status (204462020) from the table above.
    for (int id : {204460009, 204462020, 204462045, 204462046, 204462050, 204462055})
        EXPECT_TRUE(ids.count(id)) << "the game reported " << id;
    // The desktop layer writes into the fixture's data directory, so it is replaced before the
    // fixture and that directory go away.
    platform::SetNativeLayer(nullptr);
}

}  // namespace
