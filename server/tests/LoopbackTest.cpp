// The real server on a loopback port: the client's view of sessions, limits and stopping.
#include <csignal>
#include <cstdlib>
#include <future>

#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

namespace http = beast::http;

// parts is declared before server, so the server is destroyed first, while the backend it serves
// still exists.
struct Loopback : ::testing::Test {
    Parts parts;
    LoopbackServer server{parts.backend};

    // A status other than 200 is recorded with its body and the test goes on; a body that is not
    // JSON then makes the parse throw, which ends the test.
    Json Login(const std::string& path, const Json& body) {
        const auto r = HttpCall(server.Port(), http::verb::post, path, body.dump());
        EXPECT_EQ(r.status, 200u) << r.body;
        return Json::parse(r.body);
    }
    // An author code is good for one bind, so every client needs a login reply of its own.
    Json Bind(WsClient& c, const Json& login) {
        return c.Request("bind_user", {{"userId", login["userId"]}, {"authorCode", login["authorCode"]}});
    }
};

TEST_F(Loopback, TwoClientsOfOneAccountShareItsRecord) {
    const Json guest = Login("/account/guest", {{"deviceId", "d"}, {"appId", 20446}, {"clientId", "c"}});
    // Logging in with the guest's token gives the same account a fresh author code for the second
    // client.
    const Json again =
        Login("/account/token", {{"token", guest["token"]}, {"deviceId", "d2"}, {"appId", 20446}});
    const Json info = Json::parse(HttpCall(server.Port(), http::verb::get, "/game_info?user_id=1").body);
    // The host has to name the port this server really listens on, which is known only at run
    // time.
    EXPECT_EQ(info["host"], "ws://127.0.0.1:" + std::to_string(server.Port()) + "/ws");

    WsClient phone(server.Port());
    WsClient tablet(server.Port());
    ASSERT_TRUE(phone.opened && tablet.opened);
    EXPECT_EQ(Bind(phone, guest)["code"], 0);
    const Json second = Bind(tablet, again);
    EXPECT_EQ(second["code"], 0);
    // The account already exists, so binding the second client does not count as creating it.
    EXPECT_EQ(second["is_create"], false);

    EXPECT_EQ(phone.Request("profile_sync", {{"server", {{"currentLevel", 4}, {"highscore", 900}}}})["code"],
              0);
    // The tablet reads what the phone has just synced: the record belongs to the account and not
    // to the connection.
    EXPECT_EQ(tablet.Request("profile_get_game_info")["info"]["highscore"], 900);
    EXPECT_EQ(tablet.Request("redenvelope_balance")["qqq"], 0.0);
    EXPECT_EQ(parts.store.Level(guest["userId"]), 4);
}

TEST_F(Loopback, GarbageIsDroppedAndTheSessionGoesOn) {
    WsClient c(server.Port());
    ASSERT_TRUE(c.opened);
    // Bytes that are no JSON, a cut-off object, JSON that is not an object, and a well-formed
    // heart_beat: none of the four gets a reply. Had one been sent, the Request() below would read
    // it in place of its own.
    for (const char* junk : {"\x01\x02 junk", "{", "null", R"({"cmd":"heart_beat"})"})
        ASSERT_TRUE(c.SendText(junk));
    const Json r = c.Request("redenvelope_balance");
    EXPECT_EQ(r["code"], ReplyCode::NotBound);  // the first reply is the one for the real request
}

TEST_F(Loopback, AnOversizedFrameEndsTheSession) {
    WsClient c(server.Port());
    ASSERT_TRUE(c.opened);
    // One byte over the limit. The result of sending is not checked, since the server may close
    // while the client is still writing; the failed read is what counts.
    c.SendText(std::string(Backend::kMaxFrame + 1, ' '));
    EXPECT_FALSE(c.Read());
    WsClient next(server.Port());  // the server itself carries on
    EXPECT_EQ(next.Request("profile_setup")["code"], ReplyCode::NotBound);
}

TEST_F(Loopback, HttpBodiesAndPathsHaveLimits) {
    // One byte over the limit for a body on this path.
    const auto big =
        HttpCall(server.Port(), http::verb::post, "/account/guest", std::string(Backend::kMaxBody + 1, ' '));
    EXPECT_EQ(big.status, 413u);
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += R"({"event":"move","n":)" + std::to_string(i) + "}\n";
    const std::string bearer = "Bearer " + parts.Guest()["token"].get<std::string>();
    // The same lines are refused without the token and stored with it below, so the 401 is about
    // the login and not the body.
    EXPECT_EQ(HttpCall(server.Port(), http::verb::post, "/collect", lines).status, 401u);
    const auto collected =
        HttpCall(server.Port(), http::verb::post, "/collect", lines, bearer);  // ~50 KB: allowed here
    ASSERT_EQ(collected.status, 200u);
    // Each line is one event, and the newline after the last line does not add an empty one.
    EXPECT_EQ(Json::parse(collected.body)["stored"], 2000);
    // A path that climbs out of the served directory is answered like a file that does not exist.
    EXPECT_EQ(HttpCall(server.Port(), http::verb::get, "/files/../server.json").status, 404u);
    const auto file = HttpCall(server.Port(), http::verb::get, "/files/ChestConfig.json");
    EXPECT_EQ(file.status, 200u);
    EXPECT_TRUE(Json::parse(file.body).contains("1"));
}

