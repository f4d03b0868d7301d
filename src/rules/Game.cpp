/*
 * Plays the game as changes to a State: Apply takes the rules and one Move, and either refuses it
 * or carries it out and reports what happened in an Outcome. A placement goes from the fit check
 * to line clearing, score and level; then Settle opens the chests and packets earned, and empty
 * slots are dealt again. Pieces and chests draw from two generators whose states live in State, so
 * a saved game continues its draws where they stopped. The second half turns State and Move into
 * bytes and back, refusing malformed input.
 */
#include "rules/Game.h"

#include <algorithm>
#include <limits>

namespace rules {

int32_t LineBonus(std::span<const int32_t> table, int lines) {
    const int64_t k = int64_t{lines} - 1;
    // The table starts at one line, so 1 line reads entry 0. No lines, or more than the table
    // holds, pay 0.
    if (k < 0 || k >= static_cast<int64_t>(table.size())) return 0;
    return table[static_cast<size_t>(k)];
}

int32_t Config::LineBonus(int lines) const {
    return rules::LineBonus(lineBonus, lines);
}

State NewState(const Config& config, uint64_t seed) {
    State s;
    s.board = Board::Empty(config.rows, config.cols);
    s.pieces = Random(seed).GetState();
    // The salt gives chests a sequence of their own, so dealing pieces doesn't shift what they
    // hold.
    s.chests = Random(seed ^ kChestSeedSalt).GetState();
    return s;
}

bool AnyPieceFits(const State& state) {
    for (ShapeId p : state.slots)
        if (p != ShapeId::None && FitsAnywhere(state.board, ShapeOf(p))) return true;
    return false;
}

std::vector<std::vector<ItemGrant>> ChestsAhead(const State& s, const Config& c) {
    const GiftRules::Bar bar = c.gifts.BarChests(s.level, c.cash.CarriesPacket(s.level, s.level));
    std::vector<std::vector<ItemGrant>> ahead(static_cast<size_t>(bar.count));
    // Draws from a copy of the generator, so looking ahead leaves the state as it was. Opened
    // chests take no draw, as Settle has already spent theirs.
    Random chests;
    chests.SetState(s.chests);
    for (int i = 0; i < bar.count; ++i)
        if (!(s.giftOpened >> i & 1))
            ahead[static_cast<size_t>(i)] = GiftRules::DrawReward(bar.chests[i], chests);
    return ahead;
}

namespace {

bool SlotsEmpty(const State& s) {
    return std::all_of(s.slots.begin(), s.slots.end(), [](ShapeId p) { return p == ShapeId::None; });
}

void DealInto(State& s, const Config& c, Outcome& o) {
    Random random;
    random.SetState(s.pieces);
    s.slots = Deal(s.board, c.weights, s.score, c.refill, random);
    // Without writing the state back, the next deal would draw the same numbers again.
    s.pieces = random.GetState();
    o.dealt = true;
}

void Grant(State& s, const std::vector<ItemGrant>& items) {
    for (const ItemGrant& g : items) {
        // Items other than a TrashBin count into items[0], which ChangePieces spends; DeletePiece
        // spends items[1].
        int32_t& held = s.items[g.type == Item::TrashBin ? 1 : 0];
        held = SaturatingAdd(held, g.count);
    }
}

void OpenBox(State& s, Outcome& o, Random& chests, int level, const GiftRules::Bar& bar, int i) {
    BoxOpened box{level, i, GiftRules::DrawReward(bar.chests[i], chests)};
    Grant(s, box.items);
    o.boxes.push_back(std::move(box));
}

void EarnPacket(State& s, const Config& c, Outcome& o, int level) {
    PacketEarned p{level, -1};
    if (c.cash.IsLocal(s.level)) {
        p.cents = c.cash.LocalAmount(s.packetsOpened, s.cashCents);
        s.cashCents += p.cents;
        // A packet that pays 0 doesn't advance the count, so the next one looks up the same amount
        // again.
        if (p.cents > 0) ++s.packetsOpened;
    }
    o.packets.push_back(p);
}

// What the total earned on the bar: the chests and packets of every level it passed, then the
// chests of the current level up to its progress.
void Settle(State& s, const Config& c, Outcome& o, int levelBefore) {
    // One generator runs through the levels passed and is stored once at the end; what a chest
    // holds depends on this order, by level and then by chest index.
    Random chests;
    chests.SetState(s.chests);
    // Going from level 4 to 6 finishes 4 and 5 here at full progress; 6 follows below at its
    // partial progress.
    for (int k = levelBefore; k < s.level; ++k) {
        const bool packet = c.cash.CarriesPacket(k, s.level);
        const GiftRules::Bar bar = c.gifts.BarChests(k, packet);
        for (int i = 0; i < bar.count; ++i)
            if (!(s.giftOpened >> i & 1) && GiftRules::OpenAt(bar.chests[i].rate, 1.0f))
                OpenBox(s, o, chests, k, bar, i);
        if (packet) EarnPacket(s, c, o, k);
        // The bits belong to the level just finished. Left standing, they would make the next
        // level skip chests it hasn't opened.
        s.giftOpened = 0;
    }
    const float progress = c.levels.Progress(s.level, s.total);
    const GiftRules::Bar bar = c.gifts.BarChests(s.level, c.cash.CarriesPacket(s.level, s.level));
    for (int i = 0; i < bar.count; ++i) {
        if (!(s.giftOpened >> i & 1) && GiftRules::OpenAt(bar.chests[i].rate, progress)) {
            OpenBox(s, o, chests, s.level, bar, i);
            s.giftOpened |= uint32_t{1} << i;
        }
    }
    s.chests = chests.GetState();
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < 3;
}

}  // namespace

// Each refusal comes before the first write to the state, so a refused move leaves it unchanged.
// Accepted moves reach the shared end, which works out anew whether the game is over.
Outcome Apply(State& s, const Config& c, const Move& m) {
    Outcome o;
    o.levelBefore = s.level;
    auto refuse = [&](Refusal r) {
        o.refused = r;
        o.levelAfter = s.level;
        o.pieces = s.slots;
        o.gameOver = s.over;
        return o;
    };
    switch (m.kind) {
        case Move::Kind::NewGame:
            s.board = Board::Empty(c.rows, c.cols);
            s.score = 0;
            // A new game keeps the level, best score and items; the total falls back to where that
            // level starts.
            s.total = c.levels.StartScore(s.level);
            s.giftOpened = 0;
            Settle(s, c, o, s.level);
            DealInto(s, c, o);
            break;
        case Move::Kind::Deal:
            DealInto(s, c, o);
            break;
        case Move::Kind::Place: {
            if (!ValidSlot(m.slot)) return refuse(Refusal::BadSlot);
            const ShapeId id = s.slots[static_cast<size_t>(m.slot)];
            if (id == ShapeId::None) return refuse(Refusal::EmptySlot);
            const Shape& shape = ShapeOf(id);
            const Pos at{m.row, m.col};
            if (!Fits(s.board, shape, at)) return refuse(Refusal::DoesNotFit);
            o.cells = Place(s.board, shape, at);
            // Read before Clear, so a row and a column that cross are both counted: a 4-cell piece
            // finishing both earns 4 plus the bonus for 2 lines.
            o.lines = FullLines(s.board);
            Clear(s.board, o.lines);
            o.points = SaturatingAdd(o.cells, c.LineBonus(o.lines.Count()));
            s.score = SaturatingAdd(s.score, o.points);
            if (s.best < s.score) {
                s.best = s.score;
                o.newBest = true;
            }
            s.total = SaturatingAdd(s.total, o.points);
            const int before = s.level;
            s.level = c.levels.LevelAfter(s.level, s.total);
            Settle(s, c, o, before);
            s.slots[static_cast<size_t>(m.slot)] = ShapeId::None;
            if (SlotsEmpty(s)) DealInto(s, c, o);
            break;
        }
        case Move::Kind::ChangePieces:
            if (s.items[0] <= 0) return refuse(Refusal::NoItem);
            DealInto(s, c, o);
            // Ensures the change brings an R1, replacing slot 0 when the deal has none.
            if (std::find(s.slots.begin(), s.slots.end(), ShapeId::R1) == s.slots.end())
                s.slots[0] = ShapeId::R1;
            --s.items[0];
            break;
        case Move::Kind::DeletePiece:
            if (!ValidSlot(m.slot)) return refuse(Refusal::BadSlot);
            if (s.slots[static_cast<size_t>(m.slot)] == ShapeId::None) return refuse(Refusal::EmptySlot);
            if (s.items[1] <= 0) return refuse(Refusal::NoItem);
            s.slots[static_cast<size_t>(m.slot)] = ShapeId::None;
            --s.items[1];
            if (SlotsEmpty(s)) DealInto(s, c, o);
            break;
        case Move::Kind::Revive:
            if (!s.over) return refuse(Refusal::NotOver);
            s.slots = FitHoles(s.board);
            o.dealt = true;
            break;
        default:
            return refuse(Refusal::BadMove);
    }
    s.over = !AnyPieceFits(s);
    o.levelAfter = s.level;
    o.pieces = s.slots;
    o.gameOver = s.over;
    return o;
}

// [SECTION] Bytes

namespace {

constexpr uint8_t kStateVersion = 1;

// Seven bits per byte, lowest first, the high bit set while more follow: 300 becomes 0xAC 0x02.
void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Interleaves the signs so that small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
void PutSigned(std::string& out, int64_t v) {
    PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A failed read clears ok, and no later read sets it again; bytes past the end read as 0. A caller
// may therefore read many fields and check once at the end.
struct Reader {
    std::span<const uint8_t> in;
    size_t at = 0;
    bool ok = true;

    uint8_t Byte() {
        if (at >= in.size()) {
            ok = false;
            return 0;
        }
        return in[at++];
    }
    uint64_t Varint() {
        uint64_t v = 0;
        // Ten bytes at most, with shifts 0 to 63; a tenth byte that still asks for more fails.
        for (int shift = 0; shift < 64 && ok; shift += 7) {
            const uint8_t b = Byte();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    int64_t Signed() {
        const uint64_t z = Varint();
        // The right-hand term is all ones for an odd z and 0 for an even one: 3 gives 1 with all
        // bits flipped, which is -2.
        return static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1));
    }
    int32_t Int32() {
        const int64_t v = Signed();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) ok = false;
        return static_cast<int32_t>(v);
    }
    uint64_t U64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(Byte()) << (8 * i);
        return v;
    }
};

}  // namespace

