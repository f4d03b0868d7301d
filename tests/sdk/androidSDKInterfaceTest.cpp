/*
 * Drives the SDK bridge from both ends against a native layer that records its calls. Inbound, an
 * encoded callback enters through platform::SendNativeMessage, waits for a frame, is decoded, has
 * its name looked up and is dispatched as an event that the fixture's recorder collects; login and
 * bind callbacks also leave an analytics record among the native calls. Outbound, SDKInterface
 * calls are checked by the method names and arguments that reach the native layer. Recorded calls
 * and events pile up within a test, so a count covers everything since the last clear.
 */
#include "sdk/androidSDKInterface.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/NetIdentity.h"
#include "platform/NativeLayer.h"
#include "platform/Settings.h"
#include "sdk/SDKBaseInfo.h"
#include "sdk/SDKEventType.h"
#include "sdk/SDKInterface.h"
#include "sdk/Utils.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/NativeRecord.h"

using Script::Sdk::SDKBaseInfo;
using Script::Sdk::SDKInterface;
using sdkMediaInterface::androidSDKInterface;
using namespace testsupport;

namespace {

// The fixture's recorder is built from this list, and the names must match the dispatched ones
// letter for letter, Get_GOOLEID_SUCCESS included. The table test below covers these events except
// LOGIN_SUCCESS, whose callback needs a userId and has tests of its own.
const std::vector<std::string> kAllEvents = {"MOPEX_INIT_SUCCESS",
                                             "MOPEX_INIT_FAIL",
                                             "MOPEX_REWARD_LOAD_SUCCESS",
                                             "MOPEX_REWARD_LOAD_FAIL",
                                             "MOPEX_REWARD_START",
                                             "MOPEX_REWARD_CLICK",
                                             "MOPEX_REWARD_COMPLETED",
                                             "MOPEX_REWARD_CLOSED",
                                             "MOPEX_REWARD_PLAYBACK_ERROR",
                                             "MOPEX_INTERSTITIAL_LOAD_SUCCESS",
                                             "MOPEX_INTERSTITIAL_LOAD_FAIL",
                                             "MOPEX_INTERSTITIAL_PLAY_START",
                                             "MOPEX_INTERSTITIAL_CLICK",
                                             "MOPEX_INTERSTITIAL_CLOSED",
                                             "MOPEX_INTERSTITIAL_PLAYBACK_ERROR",
                                             "MOPEX_BANNERAD_LOAD_SUCCESS",
                                             "MOPEX_BANNERAD_LOAD_FAILED",
                                             "MOPEX_BANNERAD_WILL_SHOW",
                                             "MOPEX_BANNERAD_CLICKED",
                                             "MOPEX_BANNERAD_CLOSED",
                                             "MOPEX_NATIVEFEED_LOAD_SUCCESS",
                                             "MOPEX_NATIVEFEED_LOAD_FAILED",
                                             "MOPEX_NATIVEFEED_WILL_SHOW",
                                             "MOPEX_NATIVEFEED_CLICKED",
                                             "MOPEX_NATIVEFEED_DISLIKE",
                                             "LOGIN_SUCCESS",
                                             "LOGIN_FAIL",
                                             "LOGIN_CANCEL",
                                             "BIND_ACCOUNT_SUCCESS",
                                             "BIND_ACCOUNT_FAIL",
                                             "BIND_ACCOUNT_CANCEL",
                                             "PUSH_IS_OPENORNOT",
                                             "Get_GOOLEID_SUCCESS"};

// Starts the bridge for each test. The recorder member is constructed before the constructor's
// body runs, so it already exists when init() is called.
class BridgeTest : public EngineFixture {
  protected:
    BridgeTest() { SDKInterface::init(); }