TEST_F(Loopback, TextThatIsNotUtf8ClosesTheSession) {
    WsClient c(server.Port());
    ASSERT_TRUE(c.opened);
    // The bytes FF and FE never occur in UTF-8, which WebSocket requires of text messages. Junk
    // that is valid UTF-8 is merely dropped, as the test above shows; this ends the connection.
    c.SendText("\xff\xfe");
    EXPECT_FALSE(c.Read());
}

// Builds its own server instead of using the fixture, because the limit is passed in when the
// server is made.
TEST(LoopbackLimits, ConnectionsBeyondTheLimitAreTurnedAway) {
    Parts parts;
    ListenOptions options;
    options.maxConnections = 1;
    LoopbackServer server(parts.backend, options);
    WsClient first(server.Port());
    ASSERT_TRUE(first.opened);
    WsClient second(server.Port());
    EXPECT_FALSE(second.opened);
    EXPECT_EQ(first.Request("profile_setup")["code"], ReplyCode::NotBound);  // the first one is still served
}

// The signal goes to the test's own process, where the server catches it and runs the callback.
// The callback uses parts and reloaded by reference, so both are declared before the server.
TEST(LoopbackReload, SighupLoadsTheConfigurationAgain) {
    Parts parts;
    std::promise<void> reloaded;
    auto done = reloaded.get_future();
    LoopbackServer server(parts.backend, {}, [&] {
        const Json layer = {{"id", "edited"}, {"value", {{"is_open", false}}}};
        // Swaps the configuration under the running backend. The directory need not exist, as this
        // document names no file.
        parts.backend.ReplaceConfig(ServerConfig::FromJson(
            Json{{"groups", {{"rate_config", {{"layers", Json::array({layer})}}}}}}, "/nonexistent"));
        reloaded.set_value();
    });
    ::kill(::getpid(), SIGHUP);
    // Asking before the callback has finished could still meet the old configuration. The wait has
    // a limit, so a lost signal fails the test instead of hanging it.
    ASSERT_EQ(done.wait_for(kWait), std::future_status::ready);
    WsClient c(server.Port());
    const Json login = parts.Guest();
    c.Request("bind_user", {{"userId", login["userId"]}, {"authorCode", login["authorCode"]}});
    // The layer's id becomes its key in the reply.
    EXPECT_TRUE(c.Request("profile_rule", {{"group", "rate_config"}})["rule_config"].contains("edited"));
}

TEST_F(Loopback, TheLoadToolBindsItsSessionsAndStopsByItself) {
    // A small, fast run: the tool's measurement on a real scale is a benchmark, not a test.
    const std::string command = std::string(BP_LOADGEN) + " --port " + std::to_string(server.Port()) +
                                " --sessions 20 --rate 20000 --requests 400 --duration 30 > /dev/null";
    // system() returns the wait status, which is 0 only when the tool ended normally with exit
    // code 0. Its 20 sessions stay just within the burst of 20 guest logins per address.
    EXPECT_EQ(std::system(command.c_str()), 0);
    server.Stop();  // requests the tool left behind may still be running
    // The sessions' shares of the 400 replies depend on the scheduling (on two cores one session may
    // get hardly any), but one of the 20 had at least 20, and each session's fifth request counts an ad.
    std::int64_t ads = 0;
    // The store is new for this test, so the tool's guests have the ids 1 to 20.
    for (std::int64_t user = 1; user <= 20; ++user)
        ads += parts.store.AdCount(user, UtcDay(kStart), "reward");
    EXPECT_GE(ads, 1);
}

TEST_F(Loopback, SigtermStopsTheServerCleanly) {
    WsClient c(server.Port());
    // An open connection proves that the server is running before the signal goes out. The signal
    // reaches the test process itself and would end it if nothing handled it.
    ASSERT_TRUE(c.opened);
    ::kill(::getpid(), SIGTERM);
    EXPECT_FALSE(c.Read());  // the connection goes when the server stops
    // A status of 0 means that no HTTP answer came at all.
    EXPECT_EQ(HttpCall(server.Port(), http::verb::get, "/game_info?user_id=1").status, 0u);
}

}  // namespace
}  // namespace bpserver::testing