// Deserialize reads the same fields in the same order, so a change of layout must be made in both,
// with a new kStateVersion. Board rows take only the bytes they need: 2 for 10 columns, 4 for 32.
std::string Serialize(const State& s) {
    std::string out;
    out.reserve(112);
    out.push_back(static_cast<char>(kStateVersion));
    out.push_back(static_cast<char>(s.board.rows));
    out.push_back(static_cast<char>(s.board.cols));
    const int rowBytes = (s.board.cols + 7) / 8;
    for (int r = 0; r < s.board.rows; ++r)
        for (int b = 0; b < rowBytes; ++b)
            out.push_back(static_cast<char>((s.board.bits[static_cast<size_t>(r)] >> (8 * b)) & 0xff));
    for (ShapeId p : s.slots)
        out.push_back(static_cast<char>(p == ShapeId::None ? 0 : ShapeIndex(p) + 1));
    for (int64_t v : {int64_t{s.score}, int64_t{s.best}, int64_t{s.total}, int64_t{s.level},
                      int64_t{s.items[0]}, int64_t{s.items[1]}, s.cashCents, int64_t{s.packetsOpened}})
        PutSigned(out, v);
    PutVarint(out, s.giftOpened);
    out.push_back(static_cast<char>(s.over ? 1 : 0));
    for (uint64_t w : s.pieces)
        PutU64(out, w);
    for (uint64_t w : s.chests)
        PutU64(out, w);
    return out;
}

