// The cash ledger: packets only at completed red-packet levels, the daily limit, the local-mode cap,
// withdrawals only of what the balance holds.
#include <fstream>

#include "Crypto.h"
#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

// Red packets end levels 2, 4 and 6 of a ten-level table; amounts 0.50, 0.40, 0.30, 0.20.
struct SmallRules {
    // The random part of the name keeps fixtures that run at the same time from writing over each
    // other's table.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bp-ledger-" + RandomHex(6));
    SmallRules() {
        std::filesystem::create_directories(dir);
        // Each of the ten levels gets an entry, those without a packet an explicit 0. Levels 8 and
        // 10 are even but carry none, so a player past level 6 has three packets at most.
        Json table = Json::object();
        for (int l = 1; l <= 10; ++l)
            table[std::to_string(l)] = {{"levelHallRedPaper", l % 2 == 0 && l <= 6 ? 1 : 0}};
        // The stream is a temporary, closed at the end of this statement, so the table is complete
        // on disk before Config() has it read.
        std::ofstream(dir / "Table.json") << table.dump();
    }
    ~SmallRules() { std::filesystem::remove_all(dir); }
    // Builds the settings document around the table in dir and parses it. Settings that FromJson
    // refuses throw from here, which the campaign tests rely on.
    ServerConfig Config(bool localMode, int dailyLimit = 50, Json campaign = nullptr) const {
        Json setting = {{"is_open", "1"},
                        {"amount_max", "0.70"},
                        {"money_max", "0.85"},
                        {"level_max", "100"},
                        {"redbag_open_limit_day", std::to_string(dailyLimit)},
                        {"master_space", "0"},
                        {"redbag_open_list", {0.5, 0.4, 0.3, 0.2}},
                        {"config", {{"file", "Table.json"}}}};
        // Server mode leaves the key out rather than setting it to false.
        if (localMode) setting["new_redenvelope"] = true;
        Json doc = {{"redenvelope_setting", setting}};
        // A null campaign leaves the key out of the document; it is not written as null.
        if (!campaign.is_null()) doc["redenvelope_campaign"] = campaign;
        return ServerConfig::FromJson(doc, dir);
    }
};

// Each test calls Start() first: until then p is null and me is 0. rules stands before p so that
// the table's directory outlives the Parts built from it.
struct Ledger : ::testing::Test {
    SmallRules rules;
    std::unique_ptr<Parts> p;
    SessionState s;
    std::int64_t me = 0;
    void Start(bool localMode, int dailyLimit = 50, Json campaign = nullptr) {
        p = std::make_unique<Parts>(rules.Config(localMode, dailyLimit, std::move(campaign)));
        me = p->BoundGuest(s);
    }
    // The level given is the one being played, and only those below it are done: ReachLevel(5)
    // completes 2 and 4, ReachLevel(7) also 6.
    void ReachLevel(int level) { VerifiedLevel(*p, me, level); }
    double Balance() { return p->Command(s, "redenvelope_balance")["qqq"]; }
    // The defaults make a valid request, so a test names only the field it is about.
    Json Withdraw(double amount, const char* email = "player@example.com", const char* type = "paypal") {
        return p->Command(s, "redenvelope_withdraw",
                          {{"qqq", amount}, {"type", 2}, {"account_type", type}, {"email", email}});
    }
};

TEST_F(Ledger, PacketsOpenOnlyForCompletedRedPacketLevels) {
    Start(false);
    EXPECT_EQ(p->Command(s, "redenvelope_open", {{"type", 2}})["status"], false);  // level 1: none yet
    ReachLevel(5);                                                                 // levels 2 and 4 done
    const Json first = p->Command(s, "redenvelope_open", {{"type", 2}});
    EXPECT_EQ(first["status"], true);
    EXPECT_EQ(first["qqq"], 0.5);
    EXPECT_EQ(first["total_qqq"], 0.5);
    // This is amount_max: a string in the settings, a number in the reply.
    EXPECT_EQ(first["max_qqq"], 0.7);
    EXPECT_EQ(p->Command(s, "redenvelope_open", {{"type", 2}})["total_qqq"], 0.9);
    // Levels 2 and 4 gave two packets and both are open. The daily limit of 50 is far away, so the
    // refusal is for want of a packet.
    const Json third = p->Command(s, "redenvelope_open", {{"type", 2}});
    EXPECT_EQ(third["status"], false);
    EXPECT_EQ(third["info"], "NO_PACKET_WAITING");
    EXPECT_EQ(Balance(), 0.9);
}

