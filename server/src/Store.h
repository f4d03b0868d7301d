#pragma once
// Everything the server keeps, in one SQLite database. Each public write is one transaction; the
// cash ledger's read-check-write steps run inside a caller's transaction (see Ledger()).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Database.h"

namespace bpserver {

struct Account {
    std::int64_t userId = 0;
    std::string name;
    bool boundOnce = false;
};

struct TokenInfo {
    std::int64_t userId = 0;
    std::int64_t expiresAt = 0;
};

struct Wallet {
    std::int64_t balanceCents = 0;
    std::int64_t opened = 0;  // red packets ever paid
    std::int64_t day = 0;     // UTC day of openedToday
    std::int64_t openedToday = 0;
    bool isEnd = false;  // the campaign is over for this player
};

// A ledger command applied once under its client-chosen key, and the reply it got.
struct IdempotentReply {
    std::string command;
    std::string reply;
};

struct Withdrawal {
    std::string accountType;
    std::string email;
    std::int64_t amountCents = 0;
    std::int64_t createdAt = 0;
    bool paid = false;
};

// An account's replayed journal as stored (see Verifier.h for what the values mean).
struct VerifiedRow {
    std::string state;  // hex of the rules core's state bytes; empty before the first entry
    std::int64_t acked = 0;
    std::int64_t level = 1, total = 0, score = 0, best = 0;
    std::int64_t packetsOwed = 0;
    std::string replay;  // the game in progress, JSON
};

// A journal batch the server refused, for the operator.
struct SuspiciousBatch {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::string reason;
    std::int64_t firstDiffering = -1;
    std::int64_t from = 0;
    std::int64_t receivedAt = 0;
    std::string lines;  // the first kSuspiciousLineBytes bytes
};

class Store {
  public:
    static constexpr std::size_t kSuspiciousLineBytes = 4096;  // of a refused batch's lines, kept
    static constexpr int kSuspiciousPerAccount = 100;          // refused batches kept per account

    // An SQLite file (":memory:" in tests) or a "postgresql://" URL; creates or upgrades the schema.
    explicit Store(const std::string& target);
    // For reports, beside a running server: changes nothing in the database (no schema either), and
    // refuses one that no server made.
    static Store ForReading(const std::string& target);

    Database::Kind Kind() const { return _db->GetKind(); }
    bool Empty();  // no account, token or ledger row yet: a migration's target
    // Copies every table of `source` into this empty database, in one transaction.
    void CopyFrom(Store& source);

    std::int64_t CreateGuest(std::string_view deviceId, std::string_view clientId, std::int64_t now);
    std::optional<Account> FindAccount(std::int64_t userId);
    bool MarkBound(std::int64_t userId);  // true the first time
    enum class BindResult { First, Again, CodeUsed };
    // Spends an author code (by its hash) and marks the account bound, in one transaction.
    BindResult BindWithCode(std::int64_t userId, std::string_view codeHash, std::int64_t codeExpiresAt);
    void SaveDeviceIds(std::int64_t userId, std::string_view uuid, std::string_view googleId,
                       std::string_view deviceId);

    void SaveToken(std::string_view tokenHash, std::int64_t userId, std::int64_t expiresAt);
    std::optional<TokenInfo> FindToken(std::string_view tokenHash);
    void DropExpiredTokens(std::int64_t now);
    // A login by `oldHash`: the new token lives on, the old one only until `oldExpiresAt` at most.
    void RotateToken(std::string_view oldHash, std::string_view newHash, std::int64_t userId,
                     std::int64_t newExpiresAt, std::int64_t oldExpiresAt);

    void SaveRecord(std::int64_t userId, std::string_view record, std::int64_t level, std::int64_t now);
    std::optional<std::string> FindRecord(std::int64_t userId);
    void SetLevel(std::int64_t userId, std::int64_t level, std::int64_t now);
    std::int64_t Level(std::int64_t userId);  // 1 for a player the server has no level for

    Wallet LoadWallet(std::int64_t userId);
    void SaveWallet(std::int64_t userId, const Wallet& wallet);    // inside the caller's transaction
    void AddWithdrawal(std::int64_t userId, const Withdrawal& w);  // inside the caller's transaction
    std::vector<Withdrawal> Withdrawals(std::int64_t userId, int limit);

    // Inside the caller's transaction, so the key and the ledger change commit together.
    std::optional<IdempotentReply> FindIdempotencyKey(std::int64_t userId, std::string_view key);
    void SaveIdempotencyKey(std::int64_t userId, std::string_view key, std::string_view command,
                            std::string_view reply, std::int64_t now);

    void SaveAdInfo(std::int64_t userId, std::string_view provider, std::string_view slotId,
                    std::string_view adType, std::string_view price, std::int64_t now);
    void CountAd(std::int64_t userId, std::int64_t day, std::string_view type);
    std::int64_t AdCount(std::int64_t userId, std::int64_t day, std::string_view type);

    struct Quota {
        std::int64_t lines = 0;  // 0: no limit
        std::int64_t bytes = 0;
    };
    // Stores an account's lines unless they would pass its quota for the UTC day; false then, and
    // nothing is stored.
    bool StoreAnalyticsFor(std::int64_t userId, const std::vector<std::string>& lines, std::int64_t now,
                           Quota quota);
    // Deletes what has outlived its use: expired tokens and author codes, old idempotency keys,
    // analytics lines and quota days received before `analyticsBefore`.
    void Prune(std::int64_t now, std::int64_t keysBefore, std::int64_t analyticsBefore);
    std::int64_t AnalyticsCount();

    // Replayed journals (StoreJournal.cpp). The verified row is read and written inside the caller's
    // transaction, with the batch's idempotency key.
    std::optional<VerifiedRow> LoadVerified(std::int64_t userId);
    void SaveVerified(std::int64_t userId, const VerifiedRow& row, std::int64_t now);
    std::int64_t NextGame(std::int64_t userId);     // the account's next server game number, from 1
    std::int64_t GamesIssued(std::int64_t userId);  // the last one handed out; 0 for none
    void AddSuspicious(const SuspiciousBatch& batch);
    std::vector<SuspiciousBatch> Suspicious(int limit);  // newest first
    // Every day's "reward" ad counts together, each day at most kRewardAdsPerDay (the ad rules'
    // daily maximum of rewarded ads, 10 + 10 + 10 + 15).
    static constexpr std::int64_t kRewardAdsPerDay = 45;
    std::int64_t RewardAdsShown(std::int64_t userId);

    // Rows per table, for operators' checks and the tests that nothing was stored.
    std::vector<std::pair<std::string, std::int64_t>> RowCounts();

    Database::Transaction Begin() { return Database::Transaction(*_db); }

  private:
    explicit Store(std::unique_ptr<Database> db);
    std::unique_ptr<Database> _db;
};

}  // namespace bpserver