std::optional<State> Deserialize(std::span<const uint8_t> bytes) {
    Reader in{bytes};
    if (in.Byte() != kStateVersion) return std::nullopt;
    State s;
    const int rows = in.Byte(), cols = in.Byte();
    if (!in.ok || !Board::ValidSize(rows, cols)) return std::nullopt;
    s.board = Board::Empty(rows, cols);
    const int rowBytes = (cols + 7) / 8;
    for (int r = 0; r < rows; ++r) {
        uint32_t bits = 0;
        for (int b = 0; b < rowBytes; ++b)
            bits |= static_cast<uint32_t>(in.Byte()) << (8 * b);
        if (bits & ~s.board.FullRow()) return std::nullopt;  // a cell outside the board
        s.board.bits[static_cast<size_t>(r)] = bits;
    }
    for (ShapeId& p : s.slots) {
        const int i = in.Byte();
        if (i > kShapeCount) return std::nullopt;
        p = i == 0 ? ShapeId::None : kShapes[static_cast<size_t>(i - 1)].id;
    }
    s.score = in.Int32();
    s.best = in.Int32();
    s.total = in.Int32();
    s.level = in.Int32();
    s.items[0] = in.Int32();
    s.items[1] = in.Int32();
    s.cashCents = in.Signed();
    s.packetsOpened = in.Int32();
    const uint64_t opened = in.Varint();
    const uint8_t flags = in.Byte();
    for (uint64_t& w : s.pieces)
        w = in.U64();
    for (uint64_t& w : s.chests)
        w = in.U64();
    // Trailing bytes are refused as well as missing ones, and the chest bits are range-checked
    // before they are narrowed to 32 bits.
    if (!in.ok || in.at != bytes.size() || opened > std::numeric_limits<uint32_t>::max() || flags > 1 ||
        s.level < 1 || s.pieces == Random::State{} || s.chests == Random::State{})
        return std::nullopt;
    s.giftOpened = static_cast<uint32_t>(opened);
    s.over = flags == 1;
    return s;
}

