#include "Verifier.h"

#include <algorithm>
#include <array>

#include "Json.h"
#include "rules/JournalLine.h"

namespace bpserver {

// [SECTION] Stored form

std::string VerifiedAccount::ReplayText() const {
    Json expected = Json::array();
    for (const rules::Pieces& p : expect)
        expected.push_back(
            Json::array({static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])}));
    return Json{{"trusted", trusted},  {"online", online},      {"new", newGame},
                {"seeded", seeded},    {"expect", expected},    {"mark", packetMark},
                {"ad_items", adItems}, {"last_game", lastGame}, {"offline", offlineLevels}}
        .dump();
}

bool VerifiedAccount::ReadReplayText(std::string_view text) {
    const Json j = ParseBounded(text, 4);
    if (!j.is_object()) return false;
    trusted = TruthOf(j, "trusted");
    online = TruthOf(j, "online");
    newGame = TruthOf(j, "new");
    seeded = TruthOf(j, "seeded");
    packetMark = IntOf(j, "mark").value_or(0);
    adItems = IntOf(j, "ad_items").value_or(0);
    lastGame = IntOf(j, "last_game").value_or(0);
    offlineLevels = IntOf(j, "offline").value_or(0);
    expect.clear();
    if (const auto it = j.find("expect"); it != j.end() && it->is_array())
        for (const Json& p : *it) {
            if (!p.is_array() || p.size() != 3) return false;
            rules::Pieces pieces{};
            for (std::size_t i = 0; i < 3; ++i) {
                const std::int64_t v = p[i].is_number_integer() ? p[i].get<std::int64_t>() : -1;
                if (v != 0 && !rules::IsShape(v)) return false;
                pieces[i] = static_cast<rules::ShapeId>(v);
            }
            expect.push_back(pieces);
        }
    return true;
}

int JournalRefusal::CodeOf(const char* reason) {
    static constexpr std::array<const char*, 11> kOrder = {
        Malformed,      TooLarge, Gap,     BadSeed,      BadDeal,     DoesNotFit,
        OutcomeDiffers, NoItem,   BadMove, Unverifiable, OfflineLimit};
    for (std::size_t i = 0; i < kOrder.size(); ++i)
        if (std::string_view(kOrder[i]) == reason) return 40901 + static_cast<int>(i);
    return 40900;
}

// [SECTION] Replay

namespace {

using rules::JournalLine;
using rules::Move;
using rules::Refusal;
using rules::ShapeId;
namespace R = JournalRefusal;

bool SlotsEmpty(const rules::State& s) {
    return std::all_of(s.slots.begin(), s.slots.end(), [](ShapeId p) { return p == ShapeId::None; });
}

ShapeId SlotOf(std::int64_t v) {
    return rules::IsShape(v) ? static_cast<ShapeId>(v) : ShapeId::None;
}

bool Fits8(std::int64_t v) {
    return v >= -128 && v <= 127;
}

class Replay {
  public:
    Replay(VerifiedAccount& a, const rules::Config& c, const VerifyContext& ctx, const VerifyLimits& lim,
           bool freshStart)
        : _a(a), _c(c), _ctx(ctx), _lim(lim), _adAllowance(ctx.adItemAllowance), _anySkip(freshStart) {}

    const char* Entry(const JournalLine& e) {
        if (!_a.hasState && e.kind != 'S' && e.kind != 'N') return R::BadMove;  // nothing to play on
        switch (e.kind) {
            case 'S':
                return FirstState(e, true);
            case 'N':
                return FirstState(e, false);
            case 'K':
                return Seed(e);
            case 'D':
                return Deal(e);
            case 'P':
                return Place(e);
            case 'I':
                return UseItem(e);
            case 'R':
                return Revive(e);
            case 'G':
                if (e.f.size() != 1) return R::Malformed;
                if (_a.newGame || !_a.expect.empty()) return R::BadDeal;
                return e.f[0] == _a.state.score ? nullptr : R::OutcomeDiffers;
            default:
                return R::Malformed;
        }
    }