TEST_F(Ledger, TheDailyLimitHoldsUntilTheNextUtcDay) {
    Start(false, 1);
    // Three packets wait, so only the limit of one a day can refuse the second open.
    ReachLevel(7);
    EXPECT_EQ(p->Command(s, "redenvelope_open")["status"], true);
    EXPECT_EQ(p->Command(s, "redenvelope_open")["info"], "DAILY_LIMIT");
    // A whole day of seconds reaches the next UTC day whatever the time of day was before.
    p->clock.now += 86400;
    EXPECT_EQ(p->Command(s, "redenvelope_open")["status"], true);
}

TEST_F(Ledger, LocalSyncReplaysTheRulesInsteadOfTrustingTheClaim) {
    Start(true);
    ReachLevel(7);  // three packets allowed; the cap 0.85 stops paying before the second
    // The claim is far above anything the rules give. The replay pays 0.50 and stops, because 0.50
    // + 0.40 = 0.90 would pass 0.85.
    const Json r = p->Command(s, "redenvelope_sync", {{"qqq", 1000.0}, {"total", 50}});
    EXPECT_EQ(r["qqq"], 0.5);
    EXPECT_EQ(r["total"], 1);
    EXPECT_EQ(Balance(), 0.5);
    EXPECT_EQ(p->Command(s, "profile_get_game_info")["code"], 0);
}

TEST_F(Ledger, LocalSyncCountsNoMoreThanTheLevelsAllow) {
    Start(true);
    // At level 3 only level 2 is done, so one of the two claimed packets counts.
    ReachLevel(3);
    EXPECT_EQ(p->Command(s, "redenvelope_sync", {{"qqq", 0.9}, {"total", 2}})["total"], 1);
    EXPECT_EQ(Balance(), 0.5);
}

TEST_F(Ledger, AWithdrawalOverTheBalanceIsRefusedAndChangesNothing) {
    Start(false);
    ReachLevel(5);
    p->Command(s, "redenvelope_open");  // 0.50: below the 0.70 portion
    Json r = Withdraw(0.7);
    EXPECT_EQ(r["status"], false);
    EXPECT_EQ(r["info"], "INSUFFICIENT_BALANCE");
    EXPECT_EQ(Balance(), 0.5);
    // A refused withdrawal leaves no entry in the log either.
    EXPECT_TRUE(p->Command(s, "redenvelope_withdraw_log")["list"].empty());

    p->Command(s, "redenvelope_open");  // 0.90
    r = Withdraw(0.7);
    EXPECT_EQ(r["status"], true);
    EXPECT_EQ(r["is_end"], false);
    // Compared with a tolerance because 0.9 - 0.7 is not exactly 0.2 in binary floating point.
    EXPECT_NEAR(Balance(), 0.2, 1e-9);
    EXPECT_EQ(Withdraw(0.7)["info"], "INSUFFICIENT_BALANCE");
    const Json list = p->Command(s, "redenvelope_withdraw_log")["list"];
    ASSERT_EQ(list.size(), 1u);
    // The log gives the amount as text with two decimals, where the balance is a number.
    EXPECT_EQ(list[0]["qqq"], "0.70");
    EXPECT_EQ(list[0]["account_type"], "paypal");
    EXPECT_EQ(list[0]["email"], "player@example.com");
    EXPECT_EQ(list[0]["status"], false);  // pending until paid
    // A fixed date can only hold because the day comes from the test's clock, which this test does
    // not move.
    EXPECT_EQ(list[0]["date"], "2027-01-15");
}

