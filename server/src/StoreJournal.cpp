// The tables of replayed journals: verified_state, game_seeds and suspicious_batches.
#include "Store.h"

namespace bpserver {

// Returns nullopt when the user has no stored row, which callers can tell apart from a row whose
// counters are all zero.
std::optional<VerifiedRow> Store::LoadVerified(std::int64_t userId) {
    auto st = _db->Prepare(
        "SELECT state, acked_seq, verified_level, verified_total, verified_score, verified_best, "
        "packets_owed, "
        "replay FROM verified_state WHERE user_id = ?");
    st.Bind(1, userId);
    if (!st.Step()) return std::nullopt;
    // Filled by position, so the SELECT list and the fields of VerifiedRow must keep the same
    // order; swapping two of the integer columns would still compile. Columns count from 0, bind
    // parameters from 1.
    VerifiedRow row{st.Text(0), st.Int(1), st.Int(2), st.Int(3), st.Int(4), st.Int(5), st.Int(6), st.Text(7)};
    while (st.Step()) {
    }
    return row;
}

// Replaces every stored column, so the caller must pass a complete row. The stored acked_seq is
// not compared first: the last save wins. The upsert relies on user_id being unique.
void Store::SaveVerified(std::int64_t userId, const VerifiedRow& row, std::int64_t now) {
    _db->Prepare(
           "INSERT INTO verified_state(user_id, state, acked_seq, verified_level, verified_total, "
           "verified_score, "
           "verified_best, packets_owed, replay, updated_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
           "ON CONFLICT(user_id) DO UPDATE SET state = excluded.state, acked_seq = excluded.acked_seq, "
           "verified_level = excluded.verified_level, verified_total = excluded.verified_total, "
           "verified_score = excluded.verified_score, verified_best = excluded.verified_best, "
           "packets_owed = excluded.packets_owed, replay = excluded.replay, updated_at = excluded.updated_at")
        .Bind(1, userId)
        .Bind(2, std::string_view(row.state))
        .Bind(3, row.acked)
        .Bind(4, row.level)
        .Bind(5, row.total)
        .Bind(6, row.score)
        .Bind(7, row.best)
        .Bind(8, row.packetsOwed)
        .Bind(9, std::string_view(row.replay))
        .Bind(10, now)
        .Step();
}

// Numbers the user's games from 1 without gaps: the first call inserts 1, the next turns it into 2
// and returns that.
std::int64_t Store::NextGame(std::int64_t userId) {
    auto tx = Begin();
    auto st = _db->Prepare(
        "INSERT INTO game_seeds(user_id, games) VALUES(?, 1) "
        "ON CONFLICT(user_id) DO UPDATE SET games = game_seeds.games + 1 RETURNING games");
    st.Bind(1, userId);
    if (!st.Step()) throw std::runtime_error("no game number");
    const std::int64_t game = st.Int(0);
    // Run the statement out before committing: SQLite refuses a COMMIT while a write statement is
    // still in progress.
    while (st.Step()) {
    }
    tx.Commit();
    return game;
}

// As numbers start at 1 and rise by one, this count is also the highest number issued; 0 means
// none yet.
std::int64_t Store::GamesIssued(std::int64_t userId) {
    auto st = _db->Prepare("SELECT games FROM game_seeds WHERE user_id = ?");
    st.Bind(1, userId);
    const std::int64_t games = st.Step() ? st.Int(0) : 0;
    while (st.Step()) {
    }
    return games;
}

// Inserts first, so the new row counts towards the limit. The DELETE then finds the newest id
// beyond it: with a limit of 3 and ids 1, 2, 5, 8, 9, OFFSET 3 lands on 2, so 1 and 2 go. With no
// such row the subquery is NULL and nothing is deleted.
void Store::AddSuspicious(const SuspiciousBatch& b) {
    _db->Prepare(
           "INSERT INTO suspicious_batches(user_id, reason, first_differing, from_seq, received_at, lines) "
           "VALUES(?, ?, ?, ?, ?, ?)")
        .Bind(1, b.userId)
        .Bind(2, std::string_view(b.reason))
        .Bind(3, b.firstDiffering)
        .Bind(4, b.from)
        .Bind(5, b.receivedAt)
        .Bind(6, std::string_view(b.lines).substr(0, kSuspiciousLineBytes))
        .Step();
    // A client that sends nothing but refused batches keeps only its latest ones.
    _db->Prepare(
           "DELETE FROM suspicious_batches WHERE user_id = ? AND id <= (SELECT id FROM suspicious_batches "
           "WHERE user_id = ? ORDER BY id DESC LIMIT 1 OFFSET ?)")
        .Bind(1, b.userId)
        .Bind(2, b.userId)
        .Bind(3, static_cast<std::int64_t>(kSuspiciousPerAccount))
        .Step();
}

// Newest first, across all accounts. SQLite reads a negative limit as no limit.
std::vector<SuspiciousBatch> Store::Suspicious(int limit) {
    auto st = _db->Prepare(
        "SELECT id, user_id, reason, first_differing, from_seq, received_at, lines FROM suspicious_batches "
        "ORDER BY id DESC LIMIT ?");
    st.Bind(1, static_cast<std::int64_t>(limit));
    std::vector<SuspiciousBatch> out;
    while (st.Step())
        out.push_back({st.Int(0), st.Int(1), st.Text(2), st.Int(3), st.Int(4), st.Int(5), st.Text(6)});
    return out;
}

std::int64_t Store::RewardAdsShown(std::int64_t userId) {
    // The counts are the client's word: no day counts for more rewarded ads than the ad rules let a
    // player watch in a day.
    auto st = _db->Prepare(
        "SELECT COALESCE(SUM(CASE WHEN count > ? THEN ? ELSE count END), 0) FROM ad_counts WHERE user_id = ? "
        "AND "
        "type = 'reward'");
    // The cap is bound twice, for the test and for its replacement value: with a cap of 5, rows of
    // 3 and 9 add up to 8.
    st.Bind(1, kRewardAdsPerDay).Bind(2, kRewardAdsPerDay).Bind(3, userId);
    const std::int64_t n = st.Step() ? st.Int(0) : 0;
    while (st.Step()) {
    }
    return n;
}

}  // namespace bpserver
