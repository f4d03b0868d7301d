/*
 * Drives the client's socket layer and request manager against a real WebSocket server on the
 * loopback address. Requests go out through NetworkManager and TCP, the server records each frame
 * it receives, and replies come back as events that a recorder keeps in order. The server runs on
 * its own thread while the client advances with engine frames, so the tests wait by running frames
 * until a condition holds. Heartbeats and reply deadlines follow a clock that the tests set by
 * hand.
 */
#include <gtest/gtest.h>

#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/LoopbackServer.h"
#include "net/NetFixture.h"
#include "net/NetworkManager.h"
#include "net/ProtocolConfig.h"
#include "net/TCP.h"

namespace nettest {
namespace {

#include "engine/Json.h"

// Joins the server to the engine, clock and recorder of NetFixture. The server starts in normal
// mode, and without an onFrame handler a test supplies the replies itself.
class TCPTest : public NetFixture {
  protected:
    // Frames the server has received so far that carry `cmd`.
    std::vector<std::string> Sent(const std::string& cmd) const {
        std::vector<std::string> out;
        // Matches the compact text with both quotes around the name, so a command whose name
        // merely begins the same way is not counted. The result is a snapshot, as more frames may
        // arrive later.
        for (auto& f : server.Received())
            if (f.find("\"cmd\":\"" + cmd + "\"") != std::string::npos) out.push_back(f);
        return out;
    }
    // Holds for n or more frames, so a test that needs an exact number has to compare the size of
    // Sent() as well.
    bool ServerGot(const std::string& cmd, std::size_t n = 1) {
        return RunUntil([&] { return Sent(cmd).size() >= n; });
    }
    LoopbackServer server;
};

TEST_F(TCPTest, EnvelopeKeepsItsKeyOrderAndCallerParametersReplaceInPlace) {
    struct Case {
        Json entry, params;
        std::string expected;
    };
    // In the second case z and a come from the table entry and stay in front; the caller's a turns
    // 2 into 3 and its userId turns 123 into 5 where they stand, and b, which is new, goes to the
    // end. The third case has no parameters on either side and still gets the three identity
    // fields. The notice never appears in the envelope.
    const Case cases[] = {
        {{{"cmd", "profile_rule"}, {"params", Json::object()}, {"notice", "Notice_profile_rule"}},
         {{"group", "ad_config"}},
         R"({"cmd":"profile_rule","version":"1.0.216","params":{"gameId":20446,"userId":123,"clientId":"desk","group":"ad_config"}})"},
        {{{"cmd", "c"}, {"params", {{"z", 1}, {"a", 2}}}, {"notice", "n"}},
         {{"userId", 5}, {"a", 3}, {"b", 4}},
         R"({"cmd":"c","version":"1.0.216","params":{"z":1,"a":3,"gameId":20446,"userId":5,"clientId":"desk","b":4}})"},
        {{{"cmd", "c"}, {"notice", "n"}},
         nullptr,
         R"({"cmd":"c","version":"1.0.216","params":{"gameId":20446,"userId":123,"clientId":"desk"}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkManager::Instance().CreateCmd(c.entry, c.params).dump(), c.expected);

    // The same text goes over the wire, and the table's defaults stay untouched.
    ASSERT_TRUE(Opened(server.WsUrl()));
    NetworkManager::Instance().Request("redenvelope_open", Json{{"type", 3}});
    ASSERT_TRUE(ServerGot("redenvelope_open"));
    EXPECT_EQ(
        Sent("redenvelope_open")[0],
        R"({"cmd":"redenvelope_open","version":"1.0.216","params":{"type":3,"gameId":20446,"userId":123,"clientId":"desk"}})");
    // The request above sent type 3; a 2 here shows that the merge worked on a copy and the next
    // caller still gets the default.
    EXPECT_EQ(ProtocolConfig::Instance().Protocols()["redenvelope_open"]["params"], (Json{{"type", 2}}));
}

TEST_F(TCPTest, EveryCommandThePartsSendIsInThePackagedTable) {
    for (const char* key :
         {"bind_user", "profile_save_uuid", "profile_get_game_info", "profile_sync", "level_set_level",
          "profile_rule", "profile_setup", "tool_save_ad_info", "tool_ad_count", "redenvelope_get_config",
          "redenvelope_status", "redenvelope_withdraw_log", "redenvelope_balance", "redenvelope_sync",
          "redenvelope_open", "redenvelope_withdraw"}) {
        const Json* e = ProtocolConfig::Instance().Find(key);
        // An assertion that stops the test, because the lines after it dereference the entry.
        ASSERT_NE(e, nullptr) << key;
        EXPECT_EQ((*e)["cmd"], key);
        // Replies are posted under this name, so a different spelling in the table would leave a
        // waiting callback unanswered.
        EXPECT_EQ((*e)["notice"], std::string("Notice_") + key);
    }
}

TEST_F(TCPTest, HeartbeatGoesOutOnlyAfterMoreThanTenSecondsOfRealTime) {
    ASSERT_TRUE(Opened(server.WsUrl()));
    const std::string beat =
        R"({"cmd":"heart_beat","params":{"userId":123,"gameId":9999,"clientId":"desk"}})";
    // The limit is strict and counts from the last beat. At 10 nothing goes out, at 10.02 the
    // first beat does; 20.02 is again exactly ten seconds later and stays silent, 20.03 sends the
    // second, and 31 sends the third.
    const struct {
        double at;
        std::size_t beats;
    } steps[] = {{5, 0}, {10, 0}, {10.02, 1}, {15, 1}, {20.02, 1}, {20.03, 2}, {31, 3}};
    for (const auto& s : steps) {
        now = s.at;
        Frames(1);
        // A beat sent is on the wire within bounded frames; an unsent one never comes.
        if (s.beats > 0) {
            ASSERT_TRUE(ServerGot("heart_beat", s.beats)) << s.at;
        }
        // The wait above accepts more beats than asked for, so the exact count is checked here.
        EXPECT_EQ(Sent("heart_beat").size(), s.beats) << s.at;
    }
    EXPECT_EQ(Sent("heart_beat")[0], beat);

    // The time scale does not slow it down.
    engine::Time::SetTimeScale(0);
    // 10.5 seconds after the beat at 31, with game time standing still, so the beat must follow
    // real time.
    now = 41.5;
    Frames(1);
    EXPECT_TRUE(ServerGot("heart_beat", 4));
}

TEST_F(TCPTest, ASendWhileDisconnectedParksTheLatestCommandAndAsksForAReconnect) {
    NetworkManager::Instance().Request("profile_sync", Json{{"server", "a"}});
    // There is a single waiting slot: this command takes the place of the one before it, yet each
    // of the two failed sends asks for a reconnect.
    NetworkManager::Instance().Request("profile_sync", Json{{"server", "b"}});
    ASSERT_TRUE(TCP::WaitCmd());
    EXPECT_EQ((*TCP::WaitCmd())["params"]["server"], "b");
    EXPECT_EQ(rec.Count("tcp_load"), 2);

    // A heartbeat is never parked and asks for nothing.
    TCP::SendHeartBeat();
    EXPECT_EQ((*TCP::WaitCmd())["params"]["server"], "b");
    EXPECT_EQ(rec.Count("tcp_load"), 2);

    // During a connection attempt: parked, but no reconnect is asked for.
    TCP::Connect(server.WsUrl());
    // An attempt is already running, so another request to reconnect would be redundant; the slot
    // still takes the newest command.
    NetworkManager::Instance().Request("profile_sync", Json{{"server", "c"}});
    EXPECT_EQ((*TCP::WaitCmd())["params"]["server"], "c");
    EXPECT_EQ(rec.Count("tcp_load"), 2);

    ASSERT_TRUE(RunUntil([] { return TCP::IsConnected(); }));
    // Sends the waiting command and empties the slot. The connection being open did not do this by
    // itself in the lines above; the call is what hands the command over.
    TCP::CheckUnfinished();
    EXPECT_FALSE(TCP::WaitCmd());
    ASSERT_TRUE(ServerGot("profile_sync"));
    EXPECT_NE(Sent("profile_sync")[0].find("\"server\":\"c\""), std::string::npos);
}

TEST_F(TCPTest, UnreachableNetworkMeansNotConnectedEvenWithAnOpenSocket) {
    ASSERT_TRUE(Opened(server.WsUrl()));
    // The fixture's reachability source reads this flag, so the change takes effect at the next
    // call without a frame. The socket itself stays open, which is why setting the flag back is
    // enough to be connected again.
    reachable = false;
    EXPECT_FALSE(TCP::IsConnected());
    NetworkManager::Instance().Request("profile_setup");
    EXPECT_TRUE(TCP::WaitCmd());
    reachable = true;
    EXPECT_TRUE(TCP::IsConnected());
}

TEST_F(TCPTest, RepliesAreRoutedByCommandAndAction) {
    // Set before the client connects, because the server calls it on its own thread.
    server.onFrame = [](const std::string& f) -> std::vector<std::string> {
        if (f.find("profile_rule") == std::string::npos) return {};
        // The reply without a result and the one without a command must post nothing. The last one
        // is complete and ends the wait below. The second carries an action, so its event is named
        // by command and action, and it has no notice.
        return {R"({"cmd":"profile_rule","result":{"code":0,"group":"ad_config","rule_config":{}}})",
                R"({"cmd":"redenvelope_open","result":{"action":"open","status":1}})",
                R"({"cmd":"profile_setup"})", R"({"result":{"code":0}})",
                R"({"cmd":"profile_setup","result":{"code":0,"n":1}})"};
    };
    ASSERT_TRUE(Opened(server.WsUrl()));
    std::vector<Json> got;
    NetworkManager::Instance().Request("profile_rule", Json{{"group", "ad_config"}},
                                       [&](const Json& r) { got.push_back(r); });
    ASSERT_TRUE(RunUntil([&] { return rec.Count("profile_setup") > 0; }));

    const std::vector<std::string> routed = {"profile_rule", "Notice_profile_rule", "redenvelope_open_open",
                                             "profile_setup", "Notice_profile_setup"};
    std::vector<std::string> names;
    // Drops the connection's own events, leaving the names that came from replies.
    for (auto& [n, p] : rec.posts)
        if (n.rfind("tcp_", 0) != 0) names.push_back(n);
    EXPECT_EQ(names, routed);
    // Index 0 is tcp_opened, so the first reply's two events are at 1 and 2.
    EXPECT_EQ(rec.posts[1].second.AsJson()["cmd"], "profile_rule");  // the whole reply
    EXPECT_EQ(rec.posts[2].second.AsJson()["group"], "ad_config");   // its result
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["group"], "ad_config");
    EXPECT_EQ(NetworkManager::Instance().PendingCallbacks(), 0u);
}

// A reply of some kilobytes is parsed off the frame thread; the game still sees the replies in the
// order they came, the small ones behind it after it.
TEST_F(TCPTest, ALargeReplyIsParsedInTheBackgroundAndTheRepliesKeepTheirOrder) {
    ASSERT_TRUE(Opened(server.WsUrl()));
    // The padding is 64 * 1024 = 65536 characters, a number that later identifies this reply in
    // the recorded order.
    const std::string big = R"({"cmd":"profile_rule","result":{"code":0,"group":"difficult_config","pad":")" +
                            std::string(64 * 1024, 'x') + R"(","rule_config":{}}})";
    server.SendToAll(R"({"cmd":"profile_setup","result":{"code":0,"n":1}})");
    server.SendToAll(big);
    // Small enough to be parsed at once, so without ordering these two could overtake the large
    // reply that was sent before them.
    server.SendToAll(R"({"cmd":"profile_setup","result":{"code":0,"n":2}})");
    server.SendToAll(R"({"cmd":"profile_setup","result":{"code":0,"n":3}})");
    ASSERT_TRUE(RunUntil([&] { return rec.Count("profile_setup") == 3; }));
    std::vector<std::string> order;
    for (auto& [n, p] : rec.posts) {
        if (n == "profile_setup") order.push_back(std::to_string(p.AsJson()["result"]["n"].get<int>()));
        if (n == "profile_rule")
            order.push_back(std::to_string(p.AsJson()["result"]["pad"].get_ref<const std::string&>().size()));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"1", "65536", "2", "3"}));
}

