// The server with several network threads: many sessions at once on one account's ledger still pay
// once, and what any of them was answered survives a SIGKILL.
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

constexpr int kSessions = 8;
constexpr unsigned kThreads = 4;

// Runs `body(i)` on kSessions threads at once and waits for all of them.
template <class Body>
void OnThreads(int count, Body body) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&body, i] { body(i); });
    for (auto& t : threads)
        t.join();
}

TEST(ThreadedServer, ManySessionsRacingOneLedgerPayOnceAndNeverGoNegative) {
    PacketRules rules;
    for (int round = 0; round < 3; ++round) {
        Parts p(rules.Config());
        // One player, logged in once per session (an author code binds one session), at level 7:
        // three packets waiting, 1.20 in all, which holds one withdrawal of 0.70.
        Json login = p.Guest();
        const std::int64_t me = login["userId"];
        std::vector<std::string> codes;
        for (int i = 0; i < kSessions; ++i) {
            codes.push_back(login["authorCode"]);
            login = p.Http("POST", "/account/token", Json{{"token", login["token"]}}.dump());
            ASSERT_EQ(login["code"], 0) << login;
        }
        VerifiedLevel(p, me, 7);

        ListenOptions options;
        options.threads = kThreads;
        LoopbackServer server(p.backend, options);
        std::atomic<int> bound{0}, opened{0}, paid{0}, errors{0};
        const Json withdraw = {{"qqq", 0.7}, {"account_type", "paypal"}, {"email", "a@b.cc"}};
        OnThreads(kSessions, [&](int i) {
            WsClient ws(server.Port());
            if (!ws.opened) return;
            if (ws.Request("bind_user", {{"userId", me}, {"authorCode", codes[i]}})["code"] != 0) return;
            ++bound;
            for (int n = 0; n < 2; ++n) {
                const Json r = ws.Request("redenvelope_open");
                if (r["code"] != 0) ++errors;
                if (r["status"] == true) ++opened;
            }
            for (int n = 0; n < 2; ++n) {
                const Json r = ws.Request("redenvelope_withdraw", withdraw);
                if (r["code"] != 0) ++errors;
                if (r["status"] == true) ++paid;
            }
        });
        server.Stop();  // the store is the test's again
        EXPECT_EQ(bound.load(), kSessions) << round;
        EXPECT_EQ(errors.load(), 0) << round;
        EXPECT_EQ(opened.load(), 3) << round << ": each packet opens once";
        EXPECT_EQ(paid.load(), 1) << round << ": 1.20 holds one withdrawal of 0.70";
        EXPECT_EQ(p.store.LoadWallet(me).balanceCents, 50) << round;
        EXPECT_EQ(p.store.Withdrawals(me, 10).size(), 1u) << round;
    }
}

// Sessions on every thread write as fast as they are answered; the server is killed while they do.
// Every write a session was answered for is in the file afterwards.
TEST(ThreadedServer, AKilledServerLosesNothingAnySessionWasAnswered) {
    char name[] = "/tmp/bp-threaded-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const std::filesystem::path dir = name;
    const std::string db = (dir / "server.db").string();
    std::vector<std::int64_t> users(kSessions);
    std::vector<int> answered(kSessions, 0);
    {
        ServerProcess server(db, {"--threads", std::to_string(kThreads)});
        ASSERT_NE(server.Port(), 0);
        std::vector<std::string> codes(kSessions);
        for (int i = 0; i < kSessions; ++i) {
            const auto login = HttpCall(server.Port(), beast::http::verb::post, "/account/guest",
                                        Json{{"deviceId", "d" + std::to_string(i)}}.dump());
            ASSERT_EQ(login.status, 200u) << login.body;
            const Json guest = Json::parse(login.body);
            users[i] = guest["userId"];
            codes[i] = guest["authorCode"];
        }
        constexpr int kBeforeKill = 150;  // writes of session 0 before the kill; the others run on
        std::atomic<bool> killed{false};
        OnThreads(kSessions, [&](int i) {
            WsClient ws(server.Port());
            if (!ws.opened ||
                ws.Request("bind_user", {{"userId", users[i]}, {"authorCode", codes[i]}})["code"] != 0)
                return;
            for (int n = 1; n <= 100000 && !killed; ++n) {
                const Json r =
                    ws.Request("profile_sync", {{"server", {{"currentLevel", 1}, {"highscore", n}}}});
                if (r.is_null() || r["code"] != 0) break;  // the server is gone
                answered[i] = n;
                if (i == 0 && n == kBeforeKill) {
                    killed = server.Kill();
                    break;
                }
            }
        });
        ASSERT_TRUE(killed.load());
    }
    {
        Store after(db);
        for (int i = 0; i < kSessions; ++i) {
            ASSERT_GT(answered[i], 0) << i;
            const auto record = after.FindRecord(users[i]);
            ASSERT_TRUE(record) << i;
            // The write in flight at the kill may or may not have landed; every answered one did.
            EXPECT_GE(Json::parse(*record)["highscore"].get<int>(), answered[i]) << i;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace bpserver::testing