    // Sends a callback as the native layer does and runs the frame that delivers it.
    void Receive(const std::string& encoded) {
        // The target and method must be exactly this pair, or the message goes nowhere. Sending
        // merely queues it: without the frame that follows, a test would look at the events before
        // the callback was handled.
        platform::SendNativeMessage("androidSDKInterface", "onSDKFunctionResponseBack", encoded);
        Frames(1);
    }
    void ReceiveJson(const std::string& json) { Receive(EncodeCallback(json)); }

    SdkEventRecorder events{kAllEvents};
};

// Sends one callback per row and checks the single event it dispatches, the payload handed on and
// the native calls left behind. login_fail and login_failed are two spellings for one event, so 33
// rows cover 32 events.
TEST_F(BridgeTest, EveryCallbackNameDispatchesItsEventAndTheLoginRowsRecordTheirIds) {
    struct Row {
        const char* callback;
        const char* event;
        int bi;  // 0: none
    } rows[] = {
        {"mopex_init_success", "MOPEX_INIT_SUCCESS", 0},
        {"mopex_init_fail", "MOPEX_INIT_FAIL", 0},
        {"mopex_reward_load_success", "MOPEX_REWARD_LOAD_SUCCESS", 0},
        {"mopex_reward_load_fail", "MOPEX_REWARD_LOAD_FAIL", 0},
        {"mopex_reward_start", "MOPEX_REWARD_START", 0},
        {"mopex_reward_clicked", "MOPEX_REWARD_CLICK", 0},
        {"mopex_reward_completed", "MOPEX_REWARD_COMPLETED", 0},
        {"mopex_reward_closed", "MOPEX_REWARD_CLOSED", 0},
        {"mopex_reward_playBack_error", "MOPEX_REWARD_PLAYBACK_ERROR", 0},
        {"mopex_interstitial_load_success", "MOPEX_INTERSTITIAL_LOAD_SUCCESS", 0},
        {"mopex_interstitial_load_fail", "MOPEX_INTERSTITIAL_LOAD_FAIL", 0},
        {"mopex_interstitial_start", "MOPEX_INTERSTITIAL_PLAY_START", 0},
        {"mopex_interstitial_clicked", "MOPEX_INTERSTITIAL_CLICK", 0},
        {"mopex_interstitial_closed", "MOPEX_INTERSTITIAL_CLOSED", 0},
        {"mopex_interstitial_playBack_error", "MOPEX_INTERSTITIAL_PLAYBACK_ERROR", 0},
        {"mopex_Banner_load_success", "MOPEX_BANNERAD_LOAD_SUCCESS", 0},
        {"mopex_Banner_fail", "MOPEX_BANNERAD_LOAD_FAILED", 0},
        {"mopex_bannerad_will_show", "MOPEX_BANNERAD_WILL_SHOW", 0},
        {"mopex_Banner_clicked", "MOPEX_BANNERAD_CLICKED", 0},
        {"mopex_Banner_close", "MOPEX_BANNERAD_CLOSED", 0},
        {"mopex_NativeFeed_load_success", "MOPEX_NATIVEFEED_LOAD_SUCCESS", 0},
        {"mopex_NativeFeed_fail", "MOPEX_NATIVEFEED_LOAD_FAILED", 0},
        {"mopex_NativeFeed_will_show", "MOPEX_NATIVEFEED_WILL_SHOW", 0},
        {"mopex_NativeFeed_clicked", "MOPEX_NATIVEFEED_CLICKED", 0},
        {"mopex_NativeFeed_close", "MOPEX_NATIVEFEED_DISLIKE", 0},
        {"login_fail", "LOGIN_FAIL", 99990003},
        {"login_failed", "LOGIN_FAIL", 99990003},
        {"login_cancel", "LOGIN_CANCEL", 99990003},
        {"bind_account_success", "BIND_ACCOUNT_SUCCESS", 99990005},
        {"bind_account_fail", "BIND_ACCOUNT_FAIL", 99990006},
        {"bind_account_cancel", "BIND_ACCOUNT_CANCEL", 99990007},
        {"get_push_permission", "PUSH_IS_OPENORNOT", 0},
        {"get_googleId_success", "Get_GOOLEID_SUCCESS", 0},
    };
    for (const auto& row : rows) {
        events.events.clear();
        platform::GetNativeLayer().ClearCalls();
        ReceiveJson(std::string(R"({"responseCmd":")") + row.callback + R"(","slotId":"s1"})");
        // Comparing the whole list rejects a second event as well as a wrong one, and stopping
        // here on failure keeps the next line from indexing an empty list.
        ASSERT_EQ(events.Names(), std::vector<std::string>{row.event}) << row.callback;
        EXPECT_EQ(events.events[0].second["slotId"], "s1") << "the payload travels untouched";
        const auto calls = platform::GetNativeLayer().Calls();
        if (row.bi) {
            ASSERT_EQ(BiLogs(row.bi).size(), 1u) << row.callback;
            EXPECT_TRUE(BiLogs(row.bi)[0].is_null()) << "recorded without a payload";
            EXPECT_EQ(calls.size(), 1u);
        } else {
            EXPECT_TRUE(calls.empty()) << row.callback;
        }
    }
}

// The first message has no responseCmd and the second an empty one; in both, the name is then read
// from cmd. userId arrives as the text "77" and is kept as the number 77, in the identity record
// and in the one used for server requests.
TEST_F(BridgeTest, TheCallbackNameComesFromCmdWhenResponseCmdIsMissingOrEmpty) {
    ReceiveJson(R"({"cmd":"login_success","userId":"77"})");
    ReceiveJson(R"({"responseCmd":"","cmd":"mopex_reward_closed"})");
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"LOGIN_SUCCESS", "MOPEX_REWARD_CLOSED"}));
    EXPECT_EQ(SDKBaseInfo::UserInfo::userId, 77);
    EXPECT_EQ(NetIdentity::Current().userId, 77) << "server requests name the logged-in user";
}

