// Several instances on one PostgreSQL database: the same accounts everywhere, and ledger races
// between instances that pay once and never go below zero. Only with the PostgreSQL back end.
#include <fstream>
#include <thread>

#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

// A second server process on the first one's database: its own connection, the same secret.
struct OtherInstance {
    Store store;
    AuthorCodes codes;
    Backend backend;
    // Takes the first instance's clock as well as its database, so both agree on the time. The
    // first instance must outlive this one, and the backend comes last because it works on the
    // store and codes above it.
    OtherInstance(Parts& first, ServerConfig config)
        : store(first.scratch.Target()),
          codes(kSecret, first.clock.AsClock()),
          backend(store, codes, std::move(config), first.clock.AsClock()) {}
    // Sends the command as the text a client would send and returns the "result" part of the
    // reply. No reply gives a null Json, which fails a comparison with an expected code.
    Json Command(SessionState& s, const std::string& cmd, Json params = Json::object()) {
        const auto reply = backend.HandleCommand(s, Json{{"cmd", cmd}, {"params", std::move(params)}}.dump());
        return reply ? Json::parse(*reply)["result"] : Json();
    }
};

// b is declared after a and so destroyed before it, while the database and clock it shares are
// still there.
struct MultiInstance : ::testing::Test {
    PacketRules rules;
    std::unique_ptr<Parts> a;
    std::unique_ptr<OtherInstance> b;
    void SetUp() override {
        a = std::make_unique<Parts>(rules.Config());
        // Skipping in SetUp() keeps the test's body from running, so no test meets the null b.
        if (!a->scratch.Postgres()) GTEST_SKIP() << "several instances share a PostgreSQL database only";
        b = std::make_unique<OtherInstance>(*a, rules.Config());
    }
    // A user bound on both instances, at level 7: three packets waiting.
    std::int64_t Player(SessionState& onA, SessionState& onB) {
        const Json guest = a->Guest();
        // The second login goes through b with a's token. It is needed for an author code of its
        // own, as the first code is spent by the bind on a.
        const Json again = Json::parse(
            b->backend.HandleHttp("POST", "/account/token", Json{{"token", guest["token"]}}.dump()).body);
        EXPECT_EQ(again["userId"], guest["userId"]) << "a token made by one instance logs in on the other";
        EXPECT_EQ(a->Command(onA, "bind_user",
                             {{"userId", guest["userId"]}, {"authorCode", guest["authorCode"]}})["code"],
                  0);
        EXPECT_EQ(b->Command(onB, "bind_user",
                             {{"userId", again["userId"]}, {"authorCode", again["authorCode"]}})["code"],
                  0);
        // Written through a only; b finds the level in the shared database.
        VerifiedLevel(*a, guest["userId"].get<std::int64_t>(), 7);
        return guest["userId"];
    }
};

TEST_F(MultiInstance, AccountsRecordsAndAddressesAreTheSameOnEveryInstance) {
    SessionState onA, onB;
    Player(onA, onB);
    EXPECT_EQ(
        a->Command(onA, "profile_sync", {{"server", {{"currentLevel", 7}, {"highscore", 4321}}}})["code"], 0);
    EXPECT_EQ(b->Command(onB, "profile_get_game_info")["info"]["highscore"], 4321);
    // An author code spent on one instance is spent on all.
    const Json guest = a->Guest();
    // The same code is offered to both instances. The second is refused, so the spent code is
    // remembered in the database and not in one process.
    const Json bind = {{"userId", guest["userId"]}, {"authorCode", guest["authorCode"]}};
    SessionState first, second;
    EXPECT_EQ(a->Command(first, "bind_user", bind)["code"], 0);
    EXPECT_EQ(b->Command(second, "bind_user", bind)["code"], ReplyCode::AuthorCodeUsed);

    std::set<std::string> seen;
    for (int user = 1; user <= 40; ++user) {
        const Json ia = a->Http("GET", "/game_info?user_id=" + std::to_string(user));
        const Json ib =
            Json::parse(b->backend.HandleHttp("GET", "/game_info?user_id=" + std::to_string(user), "").body);
        // The address depends on the user and not on the instance asked; otherwise a player could
        // be sent elsewhere at each login.
        EXPECT_EQ(ia, ib) << user;
        seen.insert(ia["host"].get<std::string>());
        // Without a port in the address, wss means 443.
        if (ia["host"] == "wss://b.example/ws") EXPECT_EQ(ia["port"], 443);
        // The ip field carries the host's name as configured, without scheme, port or path.
        if (ia["host"] == "ws://a.example:8765/ws") EXPECT_EQ(ia["ip"], "a.example");
    }
    EXPECT_EQ(seen.size(), 2u) << "players are spread over the instances";
}

