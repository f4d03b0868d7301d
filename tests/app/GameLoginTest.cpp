// The login flow's rules, with the account service and the game-info endpoint answered by the test.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/GameLogin.h"
#include "app/SdkLogin.h"
#include "engine/Engine.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/NetworkManager.h"
#include "net/TCP.h"
#include "platform/DesktopLayer.h"
#include "platform/Http.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "player/PlayerDataModel.h"
#include "sdk/SDKBaseInfo.h"
#include "sdk/SDKNotificationCenter.h"
#include "support/EventWatcher.h"
#include "support/ModelFixture.h"
#include "support/NativeRecord.h"
#include "util/GlobalFunc.h"

namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using Script::Sdk::SDKBaseInfo;
using testsupport::BiLogs;
using testsupport::CallsOf;

// The token and userId are the values the token test later finds in PlayerPrefs, and 41 is also
// the user_id the hello request carries.
constexpr const char* kGuestReply =
    R"({"code":0,"userId":41,"token":"t0k3n-of-the-test","tokenExpiresAt":0,"authorCode":"41.9.sig","userName":"Guest41","purl":""})";

HttpResponse Reply(int status, std::string body = "") {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Each HTTP request is kept in `sent` and, when `answer` is set, answered through the engine's
// posted work, so a test has to run Frames before a reply lands. Clock and reachability are read
// from the fields at the moment of asking, so a test changes them by plain assignment.
class GameLoginTest : public testsupport::ModelTest {
  protected:
    GameLoginTest() {
        UsePackagedAssets();
        eng.rethrowExceptions = true;
        platform::SetNativeLayer(platform::MakeDesktopLayer({.seed = 3}));
        platform::SetReachabilitySource([this] { return reachable; });
        TCP::SetRealtimeSource([this] { return now; });
        platform::SetHttpTransport([this](HttpRequest r, platform::HttpCallback cb) {
            sent.push_back(r);
            if (!answer) return;  // the request stays pending
            // The response is worked out now but delivered later: the requester has returned
            // before its callback runs, and replacing `answer` in between does not alter this
            // reply.
            engine::Engine::Get().Post([cb, response = answer(r)] { cb(response); });
        });
    }
    // The source reads `now` through this fixture, so it is taken out before the fixture is gone.
    ~GameLoginTest() override { TCP::SetRealtimeSource(nullptr); }

    // Each frame gives the engine a sixtieth of a second but leaves `now` alone. The login
    // throttle goes by `now`, so frames by themselves never use up its ten seconds.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            eng.Frame(1.0f / 60);
    }
    // The account service says `login`; the game-info endpoint says `hello`.
    void Answer(HttpResponse login, std::optional<HttpResponse> hello) {
        // Both replies are captured by value because the function outlives this call. A missing
        // `hello` becomes status 0 with an error, a request that got no response; the failed-hello
        // test sees it logged as 404.
        answer = [login, hello](const HttpRequest& r) {
            if (r.url.find("/account/") != std::string::npos) return login;
            return hello ? *hello : HttpResponse{.status = 0, .body = "", .error = "refused"};
        };
    }
    // Counts the login commands handed to the native layer, with or without a token, by parsing
    // the JSON each call carries. Other commands sent through the same function add nothing, and
    // ClearCalls resets the count.
    static int Logins() {
        int n = 0;
        for (const auto& c : CallsOf("callSDKFunction")) {
            const std::string cmd = Json::parse(c.Str(0)).value("cmd", "");
            n += cmd == "login" || cmd == "loginByToken";
        }
        return n;
    }
    // Puts the chain at its last link: the socket has opened.
    void SocketOpened() {
        // Setting the user id and author code directly lets the binding go out without any HTTP
        // answer.
        SDKBaseInfo::UserInfo::userId = 41;
        SDKBaseInfo::UserInfo::authorCode = "41.9.sig";
        EventManager::Instance().DispatchNotice("tcp_opened");
    }
    // Hands the reply straight to the network manager, so no socket is needed.
    static void BindReply(const Json& result) {
        NetworkManager::Instance().OnResponse(Json{{"cmd", "bind_user"}, {"result", result}});
    }
    // `isCreate` comes out as isNewUser in the 204460016 log, and a non-empty `absn` replaces the
    // player's abSN.
    static Json Bound(bool isCreate, const std::string& absn) {
        return {{"code", 0},
                {"user_info", {{"name", "Ann"}, {"user_id", 41}, {"location_name", "Lyon"}}},
                {"session_id", "s-1"},
                {"absn", absn},
                {"is_create", isCreate}};
    }

    engine::Engine eng;
    // Seconds on the clock given to TCP; it starts at 0 in each test, so the first login is made
    // at time 0.
    double now = 0;
    bool reachable = true;
    std::vector<HttpRequest> sent;
    std::function<HttpResponse(const HttpRequest&)> answer;
};

