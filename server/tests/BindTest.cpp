// "bind_user" and what a bound session may do.
#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

// Runs every refusal against a session of its own and checks three things: the reply code, that
// the session stays unbound, and that a command which needs a user is still turned away.
TEST(Bind, RefusesForgedExpiredAndOtherUsersCodes) {
    Parts p;
    const Json mine = p.Guest();
    const Json other = p.Guest();
    const std::int64_t me = mine["userId"];
    const std::string code = mine["authorCode"];
    std::string forged = code;
    // Changes the last character to one that is certain to differ, so the code keeps its form and
    // fails by its signature.
    forged.back() = forged.back() == 'a' ? 'b' : 'a';
    struct Case {
        const char* name;
        // Moves the shared clock for good, so the expired case stands last; placed earlier, it
        // would age the codes of the rows after it. That row uses a code that is genuine and
        // unused, which leaves its age as the one reason to refuse.
        std::int64_t advance;
        Json params;
        int code;
    } cases[] = {
        {"forged", 0, {{"userId", me}, {"authorCode", forged}}, ReplyCode::AuthorCodeInvalid},
        {"made up", 0, {{"userId", me}, {"authorCode", "hello"}}, ReplyCode::AuthorCodeInvalid},
        {"missing", 0, {{"userId", me}}, ReplyCode::AuthorCodeInvalid},
        {"another user's",
         0,
         {{"userId", me}, {"authorCode", other["authorCode"]}},
         ReplyCode::AuthorCodeOtherUser},
        {"expired",
         AuthorCodes::kLifetimeSeconds,
         {{"userId", me}, {"authorCode", code}},
         ReplyCode::AuthorCodeExpired},
    };
    for (const auto& c : cases) {
        p.clock.now += c.advance;
        // A new state for each row, so no binding can carry over from the row before.
        SessionState s;
        EXPECT_EQ(p.Command(s, "bind_user", c.params)["code"], c.code) << c.name;
        EXPECT_FALSE(s.Bound()) << c.name;
        EXPECT_EQ(p.Command(s, "redenvelope_balance")["code"], ReplyCode::NotBound) << c.name;
    }
}

TEST(Bind, AnswersTheFieldsTheClientReads) {
    Parts p;
    const Json login = p.Guest();
    SessionState s;
    const Json params = {{"userId", login["userId"]}, {"authorCode", login["authorCode"]}, {"gameId", 20446}};
    const Json r = p.Command(s, "bind_user", params);
    EXPECT_EQ(r["code"], 0);
    EXPECT_EQ(r["user_info"]["user_id"], login["userId"]);
    EXPECT_EQ(r["user_info"]["name"], login["userName"]);
    EXPECT_TRUE(r["user_info"]["location_name"].is_string());
    // The id in the reply must be the one kept in the session state, not a second one made for the
    // answer.
    EXPECT_EQ(r["session_id"], s.sessionId);
    EXPECT_EQ(r["absn"], "default");
    EXPECT_EQ(r["is_create"], true);
    // An author code binds once, so the second session needs a new one. The token login supplies
    // it for the same account.
    const Json relogin = p.Http("POST", "/account/token", Json{{"token", login["token"]}}.dump());
    SessionState again;
    const Json second =
        p.Command(again, "bind_user", {{"userId", login["userId"]}, {"authorCode", relogin["authorCode"]}});
    // The flag is true for the account's first bind and false for this later one, although both
    // sessions are new.
    EXPECT_EQ(second["is_create"], false);
    EXPECT_NE(again.sessionId, s.sessionId);
}

TEST(Bind, AnAuthorCodeBindsOneSessionOnly) {
    Parts p;
    const Json login = p.Guest();
    const Json params = {{"userId", login["userId"]}, {"authorCode", login["authorCode"]}};
    SessionState first;
    ASSERT_EQ(p.Command(first, "bind_user", params)["code"], 0);
    // Counted after the first bind, so whatever that bind stored is already included and the
    // refused one must add nothing.
    const auto before = p.store.RowCounts();
    SessionState second;
    // The clock has not moved, so the code is still within its lifetime and correctly signed;
    // having been used is the reason left to refuse it.
    EXPECT_EQ(p.Command(second, "bind_user", params)["code"], ReplyCode::AuthorCodeUsed);
    EXPECT_FALSE(second.Bound());
    EXPECT_EQ(p.store.RowCounts(), before);
    EXPECT_EQ(p.Command(first, "redenvelope_balance")["code"], 0) << "the first session is untouched";
}

