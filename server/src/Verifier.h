#pragma once
// Replays an uploaded batch of journal lines on the rules core, from the account's verified state.
// Nothing from the client is believed: every deal is dealt again from the random state, every
// placement played again, every outcome recomputed and compared. A batch either replays whole and
// moves the account on, or is refused with the first entry that differs and changes nothing.
//
// What counts (levels, total, packets owed) moves only in games the server can vouch for: a game
// that starts from the account's own state with a seed the server issued, or a locally seeded one
// within the operator's offline allowance. A snapshot ('S') is taken as the board to replay on, but
// nothing it claims counts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Game.h"

namespace bpserver {

// What the server holds for one account's journal.
struct VerifiedAccount {
    bool hasState = false;  // no entry replayed yet
    rules::State state;
    std::int64_t acked = 0;                                  // the last entry number replayed
    std::int64_t level = 1, total = 0, score = 0, best = 0;  // what verified play reached
    std::int64_t packetsOwed = 0;                            // packets verified play earned
    std::int64_t offlineLevels = 0;  // levels counted from local seeds since the last server seed
    std::int64_t lastGame = 0;       // the last server game number a seed entry used
    std::int64_t adItems = 0;        // item uses covered by rewarded ads rather than by chests
    std::int64_t packetMark = 0;     // packets of levels below it have been counted already

    // The game in progress.
    bool trusted = false;               // began from the account's own state: its progress may count
    bool online = false;                // seeded by the server
    bool newGame = false;               // a new game entry waits for its first deal
    bool seeded = false;                // ...and has had its seed entry
    std::vector<rules::Pieces> expect;  // deals the last move made, in the order the game writes them

    // The fields besides the state and the counters, as compact JSON for storage.
    std::string ReplayText() const;
    bool ReadReplayText(std::string_view text);
};

struct VerifyLimits {
    std::size_t maxEntries = 500;
    std::size_t maxBytes = 64 * 1024;
    std::int64_t offlineLevels = 20;   // per run of offline play; 0: none count
    std::int64_t maxSkippedSeeds = 4;  // issued server seeds a game may skip over (lost replies)
};

struct VerifyResult {
    const char* refusal = nullptr;     // a reason code; none when the batch replayed
    std::int64_t firstDiffering = -1;  // the entry number that failed, -1 for the batch as a whole
    std::int64_t replayed = 0;         // entries replayed (the rest were held already)
    bool ok() const { return refusal == nullptr; }
};

// What the verifier asks of the server: the seed of one of the account's server games, and how
// many games it has issued; items rewarded ads may still cover.
struct VerifyContext {
    std::function<std::uint64_t(std::int64_t game)> seedOf;
    std::int64_t gamesIssued = 0;
    std::int64_t adItemAllowance = 0;
};

namespace JournalRefusal {
inline constexpr const char* Malformed = "JOURNAL_MALFORMED";
inline constexpr const char* TooLarge = "JOURNAL_TOO_LARGE";
inline constexpr const char* Gap = "JOURNAL_GAP";
inline constexpr const char* BadSeed = "JOURNAL_BAD_SEED";
inline constexpr const char* BadDeal = "JOURNAL_BAD_DEAL";
inline constexpr const char* DoesNotFit = "JOURNAL_DOES_NOT_FIT";
inline constexpr const char* OutcomeDiffers = "JOURNAL_OUTCOME_DIFFERS";
inline constexpr const char* NoItem = "JOURNAL_NO_ITEM";
inline constexpr const char* BadMove = "JOURNAL_BAD_MOVE";
inline constexpr const char* Unverifiable = "JOURNAL_UNVERIFIABLE";
inline constexpr const char* OfflineLimit = "JOURNAL_OFFLINE_LIMIT";
// The reply code of each, from 40901 in this order.
int CodeOf(const char* reason);
}  // namespace JournalRefusal

// Replays `lines` (entries from number `from`, joined by "\n") on `account`; on success the
// account has moved on, on a refusal it is as it was.
VerifyResult VerifyBatch(VerifiedAccount& account, const rules::Config& config, std::int64_t from,
                         std::string_view lines, const VerifyContext& context, const VerifyLimits& limits);

}  // namespace bpserver