TEST_F(GameLoginTest, TheFirstLoginStartsTheSdksOnceAndAskingForTheBindingStartsNothing) {
    EXPECT_FALSE(GameLogin::Instance().HasBindUser());
    EXPECT_TRUE(platform::GetNativeLayer().Calls().empty());

    GameLogin::Instance().LoginForSdk();
    // The second call repeats the login but not the start of the SDKs: one crash.configure, two
    // login commands.
    GameLogin::Instance().LoginForSdk();
    const auto& s = platform::GetSettings();
    ASSERT_EQ(CallsOf("crash.configure").size(), 1u);
    EXPECT_EQ(CallsOf("crash.configure")[0].Str(0), "and_gg");
    EXPECT_EQ(CallsOf("crash.configure")[0].Str(1), "1.0.216");
    EXPECT_EQ(CallsOf("crash.start")[0].Str(0), s.crashReportAppId);
    EXPECT_EQ(CallsOf("crash.enableExceptionCapture").size(), 1u);
    EXPECT_EQ(CallsOf("af.init")[0].Str(0), s.attributionDevKey);
    EXPECT_EQ(CallsOf("af.setImei").size(), 1u);
    EXPECT_EQ(CallsOf("af.setAndroidId").size(), 1u);
    EXPECT_EQ(BiLogs(204460011).size(), 1u);  // the flow was created once
    EXPECT_EQ(Logins(), 2);
    // `answer` is unset, so the request is never completed and the state cannot move on.
    EXPECT_EQ(GameLogin::Instance().state(), GameLogin::State::SdkLoginPending);
}

TEST_F(GameLoginTest, ARequestThatCannotBeSentRelogsInAtMostOncePerTenSecondsWhileReachable) {
    GameLogin::Instance().LoginForSdk();  // its answer never comes: only the rule starts logins
    // `logins` is the running total. At 10 no more than ten seconds have passed since the login at
    // 0, so nothing happens; at 10.5 the second goes out. 13.5 is three seconds after that one,
    // 24.6 is 14.1 seconds after it. At 40 the wait is long over but the network is down, and that
    // blocked attempt does not restart the wait, since 40.1 logs in.
    struct Step {
        double t;
        bool reachable;
        int logins;
    } steps[] = {{3, true, 1},    {10, true, 1},  {10.5, true, 2}, {13.5, true, 2},
                 {24.6, true, 3}, {40, false, 3}, {40.1, true, 4}};
    for (const auto& step : steps) {
        // Clock and reachability are set before the notice, because the rule may read them as soon
        // as it is dispatched.
        now = step.t;
        reachable = step.reachable;
        EventManager::Instance().DispatchNotice("tcp_load");
        Frames(2);
        EXPECT_EQ(Logins(), step.logins) << "at " << step.t;
    }
}