TEST(Bind, AFailedBindDropsTheEarlierBinding) {
    Parts p;
    SessionState s;
    p.BoundGuest(s);
    // The code is malformed, so this bind fails on a session that was bound a moment ago. The
    // session must end up with no user, because keeping the old one would let a client that asked
    // for another user go on as the previous one.
    p.Command(s, "bind_user", {{"userId", 1}, {"authorCode", "1.2.3"}});
    EXPECT_FALSE(s.Bound());
    EXPECT_EQ(p.Command(s, "profile_get_game_info")["code"], ReplyCode::NotBound);
}

TEST(Bind, CommandsActOnlyForTheBoundUser) {
    Parts p;
    SessionState a;
    SessionState b;
    const std::int64_t userA = p.BoundGuest(a);
    const std::int64_t userB = p.BoundGuest(b);
    // A names B in every identity field it can reach; the server still acts for A.
    p.Command(a, "profile_sync", {{"userId", userB}, {"server", {{"userID", userB}, {"currentLevel", 9}}}});
    // The server stores one more than the number sent, so 20 becomes level 21 for the sender.
    p.Command(a, "level_set_level", {{"userId", userB}, {"level", 20}});
    EXPECT_FALSE(p.Command(b, "profile_get_game_info").contains("info"));
    // Level 1 is what a player without any stored progress has, so neither command reached B.
    EXPECT_EQ(p.store.Level(userB), 1);
    EXPECT_EQ(p.store.Level(userA), 21);
    // The synced record claimed B's id. The server puts the bound user's id into the answer,
    // whatever the record said.
    EXPECT_EQ(p.Command(a, "profile_get_game_info")["info"]["userID"], userA);
}

// An empty result of HandleCommand means that nothing is sent back. That holds for heartbeats and
// for frames without a usable command name: empty text, broken JSON, an array, and a cmd that is a
// number, absent or empty.
TEST(Bind, HeartbeatsAndFramesThatAreNotRequestsGetNoReply) {
    Parts p;
    SessionState s;
    for (const char* frame : {"", "garbage", "[1,2]", "{\"cmd\":5}", "{\"params\":{}}", "{\"cmd\":\"\"}",
                              R"({"cmd":"heart_beat","params":{"userId":1,"gameId":9999,"clientId":"c"}})"}) {
        EXPECT_FALSE(p.backend.HandleCommand(s, frame)) << frame;
    }
    // A thousand brackets that are never closed: the parser must give up on them quietly, without
    // an exception or a crash from the nesting.
    std::string deep(1000, '[');
    EXPECT_FALSE(p.backend.HandleCommand(s, R"({"cmd":"x","params":)" + deep));
    // Once a frame has a command name it is a request and gets an answer, even if the name is
    // unknown.
    const Json unknown = p.Command(s, "no_such_command");
    EXPECT_EQ(unknown["code"], ReplyCode::UnknownCommand);
    // Calls the backend directly to see the full reply, where the code sits under "result". Params
    // that are no object give BadRequest, not silence.
    const auto badParams = p.backend.HandleCommand(s, R"({"cmd":"profile_rule","params":[1]})");
    ASSERT_TRUE(badParams);
    EXPECT_EQ(Json::parse(*badParams)["result"]["code"], ReplyCode::BadRequest);
}

TEST(Records, ASyncedRecordIsReadBackWithTheLedgersCashFields) {
    Parts p;
    SessionState s;
    const std::int64_t me = p.BoundGuest(s);
    // A new account has no record, and the reply then leaves "info" out instead of sending an
    // empty one.
    EXPECT_FALSE(p.Command(s, "profile_get_game_info").contains("info"));
    // Mixes plain progress, which must come back as sent, with two cash fields that the server
    // must replace by its own figures.
    const Json record = {{"key", "KEY_GUEST_INFO_classicpuzzle"},
                         {"abSN", "default"},
                         {"userID", me},
                         {"amountTotal", 999.0},
                         {"LocalMoneyTimes", 77},
                         {"score", 12},
                         {"highscore", 340},
                         {"totalscore", 5000},
                         {"currentLevel", 7},
                         {"items", {{"itemcount", {{"ChangeItem", 2}, {"TrashBin", 1}}}}}};
    EXPECT_EQ(p.Command(s, "profile_sync", {{"server", record}})["code"], 0);
    const Json info = p.Command(s, "profile_get_game_info")["info"];
    EXPECT_EQ(info["highscore"], 340);
    EXPECT_EQ(info["currentLevel"], 7);
    EXPECT_EQ(info["items"], record["items"]);
    // A Json type that sorts its keys would begin with "LocalMoneyTimes", so this also pins the
    // use of an ordered one.
    EXPECT_EQ(info.begin().key(), "key");  // the record keeps its order
    // The claimed cash never comes back: the balance is the server's.
    EXPECT_EQ(info["amountTotal"], 0.0);
    EXPECT_EQ(info["LocalMoneyTimes"], 0);
    // The level is taken from currentLevel as it stands, without the extra one that
    // level_set_level adds.
    EXPECT_EQ(p.store.Level(me), 7);
}

