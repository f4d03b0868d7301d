// "game_seed" and "journal_upload": the server hands out the seeds of games and replays what the
// game played with them; only what replays counts towards red packets.
#include <cstdio>

#include "Backend.h"

namespace bpserver {
namespace {

// Writes two lowercase digits per byte, high half first, so the byte 0x4f becomes "4f". Unhex
// reads the same form back.
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without this cast a byte from 0x80 up could be a negative char, and the shift below
        // would give an index before the start of kDigits.
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// Gives nullopt for an odd length or for a character outside 0-9 and a-f, capitals included. Empty
// input is valid and gives an empty string.
std::optional<std::string> Unhex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    return out;
}

// A rewarded ad grants at most this many items ("ad_reward_config" gives 2 or 3).
constexpr std::int64_t kItemsPerRewardAd = 3;

}  // namespace

// A user without a row gets a default account, and an empty state leaves hasState false. A state
// or replay text that cannot be read throws instead, so a damaged row is not mistaken for a new
// account.
VerifiedAccount Backend::LoadVerified(std::int64_t userId) {
    VerifiedAccount a;
    const auto row = _store.LoadVerified(userId);
    if (!row) return a;
    if (!row->state.empty()) {
        const auto bytes = Unhex(row->state);
        auto state = bytes ? rules::Deserialize(*bytes) : std::nullopt;
        if (!state) throw std::runtime_error("unreadable verified state");
        a.state = std::move(*state);
        a.hasState = true;
    }
    a.acked = row->acked;
    a.level = row->level;
    a.total = row->total;
    a.score = row->score;
    a.best = row->best;
    a.packetsOwed = row->packetsOwed;
    if (!a.ReadReplayText(row->replay)) throw std::runtime_error("unreadable verified replay");
    return a;
}

Json Backend::VerifiedJson(const VerifiedAccount& a, const Wallet& w) const {
    return Json{{"level", a.level},
                {"total", a.total},
                {"score", a.score},
                {"best", a.best},
                {"packets_owed", a.packetsOwed},
                {"packets_opened", w.opened},
                {"balance", w.balanceCents}};
}

// The store hands out the game number and the seed is computed from user and number. JournalUpload
// computes it again the same way during replay, so both must keep calling _codes.GameSeed with the
// same arguments.
Json Backend::GameSeed(SessionState& s, const Json&) {
    const std::int64_t game = _store.NextGame(s.userId);
    // Sixteen digits and the terminating zero. The format pads on the left, so a seed of 255 is
    // sent as 00000000000000ff.
    char seed[17];
    std::snprintf(seed, sizeof seed, "%016llx",
                  static_cast<unsigned long long>(_codes.GameSeed(s.userId, game)));
    Json result = Json{{"code", 0}};
    result["game"] = game;
    result["seed"] = seed;
    return result;
}

Json Backend::JournalUpload(SessionState& s, const Json& p) {
    VerifiedAccount account = LoadVerified(s.userId);
    const auto from = IntOf(p, "from");
    const auto linesIt = p.find("lines");
    // Points into p without copying the batch; null when "lines" is missing or is not text.
    const std::string* lines =
        linesIt != p.end() && linesIt->is_string() ? &linesIt->get_ref<const std::string&>() : nullptr;

    VerifyLimits limits;
    limits.offlineLevels = _config.Journal().offlineLevelsPerBind;
    VerifyResult result;
    if (!from || !lines) {
        result.refusal = JournalRefusal::Malformed;
    } else {
        VerifyContext context;
        context.seedOf = [&](std::int64_t game) { return _codes.GameSeed(s.userId, game); };
        context.gamesIssued = _store.GamesIssued(s.userId);
        // With 4 ads shown and 5 ad items already used, 4 * 3 - 5 leaves 7. The floor of 0 keeps
        // an account that used more than that from getting a negative allowance.
        context.adItemAllowance =
            std::max<std::int64_t>(0, _store.RewardAdsShown(s.userId) * kItemsPerRewardAd - account.adItems);
        // The layer the account is served first; a batch that replays under none is refused with
        // what the first one found.
        for (const rules::Config* config : _rules.Candidates(_config, s.userId, _store.Level(s.userId))) {
            // Each layer replays on its own copy, so whatever a refused try changed reaches
            // neither the next layer nor the acked value in the reply.
            VerifiedAccount tried = account;
            const VerifyResult r = VerifyBatch(tried, *config, *from, *lines, context, limits);
            if (r.ok()) {
                account = std::move(tried);
                result = r;
                break;
            }
            // Keeps the first refusal only: once one is stored, result is no longer ok and later
            // layers cannot replace it. A later success still overwrites it above.
            if (result.ok()) result = r;
            if (r.refusal == JournalRefusal::TooLarge || r.refusal == JournalRefusal::Gap ||
                r.refusal == JournalRefusal::Malformed)
                break;  // the same under every layer
        }
    }
    const Wallet w = _store.LoadWallet(s.userId);
    // A refusal is recorded with the raw lines and saves nothing to the account. The acked value
    // sent back is the one loaded at the start.
    if (!result.ok()) {
        _store.AddSuspicious({0, s.userId, result.refusal, result.firstDiffering, from.value_or(0), Now(),
                              lines ? *lines : std::string()});
        Json r = Json{{"code", JournalRefusal::CodeOf(result.refusal)}, {"info", result.refusal}};
        r["first_differing"] = result.firstDiffering;
        r["acked"] = account.acked;
        return r;
    }
    // A batch that is accepted but replays nothing skips the write, and the reply then shows the
    // stored figures.
    if (result.replayed > 0) {
        // The row is filled by position, so this order must follow its fields. An account without
        // a state stores empty text, which LoadVerified reads back as hasState false.
        _store.SaveVerified(s.userId,
                            {account.hasState ? Hex(rules::Serialize(account.state)) : std::string(),
                             account.acked, account.level, account.total, account.score, account.best,
                             account.packetsOwed, account.ReplayText()},
                            Now());
    }
    Json r = Json{{"code", 0}};
    r["acked"] = account.acked;
    r["verified"] = VerifiedJson(account, w);
    return r;
}

}  // namespace bpserver
