// The analytics collector: only with an account's login token, within a daily quota, kept for the
// retention period.
#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own server, an empty
// collector and one guest whose token the uploads use by default.
struct Collector : ::testing::Test {
    Parts p;
    // Must stay below p: members are initialised in order of declaration, and this one needs the
    // server.
    std::string token = p.Guest()["token"];

    HttpResult Post(const std::string& body, const std::string& authorization) {
        return p.backend.HandleHttp("POST", "/collect", body, {"127.0.0.1", authorization});
    }
    // Reads the token at the time of the call, so a test changes the uploading account by
    // assigning to it.
    HttpResult Post(const std::string& body) { return Post(body, "Bearer " + token); }
    // A limit of 0 switches that quota off, which lets a test try lines and bytes apart. The rest
    // of the configuration goes back to its defaults.
    void Limit(std::int64_t lines, std::int64_t bytes) {
        auto config = DefaultConfig();
        config.MutableLimits().collectLinesPerDay = lines;
        config.MutableLimits().collectBytesPerDay = bytes;
        p.backend.ReplaceConfig(config);
    }
};

TEST_F(Collector, OnlyALiveLoginTokenMayStoreLines) {
    const Json other = p.Guest();
    p.clock.now += 31 * 86400;  // both tokens expire: only a fresh one works
    const std::string fresh = p.Guest()["token"];
    // Taken after the fresh account is made, so the refused uploads are the only thing that could
    // change the counts.
    const auto before = p.store.RowCounts();
    // Covers a missing header, another scheme, an empty, unknown or overlong token, two expired
    // ones, and a live token without its scheme.
    const std::string cases[] = {"",
                                 "Basic " + fresh,
                                 "Bearer",
                                 "Bearer ",
                                 "Bearer " + std::string(64, '0'),
                                 "Bearer " + token,
                                 "Bearer " + other["token"].get<std::string>(),
                                 fresh,
                                 "Bearer " + std::string(200, 'a')};
    for (const auto& auth : cases) {
        const auto r = Post("{\"event\":1}\n", auth);
        EXPECT_EQ(r.status, 401u) << auth;
        EXPECT_EQ(Json::parse(r.body)["info"], "UNAUTHORIZED") << auth;
    }
    EXPECT_EQ(p.store.RowCounts(), before) << "a refused upload stores nothing";
    EXPECT_EQ(Post("{\"event\":1}\n", "bearer  " + fresh).status, 200u);  // the scheme is case-blind
    EXPECT_EQ(p.store.AnalyticsCount(), 1);
}

TEST_F(Collector, AnAccountsDailyQuotaRefusesTheWholeBatchUntilTheNextUtcDay) {
    struct Case {
        const char* name;
        std::int64_t lines, bytes;
    } cases[] = {{"lines", 3, 0}, {"bytes", 0, 21}};  // each line is kept as 7 bytes
    for (const auto& c : cases) {
        Limit(c.lines, c.bytes);
        // Gives day 13 for the lines row and day 10 for the bytes row, so neither meets the
        // other's usage.
        p.clock.now = kStart + 86400 * (c.lines + 10);  // a day of its own
        // A new account starts with an unused quota for the row.
        token = p.Guest()["token"];
        const std::int64_t stored = p.store.AnalyticsCount();
        EXPECT_EQ(Post("{\"e\":1}\n{\"e\":2}\n").status, 200u) << c.name;
        const auto before = p.store.RowCounts();
        // Two of three lines, or 14 of 21 bytes, are used. This batch would make it 4 lines or 28
        // bytes, so it is refused whole although its first line would fit.
        const auto refused = Post("{\"e\":3}\n{\"e\":4}\n");
        EXPECT_EQ(refused.status, 429u) << c.name;
        // UtcDay counts whole days, so the next day's number times 86400 is the second at which
        // the quota starts again.
        const std::int64_t midnight = (UtcDay(p.clock.now) + 1) * 86400;
        EXPECT_EQ(refused.retryAfter, midnight - p.clock.now) << c.name;
        EXPECT_EQ(p.store.RowCounts(), before) << c.name;
        // Fills the quota exactly, to 3 lines or 21 bytes, which shows that the refused batch used
        // up none of it.
        EXPECT_EQ(Post("{\"e\":3}\n").status, 200u) << c.name << ": what still fits is taken";
        p.clock.now = midnight;
        EXPECT_EQ(Post("{\"e\":4}\n{\"e\":5}\n").status, 200u) << c.name;
        // Two lines, then one, then two after midnight make five; the refused batch is not among
        // them.
        EXPECT_EQ(p.store.AnalyticsCount(), stored + 5) << c.name;
        // Another account's quota is its own.
        EXPECT_EQ(Post("{\"e\":6}\n{\"e\":7}\n", "Bearer " + p.Guest()["token"].get<std::string>()).status,
                  200u);
    }
}

TEST_F(Collector, LinesPastTheRetentionPeriodAreDeleted) {
    const std::int64_t days = p.backend.Config().Limits().collectRetentionDays;
    ASSERT_EQ(Post("{\"old\":1}\n").status, 200u);
    p.clock.now += (days - 1) * 86400;
    // The first token may have run out by now, depending on the retention period, so the second
    // upload gets a new account.
    token = p.Guest()["token"];
    ASSERT_EQ(Post("{\"newer\":1}\n").status, 200u);
    EXPECT_EQ(p.store.AnalyticsCount(), 2);
    // Set from kStart: the old line is now one second past the period, while the newer one is just
    // over a day old.
    p.clock.now = kStart + days * 86400 + 1;
    p.Http("GET", "/game_info?user_id=1");  // any request runs the hourly clean-up
    EXPECT_EQ(p.store.AnalyticsCount(), 1);
}

}  // namespace
}  // namespace bpserver::testing