TEST(Records, OversizedAndMistypedRecordsAreRefused) {
    Parts p;
    SessionState s;
    p.BoundGuest(s);
    EXPECT_EQ(p.Command(s, "profile_sync", {{"server", "text"}})["code"], ReplyCode::BadRequest);
    // The record is an object as required, so its size of over 40000 bytes is what gets it
    // refused.
    EXPECT_EQ(p.Command(s, "profile_sync", {{"server", {{"pad", std::string(40000, 'x')}}}})["code"],
              ReplyCode::BadRequest);
    EXPECT_EQ(p.Command(s, "level_set_level", {{"level", -3}})["code"], ReplyCode::BadRequest);
    // None of the refused commands may leave a record behind, not even a shortened one.
    EXPECT_FALSE(p.Command(s, "profile_get_game_info").contains("info"));
}

TEST(Records, SurviveARestartOfTheServer) {
    // The process id keeps test processes that run at the same time off each other's database.
    const auto path =
        std::filesystem::temp_directory_path() / ("bp-store-" + std::to_string(::getpid()) + ".db");
    // Process ids are reused, so a file left by an aborted earlier run could otherwise supply old
    // rows.
    std::filesystem::remove(path);
    std::int64_t me = 0;
    {
        // The inner scope destroys the first server and closes its database before the second one
        // opens the same path, as a restart would.
        Parts p(DefaultConfig(), path.string());
        SessionState s;
        me = p.BoundGuest(s);
        p.Command(s, "profile_sync", {{"server", {{"currentLevel", 3}, {"highscore", 55}}}});
    }
    {
        Parts p(DefaultConfig(), path.string());
        // Reads the store directly by user id, since the session of the first server is gone.
        EXPECT_EQ(Json::parse(*p.store.FindRecord(me))["highscore"], 55);
    }
    // SQLite keeps a write-ahead log and a shared memory file beside the database, and both can
    // outlive it.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
}

TEST(Ads, BookkeepingCountsKnownTypesForTheDay) {
    Parts p;
    SessionState s;
    const std::int64_t me = p.BoundGuest(s);
    EXPECT_EQ(p.Command(s, "tool_ad_count", {{"type", "reward"}})["code"], 0);
    EXPECT_EQ(p.Command(s, "tool_ad_count", {{"type", "reward"}})["code"], 0);
    // Types are checked against a known set, so this text is refused as an unknown type and never
    // becomes a counter of its own.
    EXPECT_EQ(p.Command(s, "tool_ad_count", {{"type", "'; DROP TABLE ad_counts; --"}})["code"],
              ReplyCode::BadRequest);
    // Counts are kept per user, UTC day and type. Two accepted calls give 2, and the refused one
    // adds nothing.
    EXPECT_EQ(p.store.AdCount(me, UtcDay(kStart), "reward"), 2);
    // The same details appear at the top and again inside ad_info, with the price as text; the
    // command must accept this shape.
    const Json info = {
        {"provider", "p"},
        {"slotId", "s"},
        {"adType", "reward"},
        {"ad_info", {{"provider", "p"}, {"slotId", "s"}, {"price", "0.25"}, {"adType", "reward"}}}};
    EXPECT_EQ(p.Command(s, "tool_save_ad_info", info)["code"], 0);
    EXPECT_EQ(
        p.Command(s, "profile_save_uuid", {{"uuid", "u"}, {"googleId", "g"}, {"deviceId", "u"}})["code"], 0);
}

}  // namespace
}  // namespace bpserver::testing