  private:
    // 'S' and 'N': score best total level slot0 slot1 slot2 rows cols row-bits...
    const char* FirstState(const JournalLine& e, bool snapshot) {
        if (e.f.size() < 9) return R::Malformed;
        const std::int64_t rows = e.f[7], cols = e.f[8];
        if (rows != _c.rows || cols != _c.cols || e.f.size() != static_cast<std::size_t>(9 + rows))
            return snapshot ? R::Unverifiable : R::Malformed;
        for (std::size_t i = 0; i < 4; ++i)
            if (e.f[i] < (i == 3 ? 1 : 0) || e.f[i] > 2147483647)
                return snapshot ? R::Unverifiable : R::Malformed;
        if (!_a.hasState) {
            // The streams are replaced by the game's seed entry; a snapshot keeps playing on these.
            // A new player's first game starts here: level 1, no best yet.
            _a.state = rules::NewState(_c, 0);
            _a.hasState = true;
        }
        rules::State& s = _a.state;
        if (snapshot) {
            rules::Board board = rules::Board::Empty(_c.rows, _c.cols);
            for (int r = 0; r < rows; ++r) {
                const std::int64_t bits = e.f[static_cast<std::size_t>(9 + r)];
                if (bits < 0 || (static_cast<std::uint64_t>(bits) & ~std::uint64_t{board.FullRow()}) != 0)
                    return R::Unverifiable;
                board.bits[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(bits);
            }
            s.board = board;
            for (std::size_t i = 0; i < 3; ++i)
                s.slots[i] = SlotOf(e.f[4 + i]);
            TakeOver(e);
            // The chests below the record's progress were opened before the journal began.
            const float progress = _c.levels.Progress(s.level, s.total);
            const rules::GiftRules::Bar bar =
                _c.gifts.BarChests(s.level, _c.cash.CarriesPacket(s.level, s.level));
            s.giftOpened = 0;
            for (int i = 0; i < bar.count; ++i)
                if (rules::GiftRules::OpenAt(bar.chests[i].rate, progress))
                    s.giftOpened |= std::uint32_t{1} << i;
            s.over = !rules::AnyPieceFits(s);
            _a.trusted = false;
            _a.newGame = false;
            _a.expect.clear();
            return nullptr;
        }
        // A new game goes on from the account's level and best; one that claims others is a game
        // taken over, replayed but not counted.
        _a.trusted = e.f[3] == s.level && e.f[1] == s.best;
        if (!_a.trusted) TakeOver(e);
        _a.newGame = true;
        _a.seeded = false;
        _a.online = false;
        _a.expect.clear();
        return nullptr;
    }

    void TakeOver(const JournalLine& e) {
        rules::State& s = _a.state;
        s.score = static_cast<std::int32_t>(e.f[0]);
        s.best = static_cast<std::int32_t>(e.f[1]);
        s.total = static_cast<std::int32_t>(e.f[2]);
        s.level = static_cast<std::int32_t>(e.f[3]);
    }

    // 'K': source seed game.
    const char* Seed(const JournalLine& e) {
        if (e.f.size() != 3) return R::Malformed;
        if (!_a.newGame || _a.seeded) return R::BadSeed;
        const std::int64_t source = e.f[0], game = e.f[2];
        const auto seed = static_cast<std::uint64_t>(e.f[1]);
        if (source == 1) {
            // After a gap the games in it may have used any number of seeds.
            const bool skipsTooMany = !_anySkip && game - _a.lastGame > _lim.maxSkippedSeeds + 1;
            if (game <= _a.lastGame || game > _ctx.gamesIssued || skipsTooMany || !_ctx.seedOf ||
                _ctx.seedOf(game) != seed)
                return R::BadSeed;
            _anySkip = false;
            _a.lastGame = game;
            _a.online = true;
            _a.offlineLevels = 0;  // a server seed ends the run of offline play
        } else if (source == 0) {
            if (game != 0) return R::BadSeed;
            _a.online = false;
        } else {
            return R::BadSeed;
        }
        _a.state.pieces = rules::Random(seed).GetState();
        _a.state.chests = rules::Random(seed ^ rules::kChestSeedSalt).GetState();
        _a.seeded = true;
        return nullptr;
    }

    // 'D': slot0 slot1 slot2, then the pieces' random state.
    const char* Deal(const JournalLine& e) {
        if (e.f.size() != 7) return R::Malformed;
        rules::State& s = _a.state;
        if (_a.newGame) {
            Apply(Move::NewGame());
            _a.newGame = false;
        } else if (_a.expect.empty()) {
            // A deal of its own only refills empty slots or an empty board (a game resumed there).
            if (!SlotsEmpty(s) && !s.board.IsEmpty()) return R::BadDeal;
            Apply(Move::Deal());
        }
        const rules::Pieces want = _a.expect.front();
        _a.expect.erase(_a.expect.begin());
        for (std::size_t i = 0; i < 3; ++i)
            if (SlotOf(e.f[i]) != want[i] || (e.f[i] != 0 && !rules::IsShape(e.f[i]))) return R::BadDeal;
        for (std::size_t i = 0; i < 4; ++i)
            if (static_cast<std::uint64_t>(e.f[3 + i]) != s.pieces[i]) return R::BadDeal;
        return nullptr;
    }

    rules::Outcome Apply(const Move& m) {
        rules::Outcome o = rules::Apply(_a.state, _c, m);
        if (o.ok() && o.dealt) _a.expect.assign(1, _a.state.slots);
        return o;
    }

    static const char* Refused(Refusal r) {
        switch (r) {
            case Refusal::DoesNotFit:
                return R::DoesNotFit;
            case Refusal::NoItem:
                return R::NoItem;
            default:
                return R::BadMove;
        }
    }

    // Before a move: the last deal must have been journalled.
    const char* Ready() const { return _a.newGame || !_a.expect.empty() ? R::BadDeal : nullptr; }

    // 'P': slot top-row left-column | cells lines points levelAfter boxes packets.
    const char* Place(const JournalLine& e) {
        if (e.f.size() != 9) return R::Malformed;
        if (const char* r = Ready()) return r;
        rules::State& s = _a.state;
        if (e.f[0] < 0 || e.f[0] > 2 || s.slots[static_cast<std::size_t>(e.f[0])] == ShapeId::None)
            return R::BadMove;
        // The game names the piece's top row; the core its bottom one.
        const std::int64_t row =
            e.f[1] - (rules::ShapeOf(s.slots[static_cast<std::size_t>(e.f[0])]).height - 1);
        if (!Fits8(row) || !Fits8(e.f[2])) return R::DoesNotFit;
        const std::int32_t levelBefore = s.level;
        const rules::Outcome o =
            Apply(Move::Place(static_cast<int>(e.f[0]), static_cast<int>(row), static_cast<int>(e.f[2])));
        if (!o.ok()) return Refused(o.refused);
        if (e.f[3] != o.cells || e.f[4] != o.lines.Count() || e.f[5] != o.points || e.f[6] != o.levelAfter ||
            e.f[7] != static_cast<std::int64_t>(o.boxes.size()) ||
            e.f[8] != static_cast<std::int64_t>(o.packets.size()))
            return R::OutcomeDiffers;
        Count(o, levelBefore);
        return nullptr;
    }

    // Levels, points and packets of a move in a game the server vouches for; offline, only within
    // the operator's allowance of levels.
    void Count(const rules::Outcome& o, std::int32_t levelBefore) {
        const rules::State& s = _a.state;
        if (!_a.trusted) return;
        std::int64_t levels = o.levelAfter - levelBefore;
        if (!_a.online) {
            const std::int64_t left = std::max<std::int64_t>(0, _lim.offlineLevels - _a.offlineLevels);
            if (left == 0 && levels == 0) {
                // Points on the way to a level that will not count, do not count either.
                return;
            }
            levels = std::min(levels, left);
            _a.offlineLevels += levels;
        }
        // A level passed again (after a snapshot went back) raises nothing.
        for (std::int64_t k = levelBefore; k < levelBefore + levels; ++k)
            if (k >= _a.level) ++_a.level;
        _a.total = s.total;
        _a.score = s.score;
        _a.best = std::max<std::int64_t>(_a.best, s.best);
        for (const rules::PacketEarned& p : o.packets) {
            if (p.level >= levelBefore + levels) break;  // a level past the allowance
            if (p.level < _a.packetMark) continue;       // that level's packet counted before
            ++_a.packetsOwed;
            _a.packetMark = p.level + 1;
        }
    }

    // An item the state does not hold may have come from a rewarded ad the server counted.
    bool CoverItem(int index) {
        if (_a.state.items[static_cast<std::size_t>(index)] > 0) return true;
        if (_adAllowance <= 0) return false;
        --_adAllowance;
        ++_a.adItems;
        ++_a.state.items[static_cast<std::size_t>(index)];
        return true;
    }

    // 'I': type slot (type 0 changes the pieces, 1 deletes the piece of the slot).
    const char* UseItem(const JournalLine& e) {
        if (e.f.size() != 2) return R::Malformed;
        if (const char* r = Ready()) return r;
        rules::State& s = _a.state;
        if (e.f[0] == 0) {
            if (!CoverItem(0)) return R::NoItem;
            // The game journals the fresh draw, then the single square it puts in when none came.
            const auto [drawn, unused] = rules::Step(s, _c, Move::Deal());
            const rules::Outcome o = Apply(Move::ChangePieces());
            if (!o.ok()) return Refused(o.refused);
            if (drawn.slots != s.slots) _a.expect.insert(_a.expect.begin(), drawn.slots);
            return nullptr;
        }
        if (e.f[0] == 1) {
            if (!Fits8(e.f[1]) || e.f[1] < 0 || e.f[1] > 2 ||
                s.slots[static_cast<std::size_t>(e.f[1])] == ShapeId::None)
                return R::BadMove;
            if (!CoverItem(1)) return R::NoItem;
            const rules::Outcome o = Apply(Move::DeletePiece(static_cast<int>(e.f[1])));
            return o.ok() ? nullptr : Refused(o.refused);
        }
        return R::BadMove;
    }

    // 'R': score.
    const char* Revive(const JournalLine& e) {
        if (e.f.size() != 1) return R::Malformed;
        if (const char* r = Ready()) return r;
        if (e.f[0] != _a.state.score) return R::OutcomeDiffers;
        const rules::Outcome o = Apply(Move::Revive());
        return o.ok() ? nullptr : Refused(o.refused);
    }

    VerifiedAccount& _a;
    const rules::Config& _c;
    const VerifyContext& _ctx;
    const VerifyLimits& _lim;
    std::int64_t _adAllowance;
    bool _anySkip;  // the batch's first seed may skip over any number of issued ones
};

// The batch opens with a new game and its seed entry naming a server game of this account that is
// issued and not used yet.
bool StartsServerGame(const std::vector<JournalLine>& entries, const VerifiedAccount& a,
                      const VerifyContext& ctx) {
    if (entries.size() < 2 || entries[0].kind != 'N' || entries[1].kind != 'K') return false;
    const std::vector<std::int64_t>& k = entries[1].f;
    if (k.size() != 3 || k[0] != 1) return false;
    return k[2] > a.lastGame && k[2] <= ctx.gamesIssued && ctx.seedOf &&
           ctx.seedOf(k[2]) == static_cast<std::uint64_t>(k[1]);
}

}  // namespace

VerifyResult VerifyBatch(VerifiedAccount& account, const rules::Config& config, std::int64_t from,
                         std::string_view lines, const VerifyContext& context, const VerifyLimits& limits) {
    VerifyResult result;
    auto refuse = [&](const char* why, std::int64_t at) {
        result.refusal = why;
        result.firstDiffering = at;
        result.replayed = 0;
        return result;
    };
    if (lines.size() > limits.maxBytes) return refuse(R::TooLarge, -1);
    if (from < 1) return refuse(R::Malformed, -1);
    std::vector<JournalLine> entries;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        const std::string_view text = lines.substr(at, end - at);
        at = end + 1;
        if (text.empty() && at >= lines.size()) break;  // a final newline
        const std::int64_t seq = from + static_cast<std::int64_t>(entries.size());
        if (entries.size() >= limits.maxEntries) return refuse(R::TooLarge, -1);
        auto e = JournalLine::Decode(text);
        if (!e || static_cast<std::int64_t>(e->seq) != seq) return refuse(R::Malformed, seq);
        entries.push_back(std::move(*e));
    }
    VerifiedAccount next = account;
    // Past a gap only a new game on a seed this account was issued and has not used starts afresh:
    // what lies in the gap is never verified, and the new game goes on from the verified state.
    const bool freshStart = from > account.acked + 1;
    if (freshStart) {
        if (!StartsServerGame(entries, account, context)) return refuse(R::Gap, from);
        next.acked = from - 1;
    }
    Replay replay(next, config, context, limits, freshStart);
    for (const JournalLine& e : entries) {
        if (static_cast<std::int64_t>(e.seq) <= account.acked) continue;  // held already
        if (const char* why = replay.Entry(e)) return refuse(why, static_cast<std::int64_t>(e.seq));
        next.acked = static_cast<std::int64_t>(e.seq);
        ++result.replayed;
    }
    account = std::move(next);
    return result;
}

}  // namespace bpserver
