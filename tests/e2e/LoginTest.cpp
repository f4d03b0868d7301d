// The login chain against the real reference server over loopback.
#include <algorithm>

#include "config/LayerConfigModel.h"
#include "e2e/GameStart.h"
#include "engine/Log.h"
#include "engine/WallClock.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "player/PlayerDataModel.h"
#include "sdk/SDKBaseInfo.h"
#include "support/EventWatcher.h"
#include "support/LogCapture.h"
#include "support/NativeRecord.h"
#include "util/GlobalFunc.h"

namespace e2e {
namespace {

using Script::Sdk::SDKBaseInfo;

// The login commands the game gave the native login SDK ("login" or "loginByToken"), in order.
std::vector<std::string> LoginCommands() {
    std::vector<std::string> out;
    for (const auto& c : testsupport::CallsOf("callSDKFunction")) {
        const Json cmd = Json::parse(c.Str(0));
        const std::string name = cmd.value("cmd", "");
        if (name == "login" || name == "loginByToken") out.push_back(name);
    }
    return out;
}

std::string StoredToken() {
    return engine::PlayerPrefs::GetString(SdkLogin::_PlayerPrefs_Token_Key);
}

struct E2ELogin : GameStart {
    E2ELogin() { server.Start(); }
};

TEST_F(E2ELogin, AFirstStartBindsANewAccountAndTheNextStartReusesItsToken) {
    Boot();
    EXPECT_TRUE(LayerConfigModel::HasInstance()) << "the layered configuration listens before the binding";
    testsupport::EventWatcher bus{QoConst::Event::NOTICE_ON_BINDUSER_FINISH};
    ASSERT_TRUE(RunUntil([&] { return Bound(); }));
    const int user = SDKBaseInfo::UserInfo::userId;
    const std::string token = StoredToken();
    EXPECT_EQ(LoginCommands(), (std::vector<std::string>{"login"}));
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(bus.Count(QoConst::Event::NOTICE_ON_BINDUSER_FINISH), 1);
    EXPECT_EQ(PlayerDataModel::Instance().data().userID, user);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(SdkLogin::YesterDayKey, -1), GlobalFunc::CurrentLocalDays());
    // The device ids follow the binding, and the server answers them.
    EXPECT_TRUE(RunUntil([] { return !testsupport::BiLogs(202491175).empty(); }));
    Quit();

    Boot();
    ASSERT_TRUE(RunUntil([&] { return Bound(); }));
    EXPECT_EQ(LoginCommands(), (std::vector<std::string>{"loginByToken"}));
    EXPECT_EQ(SDKBaseInfo::UserInfo::userId, user);
    // Each token login answers a new token (the old one lasts a grace period): the game keeps it.
    EXPECT_NE(StoredToken(), token);
    EXPECT_EQ(StoredToken().size(), 64u);
    Quit();

    server.Stop();
    const auto account = server.store.FindAccount(user);
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->boundOnce);
    EXPECT_FALSE(server.store.FindAccount(user + 1));  // the second start made no account
}