TEST_F(BridgeTest, WhatCannotBeReadOrIsUnknownDispatchesAndRecordsNothing) {
    // The cases fail at different steps, from the base64 decoding to the lookup of the name. The
    // one with 200 open brackets does carry a known name, mopex_init_success, but the text as a
    // whole is not JSON, so the name must not count.
    const std::string cases[] = {
        "not base64!",                                         // a format error: an empty map, then rejected
        EncodeCallback("[1, 2]"),                              // not an object
        EncodeCallback("{broken"),                             // not JSON
        EncodeCallback(R"({"responseCmd":"foo"})"),            // outside the table
        EncodeCallback(R"({"responseCmd":7})"),                // a number is not a name
        EncodeCallback(R"({"responseCmd":"LOGIN_SUCCESS"})"),  // names are case-sensitive
        EncodeCallback(R"({"other":1})"),                      // neither key
        EncodeCallback(R"({"responseCmd":"mopex_init_success")" + std::string(200, '[') + "}"),
        platform::Base64Encode("%zz"),       // a broken URL escape
        platform::Base64Encode("\xff\xfe"),  // bytes that are not UTF-8
    };
    for (const auto& c : cases)
        Receive(c);
    // A missing payload cannot be expressed as the string that Receive sends, so the handler is
    // called directly.
    androidSDKInterface::HandleResponse(std::nullopt);
    EXPECT_TRUE(events.events.empty());
    EXPECT_TRUE(platform::GetNativeLayer().Calls().empty());
}

