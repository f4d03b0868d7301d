// The SQLite file as the server holds it: one server process per file, every answered write on
// disk when the process is killed.
#include <filesystem>

#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

namespace fs = std::filesystem;

struct SqliteFile : ::testing::Test {
    fs::path dir;
    std::string db;
    void SetUp() override {
        char name[] = "/tmp/bp-sqlite-file-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
        db = (dir / "server.db").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(SqliteFile, ASecondServerOnTheFileIsRefusedUntilTheFirstIsGone) {
    {
        Store first(db);
        EXPECT_THROW(Store second(db), std::runtime_error);
    }
    EXPECT_NO_THROW(Store again(db));
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The operator's report reads the file of a running server, and writes to no file it is given.
TEST_F(SqliteFile, AReportReadsBesideTheServerAndWritesNothing) {
    {
        Store server(db);
        SuspiciousBatch batch;
        batch.userId = 7;
        batch.reason = "JOURNAL_GAP";
        batch.from = 12;
        batch.receivedAt = 1800000000;
        server.AddSuspicious(batch);
        Store report = Store::ForReading(db);
        const auto rows = report.Suspicious(10);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].userId, 7);
        EXPECT_EQ(rows[0].reason, "JOURNAL_GAP");
        EXPECT_THROW(Store second(db), std::runtime_error) << "the server still holds its file";
    }
    const fs::path other = dir / "other.sqlite3";
    OpenSqlite(other.string())->Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind, value)");
    const std::string before = Bytes(other);
    EXPECT_THROW(Store::ForReading(other.string()), std::runtime_error);
    EXPECT_EQ(Bytes(other), before) << "no server tables were added";
    EXPECT_THROW(Store::ForReading((dir / "missing.db").string()), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "missing.db"));
}

// A running server process holds its file alone: a report from another process is refused at once
// with a reason, and reads once the server is gone.
TEST_F(SqliteFile, AReportBesideAServerProcessIsRefusedUntilItStops) {
    {
        ServerProcess server(db);
        ASSERT_NE(server.Port(), 0);
        try {
            Store::ForReading(db);
            ADD_FAILURE() << "read a file a running server holds";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("running server"), std::string::npos) << e.what();
        }
    }
    { Store recovered(db); }  // the killed server's log, taken up as a server would
    EXPECT_TRUE(Store::ForReading(db).Suspicious(10).empty());
}

// Many writes, each answered only once committed: a kill right after the last reply loses none.
TEST_F(SqliteFile, AKilledServerLosesNothingItAnswered) {
    constexpr int kWrites = 1000;
    std::int64_t userId = 0;
    {
        ServerProcess server(db);
        ASSERT_NE(server.Port(), 0);
        EXPECT_THROW(Store other(db), std::runtime_error) << "the file is the running server's";
        const auto login =
            HttpCall(server.Port(), beast::http::verb::post, "/account/guest", R"({"deviceId":"d"})");
        ASSERT_EQ(login.status, 200u) << login.body;
        const Json guest = Json::parse(login.body);
        userId = guest["userId"];
        WsClient ws(server.Port());
        ASSERT_EQ(ws.Request("bind_user", {{"userId", userId}, {"authorCode", guest["authorCode"]}})["code"],
                  0);
        const std::string padding(600, 'x');  // a few pages a write
        for (int i = 1; i <= kWrites; ++i) {
            ASSERT_EQ(
                ws.Request("profile_sync",
                           {{"server",
                             {{"currentLevel", 1 + i / 100}, {"highscore", i}, {"pad", padding}}}})["code"],
                0)
                << i;
            ASSERT_EQ(ws.Request("tool_ad_count", {{"type", "reward"}})["code"], 0) << i;
        }
        EXPECT_TRUE(server.Kill());
    }
    Store after(db);
    const auto record = after.FindRecord(userId);
    ASSERT_TRUE(record);
    EXPECT_EQ(Json::parse(*record)["highscore"], kWrites);
    EXPECT_EQ(after.Level(userId), 1 + kWrites / 100);
    EXPECT_EQ(after.AdCount(userId, UtcDay(SystemSeconds()), "reward"), kWrites);
}

}  // namespace
}  // namespace bpserver::testing
