#pragma once
// One game as plain data and its moves: (state, move) -> (new state, outcome).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "rules/Board.h"
#include "rules/CashRules.h"
#include "rules/Generator.h"
#include "rules/GiftRules.h"
#include "rules/LevelTable.h"
#include "rules/Random.h"

namespace rules {

// The bonus of a move that clears `lines` lines: table[lines - 1], none past the table's end.
int32_t LineBonus(std::span<const int32_t> table, int lines);

// Everything a game is played by, as plain values (the models read the documents).
struct Config {
    int rows = 10, cols = 10;
    std::vector<WeightRow> weights;  // generator weights, drawn in row order
    std::vector<int32_t> lineBonus;  // [k]: the bonus of a move that clears k + 1 lines; none past the end
    LevelTable levels;
    GiftRules gifts;
    CashRules cash;
    RefillRule refill;

    int32_t LineBonus(int lines) const;
    bool operator==(const Config&) const = default;
};

struct State {
    Board board;
    Pieces slots{};  // ShapeId::None = an empty slot
    int32_t score = 0, best = 0, total = 0, level = 1;
    uint32_t giftOpened = 0;         // bit i: chest i of the current level's bar has opened
    std::array<int32_t, 2> items{};  // by Item: change pieces, delete a piece
    int64_t cashCents = 0;           // the local mode's balance
    int32_t packetsOpened = 0;       // packets the local mode has paid
    bool over = false;               // no piece in a slot fits
    Random::State pieces{};          // draws the pieces
    Random::State chests{};          // draws the chests' items, apart so pieces do not depend on them

    bool operator==(const State&) const = default;
};

struct Move {
    enum class Kind : uint8_t {
        NewGame = 0,       // empty board, score 0, the level's start, three pieces
        Deal = 1,          // three new pieces in the slots (a refill)
        Place = 2,         // the piece of `slot` with its bottom-left box corner at (row, col)
        ChangePieces = 3,  // the item: three new pieces, one of them a single square
        DeletePiece = 4,   // the item: the piece of `slot` goes
        Revive = 5,        // after a game over: three pieces that fit the holes
    };
    Kind kind = Kind::Deal;
    int8_t slot = 0, row = 0, col = 0;

    static Move NewGame() { return {Kind::NewGame}; }
    static Move Deal() { return {Kind::Deal}; }
    static Move Place(int slot, int row, int col) {
        return {Kind::Place, static_cast<int8_t>(slot), static_cast<int8_t>(row), static_cast<int8_t>(col)};
    }
    static Move ChangePieces() { return {Kind::ChangePieces}; }
    static Move DeletePiece(int slot) { return {Kind::DeletePiece, static_cast<int8_t>(slot)}; }
    static Move Revive() { return {Kind::Revive}; }
    bool operator==(const Move&) const = default;
};

// Why a move was refused; a refused move changes nothing.
enum class Refusal : uint8_t { None, NotOver, BadSlot, EmptySlot, DoesNotFit, NoItem, BadMove };

struct BoxOpened {
    int32_t level = 0, index = 0;  // chest `index` of that level's bar
    std::vector<ItemGrant> items;  // already added to the state's items
    bool operator==(const BoxOpened&) const = default;
};

struct PacketEarned {
    int32_t level = 0;   // the level whose end it waits at
    int64_t cents = -1;  // the local mode's amount (already in the balance); -1: the server decides
    bool operator==(const PacketEarned&) const = default;
};

struct Outcome {
    Refusal refused = Refusal::None;
    int cells = 0;                            // placed
    Lines lines;                              // cleared
    int32_t points = 0;                       // cells + the bonus of the lines
    bool newBest = false;                     // the best score moved
    int32_t levelBefore = 0, levelAfter = 0;  // levels passed: levelAfter - levelBefore
    std::vector<BoxOpened> boxes;
    std::vector<PacketEarned> packets;
    bool dealt = false;  // the slots were filled
    Pieces pieces{};     // the slots after the move
    bool gameOver = false;

    bool ok() const { return refused == Refusal::None; }
    bool operator==(const Outcome&) const = default;
};

// A state at level 1 with an empty board of the configured size and no pieces; both random streams
// from the seed (the chests' from seed ^ kChestSeedSalt). Deal or NewGame next.
inline constexpr uint64_t kChestSeedSalt = 0x63686573742d7273ULL;
State NewState(const Config& config, uint64_t seed);

// One move, in place. A refused move leaves the state as it was.
Outcome Apply(State& state, const Config& config, const Move& move);
// The same without touching the given state.
inline std::pair<State, Outcome> Step(State state, const Config& config, const Move& move) {
    Outcome o = Apply(state, config, move);
    return {std::move(state), std::move(o)};
}

// Whether any piece in a slot fits the board.
bool AnyPieceFits(const State& state);

// The items each chest of the current level's bar will grant when it opens, drawn from a copy of the
// chests' stream in bar order ([i]: chest i; empty for one already open). Moves open a level's chests
// in bar order when their fractions rise along the bar, so these are the draws Apply will make.
std::vector<std::vector<ItemGrant>> ChestsAhead(const State& state, const Config& config);

// Compact bytes (little-endian; see the README's "Rules state"): version 1, the board's size, its
// rows (ceil(cols / 8) bytes each), the slots as table index + 1, zigzag varints of score, best,
// total, level, both items, balance and packets, a varint of giftOpened, a flags byte (bit 0: over),
// then the two random states as 8 x 8 bytes.
std::string Serialize(const State& state);
// None for bytes that are not a state this version wrote.
std::optional<State> Deserialize(std::span<const uint8_t> bytes);
std::optional<State> Deserialize(const std::string& bytes);

// A move in 1 to 4 bytes: the kind, then the slot (Place, DeletePiece) and the row and column (Place).
std::string Serialize(const Move& move);
std::optional<Move> DeserializeMove(std::span<const uint8_t> bytes);

}  // namespace rules