// Handling login_success goes in order: keep the payload, require a top-level userId, and then
// record and dispatch. The three messages here pin that order with a good id, an unreadable one
// and a missing one.
TEST_F(BridgeTest, LoginSuccessStoresThePayloadAndTheUserId) {
    ReceiveJson(
        R"({"responseCmd":"login_success","userId":"123","result":{"token":"tk","authorCode":"ac"}})");
    ASSERT_TRUE(SDKBaseInfo::UserInfo::sourceRet.has_value());
    EXPECT_EQ((*SDKBaseInfo::UserInfo::sourceRet)["result"]["authorCode"], "ac");
    EXPECT_EQ(SDKBaseInfo::UserInfo::userId, 123);
    EXPECT_EQ(BiLogs(99990002).size(), 1u);

    // A userId that is present but not a number does not fail the login: it becomes 0, replacing
    // the 123 from before, and the event is still dispatched.
    ReceiveJson(R"({"responseCmd":"login_success","userId":"abc"})");
    EXPECT_EQ(SDKBaseInfo::UserInfo::userId, 0);
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"LOGIN_SUCCESS", "LOGIN_SUCCESS"}));

    events.events.clear();
    // The nested result.userId does not stand in for the top-level one. The rejection comes after
    // the payload was stored, so sourceRet already holds this message and no longer the "abc" one.
    ReceiveJson(R"({"responseCmd":"login_success","result":{"userId":5}})");
    EXPECT_TRUE(events.events.empty()) << "no top-level userId: rejected";
    EXPECT_EQ((*SDKBaseInfo::UserInfo::sourceRet)["result"]["userId"], 5) << "but the payload was kept";
    EXPECT_EQ(BiLogs(99990002).size(), 2u);
}

// Shows that messages queue in the order sent and that the listener is not entered again while it
// runs. Messages 1 to 3 are queued before a frame runs; 9 is sent while 1 is handled, so it lines
// up behind 2 and 3.
TEST_F(BridgeTest, CallbacksArriveOnALaterFrameInOrderOneAtATime) {
    std::vector<std::string> seen;
    bool inside = false, nested = false;
    Script::Sdk::SDKNotificationCenter::defaultCenter().addEventLisener(
        "MOPEX_REWARD_START", this, Script::Sdk::SDKNotificationDelegate::From([&](const auto& n) {
            // If this delegate were called again before it had returned, inside would still be
            // true here; nested keeps that finding even when later calls are in order.
            nested = nested || inside;
            inside = true;
            seen.push_back(Json::parse(n.UserInfo)["n"].dump());
            // A callback sent while one is handled waits for its own turn.
            if (seen.size() == 1)
                platform::SendNativeMessage("androidSDKInterface", "onSDKFunctionResponseBack",
                                            EncodeCallback(R"({"responseCmd":"mopex_reward_start","n":9})"));
            inside = false;
        }));
    for (int i = 1; i <= 3; ++i)
        platform::SendNativeMessage(
            "androidSDKInterface", "onSDKFunctionResponseBack",
            EncodeCallback(R"({"responseCmd":"mopex_reward_start","n":)" + std::to_string(i) + "}"));
    EXPECT_TRUE(seen.empty()) << "nothing is handled inside the sender's call";
    Frames(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "9"}));
    EXPECT_FALSE(nested);
}

