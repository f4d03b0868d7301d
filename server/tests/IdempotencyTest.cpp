// Ledger commands with an "idempotency_key": applied once per user and key, a repeat answered with
// the first reply, a bad key refused with nothing stored.
#include <fstream>

#include "Crypto.h"
#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

// Levels 2 and 4 carry packets of 0.50 and 0.40; withdrawals take 0.70.
struct Idempotency : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bp-idem-" + RandomHex(6));
    std::unique_ptr<Parts> p;
    SessionState s;

    void SetUp() override {
        std::filesystem::create_directories(dir);
        Json table = Json::object();
        for (int l = 1; l <= 10; ++l)
            table[std::to_string(l)] = {{"levelHallRedPaper", l == 2 || l == 4 ? 1 : 0}};
        std::ofstream(dir / "Table.json") << table.dump();
        const Json setting = {
            {"is_open", "1"},     {"amount_max", "0.70"},           {"money_max", "5"},
            {"level_max", "100"}, {"redbag_open_list", {0.5, 0.4}}, {"config", {{"file", "Table.json"}}}};
        p = std::make_unique<Parts>(ServerConfig::FromJson(Json{{"redenvelope_setting", setting}}, dir));
        VerifiedLevel(*p, p->BoundGuest(s), 6);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    Json Open(const Json& key) { return p->Command(s, "redenvelope_open", {{"idempotency_key", key}}); }
    Json Withdraw(const Json& key) {
        return p->Command(
            s, "redenvelope_withdraw",
            {{"qqq", 0.7}, {"account_type", "paypal"}, {"email", "a@b.cc"}, {"idempotency_key", key}});
    }
    double Balance() { return p->Command(s, "redenvelope_balance")["qqq"]; }
    std::int64_t Rows(const char* table) {
        for (const auto& [name, count] : p->store.RowCounts())
            if (name == table) return count;
        ADD_FAILURE() << table;
        return -1;
    }
};

TEST_F(Idempotency, ARepeatedOpenIsAnsweredWithTheFirstReplyAndPaysOnce) {
    const Json first = Open("open-1");
    EXPECT_EQ(first["status"], true);
    EXPECT_EQ(first["total_qqq"], 0.5);
    EXPECT_EQ(Open("open-1"), first);
    EXPECT_EQ(Balance(), 0.5);
    EXPECT_EQ(Open("open-2")["total_qqq"], 0.9);
    // A refusal is a reply too: the same key keeps it even once a packet is waiting again.
    const Json refused = Open("open-3");
    EXPECT_EQ(refused["info"], "NO_PACKET_WAITING");
    p->Command(s, "level_set_level", {{"level", 9}});
    EXPECT_EQ(Open("open-3"), refused);
    EXPECT_EQ(Rows("idempotency_keys"), 3);
}

TEST_F(Idempotency, ARepeatedWithdrawalIsLoggedAndPaidOnce) {
    Open("a");
    Open("b");
    const Json first = Withdraw("w-1");
    EXPECT_EQ(first["status"], true);
    EXPECT_EQ(Withdraw("w-1"), first);  // a lost reply sent again: the same answer, not a refusal
    EXPECT_NEAR(Balance(), 0.2, 1e-9);
    EXPECT_EQ(p->Command(s, "redenvelope_withdraw_log")["list"].size(), 1u);
    EXPECT_EQ(Withdraw("w-2")["info"], "INSUFFICIENT_BALANCE");
}

TEST_F(Idempotency, ARepeatedSyncCountsOnce) {
    const Json first = p->Command(s, "redenvelope_sync", {{"total", 1}, {"idempotency_key", "sync_1"}});
    EXPECT_EQ(first["total"], 1);
    EXPECT_EQ(p->Command(s, "redenvelope_sync", {{"total", 2}, {"idempotency_key", "sync_1"}}), first);
    EXPECT_EQ(Balance(), 0.5);
}

TEST_F(Idempotency, BadKeysAreRefusedAndStoreNothing) {
    const auto before = p->store.RowCounts();
    const Json bad[] = {"", std::string(65, 'k'), "with space", "semi;colon", "caf\xc3\xa9", "a/b",
                        12, Json::array({"k"}),   true};
    for (const Json& key : bad) {
        for (const char* cmd : {"redenvelope_open", "redenvelope_sync", "redenvelope_withdraw"}) {
            const Json r = p->Command(s, cmd, {{"total", 1}, {"qqq", 0.7}, {"idempotency_key", key}});
            EXPECT_EQ(r["code"], ReplyCode::BadRequest) << cmd << " " << key.dump();
            EXPECT_EQ(r["info"], "BAD_IDEMPOTENCY_KEY") << cmd << " " << key.dump();
        }
    }
    EXPECT_EQ(p->store.RowCounts(), before);
    EXPECT_EQ(Open(std::string(64, 'K'))["status"], true);  // the longest key there may be
    EXPECT_EQ(Open(nullptr)["status"], true);               // null: no key, as without one
}

TEST_F(Idempotency, AKeyIsThePlayersOwnAndBelongsToOneCommand) {
    Open("shared");
    const Json reused = Withdraw("shared");
    EXPECT_EQ(reused["code"], ReplyCode::IdempotencyKeyReused);
    EXPECT_EQ(reused["info"], "IDEMPOTENCY_KEY_REUSED");

    SessionState other;
    VerifiedLevel(*p, p->BoundGuest(other), 6);
    const Json theirs = p->Command(other, "redenvelope_open", {{"idempotency_key", "shared"}});
    EXPECT_EQ(theirs["status"], true);  // another player's same key is another request
    EXPECT_EQ(p->Command(other, "redenvelope_balance")["qqq"], 0.5);
    EXPECT_EQ(Balance(), 0.5);
}

TEST_F(Idempotency, KeysAreForgottenAfterAWeek) {
    Open("old");
    p->clock.now += 7 * 86400 + 3600;
    Open("new");  // prunes what is older than a week
    EXPECT_EQ(Rows("idempotency_keys"), 1);
    EXPECT_EQ(Open("old")["total_qqq"], 0.9) << "past its retention a key is a new request";
}

}  // namespace
}  // namespace bpserver::testing