// Whether the game knows the token is too old, or only the server does, it is forgotten; the folder
// keeps its account and record and asks for no other, so the game stays offline.
TEST_F(E2ELogin, AnExpiredTokenIsForgottenAndNoOtherAccountIsMade) {
    struct Case {
        const char* name;
        bool serverOnly;  // the game's clock says the token is still good
        std::vector<std::string> logins;
    } cases[] = {
        {"known expired", false, {}},
        {"refused by the server", true, {"loginByToken"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::WallClock::Reset();
        FreshFolder();
        Boot();
        ASSERT_TRUE(RunUntil([&] { return Bound(); }));
        const int first = SDKBaseInfo::UserInfo::userId;
        Quit();

        const double later = engine::WallClock::Now() + 31 * 86400.0;
        if (c.serverOnly)
            server.now += 31 * 86400;
        else
            engine::WallClock::SetNowProvider([later] { return later; });
        Boot();
        ASSERT_TRUE(RunUntil([&] { return Settled(); }));
        EXPECT_FALSE(Bound());
        EXPECT_EQ(LoginCommands(), c.logins);
        EXPECT_TRUE(StoredToken().empty());
        EXPECT_EQ(PlayerDataModel::Instance().data().userID, first);
        Quit();
        server.Stop();
        EXPECT_FALSE(server.store.FindAccount(first + 1));
        server.Start();
        server.now = bpserver::SystemSeconds();
    }
}

struct E2EServerDown : GameStart {
    // A port the server will come back on.
    E2EServerDown() {
        server.Start();
        server.Stop();
    }
};

TEST_F(E2EServerDown, TheGamePlaysOfflineFromTheFirstFrameAndBindsOnceTheServerIsBack) {
    testsupport::EventWatcher bus{QoConst::Event::NOTICE_ON_BINDUSER_FINISH};
    Boot();
    EXPECT_EQ(GameLogin::Instance().state(), GameLogin::State::SdkLoginPending);  // nothing waited
    Frames(1);
    EXPECT_FALSE(Bound());
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(GameLogin::Instance().state(), GameLogin::State::Failed);

    server.Start();
    now = 9.9;  // within the throttle: no new attempt
    Frames(30);
    EXPECT_EQ(LoginCommands().size(), 1u);
    now = 11;
    reachable = false;  // nor while the device is offline
    Frames(30);
    EXPECT_EQ(LoginCommands().size(), 1u);
    reachable = true;
    ASSERT_TRUE(RunUntil([&] { return Bound(); }));
    EXPECT_EQ(LoginCommands().size(), 2u);
    EXPECT_EQ(bus.Count(QoConst::Event::NOTICE_ON_BINDUSER_FINISH), 1);
}

// Headless frames run far faster than real time: 50 s of frames in 3 s of wall time ask for one
// login, not one every few frames, and the next comes once 10 s of wall time have passed.
TEST_F(E2EServerDown, TheReloginThrottleCountsWallTimeNotFrames) {
    Boot();
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    for (int frame = 0; frame < 3000; ++frame) {
        now += 0.001;
        Frames(1);
    }
    EXPECT_EQ(LoginCommands().size(), 1u);
    now += 10;
    ASSERT_TRUE(RunUntil([&] { return LoginCommands().size() == 2; }));
    Frames(600);
    EXPECT_EQ(LoginCommands().size(), 2u);
}

// The server goes away between two links of the chain, each time at once when the earlier link has
// answered: the game is left offline, and binds by itself once the server is back.
TEST_F(E2ELogin, AServerStoppedDuringTheChainIsBoundOnceItIsBack) {
    for (Link cut : {Link::AfterSdkLogin, Link::AfterSocketOpened}) {
        SCOPED_TRACE(static_cast<int>(cut));
        Quit();
        now = 0;
        server.Start();
        Boot([&] { AtLink(cut, [this] { server.Stop(); }); });
        ASSERT_TRUE(RunUntil([&] { return Settled(); }));
        EXPECT_EQ(GameLogin::Instance().state(), GameLogin::State::Failed);
        EXPECT_FALSE(Bound());

        NotAtLinks();
        server.Start();
        now = 10.5;
        ASSERT_TRUE(RunUntil([&] { return Bound(); }));
    }
}

TEST_F(E2ELogin, AServerLostAfterTheBindingIsBoundAgainByTheNextRequest) {
    testsupport::EventWatcher bus{QoConst::Event::NOTICE_ON_BINDUSER_FINISH};
    Boot();
    ASSERT_TRUE(RunUntil([&] { return Bound(); }));
    server.Stop();
    ASSERT_TRUE(RunUntil([&] { return !TCP::IsConnected(); }));
    server.Start();
    now = 11;
    // Any server feature's request while the socket is down asks for the connection again.
    NetworkManager::Instance().Request(ProtocolCmd::profile_get_game_info);
    ASSERT_TRUE(RunUntil([&] { return bus.Count(QoConst::Event::NOTICE_ON_BINDUSER_FINISH) == 2; }));
    EXPECT_TRUE(TCP::IsConnected());
}

TEST_F(E2ELogin, NoTokenOrAuthorCodeReachesTheLogTheAnalyticsOrTheCrashReporter) {
    const auto logFile = data.path() / "debug.log";
    ASSERT_TRUE(engine::Debug::SetEnabled(true, logFile.string()));
    testsupport::LogCapture logs;
    std::vector<std::string> secrets;
    std::vector<std::string> crashArgs;
    for (int start = 0; start < 2; ++start) {  // a guest login, then a token login
        Boot();
        ASSERT_TRUE(RunUntil([&] { return Bound(); }));
        Frames(10);
        secrets.push_back(StoredToken());
        secrets.push_back(SDKBaseInfo::UserInfo::authorCode);
        for (const auto& c : platform::GetNativeLayer().Calls())
            if (c.method.rfind("crash.", 0) == 0)
                for (size_t i = 0; i < c.args.size(); ++i)
                    crashArgs.push_back(c.Str(i));
        Quit();
    }
    engine::Debug::SetEnabled(false);
    std::ifstream in(logFile);
    std::stringstream file;
    file << in.rdbuf();
    const std::string analytics = AnalyticsText();
    ASSERT_NE(analytics.find("204460016"), std::string::npos);  // the binding was recorded
    for (const auto& secret : secrets) {
        ASSERT_GE(secret.size(), 16u);
        EXPECT_EQ(analytics.find(secret), std::string::npos);
        EXPECT_EQ(file.str().find(secret), std::string::npos);
        for (const auto& line : logs.lines())
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        for (const auto& arg : crashArgs)
            EXPECT_EQ(arg.find(secret), std::string::npos);
    }
}

}  // namespace
}  // namespace e2e