std::optional<State> Deserialize(const std::string& bytes) {
    return Deserialize(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string Serialize(const Move& m) {
    std::string out(1, static_cast<char>(m.kind));
    if (m.kind == Move::Kind::Place || m.kind == Move::Kind::DeletePiece)
        out.push_back(static_cast<char>(m.slot));
    if (m.kind == Move::Kind::Place) {
        out.push_back(static_cast<char>(m.row));
        out.push_back(static_cast<char>(m.col));
    }
    return out;
}

std::optional<Move> DeserializeMove(std::span<const uint8_t> bytes) {
    // Kinds numbered above Revive are refused, so a kind added after it needs this bound moved.
    if (bytes.empty() || bytes[0] > static_cast<uint8_t>(Move::Kind::Revive)) return std::nullopt;
    Move m{static_cast<Move::Kind>(bytes[0])};
    const size_t size = m.kind == Move::Kind::Place ? 4 : m.kind == Move::Kind::DeletePiece ? 2 : 1;
    if (bytes.size() != size) return std::nullopt;
    // Going through int8_t restores the sign: a slot of -1 is written as 0xFF and comes back as
    // -1, which Apply refuses as a bad slot.
    if (size >= 2) m.slot = static_cast<int8_t>(bytes[1]);
    if (size == 4) {
        m.row = static_cast<int8_t>(bytes[2]);
        m.col = static_cast<int8_t>(bytes[3]);
    }
    return m;
}

}  // namespace rules