TEST_F(GameLoginTest, TheServerAddressIsTheHostOrElseTheIpAndPort) {
    // `host` wins even when ip and port are there too. The port may be a number or a string, but
    // without one there is no address, and the result is empty rather than a half-built URL.
    struct Case {
        const char* body;
        const char* address;
    } cases[] = {
        {R"({"host":"ws://h:1/ws","ip":"10.0.0.1","port":80})", "ws://h:1/ws"},
        {R"({"ip":"10.0.0.1","port":8765})", "ws://10.0.0.1:8765"},
        {R"({"ip":"10.0.0.1","port":"8765"})", "ws://10.0.0.1:8765"},
        {R"({"ip":"10.0.0.1"})", ""},
        {R"([1])", ""},
        {R"(not json)", ""},
    };
    // Parsing with exceptions off turns the broken text into a discarded value, so ServerAddress
    // is also handed JSON that is not an object.
    for (const auto& c : cases)
        EXPECT_EQ(GameLogin::ServerAddress(Json::parse(c.body, nullptr, false)), c.address) << c.body;
}

TEST_F(GameLoginTest, AFailedHelloIsRecordedAndTheChainWaitsForTheNextAttempt) {
    // The log tells how the HTTP request went, the state how the chain went: a 200 that names no
    // server is logged as "True" and still ends in Failed.
    struct Case {
        const char* name;
        std::optional<HttpResponse> hello;
        const char* success;
        const char* status;
    } cases[] = {
        {"no answer", std::nullopt, "False", "404"},
        {"refused", Reply(503), "False", "503"},
        {"names no server", Reply(200, "{}"), "True", "200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the records of the case before, so that a size of 1 counts this attempt alone.
        platform::GetNativeLayer().ClearCalls();
        Answer(Reply(200, kGuestReply), c.hello);
        GameLogin::Instance().LoginForSdk();
        // Six frames leave room for two replies in a row, the login's and then the hello's, since
        // each comes through posted work.
        Frames(6);
        ASSERT_EQ(BiLogs(204460003).size(), 1u);
        EXPECT_EQ(BiLogs(204460003)[0]["success"], c.success);
        EXPECT_EQ(BiLogs(204460003)[0]["statusCode"], c.status);
        EXPECT_EQ(sent.back().url, SDKBaseInfo::SystemInfo::hello + "?user_id=41");
        EXPECT_EQ(GameLogin::Instance().state(), GameLogin::State::Failed);
        EXPECT_FALSE(TCP::IsConnecting());
    }
    // A failed chain is tried again by itself, once the throttle allows.
    const int before = Logins();
    // All the attempts above were made at 0, so 10.5 is past the ten seconds. No login call and no
    // notice follows: the frames alone bring the new attempt.
    now = 10.5;
    Frames(2);
    EXPECT_EQ(Logins(), before + 1);
}

TEST_F(GameLoginTest, BindUserNamesTheSdkUserAndItsSocialAccountWhenThereIsOne) {
    GameLogin::Instance().LoginForSdk();
    SocketOpened();
    // The checks below dereference the command, so the test has to stop here if there is none.
    ASSERT_TRUE(TCP::WaitCmd());
    Json params = (*TCP::WaitCmd())["params"];
    EXPECT_EQ((*TCP::WaitCmd())["cmd"], "bind_user");
    EXPECT_EQ(params["userId"], 41);
    EXPECT_EQ(params["gameId"], 20446);
    EXPECT_EQ(params["authorCode"], "41.9.sig");
    EXPECT_EQ(params["clientId"], SDKBaseInfo::SystemInfo::clientId);
    // With no social account stored, its keys are left out altogether, not sent empty.
    for (const char* absent : {"old_user_id", "old_session_id", "snsId", "type"})
        EXPECT_FALSE(params.contains(absent)) << absent;
    EXPECT_EQ(BiLogs(99990050).size(), 1u);

    // The account is looked up when the binding is built, not at login: stored after the first
    // binding, it appears in the next without a new login.
    engine::PlayerPrefs::SetString("KEY_SNS_ID", "fb-1");
    engine::PlayerPrefs::SetString("KEY_PLATFORM_TYPE", "facebook");
    SocketOpened();
    params = (*TCP::WaitCmd())["params"];
    EXPECT_EQ(params["snsId"], "fb-1");
    EXPECT_EQ(params["type"], "facebook");
}

TEST_F(GameLoginTest, ARefusedBindingChangesNothingAndASuccessfulOneFillsTheRecordAndAnnouncesIt) {
    testsupport::EventWatcher bus{QoConst::Event::NOTICE_ON_BINDUSER_FINISH};
    GameLogin::Instance().LoginForSdk();
    SocketOpened();
    // A nonzero code fails the chain and announces nothing, yet the same flow can still bind when
    // the socket opens again.
    BindReply({{"code", 7}});
    EXPECT_FALSE(GameLogin::Instance().HasBindUser());
    EXPECT_EQ(GameLogin::Instance().state(), GameLogin::State::Failed);
    EXPECT_EQ(bus.Count(QoConst::Event::NOTICE_ON_BINDUSER_FINISH), 0);

    SocketOpened();
    BindReply(Bound(true, ""));
    // This is a reference to the live record, so the check after the second reply sees the new
    // value without fetching it again.
    const auto& data = PlayerDataModel::Instance().data();
    EXPECT_TRUE(GameLogin::Instance().HasBindUser());
    EXPECT_EQ(data.name, "Ann");
    EXPECT_EQ(data.userID, 41);
    EXPECT_EQ(data.sessionID, "s-1");
    EXPECT_EQ(data.locationName, "Lyon");
    EXPECT_EQ(data.abSN, "default");  // an empty "absn" keeps it
    // The day of the registration is stored here; the report of a login on the next day is decided
    // from it.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("YesterDay", -1), GlobalFunc::CurrentLocalDays());
    EXPECT_EQ(bus.Count(QoConst::Event::NOTICE_ON_BINDUSER_FINISH), 1);
    ASSERT_EQ(BiLogs(204460016).size(), 1u);
    EXPECT_EQ(BiLogs(204460016)[0]["isNewUser"], "True");
    EXPECT_EQ(BiLogs(204460016)[0]["country"], "Lyon");
    EXPECT_EQ(BiLogs(4001).size(), 1u);
    EXPECT_EQ(CallsOf("GetGoogleID").size(), 1u);

    // The logs were not cleared, so index 1 below is this reply's entry. This time "absn" is not
    // empty and replaces "default".
    BindReply(Bound(false, "B"));
    EXPECT_EQ(data.abSN, "B");
    EXPECT_EQ(BiLogs(204460016)[1]["isNewUser"], "False");
    EXPECT_EQ(bus.Count(QoConst::Event::NOTICE_ON_BINDUSER_FINISH), 2);
}

TEST_F(GameLoginTest, TheGoogleIdIsSentOnlyForABoundAccount) {
    auto googleId = [] {
        Script::Sdk::SDKNotificationCenter::defaultCenter().dispatchEventLisener(
            "Get_GOOLEID_SUCCESS", nullptr, R"({"googleId":"g-1","deviceId":"d-1"})");
    };
    GameLogin::Instance().LoginForSdk();
    // Before the binding the id is dropped, not kept for later: after the second notice there is
    // one log entry, not two.
    googleId();
    EXPECT_TRUE(BiLogs(202491174).empty());

    SocketOpened();
    BindReply(Bound(false, ""));
    googleId();
    ASSERT_EQ(BiLogs(202491174).size(), 1u);
    EXPECT_EQ(BiLogs(202491174)[0]["param_0"], "g-1");
    ASSERT_TRUE(TCP::WaitCmd());
    EXPECT_EQ((*TCP::WaitCmd())["cmd"], "profile_save_uuid");
    // The device id goes out under two keys, as the uuid and as deviceId.
    EXPECT_EQ((*TCP::WaitCmd())["params"]["uuid"], "d-1");
    EXPECT_EQ((*TCP::WaitCmd())["params"]["deviceId"], "d-1");
    EXPECT_EQ((*TCP::WaitCmd())["params"]["googleId"], "g-1");

    // The account is bound by now, so it is the unreadable text that stops the report, and the
    // count stays at 1.
    Script::Sdk::SDKNotificationCenter::defaultCenter().dispatchEventLisener("Get_GOOLEID_SUCCESS", nullptr,
                                                                             "{broken");
    EXPECT_EQ(BiLogs(202491174).size(), 1u);
}

TEST_F(GameLoginTest, ALoginOnTheDayAfterTheRegistrationIsReportedOnce) {
    const int today = GlobalFunc::CurrentLocalDays();
    // `stored` is the day number before the login, `after` the one it leaves. Yesterday's number
    // is reported and replaced by 0, which prevents a second report. Today's stays for tomorrow's
    // login, while -1 and the day before yesterday are neither reported nor changed.
    struct Case {
        int stored;
        bool reported;
        int after;
    } cases[] = {{today - 1, true, 0}, {today, false, today}, {-1, false, -1}, {today - 2, false, today - 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        platform::GetNativeLayer().ClearCalls();
        engine::PlayerPrefs::SetInt("YesterDay", c.stored);
        // The refused hello ends the chain before any binding, which could otherwise write a day
        // number of its own and spoil the last check.
        Answer(Reply(200, kGuestReply), Reply(503));
        GameLogin::Instance().LoginForSdk();
        Frames(6);
        int reports = 0;
        for (const auto& call : CallsOf("SendOperatingLog"))
            reports += call.Str(0) == "TomorrowLogin";
        EXPECT_EQ(reports, c.reported ? 1 : 0);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("YesterDay", -1), c.after);
    }
}

// The token a login receives is the one every later login uses, in this session too; an expired one
// is never sent, and a folder that had an account then stays offline instead of making another.
TEST_F(GameLoginTest, TheTokenOfALoginIsUsedAtOnceAndAnExpiredOneIsNeverSent) {
    Answer(Reply(200, kGuestReply), Reply(503));
    GameLogin::Instance().LoginForSdk();
    Frames(6);
    EXPECT_EQ(engine::PlayerPrefs::GetString("SdkLogin_Token_Key"), "t0k3n-of-the-test");
    EXPECT_TRUE(SdkLogin::Instance().HoldsToken());
    EXPECT_EQ(engine::PlayerPrefs::GetString("SdkLogin_UserId_Key"), "41");
    // Emptied so that sent[0] is the first request of the second login.
    sent.clear();
    GameLogin::Instance().LoginForSdk();  // the re-login of the same session
    Frames(1);
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent[0].url.find("/account/token"), std::string::npos) << sent[0].url;
    Frames(6);  // its answer lands in this start

    // The two stamps are one second apart and fall on either side of the limit: the first counts
    // as expired, the second is still good. An empty stamp does not count as expired, so that
    // token is sent.
    struct Case {
        const char* expiresAt;
        const char* path;  // none: no login is asked for
    } cases[] = {{"1622520000", nullptr}, {"", "/account/token"}, {"1622520001", "/account/token"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expiresAt);
        Restart();
        // Token and expiry are written after the restart and before the login, so this start finds
        // them as if an earlier one had stored them.
        engine::PlayerPrefs::SetString("SdkLogin_Token_Key", "t0k3n-of-the-test");
        engine::PlayerPrefs::SetString("SdkLogin_TokenExpiresAt_Key", c.expiresAt);
        sent.clear();
        GameLogin::Instance().LoginForSdk();
        Frames(1);
        if (!c.path) {
            // Nothing at all was sent, so there was no guest login in place of the expired token
            // either.
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(GameLogin::Instance().state(), GameLogin::State::Failed);
            continue;
        }
        ASSERT_FALSE(sent.empty());
        EXPECT_NE(sent[0].url.find(c.path), std::string::npos) << sent[0].url;
    }
}

}  // namespace