// The ad answers repeat byte for byte and are kept decoded: a repeat reaches the listeners as the first
// did, more different answers than are kept each arrive with their own content, and a listener may
// receive others while one is handled.
TEST_F(BridgeTest, RepeatedAnswersArriveAsTheFirstDidAndEachKeepsItsOwnContent) {
    std::vector<std::string> seen;
    bool sentMore = false;
    Script::Sdk::SDKNotificationCenter::defaultCenter().addEventLisener(
        "MOPEX_REWARD_LOAD_SUCCESS", this, Script::Sdk::SDKNotificationDelegate::From([&](const auto& n) {
            seen.push_back(n.UserInfo);
            // The twenty answers sent below come back into this delegate, are recorded above and
            // leave here. If the flag were not set before the loop, each would send twenty more
            // and the recursion would not end.
            if (sentMore) return;
            sentMore = true;
            // Handled at once, inside this one: the answer being handled is pushed out of those kept.
            for (int i = 100; i < 120; ++i)
                androidSDKInterface::HandleResponse(EncodeCallback(
                    R"({"responseCmd":"mopex_reward_load_success","slotId":")" + std::to_string(i) + "\"}"));
            // n is read again after twenty other answers have passed through. The line comes out
            // right only if the notification's text outlives its place among the kept answers.
            seen.push_back(n.UserInfo + " again");
        }));
    const auto answer = [](int slot) {
        return EncodeCallback(R"({"responseCmd":"mopex_reward_load_success","slotId":")" +
                              std::to_string(slot) + "\"}");
    };
    const auto text = [](int slot) {
        return R"({"responseCmd":"mopex_reward_load_success","slotId":")" + std::to_string(slot) + "\"}";
    };
    Receive(answer(1));
    // 22 lines: answer 1 at index 0, the nested answers 100 to 119 at 1 to 20, and the marked line
    // at 21. So index 20 must hold 119.
    ASSERT_EQ(seen.size(), 22u);
    EXPECT_EQ(seen.front(), text(1));
    EXPECT_EQ(seen[20], text(119));
    EXPECT_EQ(seen.back(), text(1) + " again");
    seen.clear();
    std::vector<std::string> expected;
    // Twelve different answers go round twice, so a repeat comes after eleven others. If a kept
    // answer were mixed up with another, its slot number would differ from the one expected at
    // that place.
    for (int round = 0; round < 2; ++round)
        for (int slot = 1; slot <= 12; ++slot) {
            Receive(answer(slot));
            expected.push_back(text(slot));
        }
    Receive(answer(12));
    expected.push_back(text(12));
    EXPECT_EQ(seen, expected);
    // One event for the first answer, 20 for the nested ones and 25 for the rest: 2 times 12 plus
    // the last repeat, which follows directly on the same answer.
    EXPECT_EQ(events.Names().size(), 1u + 20u + 25u);
}

// The first message has the right target but another method, the second the right method but
// another target. The payload is a good one that would dispatch LOGIN_FAIL and record 99990003 if
// either got through, so an empty result means the address was refused.
TEST_F(BridgeTest, OnlyTheBridgesOwnEntryIsReachable) {
    platform::SendNativeMessage("androidSDKInterface", "Vibrate",
                                EncodeCallback(R"({"responseCmd":"login_fail"})"));
    platform::SendNativeMessage("Other", "onSDKFunctionResponseBack",
                                EncodeCallback(R"({"responseCmd":"login_fail"})"));
    Frames(2);
    EXPECT_TRUE(events.events.empty());
    EXPECT_TRUE(platform::GetNativeLayer().Calls().empty());
}

TEST_F(BridgeTest, TheLoginTokenNeverReachesTheLogOrTheAnalyticsCopy) {
    testsupport::LogCapture log;
    SDKInterface::loginByToken("secret-token-42", std::nullopt);
    ReceiveJson(R"({"responseCmd":"login_success","userId":"1","result":{"token":"secret-token-43"}})");
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find("secret-token-4"), std::string::npos) << line.text;
    }
    auto copy = BiLogs(99990001);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0]["token"], "***");
    auto sent = CallsOf("callSDKFunction");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].Str(0))["token"], "secret-token-42") << "the native side gets the real one";
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].second["result"]["token"], "secret-token-43") << "and so does the login code";
}

// --- outbound ---