TEST_F(TCPTest, TheFirstCallbackOnANoticeWinsAndAnUnansweredOneExpires) {
    ASSERT_TRUE(Opened(server.WsUrl()));
    int first = 0, second = 0, third = 0;
    NetworkManager::Instance().Request("profile_setup", nullptr, [&](const Json&) { ++first; });
    // The first request has not been answered, so the notice already has a callback and this one
    // is dropped. The single reply below must therefore raise first and leave second at 0.
    NetworkManager::Instance().Request("profile_setup", nullptr, [&](const Json&) { ++second; });
    server.SendToAll(R"({"cmd":"profile_setup","result":{"code":0}})");
    ASSERT_TRUE(RunUntil([&] { return rec.Count("Notice_profile_setup") == 1; }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // No reply ever comes for this one: past its deadline the notice takes a new callback.
    NetworkManager::Instance().Request("profile_setup", nullptr, [&](const Json&) { ++first; });
    // One second past the deadline, followed by a frame so that the client can notice it. The
    // expired callback is dropped without being called, which is why first is still 1 at the end.
    now += NetworkManager::kReplyTimeoutSeconds + 1;
    Frames(1);
    NetworkManager::Instance().Request("profile_setup", nullptr, [&](const Json&) { ++third; });
    server.SendToAll(R"({"cmd":"profile_setup","result":{"code":0}})");
    ASSERT_TRUE(RunUntil([&] { return rec.Count("Notice_profile_setup") == 2; }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(third, 1);
}

TEST_F(TCPTest, UnknownProtocolKeySendsNothingAndRegistersNothing) {
    ASSERT_TRUE(Opened(server.WsUrl()));
    bool called = false;
    NetworkManager::Instance().Request("no_such_key", nullptr, [&](const Json&) { called = true; });
    EXPECT_EQ(NetworkManager::Instance().PendingCallbacks(), 0u);
    // The socket is open, so an empty slot here means the request was given up, not kept for
    // later.
    EXPECT_FALSE(TCP::WaitCmd());
}

TEST_F(TCPTest, Code500001ClosesAndAsksForANewConnectionWithoutPostingTheReply) {
    // The code counts both as a number and as a string.
    for (const char* code : {"500001", "\"500001\""}) {
        // Each round counts from zero. The previous round has already waited for its tcp_close, so
        // that event cannot spill into this one.
        rec.posts.clear();
        ASSERT_TRUE(Opened(server.WsUrl()));
        server.SendToAll(std::string(R"({"cmd":"profile_setup","result":{"code":)") + code + "}}");
        ASSERT_TRUE(RunUntil([&] { return rec.Count("tcp_load") > 0; })) << code;
        EXPECT_FALSE(TCP::IsConnected());
        EXPECT_EQ(rec.Count("profile_setup"), 0);
        EXPECT_EQ(rec.Count("Notice_profile_setup"), 0);
        std::vector<std::string> names;
        for (auto& [n, p] : rec.posts)
            names.push_back(n);
        auto close = std::find(names.begin(), names.end(), QoConst::Event::NOTICE_CONNECTON_CLOSE);
        auto load = std::find(names.begin(), names.end(), "tcp_load");
        // The close notice has to come before the request for a new connection. If it were
        // missing, close would be the end iterator and the comparison would fail too.
        EXPECT_LT(close, load);
        // The socket's own close follows, once.
        EXPECT_TRUE(RunUntil([&] { return rec.Count("tcp_close") == 1; }));
        // A few more frames give a second close event the chance to show up.
        Frames(5);
        EXPECT_EQ(rec.Count("tcp_close"), 1);
    }
}

TEST_F(TCPTest, ASecondConnectSilencesTheFirstSocket) {
    TCP::Connect(server.WsUrl());
    ASSERT_TRUE(RunUntil([&] { return rec.Count("tcp_opened") == 1; }));
    TCP::Connect(server.WsUrl());
    ASSERT_TRUE(RunUntil([&] { return rec.Count("tcp_opened") == 2; }));
    // Long enough for events of the replaced socket to surface; none may, as a late close from it
    // would look like the loss of the new connection.
    Frames(30);
    EXPECT_EQ(rec.Count("tcp_close"), 0);
    EXPECT_EQ(rec.Count("tcp_error"), 0);
    EXPECT_EQ(rec.Count(QoConst::Event::NOTICE_CONNECTON_CLOSE), 0);
    EXPECT_EQ(server.Accepted(), 2);

    // Only the live socket carries requests.
    NetworkManager::Instance().Request("profile_setup");
    ASSERT_TRUE(ServerGot("profile_setup"));
    // The wait ended at the first copy; these frames leave room for a duplicate sent over the old
    // socket.
    Frames(10);
    EXPECT_EQ(Sent("profile_setup").size(), 1u);
}

TEST_F(TCPTest, AStalledServerTimesTheConnectionOut) {
    EXPECT_EQ(TCP::kConnectTimeout, std::chrono::milliseconds(5000));
    // Checked before the timeout is shortened below, so the default itself is covered as well.
    EXPECT_EQ(TCP::connectTimeout, TCP::kConnectTimeout);
    server.mode = LoopbackServer::Mode::Stall;
    TCP::connectTimeout = std::chrono::milliseconds(200);
    TCP::Connect(server.WsUrl());
    EXPECT_TRUE(TCP::IsConnecting());
    ASSERT_TRUE(RunUntil([&] { return rec.Count("tcp_error") > 0; }));
    EXPECT_FALSE(TCP::IsConnecting());
    EXPECT_FALSE(TCP::IsConnected());
    // The close notice is posted even though the connection never opened, so listeners hear of a
    // failed attempt as they do of a lost connection.
    EXPECT_EQ(rec.Count(QoConst::Event::NOTICE_CONNECTON_CLOSE), 1);
    EXPECT_EQ(rec.Count("tcp_opened"), 0);
}

}  // namespace
}  // namespace nettest