TEST_F(Ledger, WithdrawalsNeedAPortionAnAccountTypeAndAnAddress) {
    Start(false);
    ReachLevel(7);
    // Opens 0.50 + 0.40 + 0.30 = 1.20, enough for every amount below, so no case can be refused
    // for lack of balance.
    for (int i = 0; i < 3; ++i)
        p->Command(s, "redenvelope_open");
    struct Case {
        double amount;
        const char* email;
        const char* type;
        const char* why;
    } cases[] = {
        {0.1, "a@b.cc", "paypal", "BELOW_THRESHOLD"}, {-1, "a@b.cc", "paypal", "BAD_AMOUNT"},
        {0.7, "a@b.cc", "bank", "BAD_ACCOUNT_TYPE"},  {0.7, "a@b", "amazon", "BAD_EMAIL"},
        {0.7, "a@b.toolong", "amazon", "BAD_EMAIL"},  {0.7, "@b.cc", "amazon", "BAD_EMAIL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Withdraw(c.amount, c.email, c.type)["info"], c.why) << c.why;
    // None of the refusals took anything from the balance.
    EXPECT_EQ(Balance(), 1.2);
    // Spaces around the address, a dot in its first part and a domain of several labels are all
    // accepted.
    EXPECT_EQ(Withdraw(0.7, "  first.last@mail.example.com ", "amazon")["status"], true);
}

TEST_F(Ledger, TwoSessionsOfOneAccountShareOneBalance) {
    Start(false);
    ReachLevel(7);
    SessionState other;
    other.userId = me;  // as after its own bind (the loopback test binds two real clients)
    // The first session opens packets 1 and 3, the other one packet 2. Together they use up levels
    // 2, 4 and 6, so a fourth open finds nothing from either session.
    for (int i = 0; i < 3; ++i)
        p->Command(i % 2 ? other : s, "redenvelope_open");
    EXPECT_EQ(p->Command(other, "redenvelope_open")["info"], "NO_PACKET_WAITING");
    EXPECT_EQ(Withdraw(0.7)["status"], true);
    EXPECT_EQ(
        p->Command(other, "redenvelope_withdraw",
                   {{"qqq", 0.7}, {"type", 2}, {"account_type", "paypal"}, {"email", "a@b.cc"}})["info"],
        "INSUFFICIENT_BALANCE");
    // 1.20 less the one withdrawal of 0.70. The second request asked for 0.70 of the remaining
    // 0.50 and was refused.
    EXPECT_NEAR(p->Command(other, "redenvelope_balance")["qqq"].get<double>(), 0.5, 1e-9);
}

// Packets a player opened offline before the server sent its own settings count in either mode, but
// only those of red-packet levels up to the local mode's last level.
TEST_F(Ledger, LocalSyncCountsInTheServerModeTooUpToTheLastLocalLevel) {
    Start(false);
    ReachLevel(7);
    EXPECT_EQ(p->Command(s, "redenvelope_sync", {{"qqq", 0.5}, {"total", 1}})["total"], 1);
    EXPECT_EQ(Balance(), 0.5);
    EXPECT_EQ(p->Command(s, "redenvelope_open")["qqq"], 0.4) << "the list goes on where the sync left it";

    // A second server with level_max 3. Its money_max of 5 is well above the 1.20 claimed below,
    // so the level bound alone decides the result. The session is bound again to a guest of the
    // new server.
    p = std::make_unique<Parts>([&] {
        Json doc = {{"redenvelope_setting",
                     {{"is_open", "1"},
                      {"amount_max", "0.70"},
                      {"money_max", "5"},
                      {"level_max", "3"},
                      {"redbag_open_list", {0.5, 0.4, 0.3, 0.2}},
                      {"config", {{"file", "Table.json"}}}}}};
        return ServerConfig::FromJson(doc, rules.dir);
    }());
    me = p->BoundGuest(s);
    ReachLevel(9);  // levels 2, 4 and 6 done, but only level 2 is at most level_max 3
    EXPECT_EQ(p->Command(s, "redenvelope_sync", {{"qqq", 1.2}, {"total", 3}})["total"], 1);
}

TEST_F(Ledger, TheCampaignEndsAfterTheConfiguredWithdrawals) {
    Start(false, 50, Json{{"withdrawals_per_player", 1}});
    ReachLevel(7);
    for (int i = 0; i < 3; ++i)
        p->Command(s, "redenvelope_open");
    EXPECT_EQ(p->Command(s, "redenvelope_status")["is_end"], false);
    // This withdrawal uses up the single one allowed, so its own reply already reports the end.
    const Json r = Withdraw(0.7);
    EXPECT_EQ(r["status"], true);
    EXPECT_EQ(r["is_end"], true);
    EXPECT_EQ(p->Command(s, "redenvelope_status")["is_end"], true);
    // The 0.50 left would not cover 0.70 either; the answer shows that the end of the campaign is
    // checked before the balance.
    EXPECT_EQ(Withdraw(0.7)["info"], "CAMPAIGN_ENDED");
    ReachLevel(9);
    // Level 9 adds no packet to the three already opened, yet the answer is the ended campaign and
    // not NO_PACKET_WAITING: that check comes first here too.
    EXPECT_EQ(p->Command(s, "redenvelope_open")["info"], "CAMPAIGN_ENDED");
    // The config arrives as a string holding JSON, so the button's state is looked for in its
    // text.
    EXPECT_EQ(p->Command(s, "redenvelope_get_config")["config"].get<std::string>().find(
                  "\"btnStatus\":false") != std::string::npos,
              true);
}

TEST_F(Ledger, TheCampaignEndsForEveryoneAtItsTime) {
    Start(false, 50, Json{{"ends_at", kStart + 60}});
    EXPECT_EQ(p->Command(s, "redenvelope_status")["is_end"], false);
    // The end is inclusive: at exactly ends_at the campaign is already over.
    p->clock.now = kStart + 60;
    EXPECT_EQ(p->Command(s, "redenvelope_status")["is_end"], true);
    // A negative time and a campaign that is not an object are refused when the configuration is
    // loaded, before any player meets them.
    EXPECT_THROW(rules.Config(false, 50, Json{{"ends_at", -1}}), std::runtime_error);
    EXPECT_THROW(rules.Config(false, 50, Json("soon")), std::runtime_error);
}

TEST(Email, FollowsTheClientsPattern) {
    // Spaces around the address are ignored, and the last label may have two to five characters:
    // "cc" and "fghij" pass.
    for (const char* ok : {"a@b.cc", " x_y-z.w@d.e.fghij ", "A1@B2.C3"})
        EXPECT_TRUE(IsEmailAddress(ok)) << ok;
    // One character ("c") or six ("cdefgh") in the last label are refused, as are empty parts
    // beside a dot. A hyphen is allowed before the @, as in x_y-z.w above, but not in the domain.
    for (const char* bad : {"", "a", "a@", "a@b", "a@b.c", "a@b.cdefgh", "a..b@c.dd", "a@.cc", "a@b..cc",
                            "a b@c.dd", "a@b-c.dd"}) {
        EXPECT_FALSE(IsEmailAddress(bad)) << bad;
    }
}

// PacketsAllowed(level) counts the packet levels below the given one. Past the table these are
// multiples of masterSpace, but only from 1200 on: levels 20 to 1180 add nothing here.
TEST(CashRules, CountsPacketsPastTheTableEveryMasterSpaceLevels) {
    CashRules r;
    r.levelTable = {{1, false}, {2, true}, {3, false}};
    r.masterSpace = 20;
    EXPECT_EQ(r.PacketsAllowed(1), 0);
    EXPECT_EQ(r.PacketsAllowed(3), 1);
    EXPECT_EQ(r.PacketsAllowed(1200), 1);
    EXPECT_EQ(r.PacketsAllowed(1201), 2);  // 1200 done
    // One from the table's level 2 and three past the table make 4.
    EXPECT_EQ(r.PacketsAllowed(1241), 4);  // 1200, 1220, 1240
    EXPECT_TRUE(r.LevelCarriesPacket(1220));
    EXPECT_FALSE(r.LevelCarriesPacket(1210));
    // A spacing of 0 switches off the packets past the table, leaving the table's one however high
    // the level.
    r.masterSpace = 0;
    EXPECT_EQ(r.PacketsAllowed(5000), 1);
}

}  // namespace
}  // namespace bpserver::testing