TEST_F(BridgeTest, LoginCommandsAreRecordedFirstAndDefaultTheirType) {
    // Pairs a call with the exact JSON text of the command it must send. An absent or empty login
    // type becomes guest, while loginByToken without one becomes facebook.
    struct Case {
        std::function<void()> call;
        const char* json;
    } cases[] = {
        {[] { SDKInterface::login(std::nullopt); }, R"({"cmd":"login","loginType":"guest"})"},
        {[] { SDKInterface::login(""); }, R"({"cmd":"login","loginType":"guest"})"},
        {[] { SDKInterface::login("google"); }, R"({"cmd":"login","loginType":"google"})"},
        {[] { androidSDKInterface::loginByToken("t", std::nullopt); },
         R"({"cmd":"loginByToken","loginType":"facebook","token":"t"})"},
        {[] { SDKInterface::bindAccount("facebook", "12"); },
         R"({"cmd":"bindAccount","bindType":"facebook","userId":"12"})"},
    };
    for (const auto& c : cases) {
        platform::GetNativeLayer().ClearCalls();
        c.call();
        auto calls = platform::GetNativeLayer().Calls();
        ASSERT_EQ(calls.size(), 2u) << c.json;
        EXPECT_EQ(calls[0].method, "sendBiLog");
        EXPECT_EQ(calls[1].method, "callSDKFunction");
        EXPECT_EQ(calls[1].Str(0), c.json);
        // Without a token, the record carries the same JSON as the command. The loginByToken row
        // is skipped because its copy is masked and would differ; the search is case-sensitive, so
        // it is the "token" key that matches, not the command name.
        if (std::string(c.json).find("token") == std::string::npos) EXPECT_EQ(calls[0].Str(1), c.json);
    }
    // Counts what the last row left, since the loop clears before each call. The bindAccount row
    // must therefore stay last in the table.
    EXPECT_EQ(BiLogs(99990004).size(), 1u);
    platform::GetNativeLayer().ClearCalls();
    // An empty bind type or a missing user id stops the call before both the record and the
    // command.
    SDKInterface::bindAccount("", "12");
    SDKInterface::bindAccount("facebook", std::nullopt);
    EXPECT_TRUE(platform::GetNativeLayer().Calls().empty());
    androidSDKInterface::initSdk();
    auto init = Json::parse(CallsOf("callSDKFunction").at(0).Str(0));
    EXPECT_EQ(init["gameId"], "20446");
    EXPECT_EQ(BiLogs(99990000).size(), 1u);
}

TEST_F(BridgeTest, OperationsReachTheHelperByNameWithTheirArguments) {
    // The position is rounded to two decimals, with a tie going to the even digit: 10.125 becomes
    // 10.12 and 0.375 becomes 0.38. Both values are exact in binary, so they are true ties;
    // rounding half up would give 10.13 for the first.
    SDKInterface::loadNativeFeedAd(10.125f, 0.375f, 100.0f, 50.0f, true, std::nullopt);
    auto feed = CallsOf("LoadNativeFeed").at(0);
    ASSERT_EQ(feed.args.size(), 6u);
    EXPECT_FLOAT_EQ(std::get<float>(feed.args[0]), 10.12f);
    EXPECT_FLOAT_EQ(std::get<float>(feed.args[1]), 0.38f);
    EXPECT_FLOAT_EQ(std::get<float>(feed.args[2]), 100.0f);
    EXPECT_FLOAT_EQ(std::get<float>(feed.args[3]), 50.0f);
    EXPECT_TRUE(std::get<bool>(feed.args[4]));
    EXPECT_TRUE(feed.IsNull(5));

    platform::GetNativeLayer().ClearCalls();
    // The order of these calls is the order of the names expected below and gives the indexes used
    // after that, such as 2 for Vibrate and 13 for sendBiLog; inserting one shifts those behind
    // it.
    SDKInterface::GetGoogleID();
    SDKInterface::IsPushPermission();
    SDKInterface::Vibrate(75);
    SDKInterface::reInitMopex();
    SDKInterface::loadRewardvideo(std::nullopt);
    SDKInterface::playRewardvideo();
    SDKInterface::loadInterstitialVideo("i");
    SDKInterface::playInterstitialVideo();
    SDKInterface::loadBannerAd(6, std::nullopt);
    SDKInterface::showBannerAd("bottom");
    SDKInterface::hideBannerAd();
    SDKInterface::showNativeFeedAd(0.333f, 0.5f);
    SDKInterface::hideNativeFeedAd();
    SDKInterface::sendBiLog(5, "");
    SDKInterface::SendOperatingLog("Op", std::nullopt);
    SDKInterface::SendOperatingLog("Op", R"({"param_0":"1"})");
    SDKInterface::sendFireBaseLog("");
    SDKInterface::TryCrashReporterFunction("noSuchHook");
    EXPECT_EQ(CallNames(),
              (std::vector<std::string>{
                  "GetGoogleID", "IsPushPermission", "Vibrate", "ReInitAdSdk", "LoadRewardAd",
                  "PlayRewardedVideo", "LoadInterstitialAd", "PlayInterstitialVideo", "LoadBanner",
                  "ShowBannerVideo", "HideBannerVideo", "ShowNativeFeed", "HideNativeFeed", "sendBiLog",
                  "SendOperatingLog", "SendOperatingLog", "sendFireBaseLog", "noSuchHook"}));
    auto calls = platform::GetNativeLayer().Calls();
    EXPECT_EQ(std::get<int>(calls[2].args.at(0)), 75);
    EXPECT_TRUE(calls[4].IsNull(0));
    EXPECT_EQ(std::get<int>(calls[8].args.at(0)), 6);
    EXPECT_FLOAT_EQ(std::get<float>(calls[11].args.at(0)), 0.333f) << "shown where asked, unrounded";
    EXPECT_TRUE(calls[13].IsNull(1)) << "an empty json is sent as null";
    EXPECT_EQ(calls[14].args.size(), 1u) << "the one-argument form without a json";
    EXPECT_EQ(calls[15].args.size(), 2u);
    EXPECT_TRUE(calls[16].IsNull(0));
}

