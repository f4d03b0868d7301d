/*
 * Keeps the server's accounts, login tokens, wallets, ad counts and analytics in one database,
 * SQLite or PostgreSQL, through a single connection that the Store owns. Opening a store for
 * serving first runs the schema steps the database lacks; opening it for reading only compares
 * versions. Each method prepares its own statement, and writes commit a transaction of their own,
 * except the wallet, withdrawal and idempotency-key writes, which count on a Begin() by the
 * caller. One list of tables drives the row counts, the emptiness check and the copy into another
 * database, so it has to stay in step with the schema.
 */
#include "Store.h"

#include <iterator>
#include <stdexcept>

#include "Clock.h"

namespace bpserver {
namespace {

// Every table with fixed statements to count, read and write all of its columns (a migration).
struct Table {
    const char* name;
    const char* count;
    const char* select;
    const char* insert;
    // Must equal the number of names in the column list and of marks in the insert, because
    // CopyFrom reads and binds exactly this many values per row.
    int columns;
};
// Joins string literals at compile time, so every argument but the last must be a literal. The
// select and the insert share one column list, which is why the value read at a position belongs
// at the same position of the insert. For tokens this gives "SELECT token_hash, user_id,
// expires_at FROM tokens" and "INSERT INTO tokens(token_hash, user_id, expires_at) VALUES(?, ?,
// ?)".
#define BP_TABLE(name, cols, marks, n)                                    \
    Table {                                                               \
        name, "SELECT COUNT(*) FROM " name, "SELECT " cols " FROM " name, \
            "INSERT INTO " name "(" cols ") VALUES(" marks ")", n         \
    }
// The order matters to CopyFrom: accounts comes first because tokens, profiles, wallets and
// withdrawals refer to its user_id. A table or column added by a new schema step must be added
// here too, or the counts, Empty() and the copy will pass over it.
constexpr Table kTables[] = {
    BP_TABLE("accounts", "user_id, name, device_id, client_id, created_at, bound_once, uuid, google_id",
             "?, ?, ?, ?, ?, ?, ?, ?", 8),
    BP_TABLE("tokens", "token_hash, user_id, expires_at", "?, ?, ?", 3),
    BP_TABLE("profiles", "user_id, record, level, updated_at", "?, ?, ?, ?", 4),
    BP_TABLE("wallets", "user_id, balance_cents, opened, day, opened_today, is_end", "?, ?, ?, ?, ?, ?", 6),
    BP_TABLE("withdrawals", "id, user_id, amount_cents, account_type, email, created_at, paid",
             "?, ?, ?, ?, ?, ?, ?", 7),
    BP_TABLE("ad_info", "id, user_id, provider, slot_id, ad_type, price, created_at", "?, ?, ?, ?, ?, ?, ?",
             7),
    BP_TABLE("ad_counts", "user_id, day, type, count", "?, ?, ?, ?", 4),
    BP_TABLE("idempotency_keys", "user_id, key, command, reply, created_at", "?, ?, ?, ?, ?", 5),
    BP_TABLE("analytics", "id, received_at, line, user_id", "?, ?, ?, ?", 4),
    BP_TABLE("collect_usage", "user_id, day, lines, bytes", "?, ?, ?, ?", 4),
    BP_TABLE("author_codes_used", "code_hash, expires_at", "?, ?", 2),
    BP_TABLE("verified_state",
             "user_id, state, acked_seq, verified_level, verified_total, verified_score, verified_best, "
             "packets_owed, replay, updated_at",
             "?, ?, ?, ?, ?, ?, ?, ?, ?, ?", 10),
    BP_TABLE("game_seeds", "user_id, games", "?, ?", 2),
    BP_TABLE("suspicious_batches", "id, user_id, reason, first_differing, from_seq, received_at, lines",
             "?, ?, ?, ?, ?, ?, ?", 7),
};
#undef BP_TABLE

}  // namespace

// The schema in steps: a database at version N runs the steps after N, each in the transaction that
// records its number, so an upgrade is all or nothing. Steps only add; operators query these names.
constexpr const char* kSchemaSteps[] = {
    // 1: the first release (its tables may already exist without a version)
    R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    user_id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    device_id TEXT NOT NULL,
    client_id TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    bound_once INTEGER NOT NULL DEFAULT 0,
    uuid TEXT NOT NULL DEFAULT '',
    google_id TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS tokens (
    token_hash TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS profiles (
    user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
    record TEXT,
    level INTEGER NOT NULL DEFAULT 1,
    updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS wallets (
    user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
    balance_cents INTEGER NOT NULL,
    opened INTEGER NOT NULL,
    day INTEGER NOT NULL,
    opened_today INTEGER NOT NULL,
    is_end INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS withdrawals (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    amount_cents INTEGER NOT NULL,
    account_type TEXT NOT NULL,
    email TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    paid INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS withdrawals_user ON withdrawals(user_id, id);
CREATE TABLE IF NOT EXISTS ad_info (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    provider TEXT NOT NULL,
    slot_id TEXT NOT NULL,
    ad_type TEXT NOT NULL,
    price TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS ad_counts (
    user_id INTEGER NOT NULL,
    day INTEGER NOT NULL,
    type TEXT NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY (user_id, day, type)
);
CREATE TABLE IF NOT EXISTS analytics (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    received_at INTEGER NOT NULL,
    line TEXT NOT NULL
);
)sql",
    // 2: idempotency keys, who sent each analytics line, daily collector quotas, used author codes
    R"sql(
CREATE TABLE IF NOT EXISTS idempotency_keys (
    user_id INTEGER NOT NULL,
    key TEXT NOT NULL,
    command TEXT NOT NULL,
    reply TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, key)
);
CREATE INDEX IF NOT EXISTS idempotency_keys_created ON idempotency_keys(created_at);
ALTER TABLE analytics ADD COLUMN user_id INTEGER;
CREATE INDEX IF NOT EXISTS analytics_received ON analytics(received_at);
CREATE TABLE IF NOT EXISTS collect_usage (
    user_id INTEGER NOT NULL,
    day INTEGER NOT NULL,
    lines INTEGER NOT NULL,
    bytes INTEGER NOT NULL,
    PRIMARY KEY (user_id, day)
);
CREATE TABLE IF NOT EXISTS author_codes_used (
    code_hash TEXT PRIMARY KEY,
    expires_at INTEGER NOT NULL
);
)sql",
    // 3: replayed journals: each account's verified state, its server-seeded games, refused batches
    R"sql(
CREATE TABLE IF NOT EXISTS verified_state (
    user_id INTEGER PRIMARY KEY,
    state TEXT NOT NULL,
    acked_seq INTEGER NOT NULL,
    verified_level INTEGER NOT NULL,
    verified_total INTEGER NOT NULL,
    verified_score INTEGER NOT NULL,
    verified_best INTEGER NOT NULL,
    packets_owed INTEGER NOT NULL,
    replay TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS game_seeds (
    user_id INTEGER PRIMARY KEY,
    games INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS suspicious_batches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    reason TEXT NOT NULL,
    first_differing INTEGER NOT NULL,
    from_seq INTEGER NOT NULL,
    received_at INTEGER NOT NULL,
    lines TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS suspicious_batches_received ON suspicious_batches(received_at);
)sql",
};

// PostgreSQL reads the same schema with its own words for 64-bit integers and generated keys.
std::string ForPostgres(std::string sql) {
    // Changes sql in place and returns nothing; the two calls below therefore build on each other.
    const auto replaceAll = [&](std::string_view from, std::string_view to) {
        // The search goes on behind the inserted text, so a replacement that contains the searched
        // words could not loop forever.
        for (auto at = sql.find(from); at != std::string::npos; at = sql.find(from, at + to.size()))
            sql.replace(at, from.size(), to);
    };
    // The long phrase has to go first: the next call would turn it into " BIGINT PRIMARY KEY
    // AUTOINCREMENT", which this search would no longer find and PostgreSQL would not accept. BY
    // DEFAULT, unlike ALWAYS, lets an insert give its own id, as CopyFrom does.
    replaceAll("INTEGER PRIMARY KEY AUTOINCREMENT", "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    // The leading space keeps the match to a type that follows a column name, as in "user_id
    // INTEGER NOT NULL", which becomes "user_id BIGINT NOT NULL".
    replaceAll(" INTEGER", " BIGINT");
    return sql;
}

// Brings the schema up to date before anything else can use the store: takes the lock on
// PostgreSQL, reads the version, then runs each missing step in turn. A failure throws, and no
// Store comes into being.
Store::Store(const std::string& path) : _db(Database::Open(path)) {
    // Instances that start together on a new database would race to create the same tables: the
    // first one creates or upgrades, the others wait for it and find the schema current.
    const bool shared = _db->GetKind() == Database::Kind::Postgres;
    if (shared) {
        // An advisory lock taken this way belongs to the session, not to a transaction, so it
        // stays held across the commits of all the steps below. The unlock must name the same
        // number on the same connection.
        auto lock = _db->Prepare("SELECT pg_advisory_lock(2440001)");
        while (lock.Step()) {
        }
    }
    // Releases the lock on every way out, also when a step or the version check throws. This local
    // object is destroyed before the _db member, so its pointer is still good at that point.
    struct Unlock {
        Database* db;
        ~Unlock() {
            // Null stands for SQLite, where no lock was taken.
            if (db == nullptr) return;
            // An exception leaving a destructor would end the process, so a failed unlock is
            // swallowed here.
            try {
                auto unlock = db->Prepare("SELECT pg_advisory_unlock(2440001)");
                while (unlock.Step()) {
                }
            } catch (const std::exception&) {
                // the lock goes with the connection anyway
            }
        }
    } unlock{shared ? _db.get() : nullptr};
    // Has to be read after the lock is held: an instance that waited then sees the version the
    // first one left and skips the steps already done.
    const int version = static_cast<int>(_db->UserVersion());
    const int latest = static_cast<int>(std::size(kSchemaSteps));
    // A database with more steps than this server knows is refused rather than used, since its
    // tables may have changed in ways the statements here do not expect.
    if (version > latest)
        throw std::runtime_error("the database " + path + " is of a newer server (schema " +
                                 std::to_string(version) + ")");
    // The version doubles as the index of the next step: a database at version 1 starts with
    // kSchemaSteps[1], the second step, and is at version 2 after it. Existing steps must keep
    // their place and number, and new ones go at the end.
    for (int step = version; step < latest; ++step) {
        auto tx = Begin();
        if (_db->GetKind() == Database::Kind::Postgres)
            _db->Exec(ForPostgres(kSchemaSteps[step]).c_str());
        else
            _db->Exec(kSchemaSteps[step]);
        // Recorded before the commit, together with the step's tables. Step 2 adds a column to
        // analytics, which would fail if it ran a second time, so its work and its number must not
        // come apart.
        _db->SetUserVersion(step + 1);
        tx.Commit();
    }
}

// Takes over a database that is already open, without a lock, a version check or a schema step;
// ForReading does its own check afterwards.
Store::Store(std::unique_ptr<Database> db) : _db(std::move(db)) {}

// Accepts only a database at exactly the version this server knows, because the statements here
// name columns of the latest schema and nothing may be upgraded on this path.
Store Store::ForReading(const std::string& target) {
    Store store(Database::OpenForReading(target));
    const auto version = store._db->UserVersion();
    const auto latest = static_cast<std::int64_t>(std::size(kSchemaSteps));
    // Version 0 means that no schema step was ever recorded in this database.
    if (version == 0)
        throw std::runtime_error("the database " + Database::Shown(target) +
                                 " holds no game server's tables");
    if (version > latest)
        throw std::runtime_error("the database " + Database::Shown(target) +
                                 " is of a newer server (schema " + std::to_string(version) + ")");
    if (version < latest)
        throw std::runtime_error("the database " + Database::Shown(target) +
                                 " is of an older server (schema " + std::to_string(version) +
                                 "): start this server on it once to upgrade it");
    return store;
}

// The name contains the id, which exists only after the insert, so the row is written with an
// empty name and then renamed: id 42 becomes "Guest42". One transaction covers both, so no account
// is left without its name.
std::int64_t Store::CreateGuest(std::string_view deviceId, std::string_view clientId, std::int64_t now) {
    auto tx = Begin();
    auto insert = _db->Prepare(
        "INSERT INTO accounts(name, device_id, client_id, created_at) VALUES('', ?, ?, ?) RETURNING user_id");
    insert.Bind(1, deviceId).Bind(2, clientId).Bind(3, now);
    if (!insert.Step()) throw std::runtime_error("no account id");
    const std::int64_t id = insert.Int(0);
    // Runs the insert to its end. The statement is still in scope at the commit below, and SQLite
    // refuses to commit while a writing statement is unfinished.
    while (insert.Step()) {
    }
    _db->Prepare("UPDATE accounts SET name = ? WHERE user_id = ?")
        .Bind(1, "Guest" + std::to_string(id))
        .Bind(2, id)
        .Step();
    tx.Commit();
    return id;
}

std::optional<Account> Store::FindAccount(std::int64_t userId) {
    auto st = _db->Prepare("SELECT name, bound_once FROM accounts WHERE user_id = ?");
    st.Bind(1, userId);
    if (!st.Step()) return std::nullopt;
    return Account{userId, st.Text(0), st.Int(1) != 0};
}

// The condition bound_once = 0 makes the number of changed rows the answer: the first call changes
// one row and returns true, a later one changes none and returns false. An unknown account also
// gives false.
bool Store::MarkBound(std::int64_t userId) {
    auto tx = Begin();
    _db->Prepare("UPDATE accounts SET bound_once = 1 WHERE user_id = ? AND bound_once = 0")
        .Bind(1, userId)
        .Step();
    // Must be read before another statement runs, as it tells about the latest write.
    const bool first = _db->Changes() > 0;
    tx.Commit();
    return first;
}

// The primary key on code_hash decides who spends a code: a second insert of the same hash does
// nothing, changes no row and yields CodeUsed before the account is touched. A fresh code is spent
// even when the account was bound already, which yields Again. The expiry is only stored here, so
// that Prune can drop the hash later; from then on the hash counts as new again, and the caller
// must check a code's expiry itself.
Store::BindResult Store::BindWithCode(std::int64_t userId, std::string_view codeHash,
                                      std::int64_t codeExpiresAt) {
    auto tx = Begin();
    _db->Prepare("INSERT INTO author_codes_used(code_hash, expires_at) VALUES(?, ?) ON CONFLICT DO NOTHING")
        .Bind(1, codeHash)
        .Bind(2, codeExpiresAt)
        .Step();
    if (_db->Changes() == 0) return BindResult::CodeUsed;
    _db->Prepare("UPDATE accounts SET bound_once = 1 WHERE user_id = ? AND bound_once = 0")
        .Bind(1, userId)
        .Step();
    const bool first = _db->Changes() > 0;
    tx.Commit();
    return first ? BindResult::First : BindResult::Again;
}

// Overwrites all three values, including the device id given at CreateGuest, and empty arguments
// replace stored ones as well. An unknown account changes nothing and raises no error.
void Store::SaveDeviceIds(std::int64_t userId, std::string_view uuid, std::string_view googleId,
                          std::string_view deviceId) {
    auto tx = Begin();
    _db->Prepare("UPDATE accounts SET uuid = ?, google_id = ?, device_id = ? WHERE user_id = ?")
        .Bind(1, uuid)
        .Bind(2, googleId)
        .Bind(3, deviceId)
        .Bind(4, userId)
        .Step();
    tx.Commit();
}

// There is no conflict clause, so storing a hash that exists already fails on the primary key
// instead of handing the token to another account.
void Store::SaveToken(std::string_view tokenHash, std::int64_t userId, std::int64_t expiresAt) {
    auto tx = Begin();
    _db->Prepare("INSERT INTO tokens(token_hash, user_id, expires_at) VALUES(?, ?, ?)")
        .Bind(1, tokenHash)
        .Bind(2, userId)
        .Bind(3, expiresAt)
        .Step();
    tx.Commit();
}

// Also returns tokens that have expired but are not yet deleted; the caller has to compare
// expiresAt with the current time.
std::optional<TokenInfo> Store::FindToken(std::string_view tokenHash) {
    auto st = _db->Prepare("SELECT user_id, expires_at FROM tokens WHERE token_hash = ?");
    st.Bind(1, tokenHash);
    if (!st.Step()) return std::nullopt;
    return TokenInfo{st.Int(0), st.Int(1)};
}

// A token whose expiry equals now counts as expired and goes, too.
void Store::DropExpiredTokens(std::int64_t now) {
    auto tx = Begin();
    _db->Prepare("DELETE FROM tokens WHERE expires_at <= ?").Bind(1, now).Step();
    tx.Commit();
}

void Store::RotateToken(std::string_view oldHash, std::string_view newHash, std::int64_t userId,
                        std::int64_t newExpiresAt, std::int64_t oldExpiresAt) {
    auto tx = Begin();
    _db->Prepare("INSERT INTO tokens(token_hash, user_id, expires_at) VALUES(?, ?, ?)")
        .Bind(1, newHash)
        .Bind(2, userId)
        .Bind(3, newExpiresAt)
        .Step();
    // The last condition lets the old token's life be shortened but never extended. With
    // oldExpiresAt 1900, a token good until 5000 now ends at 1900, while one already cut to 1200
    // by an earlier rotation stays at 1200.
    _db->Prepare("UPDATE tokens SET expires_at = ? WHERE token_hash = ? AND expires_at > ?")
        .Bind(1, oldExpiresAt)
        .Bind(2, oldHash)
        .Bind(3, oldExpiresAt)
        .Step();
    tx.Commit();
}

// Inserts the profile or replaces the one there; "excluded" names the row that could not be
// inserted, so the update takes the new values. The level is stored beside the record, so Level()
// need not read the record.
void Store::SaveRecord(std::int64_t userId, std::string_view record, std::int64_t level, std::int64_t now) {
    auto tx = Begin();
    _db->Prepare(
           "INSERT INTO profiles(user_id, record, level, updated_at) VALUES(?, ?, ?, ?) "
           "ON CONFLICT(user_id) DO UPDATE SET record = excluded.record, level = excluded.level, "
           "updated_at = excluded.updated_at")
        .Bind(1, userId)
        .Bind(2, record)
        .Bind(3, level)
        .Bind(4, now)
        .Step();
    tx.Commit();
}

// A profile that SetLevel created has a NULL record, so it gives nothing, just like a player
// without a profile. An empty record that was saved is still returned.
std::optional<std::string> Store::FindRecord(std::int64_t userId) {
    auto st = _db->Prepare("SELECT record FROM profiles WHERE user_id = ? AND record IS NOT NULL");
    st.Bind(1, userId);
    if (!st.Step()) return std::nullopt;
    return st.Text(0);
}

// Leaves the record out of the update, so a saved one survives a change of level; only a profile
// created here starts with a NULL record.
void Store::SetLevel(std::int64_t userId, std::int64_t level, std::int64_t now) {
    auto tx = Begin();
    _db->Prepare(
           "INSERT INTO profiles(user_id, record, level, updated_at) VALUES(?, NULL, ?, ?) "
           "ON CONFLICT(user_id) DO UPDATE SET level = excluded.level, updated_at = excluded.updated_at")
        .Bind(1, userId)
        .Bind(2, level)
        .Bind(3, now)
        .Step();
    tx.Commit();
}

std::int64_t Store::Level(std::int64_t userId) {
    auto st = _db->Prepare("SELECT level FROM profiles WHERE user_id = ?");
    st.Bind(1, userId);
    return st.Step() ? st.Int(0) : 1;
}

// A player without a row gets a wallet of zeros, and no row is written until SaveWallet. The
// counter openedToday comes back as stored, even if its day has passed, so the caller must compare
// the day.
Wallet Store::LoadWallet(std::int64_t userId) {
    auto st = _db->Prepare(
        "SELECT balance_cents, opened, day, opened_today, is_end FROM wallets WHERE user_id = ?");
    st.Bind(1, userId);
    if (!st.Step()) return {};
    // The values are filled in by position, so the select must list its columns in the order of
    // Wallet's fields.
    return Wallet{st.Int(0), st.Int(1), st.Int(2), st.Int(3), st.Int(4) != 0};
}

// Writes the whole wallet and not a difference. The LoadWallet it is based on belongs in the same
// transaction, otherwise a change made in between would be overwritten.
void Store::SaveWallet(std::int64_t userId, const Wallet& w) {
    _db->Prepare(
           "INSERT INTO wallets(user_id, balance_cents, opened, day, opened_today, is_end) VALUES(?, ?, ?, "
           "?, ?, ?) "
           "ON CONFLICT(user_id) DO UPDATE SET balance_cents = excluded.balance_cents, opened = "
           "excluded.opened, "
           "day = excluded.day, opened_today = excluded.opened_today, is_end = excluded.is_end")
        .Bind(1, userId)
        .Bind(2, w.balanceCents)
        .Bind(3, w.opened)
        .Bind(4, w.day)
        .Bind(5, w.openedToday)
        .Bind(6, static_cast<std::int64_t>(w.isEnd))
        .Step();
}

void Store::AddWithdrawal(std::int64_t userId, const Withdrawal& w) {
    _db->Prepare(
           "INSERT INTO withdrawals(user_id, amount_cents, account_type, email, created_at, paid) "
           "VALUES(?, ?, ?, ?, ?, ?)")
        .Bind(1, userId)
        .Bind(2, w.amountCents)
        .Bind(3, w.accountType)
        .Bind(4, w.email)
        .Bind(5, w.createdAt)
        .Bind(6, static_cast<std::int64_t>(w.paid))
        .Step();
}

// Newest first by id and not by created_at, so withdrawals made in the same second keep a fixed
// order. The index on (user_id, id) serves both the filter and the order.
std::vector<Withdrawal> Store::Withdrawals(std::int64_t userId, int limit) {
    auto st = _db->Prepare(
        "SELECT account_type, email, amount_cents, created_at, paid FROM withdrawals WHERE user_id = ? "
        "ORDER BY id DESC LIMIT ?");
    st.Bind(1, userId).Bind(2, static_cast<std::int64_t>(limit));
    std::vector<Withdrawal> out;
    while (st.Step())
        out.push_back(Withdrawal{st.Text(0), st.Text(1), st.Int(2), st.Int(3), st.Int(4) != 0});
    return out;
}

// Keys are separate per account, so two players may use the same one. The stored command comes
// back with the reply, which lets the caller compare it with the command now being asked for.
std::optional<IdempotentReply> Store::FindIdempotencyKey(std::int64_t userId, std::string_view key) {
    auto st = _db->Prepare("SELECT command, reply FROM idempotency_keys WHERE user_id = ? AND key = ?");
    st.Bind(1, userId).Bind(2, key);
    if (!st.Step()) return std::nullopt;
    return IdempotentReply{st.Text(0), st.Text(1)};
}

// A plain insert on purpose of the primary key: a second one for the same account and key fails,
// so two copies of a command cannot both commit. Callers look the key up first to answer a repeat
// from the stored reply.
void Store::SaveIdempotencyKey(std::int64_t userId, std::string_view key, std::string_view command,
                               std::string_view reply, std::int64_t now) {
    _db->Prepare(
           "INSERT INTO idempotency_keys(user_id, key, command, reply, created_at) VALUES(?, ?, ?, ?, ?)")
        .Bind(1, userId)
        .Bind(2, key)
        .Bind(3, command)
        .Bind(4, reply)
        .Bind(5, now)
        .Step();
}

void Store::SaveAdInfo(std::int64_t userId, std::string_view provider, std::string_view slotId,
                       std::string_view adType, std::string_view price, std::int64_t now) {
    auto tx = Begin();
    _db->Prepare(
           "INSERT INTO ad_info(user_id, provider, slot_id, ad_type, price, created_at) VALUES(?, ?, ?, ?, "
           "?, ?)")
        .Bind(1, userId)
        .Bind(2, provider)
        .Bind(3, slotId)
        .Bind(4, adType)
        .Bind(5, price)
        .Bind(6, now)
        .Step();
    tx.Commit();
}

// The first ad of a type on a day inserts a 1, later ones add to the stored number inside the
// database, without reading it first. The name ad_counts.count is written out because PostgreSQL
// finds a bare "count" ambiguous here.
void Store::CountAd(std::int64_t userId, std::int64_t day, std::string_view type) {
    auto tx = Begin();
    _db->Prepare(
           "INSERT INTO ad_counts(user_id, day, type, count) VALUES(?, ?, ?, 1) "
           "ON CONFLICT(user_id, day, type) DO UPDATE SET count = ad_counts.count + 1")
        .Bind(1, userId)
        .Bind(2, day)
        .Bind(3, type)
        .Step();
    tx.Commit();
}

std::int64_t Store::AdCount(std::int64_t userId, std::int64_t day, std::string_view type) {
    auto st = _db->Prepare("SELECT count FROM ad_counts WHERE user_id = ? AND day = ? AND type = ?");
    st.Bind(1, userId).Bind(2, day).Bind(3, type);
    return st.Step() ? st.Int(0) : 0;
}

// Checks the whole batch against what the account has used that day, then stores the lines and
// adds them to the usage in the same transaction. A batch is taken whole or not at all.
bool Store::StoreAnalyticsFor(std::int64_t userId, const std::vector<std::string>& lines, std::int64_t now,
                              Quota quota) {
    std::int64_t bytes = 0;
    // Counts bytes and not characters, so text outside ASCII uses up the quota faster.
    for (const auto& line : lines)
        bytes += static_cast<std::int64_t>(line.size());
    const std::int64_t day = UtcDay(now);
    auto tx = Begin();
    auto used = _db->Prepare("SELECT lines, bytes FROM collect_usage WHERE user_id = ? AND day = ?");
    used.Bind(1, userId).Bind(2, day);
    const bool found = used.Step();
    const std::int64_t usedLines = found ? used.Int(0) : 0;
    const std::int64_t usedBytes = found ? used.Int(1) : 0;
    // Reaching the limit exactly is allowed: with a limit of 20000 lines and 19990 used, a batch
    // of 10 is stored and one of 11 is refused. A limit of 0 skips its own check only.
    if ((quota.lines > 0 && usedLines + static_cast<std::int64_t>(lines.size()) > quota.lines) ||
        (quota.bytes > 0 && usedBytes + bytes > quota.bytes)) {
        // Leaves without a commit; nothing has been written up to this point.
        return false;
    }
    for (const auto& line : lines) {
        _db->Prepare("INSERT INTO analytics(received_at, line, user_id) VALUES(?, ?, ?)")
            .Bind(1, now)
            .Bind(2, line)
            .Bind(3, userId)
            .Step();
    }
    // Here "excluded" holds this batch's amounts and collect_usage the day's totals so far, so the
    // update adds the two. The totals are kept apart from the lines, and deleting old analytics
    // gives no quota back.
    _db->Prepare(
           "INSERT INTO collect_usage(user_id, day, lines, bytes) VALUES(?, ?, ?, ?) "
           "ON CONFLICT(user_id, day) DO UPDATE SET lines = collect_usage.lines + excluded.lines, "
           "bytes = collect_usage.bytes + excluded.bytes")
        .Bind(1, userId)
        .Bind(2, day)
        .Bind(3, static_cast<std::int64_t>(lines.size()))
        .Bind(4, bytes)
        .Step();
    tx.Commit();
    return true;
}

void Store::Prune(std::int64_t now, std::int64_t keysBefore, std::int64_t analyticsBefore) {
    auto tx = Begin();
    _db->Prepare("DELETE FROM tokens WHERE expires_at <= ?").Bind(1, now).Step();
    _db->Prepare("DELETE FROM author_codes_used WHERE expires_at <= ?").Bind(1, now).Step();
    // A command repeated under a deleted key is no longer recognised, so keysBefore must lie
    // further back than clients may still retry.
    _db->Prepare("DELETE FROM idempotency_keys WHERE created_at < ?").Bind(1, keysBefore).Step();
    _db->Prepare("DELETE FROM analytics WHERE received_at < ?").Bind(1, analyticsBefore).Step();
    // Keeps today and yesterday, whatever analyticsBefore says: on day 20000 it deletes day 19998
    // and earlier.
    _db->Prepare("DELETE FROM collect_usage WHERE day < ?").Bind(1, UtcDay(now) - 1).Step();
    tx.Commit();
}

std::int64_t Store::AnalyticsCount() {
    auto st = _db->Prepare("SELECT COUNT(*) FROM analytics");
    return st.Step() ? st.Int(0) : 0;
}

// Each table is counted by a statement of its own with no transaction around them, so beside a
// running server the numbers may come from slightly different moments.
std::vector<std::pair<std::string, std::int64_t>> Store::RowCounts() {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const Table& table : kTables) {
        auto st = _db->Prepare(table.count);
        out.emplace_back(table.name, st.Step() ? st.Int(0) : 0);
    }
    return out;
}

// Looks at every table in kTables, so a single leftover row, even an analytics line, makes the
// database count as not empty.
bool Store::Empty() {
    for (const auto& [name, count] : RowCounts())
        if (count != 0) return false;
    return true;
}

// Reads each table of the source in the order of kTables and inserts the rows with their ids
// unchanged, so references between tables stay valid. The selects need every column of the latest
// schema, which both ways of opening a Store ensure.
void Store::CopyFrom(Store& source) {
    if (!Empty()) throw std::runtime_error("the target database is not empty");
    auto tx = Begin();
    for (const Table& table : kTables) {
        auto rows = source._db->Prepare(table.select);
        while (rows.Step()) {
            auto insert = _db->Prepare(table.insert);
            for (int c = 0; c < table.columns; ++c) {
                // NULL has to stay NULL: FindRecord tells a missing record by it, and analytics
                // lines stored before step 2 have no user_id. Columns are read from 0 but bound
                // from 1.
                if (rows.IsNull(c))
                    insert.BindNull(c + 1);
                else
                    insert.Bind(c + 1, std::string_view(rows.Text(c)));
            }
            insert.Step();
        }
    }
    // Inserting explicit ids does not move a PostgreSQL sequence, so without this the next
    // generated id would collide with a copied row. The false makes the given value the next one
    // handed out: a highest id of 41 gives 42, and an empty table gives 1. A new table with a
    // generated key needs its own line here.
    if (_db->GetKind() == Database::Kind::Postgres) {
        // Generated keys go on after the copied ones.
        for (const char* sql : {"SELECT setval(pg_get_serial_sequence('accounts', 'user_id'), "
                                "COALESCE(MAX(user_id), 0) + 1, false) "
                                "FROM accounts",
                                "SELECT setval(pg_get_serial_sequence('withdrawals', 'id'), "
                                "COALESCE(MAX(id), 0) + 1, false) FROM "
                                "withdrawals",
                                "SELECT setval(pg_get_serial_sequence('ad_info', 'id'), COALESCE(MAX(id), 0) "
                                "+ 1, false) FROM ad_info",
                                "SELECT setval(pg_get_serial_sequence('suspicious_batches', 'id'), "
                                "COALESCE(MAX(id), 0) + 1, false) FROM suspicious_batches",
                                "SELECT setval(pg_get_serial_sequence('analytics', 'id'), COALESCE(MAX(id), "
                                "0) + 1, false) FROM "
                                "analytics"}) {
            auto st = _db->Prepare(sql);
            while (st.Step()) {
            }
        }
    }
    tx.Commit();
}

}  // namespace bpserver