// Two instances, one thread each, hammering one account's ledger at once.
TEST_F(MultiInstance, RacedOpensAndWithdrawalsPayOnceAndNeverGoNegative) {
    // How the threads interleave differs from run to run, so the race is repeated. Each round has
    // a new player, which keeps the expected counts the same.
    for (int round = 0; round < 6; ++round) {
        SessionState onA, onB;
        const std::int64_t me = Player(onA, onB);
        std::atomic<int> opened{0};
        std::atomic<int> paid{0};
        std::atomic<int> errors{0};
        // Runs the command on two threads, true standing for instance a and false for b. Each
        // session is used by one thread only, and both threads are joined before the counts are
        // read.
        const auto race = [&](auto command) {
            std::thread t1([&] { command(true); });
            std::thread t2([&] { command(false); });
            t1.join();
            t2.join();
        };
        race([&](bool first) {
            // Four tries on each side make eight for three packets, so both instances also run
            // into the empty ledger.
            for (int i = 0; i < 4; ++i) {
                const Json r =
                    first ? a->Command(onA, "redenvelope_open") : b->Command(onB, "redenvelope_open");
                // A refusal by the rules still has code 0 and only a false status; any other code
                // is a failure of the request.
                if (r["code"] != 0) ++errors;
                if (r["status"] == true) ++opened;
            }
        });
        EXPECT_EQ(opened.load(), 3) << round;
        const Json withdraw = {{"qqq", 0.7}, {"account_type", "paypal"}, {"email", "a@b.cc"}};
        race([&](bool first) {
            // Six tries in all for a balance that covers one.
            for (int i = 0; i < 3; ++i) {
                const Json r = first ? a->Command(onA, "redenvelope_withdraw", withdraw)
                                     : b->Command(onB, "redenvelope_withdraw", withdraw);
                if (r["code"] != 0) ++errors;
                if (r["status"] == true) ++paid;
            }
        });
        EXPECT_EQ(paid.load(), 1) << round;  // 1.20 holds one portion of 0.70
        EXPECT_EQ(errors.load(), 0) << round << ": a lost race is retried, not failed";
        // 120 cents less the one portion of 70. The wallet counts in cents where the commands
        // speak of 0.70.
        EXPECT_EQ(a->store.LoadWallet(me).balanceCents, 50) << round;
        EXPECT_EQ(b->store.Withdrawals(me, 10).size(), 1u) << round;
    }
}

// A real server process on the database, killed with SIGKILL: what it answered is committed.
TEST_F(MultiInstance, AKilledInstanceLosesNothingItAnswered) {
    // Runs in a process of its own on a's database, so a can look at what is left after the kill.
    ServerProcess server(a->scratch.Target());
    const std::uint16_t port = server.Port();
    // Port 0 means that the server did not come up, and nothing below could work.
    ASSERT_NE(port, 0);

    const auto login = HttpCall(port, beast::http::verb::post, "/account/guest", R"({"deviceId":"d"})");
    ASSERT_EQ(login.status, 200u) << login.body;
    const Json guest = Json::parse(login.body);
    {
        WsClient ws(port);
        ASSERT_EQ(ws.Request("bind_user",
                             {{"userId", guest["userId"]}, {"authorCode", guest["authorCode"]}})["code"],
                  0);
        // The reply has arrived before the kill, so from here on the record must survive.
        ASSERT_EQ(ws.Request("profile_sync", {{"server", {{"currentLevel", 3}, {"highscore", 77}}}})["code"],
                  0);
        // The kill comes while the client is still connected, so there is no orderly end of the
        // session to save anything.
        EXPECT_TRUE(server.Kill());
    }
    // Its player logs in on another instance and finds everything.
    a->clock.now = SystemSeconds();
    const auto r = a->backend.HandleHttp("POST", "/account/token", Json{{"token", guest["token"]}}.dump());
    EXPECT_EQ(r.status, 200u);
    const auto record = a->store.FindRecord(guest["userId"]);
    // Asserted because the record is dereferenced next.
    ASSERT_TRUE(record);
    EXPECT_EQ(Json::parse(*record)["highscore"], 77);
}