TEST(SDKBaseInfoTest, TheIdentityRecordFollowsTheSettings) {
    auto s = platform::GetSettings();
    // Changes a copy of the current settings, so the other fields keep their values. The expected
    // URLs are this address with /game_info and /account appended.
    s.serverUrl = "https://example.test:9";
    platform::SetSettings(s);
    SDKBaseInfo::Instance();
    EXPECT_EQ(SDKBaseInfo::SystemInfo::appId, 20446);
    EXPECT_EQ(SDKBaseInfo::SystemInfo::cloudId, 82);
    EXPECT_EQ(SDKBaseInfo::SystemInfo::hello, "https://example.test:9/game_info");
    EXPECT_EQ(SDKBaseInfo::SystemInfo::loginUrl, "https://example.test:9/account");
    EXPECT_EQ(SDKBaseInfo::UserInfo::userId, 0);
}

TEST(SdkUtilsTest, DecodingFailsAsTheCallersExpect) {
    using sdkMediaInterface::FormatError;
    using sdkMediaInterface::Utils;
    EXPECT_EQ(Utils::base64Decode("", Utils::base64Encode("utf-8", "héllo")), "héllo");
    // Three characters are no whole base64 group of four, so the decoding itself fails and throws.
    EXPECT_THROW(Utils::base64Decode("utf-8", "abc"), FormatError);
    // Good base64 around bad text: 0xC3 opens a two-byte UTF-8 character, but 0x28 cannot be its
    // second byte. Nothing is thrown then, and the caller gets the encoded input back unchanged.
    const std::string notText = platform::Base64Encode("\xc3\x28");
    EXPECT_EQ(Utils::base64Decode("utf-8", notText), notText) << "only the text conversion failed";
    EXPECT_EQ(Utils::utf8Decode("a+b%26c%E4%B8%AD"), "a b&c\xe4\xb8\xad");
    EXPECT_THROW(Utils::utf8Decode("%4"), FormatError);
    // The text holds a plus and a percent sign, which decoding would change if encoding had not
    // escaped them.
    EXPECT_EQ(Utils::utf8Decode(Utils::utf8Encode("{\"k\":\"a b/+=%\"}")), "{\"k\":\"a b/+=%\"}");
    EXPECT_EQ(Utils::createUUID(), "");
}

}  // namespace
