// Uploaded journals: only what replays on the rules core counts, and only the verified packets pay.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>

#include "JournalFixture.h"
#include "Report.h"

namespace bpserver::testing {
namespace {

namespace R = JournalRefusal;

// Fixture that sets two independent parties against each other: `p` is the server under test, and
// `w` plays a game on the rules core and records it as journal lines. A test plays with `w`,
// uploads its lines through session `s`, and compares the server's verified values with the
// writer's own state.
struct Journal : ::testing::Test {
    FastRules fast;
    std::unique_ptr<Parts> p;
    SessionState s;
    std::int64_t me = 0;
    std::unique_ptr<JournalWriter> w;
    // Numbers the keys made up for uploads that name none, so that such an upload is a new request
    // and is not answered with the stored reply of an earlier one.
    int keys = 0;

    // Has to run first in a test, since `p` and `w` are null until then. It is not `SetUp` because
    // the offline limit differs between tests. The order matters: the account id comes from the
    // server, and the writer's rules are built from the documents for that account, so both sides
    // replay by the same numbers.
    void Start(std::int64_t offlineLevels = 20) {
        p = std::make_unique<Parts>(fast.Config(offlineLevels));
        me = p->BoundGuest(s);
        w = std::make_unique<JournalWriter>(RulesConfigFrom(DocumentsFor(p->backend.Config(), me, 1)));
    }
    // Asks the server for a seed and starts the writer's game on it. The first argument 1 marks
    // the seed as the server's and goes with the game number it was issued under; local games use
    // 0 for both.
    void OnlineGame() {
        const Json r = p->Command(s, "game_seed");
        ASSERT_EQ(r["code"], 0);
        w->NewGame(1, SeedOf(r), r["game"].get<std::int64_t>());
    }
    // Plays on, starting a new game at each game over, until the writer's level is reached.
    void PlayTo(int level, bool online = true) {
        while (w->s.level < level) {
            if (w->Play()) continue;
            if (online) {
                OnlineGame();
            } else {
                // The entry count grows with every game, so adding it gives each local game a seed
                // of its own.
                w->NewGame(0, 1000 + static_cast<std::uint64_t>(w->seq));
            }
        }
    }
    // Takes the session as an argument so that a test can send one account's lines as another
    // account.
    Json UploadText(SessionState& who, std::int64_t from, const std::string& lines, std::string key = "") {
        if (key.empty()) key = "k" + std::to_string(++keys);
        return p->Command(who, "journal_upload",
                          {{"idempotency_key", key}, {"from", from}, {"lines", lines}});
    }
    Json Upload(std::int64_t from, std::int64_t count, std::string key = "") {
        return UploadText(s, from, w->Batch(from, count), std::move(key));
    }
    // Everything not uploaded yet, in batches of 200.
    void UploadAll() {
        // Starts after the last entry the server holds, so it can be called again after more play.
        // With 450 entries and none held, the batches start at 1, 201 and 401 and are acknowledged
        // up to 200, 400 and 450. Batches of 200 stay under the limit of 500 entries.
        for (std::int64_t from = Verified()["acked"].get<std::int64_t>() + 1; from <= w->seq; from += 200) {
            Json r = Upload(from, 200);
            ASSERT_EQ(r["code"], 0) << r.dump();
            EXPECT_EQ(r["acked"], std::min(from + 199, w->seq));
        }
    }
    // The verified values and the acked entry as the server holds them.
    Json Verified() {
        // The acknowledged entry is read from the store and added to the profile's values. An
        // account without a verified row counts as 0, so `UploadAll` then begins at entry 1.
        const auto row = p->store.LoadVerified(me);
        Json v = p->Command(s, "profile_get_game_info")["verified"];
        v["acked"] = row ? row->acked : 0;
        return v;
    }
    // Opens packets until the first refusal and returns how many were paid. The bound of 200 ends
    // the loop even if the server kept paying, and a test then fails on the count.
    int OpenAll() {
        int paid = 0;
        for (int i = 0; i < 200 && p->Command(s, "redenvelope_open")["status"] == true; ++i)
            ++paid;
        return paid;
    }
    std::int64_t Rows(const char* table) {
        for (const auto& [name, count] : p->store.RowCounts())
            if (name == table) return count;
        // No real count is negative, so a misspelt table name fails the comparison in the test.
        return -1;
    }
};

TEST_F(Journal, AnHonestOnlineGameOfSeveralLevelsPaysExactlyWhatTheCoreEarned) {
    Start();
    OnlineGame();
    PlayTo(9);
    UploadAll();
    Json v = Verified();
    EXPECT_EQ(v["level"], w->s.level);
    EXPECT_EQ(v["total"], w->s.total);
    EXPECT_EQ(v["best"], w->s.best);
    // Makes sure the game really earned packets; with none, the comparisons below would hold
    // without showing anything.
    ASSERT_GT(w->packets, 2);
    EXPECT_EQ(v["packets_owed"], w->packets);
    EXPECT_EQ(OpenAll(), w->packets);
    // Each packet in the fast rules is 0.10, so the wallet holds 10 cents for each one opened.
    EXPECT_EQ(p->store.LoadWallet(me).balanceCents, 10 * w->packets);
    // A claim on top earns nothing more.
    p->Command(s, "level_set_level", {{"level", 999997}});
    EXPECT_EQ(OpenAll(), 0);
    EXPECT_EQ(Rows("suspicious_batches"), 0);
}

// Claims reach the server by three ways here: the level command, the profile sync and the packet
// sync. The claimed record is kept and handed back, but the verified level stays at 1 and nothing
// becomes payable.
TEST_F(Journal, AFreshGuestClaimingAHugeLevelIsPaidNothing) {
    Start();
    EXPECT_EQ(p->Command(s, "level_set_level", {{"level", 999997}})["code"], 0);
    EXPECT_EQ(p->Command(s, "profile_sync", {{"server", {{"currentLevel", 999998}}}})["code"], 0);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(p->Command(s, "redenvelope_open", {{"type", 2}})["info"], "NO_PACKET_WAITING");
    EXPECT_EQ(p->Command(s, "redenvelope_sync", {{"qqq", 44.73}, {"total", 50}})["total"], 0);
    EXPECT_EQ(p->store.LoadWallet(me).balanceCents, 0);
    Json info = p->Command(s, "profile_get_game_info");
    EXPECT_EQ(info["info"]["currentLevel"], 999998) << "the record comes back as synced";
    EXPECT_EQ(info["verified"]["level"], 1);
    EXPECT_EQ(info["verified"]["packets_owed"], 0);
}

// The line of the first entry at or after `from` of the kind.
std::int64_t FirstOf(const JournalWriter& w, char kind, std::int64_t from) {
    // Entries are numbered from 1 and `lines` is indexed from 0, hence the `i - 1`. If there is no
    // such entry the test is marked failed and `from` is returned, so the caller still has a
    // number to go on with.
    for (std::int64_t i = from; i <= w.seq; ++i)
        if (rules::JournalLine::Decode(w.lines[static_cast<std::size_t>(i - 1)])->kind == kind) return i;
    ADD_FAILURE() << "no " << kind << " after " << from;
    return from;
}

// Changes one field by decoding and encoding the entry again, so the line stays well formed and is
// refused for what it says, not for its form. The field must exist in that entry.
std::string WithField(const JournalWriter& w, std::int64_t seq, std::size_t field, std::int64_t value) {
    auto e = rules::JournalLine::Decode(w.lines[static_cast<std::size_t>(seq - 1)]);
    e->f[field] = value;
    return e->Encode();
}

// Sends each forged batch against the same held prefix of three entries. Because a refusal must
// leave the account as it was, the cases don't affect one another, and the honest journal can
// still be uploaded at the end.
TEST_F(Journal, EveryCheatIsRefusedWithItsOwnReasonAndChangesNothing) {
    Start();
    OnlineGame();
    PlayTo(4);
    const std::int64_t held = 3;  // N, K and the first deal
    ASSERT_EQ(Upload(1, held)["code"], 0);
    const auto rowBefore = p->store.LoadVerified(me);
    ASSERT_TRUE(rowBefore);

    // Both searches start after the held prefix. An entry the server already holds is not replayed
    // again, so a change there would not be tested.
    const std::int64_t place = FirstOf(*w, 'P', held + 1);
    const std::int64_t deal = FirstOf(*w, 'D', held + 1);
    // A placement where the piece does not fit, on the board the move was made on.
    std::string notFitting;
    {
        // `before[i]` is the state before entry `i + 1`, so index `place - 1` gives the board that
        // this very move was made on.
        const rules::State& at = w->before[static_cast<std::size_t>(place - 1)];
        auto e = rules::JournalLine::Decode(w->lines[static_cast<std::size_t>(place - 1)]);
        const rules::Shape& shape = rules::ShapeOf(at.slots[static_cast<std::size_t>(e->f[0])]);
        // Searches from the bottom right corner, where larger pieces stick out, back to row and
        // column -1. Those lie off the board, so a position that does not fit is found even for a
        // small piece on an empty board.
        for (int r = 9; r >= -1 && notFitting.empty(); --r)
            for (int c = 9; c >= -1 && notFitting.empty(); --c)
                if (!rules::Fits(at.board, shape, {r, c})) {
                    // `Fits` is given the row `r`, while the entry holds the row `height - 1`
                    // further on: a piece of height 3 tried at row 7 is written as row 9. Without
                    // the conversion the entry would describe another position than the one
                    // tested.
                    e->f[1] = r + shape.height - 1;
                    e->f[2] = c;
                    notFitting = e->Encode();
                }
        ASSERT_FALSE(notFitting.empty());
    }
    // Joins the entries `first` to `last` and puts `replaced` in the place of entry `at`. The
    // honest entries before it must replay, so the refusal has to point at the altered entry and
    // not at the start of the batch.
    auto from = [&](std::int64_t first, std::int64_t last, std::string replaced, std::int64_t at) {
        std::string out;
        for (std::int64_t i = first; i <= last; ++i) {
            if (!out.empty()) out += '\n';
            out += i == at ? replaced : w->lines[static_cast<std::size_t>(i - 1)];
        }
        return out;
    };
    // Index `deal` is one past the deal's own, so this is the state after it, with the dealt piece
    // in slot 0. The forged shape is chosen to differ from that piece, or the altered deal might
    // be the true one.
    const rules::ShapeId dealt = w->before[static_cast<std::size_t>(deal)].slots[0];
    const std::int64_t otherShape = dealt == rules::ShapeId::R1 ? 2 : 1;
    // The two limits are tested apart. `huge` is 70 KiB without a line break, while the 501
    // entries of `tooMany` take 3906 bytes, far below 64 KiB, and can be refused for their number
    // alone.
    std::string huge(70 * 1024, ' ');
    std::string tooMany;
    for (std::int64_t i = 0; i < 501; ++i)
        tooMany += std::to_string(held + 1 + i) + " G 0\n";
    // Game number 2 is now issued, so the case with seed 12345 is refused for the seed and not for
    // an unknown number.
    p->Command(s, "game_seed");  // game 2, never played

    SessionState thief;
    const std::int64_t thiefId = p->BoundGuest(thief);

    // `first` is the entry the reply must name as the first differing one, or -1 where the batch
    // is refused for its size before any entry is looked at. For the other account it is 2: its
    // 'N' passes, and the 'K' carries a seed that account was not given. A batch that starts at
    // the wrong entry is a gap, while one whose lines don't match its own `from` is malformed.
    struct Case {
        const char* what;
        SessionState* who;
        std::int64_t from;
        std::string lines;
        const char* reason;
        std::int64_t first;
    } cases[] = {
        {"a journal from another account", &thief, 1, w->Batch(1, held), R::BadSeed, 2},
        {"an edited score", &s, held + 1, from(held + 1, place, WithField(*w, place, 5, 999), place),
         R::OutcomeDiffers, place},
        {"an edited level", &s, held + 1, from(held + 1, place, WithField(*w, place, 6, 99), place),
         R::OutcomeDiffers, place},
        {"a placement that does not fit", &s, held + 1, from(held + 1, place, notFitting, place),
         R::DoesNotFit, place},
        {"a deal the seed could not give", &s, held + 1,
         from(held + 1, deal, WithField(*w, deal, 0, otherShape), deal), R::BadDeal, deal},
        {"a deal's random state edited", &s, held + 1, from(held + 1, deal, WithField(*w, deal, 3, 42), deal),
         R::BadDeal, deal},
        {"an item used without owning it", &s, held + 1, std::to_string(held + 1) + " I 1 0", R::NoItem,
         held + 1},
        {"a seed the server did not give", &s, held + 1,
         std::to_string(held + 1) + " N 0 0 0 1 0 0 0 10 10 0 0 0 0 0 0 0 0 0 0\n" +
             std::to_string(held + 2) + " K 1 12345 2",
         R::BadSeed, held + 2},
        {"a server game used twice", &s, held + 1,
         std::to_string(held + 1) + " N 0 0 0 1 0 0 0 10 10 0 0 0 0 0 0 0 0 0 0\n" +
             std::to_string(held + 2) + " K 1 " +
             std::to_string(rules::JournalLine::Decode(w->lines[1])->f[1]) + " 1",
         R::BadSeed, held + 2},
        {"a line that does not decode", &s, held + 1, std::to_string(held + 1) + " P 1 2 x", R::Malformed,
         held + 1},
        {"a line out of order", &s, held + 1, w->Batch(held + 2, 3), R::Malformed, held + 1},
        {"a placement of another form", &s, held + 1, std::to_string(held + 1) + " P 0 1", R::Malformed,
         held + 1},
        {"a batch after a gap", &s, held + 2, w->Batch(held + 2, 3), R::Gap, held + 2},
        {"more than 500 entries", &s, held + 1, tooMany, R::TooLarge, -1},
        {"more than 64 KiB", &s, held + 1, huge, R::TooLarge, -1},
        {"a revive before the game is over", &s, held + 1, std::to_string(held + 1) + " R 0", R::BadMove,
         held + 1},
    };
    std::int64_t refused = 0;
    for (const Case& c : cases) {
        Json r = UploadText(*c.who, c.from, c.lines);
        EXPECT_EQ(r["info"], c.reason) << c.what << ": " << r.dump();
        EXPECT_EQ(r["code"], R::CodeOf(c.reason)) << c.what;
        EXPECT_NE(r["code"], 0) << c.what;
        EXPECT_EQ(r["first_differing"], c.first) << c.what;
        // The reply tells the sender where its own journal stands: 3 for the account with the held
        // prefix, 0 for the one that holds nothing.
        EXPECT_EQ(r["acked"], c.who == &s ? held : 0) << c.what;
        EXPECT_EQ(Rows("suspicious_batches"), ++refused) << c.what;
        const auto row = p->store.LoadVerified(me);
        ASSERT_TRUE(row);
        // Compares the stored replay state itself, since a refused batch may have replayed honest
        // entries before the bad one, and none of that may be kept.
        EXPECT_EQ(row->state, rowBefore->state) << c.what;
        EXPECT_EQ(row->acked, held) << c.what;
        EXPECT_EQ(row->packetsOwed, 0) << c.what;
    }
    EXPECT_FALSE(p->store.LoadVerified(thiefId)) << "the thief holds nothing";
    EXPECT_EQ(OpenAll(), 0);
    EXPECT_EQ(p->store.LoadWallet(me).balanceCents, 0);

    std::ostringstream report;
    WriteSuspiciousReport(p->store, report);
    std::istringstream lines(report.str());
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    // The report has one line for each refused batch. The store keeps a limited number per
    // account, so this holds as long as the cases sent by one account stay within
    // `Store::kSuspiciousPerAccount`.
    ASSERT_EQ(rows.size(), std::size(cases));
    // The first line is the first case sent, so the report runs from the oldest refusal to the
    // newest.
    EXPECT_NE(rows.front().find(" JOURNAL_BAD_SEED first_differing 2 from 1"), std::string::npos)
        << rows.front();
    EXPECT_EQ(rows.front().rfind("2027-01-15T", 0), 0u) << rows.front();

    // The honest rest still replays, and pays what the core earned.
    UploadAll();
    EXPECT_EQ(Verified()["level"], w->s.level);
    EXPECT_EQ(OpenAll(), w->packets);
}

// The other account sends its bad batch first, which makes it the oldest row. It must survive the
// flood, because the limit applies to each account and not to the table as a whole.
TEST_F(Journal, AFloodOfRefusedBatchesKeepsOnlyTheLatestOfTheAccount) {
    Start();
    SessionState other;
    p->BoundGuest(other);
    UploadText(other, 1, "1 X");
    for (int i = 0; i < Store::kSuspiciousPerAccount + 5; ++i)
        EXPECT_EQ(UploadText(s, 1, std::string(5000, 'x'))["info"], R::Malformed);
    EXPECT_EQ(Rows("suspicious_batches"), Store::kSuspiciousPerAccount + 1) << "the other account's stays";
    // Asks for one row and expects the newest, which belongs to the flooding account. Its 5000
    // characters were cut to the stored limit.
    const auto rows = p->store.Suspicious(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].userId, me);
    EXPECT_EQ(rows[0].lines.size(), Store::kSuspiciousLineBytes);
}

// Covers the two ways a batch can come again. Under the same key the stored reply is returned;
// under a new key the batch is looked at afresh, but its entries are already held and add nothing.
TEST_F(Journal, ABatchResentAfterALostReplyIsVerifiedExactlyOnce) {
    Start();
    OnlineGame();
    PlayTo(6);
    const std::int64_t half = w->seq / 2;
    Json first = Upload(1, half, "batch-1");
    ASSERT_EQ(first["code"], 0);
    EXPECT_EQ(Upload(1, half, "batch-1"), first) << "the same key gets the first reply";
    Json again = Upload(1, half, "batch-1-resent");
    EXPECT_EQ(again["code"], 0);
    EXPECT_EQ(again["acked"], half);
    EXPECT_EQ(again["verified"], first["verified"]);
    // Overlapping the held prefix: only the new entries replay.
    Json rest = Upload(half / 2, w->seq - half / 2 + 1);
    // With 100 entries, `half` is 50 and this batch runs from 25 to 100, so 26 entries are held
    // and 50 are new. The whole journal also goes up in one batch below, so level 6 has to be
    // reached within 500 entries.
    ASSERT_EQ(rest["code"], 0) << rest.dump();
    EXPECT_EQ(rest["acked"], w->seq);
    EXPECT_EQ(rest["verified"]["packets_owed"], w->packets);
    EXPECT_EQ(Upload(1, w->seq)["verified"]["packets_owed"], w->packets);
    EXPECT_EQ(OpenAll(), w->packets);
}

// A stretch the server never verified (refused, trimmed away, another account's) leaves a gap. Only a
// new game on a seed this account was issued and has not used restarts after it, from the verified
// state; everything in the gap stays unverified.
TEST_F(Journal, AfterAGapOnlyANewGameOnAnUnusedServerSeedOfThisAccountStartsAfresh) {
    Start();
    OnlineGame();
    PlayTo(3);
    UploadAll();
    const Json before = Verified();
    const std::int64_t held = before["acked"].get<std::int64_t>();
    // Keeps the state the server has verified, so the writer can return to it after the lost
    // stretch.
    const rules::State verified = w->s;
    const std::int64_t packetsVerified = w->packets;
    // The lost stretch: play on, and games on more seeds than a game may skip.
    PlayTo(5);
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(p->Command(s, "game_seed")["code"], 0);
    SessionState other;
    p->BoundGuest(other);
    const Json foreign = p->Command(other, "game_seed");

    // The new game from the verified state, on an unused seed.
    w->s = verified;
    OnlineGame();
    const std::int64_t n = w->seq - 2;  // its 'N'; then 'K' and the first deal
    // Index `n` is entry `n + 1`, the 'K', whose third field is the game number. If the 'N' is
    // entry 120, the 'K' is 121 at index 120 and the deal is 122.
    const std::int64_t lastGame = rules::JournalLine::Decode(w->lines[static_cast<std::size_t>(n)])->f[2];
    const std::int64_t packetsAtStart = w->packets;
    PlayTo(verified.level + 2);
    // Replaces the 'K' and leaves the 'N' before it and the whole game after it as they were, so a
    // refusal can come only from the seed or the game number.
    auto withSeed = [&](std::int64_t source, std::uint64_t seed, std::int64_t game) {
        return w->Batch(n, 1) + "\n" +
               rules::JournalLine{
                   static_cast<std::uint64_t>(n + 1), 'K', {source, static_cast<std::int64_t>(seed), game}}
                   .Encode() +
               "\n" + w->Batch(n + 2, w->seq - n - 1);
    };
    const std::uint64_t seed = rules::JournalLine::Decode(w->lines[static_cast<std::size_t>(n)])->f[1];
    struct Case {
        const char* name;
        std::int64_t from;
        std::string lines;
    };
    const std::vector<Case> refused = {
        {"a batch from a placement", n + 3, w->Batch(n + 3, 20)},
        {"a seed of another account", n, withSeed(1, SeedOf(foreign), foreign["game"].get<std::int64_t>())},
        {"a local seed", n, withSeed(0, seed, 0)},
        {"a game number already used", n,
         withSeed(1, static_cast<std::uint64_t>(rules::JournalLine::Decode(w->lines[1])->f[1]), 1)},
        {"a game number not issued", n, withSeed(1, seed, lastGame + 1)},
    };
    // After a gap a bad seed is answered as a gap, not as `BadSeed` as it would be right after the
    // held entries: such a batch does not qualify as a new start, so the missing stretch still
    // stands.
    for (const Case& c : refused) {
        const Json r = UploadText(s, c.from, c.lines);
        EXPECT_EQ(r["info"], R::Gap) << c.name;
        EXPECT_EQ(r["acked"], held) << c.name;
    }
    EXPECT_EQ(Verified(), before) << "a refused batch changes nothing";

    const Json r = Upload(n, w->seq - n + 1);
    ASSERT_EQ(r["code"], 0) << r.dump();
    EXPECT_EQ(r["acked"], w->seq) << "the acknowledgement jumps over the gap";
    EXPECT_EQ(r["verified"]["level"], w->s.level);
    EXPECT_EQ(r["verified"]["total"], w->s.total);
    EXPECT_GT(w->packets, packetsAtStart);
    // The writer also counted the packets of the lost stretch, so its count at the new game's
    // start is taken off. With 1 verified, 2 at the start and 4 now, 1 + 4 - 2 = 3 are owed.
    EXPECT_EQ(r["verified"]["packets_owed"], packetsVerified + w->packets - packetsAtStart)
        << "the new game counts, the gap does not";
    EXPECT_EQ(OpenAll(), packetsVerified + w->packets - packetsAtStart);
    EXPECT_EQ(Upload(n, w->seq - n + 1)["acked"], w->seq) << "held now, so a resend is no gap";
}

// A fresh start whose new game claims another level (a folder another account played) replays, but
// counts nothing, as a game taken over does.
TEST_F(Journal, AFreshStartClaimingAnotherLevelReplaysButCountsNothing) {
    Start();
    w->NewGame(0, 55);  // entries the server never gets
    for (int i = 0; i < 5; ++i)
        w->Play();
    // Sets the writer to a level the server has not verified, so the new game's 'N' claims level 6
    // while the account stands at 1. The seed is good, so the batch is accepted and acknowledged.
    w->s.level = 6;
    w->s.best = 900;
    OnlineGame();
    const std::int64_t n = w->seq - 2;
    PlayTo(8);
    const Json r = Upload(n, w->seq - n + 1);
    ASSERT_EQ(r["code"], 0) << r.dump();
    EXPECT_EQ(r["acked"], w->seq);
    EXPECT_EQ(r["verified"]["level"], 1);
    EXPECT_EQ(r["verified"]["packets_owed"], 0);
}

// With a limit of 3 the verified level goes from 1 to 4, although the writer reached level 8. The
// later entries are still acknowledged, so the journal can go on without a gap.
TEST_F(Journal, OfflineLevelsCountOnlyUpToTheOperatorsLimitUntilTheNextServerSeed) {
    Start(3);
    w->NewGame(0, 777);
    PlayTo(8, false);
    UploadAll();
    Json v = Verified();
    EXPECT_EQ(v["level"], 4) << "levels 1 to 3 were passed within the limit";
    const auto within =
        std::count_if(w->packetLevels.begin(), w->packetLevels.end(), [](int l) { return l < 4; });
    EXPECT_EQ(v["packets_owed"], within);
    // The writer earned more than was counted, which shows that the limit took effect.
    EXPECT_LT(within, w->packets);

    // Online play counts again, and clears the offline count.
    OnlineGame();
    const int start = w->s.level;
    PlayTo(start + 2);
    UploadAll();
    v = Verified();
    // Online levels are added to where verified play stood, not to the writer's level: from 8 to
    // 10 online gives 4 + 2 = 6.
    EXPECT_EQ(v["level"], 4 + w->s.level - start);
    EXPECT_EQ(p->store.LoadVerified(me)->replay.find("\"offline\":0") != std::string::npos, true);
}

TEST_F(Journal, ASnapshotIsReplayedButNothingItClaimsCounts) {
    Start();
    // A record taken over at level 20, one point below level 21.
    w->s.level = 20;
    // One point short of the next level, so a single scoring move passes it. The test needs that
    // move to score, which the assertions below make sure of.
    w->s.total = w->config.levels.StartScore(21) - 1;
    w->s.best = 900;
    w->s.giftOpened = 3;  // the record's chests below its progress (0.35 and 0.7) have opened
    w->Line('S', w->StateFields());
    rules::Apply(w->s, w->config, rules::Move::Deal());
    w->Deal();
    ASSERT_TRUE(w->Play());
    ASSERT_EQ(w->s.level, 21);
    UploadAll();
    Json v = Verified();
    // Passing level 20 was a real move, but in the game that the snapshot opened, so it counts no
    // more than the snapshot does.
    EXPECT_EQ(v["level"], 1);
    EXPECT_EQ(v["packets_owed"], 0);
    EXPECT_EQ(v["acked"], w->seq);

    // A new game from there is real play: its levels count from where verified play stood.
    OnlineGame();
    PlayTo(23);
    UploadAll();
    v = Verified();
    // The writer goes from level 21 to 23, and those two levels are added to the verified 1.
    EXPECT_EQ(v["level"], 1 + 2);
    const auto after =
        std::count_if(w->packetLevels.begin(), w->packetLevels.end(), [](int l) { return l >= 21; });
    EXPECT_GT(after, 0);
    EXPECT_EQ(v["packets_owed"], after);
}

// Going back to lower levels through a snapshot and playing them again earns their packets once.
TEST_F(Journal, ALevelsPacketCountsOnceEvenWhenASnapshotGoesBack) {
    Start();
    OnlineGame();
    PlayTo(6);
    UploadAll();
    const std::int64_t owed = Verified()["packets_owed"];
    const std::int64_t level = Verified()["level"];
    ASSERT_EQ(owed, w->packets);
    // Takes the writer back to level 1 and records it as a snapshot. The game after it runs on a
    // server seed, so its play would count if these levels had not been counted before.
    w->s.level = 1;
    w->s.total = 0;
    w->s.giftOpened = 0;
    w->Line('S', w->StateFields());
    OnlineGame();
    PlayTo(6);
    UploadAll();
    Json v = Verified();
    EXPECT_EQ(v["packets_owed"], owed) << "levels 1 to 5 again earn nothing more";
    EXPECT_EQ(v["level"], std::max<std::int64_t>(level, w->s.level));
    // The writer counts both runs, so this shows that the second run did pass packet levels and
    // that the server left them out.
    EXPECT_GT(w->packets, owed);
}

// The batch holds a new game without a move, so no chest can have given the item. The same lines
// are refused first and accepted once one reward ad is counted, since a refusal keeps none of
// them.
TEST_F(Journal, ItemsFromChestsAndCountedRewardAdsCoverTheirUses) {
    Start();
    OnlineGame();
    const std::string useTrash = std::to_string(w->seq + 1) + " I 1 0";
    EXPECT_EQ(UploadText(s, 1, w->Batch(1, w->seq) + "\n" + useTrash)["info"], R::NoItem);
    EXPECT_EQ(p->Command(s, "tool_ad_count", {{"type", "reward"}})["code"], 0);
    Json r = UploadText(s, 1, w->Batch(1, w->seq) + "\n" + useTrash);
    EXPECT_EQ(r["code"], 0) << r.dump();
    EXPECT_EQ(r["acked"], w->seq + 1);
    // The client reports its ads: a day counts no more than the ad rules let anyone watch.
    for (int i = 0; i < 60; ++i)
        p->Command(s, "tool_ad_count", {{"type", "reward"}});
    // 61 ads were reported on this day, and the count stops at the daily limit. A day later one
    // more is added to it, so the limit is for each day while the total carries on.
    EXPECT_EQ(p->store.RewardAdsShown(me), Store::kRewardAdsPerDay);
    p->clock.now += 86400;
    p->Command(s, "tool_ad_count", {{"type", "reward"}});
    EXPECT_EQ(p->store.RewardAdsShown(me), Store::kRewardAdsPerDay + 1);
}

// A real server process killed after an upload reached it and before its reply came back: the game
// sends the batch again under its key, after a restart, and it counts once.
TEST(JournalKill, AServerKilledDuringAnUploadVerifiesTheBatchOnce) {
    ScratchDatabase scratch;
    const auto file = std::filesystem::temp_directory_path() / ("bp-kill-" + RandomHex(6) + ".db");
    // Declared before the server, so it is destroyed after it and the files go once the process
    // has ended. Removing a file that does not exist is no error, which covers a run on Postgres.
    struct Cleanup {
        std::filesystem::path file;
        ~Cleanup() {
            for (const char* end : {"", "-wal", "-shm", ".secret"})
                std::filesystem::remove(file.string() + end);
        }
    } cleanup{file};
    const std::string target = scratch.Postgres() ? scratch.Target() : file.string();

    auto server = std::make_unique<ServerProcess>(target);
    ASSERT_NE(server->Port(), 0);
    const auto login =
        HttpCall(server->Port(), beast::http::verb::post, "/account/guest", R"({"deviceId":"d"})");
    ASSERT_EQ(login.status, 200u) << login.body;
    const Json guest = Json::parse(login.body);
    const std::int64_t me = guest["userId"];
    // The server runs in another process, so the writer builds its rules here from the default
    // configuration. They must match the server's, or the honest batches would not replay.
    JournalWriter w(RulesConfigFrom(DocumentsFor(DefaultConfig(), me, 1)));
    auto upload = [&](WsClient& ws, std::int64_t from, std::int64_t count, const char* key) {
        return ws.Request("journal_upload",
                          {{"idempotency_key", key}, {"from", from}, {"lines", w.Batch(from, count)}},
                          kLongWait);
    };
    {
        auto ws = std::make_unique<WsClient>(server->Port());
        ASSERT_EQ(ws->Request("bind_user", {{"userId", me}, {"authorCode", guest["authorCode"]}})["code"], 0);
        // At least 300 entries fill the batches 1 to 100 and 101 to 200 and leave a third one to
        // send after the restart. The check of `seq` makes the first pass start a game before any
        // move is tried.
        while (w.seq < 300) {
            if (w.seq > 0 && w.Play()) continue;
            const Json seed = ws->Request("game_seed");
            ASSERT_EQ(seed["code"], 0);
            w.NewGame(1, SeedOf(seed), seed["game"]);
        }
        ASSERT_EQ(upload(*ws, 1, 100, "b1")["acked"], 100);
        // The second batch goes out; the server dies before its answer is read.
        ASSERT_TRUE(ws->SendText(
            Json{{"cmd", "journal_upload"},
                 {"params", {{"idempotency_key", "b2"}, {"from", 101}, {"lines", w.Batch(101, 100)}}}}
                .dump()));
        EXPECT_TRUE(server->Kill());
    }
    server = std::make_unique<ServerProcess>(target);
    ASSERT_NE(server->Port(), 0);
    // The new process knows the account only from the database, so the guest's token is exchanged
    // for a new code to bind with.
    const auto again = HttpCall(server->Port(), beast::http::verb::post, "/account/token",
                                Json{{"token", guest["token"]}}.dump());
    ASSERT_EQ(again.status, 200u) << again.body;
    WsClient ws(server->Port());
    ASSERT_EQ(ws.Request("bind_user",
                         {{"userId", me}, {"authorCode", Json::parse(again.body)["authorCode"]}})["code"],
              0);
    // The reply is 200 in both cases: the batch was stored and its entries are held, or it was
    // lost and is verified now.
    EXPECT_EQ(upload(ws, 101, 100, "b2")["acked"], 200);
    Json last = upload(ws, 201, w.seq - 200, "b3");
    ASSERT_EQ(last["code"], 0) << last.dump();
    EXPECT_EQ(last["acked"], w.seq);
    EXPECT_EQ(last["verified"]["level"], w.s.level);
    EXPECT_EQ(last["verified"]["packets_owed"], w.packets);
    // Stops the server before the store is opened directly, so the values read are those that
    // reached the database.
    server->Kill();
    Store store(target);
    EXPECT_EQ(store.LoadVerified(me)->packetsOwed, w.packets);
    EXPECT_EQ(store.LoadVerified(me)->acked, w.seq);
}

TEST(JournalLine, DecodesWhatTheGameWritesAndNothingElse) {
    // The smallest 64-bit value is written as a subtraction because its digits without the sign
    // don't fit a `long long`. Seeds use the whole 64-bit range and are held as signed numbers, so
    // this value must survive the round trip.
    const rules::JournalLine e{42, 'K', {1, -9223372036854775807LL - 1, 7}};
    EXPECT_EQ(e.Encode(), "42 K 1 -9223372036854775808 7");
    EXPECT_EQ(rules::JournalLine::Decode(e.Encode()), e);
    EXPECT_EQ(rules::JournalLine::Decode("7 G"), (rules::JournalLine{7, 'G', {}}));
    // The cases cover a missing or bad number, an unknown or doubled kind, and fields that are not
    // whole numbers or overflow 64 bits. An entry without fields, such as "7 G", is still valid.
    for (const char* bad :
         {"", "x P 1", "-1 P 1", "1 X 2", "1 PP 2", "1 P 2x", "1 P 99999999999999999999", "1 P 1.5", "1"})
        EXPECT_FALSE(rules::JournalLine::Decode(bad)) << bad;
    std::string wide = "1 D";
    for (int i = 0; i < 65; ++i)
        wide += " 1";
    EXPECT_FALSE(rules::JournalLine::Decode(wide));
}

// The game plays by its packaged documents until the server's arrive; both must give the same
// rules, or an honest offline game would not replay.
TEST(RulesConfig, ThePackagedDefaultsAndTheServedDocumentsGiveTheSameRules) {
    auto read = [](const char* name) {
        return Json::parse(std::ifstream(std::string(BP_GAME_CONFIGS) + "/" + name));
    };
    const Json redPaper = read("RedPaperConfig.json");
    RulesDocuments packaged;
    packaged.game = read("GameConfig.json");
    packaged.levels = read("LevelScoreConfig.json");
    packaged.chests = read("ChestConfig.json");
    packaged.setting = redPaper["config"];
    packaged.levelTable = redPaper["levelConfig"];
    rules::Config game = RulesConfigFrom(packaged);
    const rules::Config served = RulesConfigFrom(DocumentsFor(DefaultConfig(), 1, 1));
    // Two empty configurations would be equal as well, so these checks first make sure that the
    // documents were really read.
    ASSERT_FALSE(served.weights.empty());
    ASSERT_EQ(served.lineBonus.size(), 6u);
    ASSERT_GT(served.levels.LevelCount(), 100);
    ASSERT_GT(served.cash.levelCount, 100);
    // The packaged settings open packets in the local mode, the served ones on the server; the
    // journal's outcomes (which packets, not their amounts) do not depend on it.
    EXPECT_TRUE(game.cash.localMode);
    EXPECT_FALSE(served.cash.localMode);
    // Evens out the one difference that is allowed. The parts are then compared one by one so that
    // a failure names the part, and the whole at the end covers what is not listed.
    game.cash.localMode = served.cash.localMode;
    EXPECT_EQ(game.weights, served.weights);
    EXPECT_EQ(game.lineBonus, served.lineBonus);
    EXPECT_EQ(game.levels, served.levels);
    EXPECT_EQ(game.gifts, served.gifts);
    EXPECT_EQ(game.cash, served.cash);
    EXPECT_EQ(game, served);
}

}  // namespace
}  // namespace bpserver::testing