TEST_F(MultiInstance, ADatabaseThatGoesAwayFailsRequestsClearlyAndIsReconnected) {
    SessionState onA, onB;
    const std::int64_t me = Player(onA, onB);
    ASSERT_EQ(a->Command(onA, "redenvelope_open")["status"], true);
    a->scratch.Disconnect();
    // The request that meets the dead connection is answered with an error and not repeated; the
    // next one on this instance finds a new connection.
    const Json lost = a->Command(onA, "redenvelope_open");
    EXPECT_EQ(lost["code"], ReplyCode::Unavailable);
    EXPECT_EQ(lost["info"], "DATABASE_UNAVAILABLE");
    EXPECT_EQ(a->backend.HandleHttp("POST", "/account/guest", "{}").status, 200u) << "reconnected";
    EXPECT_EQ(b->Command(onB, "redenvelope_open")["code"], ReplyCode::Unavailable)
        << "its connection went too";
    EXPECT_EQ(b->Command(onB, "redenvelope_open")["status"], true) << "and it reconnects";
    EXPECT_EQ(a->Command(onA, "redenvelope_open")["status"], true);
    // One open before the break and one on each instance after it. The two that failed in between
    // count for nothing.
    EXPECT_EQ(a->store.LoadWallet(me).opened, 3) << "the failed open paid nothing";
    // 50 + 40 + 30 cents, the first three amounts of the list: a failed open does not use up its
    // place either.
    EXPECT_EQ(a->store.LoadWallet(me).balanceCents, 120);
}

TEST(MultiInstanceStart, InstancesStartingTogetherOnANewDatabaseCreateItsSchemaOnce) {
    ScratchDatabase scratch;
    if (!scratch.Postgres()) GTEST_SKIP() << "PostgreSQL only";
    std::vector<std::thread> starts;
    std::atomic<int> failed{0};
    for (int i = 0; i < 4; ++i) {
        // All four open a Store on the same empty database at once, and opening it is what creates
        // the schema.
        starts.emplace_back([&] {
            // An exception that left the thread's function would end the whole test program, so it
            // is caught here and counted.
            try {
                Store store(scratch.Target());
            } catch (const std::exception& e) {
                ++failed;
                ADD_FAILURE() << e.what();
            }
        });
    }
    // Every thread is joined before failed is read and before the scratch database goes away.
    for (auto& t : starts)
        t.join();
    EXPECT_EQ(failed.load(), 0);
}

TEST_F(MultiInstance, AnSqliteDatabaseMovesIntoAnEmptyPostgresOne) {
    const auto path = std::filesystem::temp_directory_path() / ("bp-migrate-" + RandomHex(6) + ".db");
    std::int64_t me = 0;
    {
        // The inner scope closes this SQLite instance before its file is opened again as the
        // source of the copy.
        Parts old(rules.Config(), path.string());
        SessionState s;
        me = old.BoundGuest(s);
        VerifiedLevel(old, me, 7);
        // Together with the lines below this leaves a wallet with a request key, a record and a
        // collected event, so the copy has several kinds of data to carry.
        old.Command(s, "redenvelope_open", {{"idempotency_key", "k1"}});
        old.Command(s, "profile_sync", {{"server", {{"highscore", 99}}}});
        old.Http("POST", "/collect", "{\"e\":1}\n");
    }
    Store source(path.string());
    a->store.CopyFrom(source);
    // Equal counts show that no rows were lost; the two checks after it look at the content of the
    // player's record and wallet.
    EXPECT_EQ(a->store.RowCounts(), source.RowCounts());
    EXPECT_EQ(Json::parse(*a->store.FindRecord(me))["highscore"], 99);
    EXPECT_EQ(a->store.LoadWallet(me).balanceCents, 50);
    // The ids must continue beyond the copied ones, or a new guest could collide with an existing
    // account.
    EXPECT_GT(a->Guest()["userId"].get<std::int64_t>(), me) << "new accounts go on after the copied ones";
    EXPECT_THROW(a->store.CopyFrom(source), std::runtime_error) << "only into an empty database";
    // SQLite may keep -wal and -shm files beside the database. Removing one that is not there is
    // no error.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
}

}  // namespace
}  // namespace bpserver::testing
