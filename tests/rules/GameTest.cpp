/*
 * Checks the rules of the block game through their public calls: moves go into Apply, which
 * changes the State in place and reports what happened in an Outcome, or into Step, which hands
 * back a new state. TestConfig supplies small numbers that can be worked out by hand, and
 * WithPieces sets up a board and slots without playing up to them. Several tests write level,
 * total or items directly between moves, so a state here need not be one that play could reach.
 * Play records games as serialized bytes for the determinism and round-trip tests.
 */
#include "rules/Game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "RulesTestSupport.h"
#include "rules/Rules.h"

namespace {

using rules::Item;
using rules::Move;
using rules::Outcome;
using rules::Pieces;
using rules::Refusal;
using rules::ShapeId;
using rules::State;
using rulestest::Drawn;
using rulestest::FullBut;

// A weight holds up to and including the score beside it: to a score of 100 each shape weighs 10,
// above that shapes of at most three cells weigh 20 and larger ones 5.
rules::Config TestConfig(int rows = 10, int cols = 10) {
    rules::Config c;
    c.rows = rows;
    c.cols = cols;
    for (const rules::Shape& s : rules::kShapes)
        c.weights.push_back({s.id, {{10, 100}, {s.count <= 3 ? 20 : 5, 100000}}});
    // Indexed by the number of lines minus one, so two lines at once pay 30 and not 10 + 10.
    c.lineBonus = {10, 30, 60, 100, 150, 210};  // 5 r (r + 1)
    // These are the sizes of the levels, not thresholds: levels 1 to 5 start at 0, 20, 60, 120 and
    // 200.
    c.levels = rules::LevelTable({20, 40, 60, 80, 100});
    using rules::RewardChoice;
    // The outer index is the level minus one. Each box has its fraction of the bar and one list
    // per draw, whose alternatives read item, count, weight. The box at 0.6 of level 2 thus makes
    // one draw, and its box at 1.0 would make two.
    c.gifts.levels = {
        {{0.5f, {{{Item::TrashBin, 1, 1}}}}, {1.0f, {{{Item::ChangeItem, 3, 1}}}}},
        {{0.3f, {{{Item::ChangeItem, 1, 1}}}},
         {0.6f, {{{Item::TrashBin, 2, 1}, {Item::ChangeItem, 5, 0}}}},
         {1.0f, {{{Item::ChangeItem, 3, 1}}, {{Item::TrashBin, 1, 1}}}}},
    };
    c.cash.on = true;
    c.cash.levelCount = 5;
    // The index is the level itself, so five levels need six entries and entry 0 belongs to no
    // level.
    c.cash.levelFlags = {0, 0, 1, 1, 0, 0};  // packets end levels 2 and 3
    c.cash.localMode = true;
    c.cash.levelMax = 100;
    c.cash.moneyMaxCents = 4800;
    c.cash.localAmounts = {601, 400};
    return c;
}

// Board and slots are plainly overwritten: no line is cleared and no game-over check runs here.
// The fixed seed keeps later deals repeatable.
State WithPieces(const rules::Config& c, rules::Board board, Pieces slots) {
    State s = rules::NewState(c, 9);
    s.board = board;
    s.slots = slots;
    return s;
}

TEST(RulesGameTest, APlacementScoresItsCellsAndTheBonusOfItsLines) {
    const rules::Config c = TestConfig();
    struct Case {
        const char* what;
        ShapeId piece;
        rules::Pos at;
        int cells;
        rules::Lines lines;
        int points;
        int occupiedAfter;
        rules::Board board{};
    };
    const Case cases[] = {
        {"no line", ShapeId::R4, {0, 0}, 4, {}, 4, 4},
        {"one row", ShapeId::H2, {0, 8}, 2, {1, 0}, 2 + 10, 0},
        {"a row and a column at once", ShapeId::R1, {9, 9}, 1, {1u << 9, 1u << 9}, 1 + 30, 0},
        {"three rows", ShapeId::V3, {0, 0}, 3, {0b111, 0}, 3 + 60, 0},
    };
    // Taken by value, because the table is const and the board of each case is built inside the
    // loop.
    for (Case k : cases) {
        SCOPED_TRACE(k.what);
        {
            // The lines the case names are full once the piece is down, and nothing else is on the board.
            k.board = rules::Board::Empty(10, 10);
            for (int r = 0; r < 10; ++r)
                if (k.lines.rows >> r & 1) k.board.bits[static_cast<size_t>(r)] = k.board.FullRow();
            for (int col = 0; col < 10; ++col)
                if (k.lines.cols >> col & 1)
                    for (int r = 0; r < 10; ++r)
                        k.board.Set(r, col, true);
            const rules::Shape& shape = rules::ShapeOf(k.piece);
            // Cuts the piece's own cells out of the full lines, or Apply would refuse the
            // placement as DoesNotFit. For R1 at (9, 9) this frees the one cell where row 9 and
            // column 9 cross and leaves 18 occupied.
            for (int i = 0; i < shape.height; ++i)
                k.board.bits[static_cast<size_t>(k.at.row + i)] &=
                    ~(shape.rows[static_cast<size_t>(i)] << k.at.col);
        }
        State s = WithPieces(c, k.board, {k.piece, ShapeId::R1, ShapeId::R1});
        const Outcome o = rules::Apply(s, c, Move::Place(0, k.at.row, k.at.col));
        ASSERT_TRUE(o.ok());
        EXPECT_EQ(o.cells, k.cells);
        EXPECT_EQ(o.lines, k.lines);
        EXPECT_EQ(o.points, k.points);
        EXPECT_EQ(s.score, k.points);
        EXPECT_EQ(s.total, k.points);
        EXPECT_EQ(s.best, k.points);
        EXPECT_TRUE(o.newBest);
        EXPECT_EQ(s.board.Count(), k.occupiedAfter);
        EXPECT_EQ(s.slots[0], ShapeId::None);
        EXPECT_FALSE(o.dealt) << "two pieces are left";
    }
}

TEST(RulesGameTest, ARefusedMoveChangesNothing) {
    const rules::Config c = TestConfig();
    // Only the two leftmost cells of row 0 are free. H2 in slot 2 fits them, so the game is not
    // over and Revive must be refused, while R4 in slot 0 fits nowhere.
    State base = WithPieces(c, FullBut(10, 10, {{0, 0}, {0, 1}}), {ShapeId::R4, ShapeId::None, ShapeId::H2});
    struct Case {
        const char* what;
        Move move;
        Refusal why;
        // Set per case so that only the named fault is present: deleting the empty slot comes with
        // a trash item in hand, and the missing trash item is tried on a filled slot.
        int changeItems, trashItems;
    };
    const Case cases[] = {
        {"a slot past the three", Move::Place(3, 0, 0), Refusal::BadSlot, 1, 1},
        {"a negative slot", Move::DeletePiece(-1), Refusal::BadSlot, 1, 1},
        {"an empty slot", Move::Place(1, 0, 0), Refusal::EmptySlot, 1, 1},
        {"on occupied cells", Move::Place(0, 0, 0), Refusal::DoesNotFit, 1, 1},
        {"off the board", Move::Place(2, 0, 9), Refusal::DoesNotFit, 1, 1},
        {"below the board", Move::Place(2, -1, 0), Refusal::DoesNotFit, 1, 1},
        {"no change item", Move::ChangePieces(), Refusal::NoItem, 0, 1},
        {"no delete item", Move::DeletePiece(0), Refusal::NoItem, 1, 0},
        {"deleting an empty slot", Move::DeletePiece(1), Refusal::EmptySlot, 1, 1},
        {"a revive while a piece fits", Move::Revive(), Refusal::NotOver, 1, 1},
        {"a move of no kind", Move{static_cast<Move::Kind>(77)}, Refusal::BadMove, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        State s = base;
        s.items = {k.changeItems, k.trashItems};
        const State before = s;
        const Outcome o = rules::Apply(s, c, k.move);
        EXPECT_EQ(o.refused, k.why);
        // Comparing the whole state also catches a refusal that came too late, after an item was
        // spent or a slot emptied.
        EXPECT_EQ(s, before);
        EXPECT_EQ(o.pieces, before.slots);
    }
}

TEST(RulesGameTest, CompletingALevelOpensItsBoxesAndEarnsItsPacket) {
    const rules::Config c = TestConfig();
    // Level 2 (20 … 60) ends in a packet, so its bar drops the chest at its end: boxes at 0.3 and 0.6.
    State s = WithPieces(c, rules::Board::Empty(10, 10), {ShapeId::R9, ShapeId::R9, ShapeId::R1});
    s.level = 2;
    // One point short of the first box, which opens when its fraction is reached exactly.
    s.total = 20 + 11;                                     // 0.275 of the way
    Outcome o = rules::Apply(s, c, Move::Place(2, 0, 0));  // 12 / 40 = 0.3: the first box
    ASSERT_TRUE(o.ok());
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_EQ(o.boxes[0], (rules::BoxOpened{2, 0, {{Item::ChangeItem, 1}}}));
    // A bit mask with bit i for box i of the current level: 1 after the first box, 3 after both.
    EXPECT_EQ(s.giftOpened, 1u);
    EXPECT_EQ(s.items, (std::array<int32_t, 2>{1, 0}));

    o = rules::Apply(s, c, Move::Place(0, 0, 3));  // 41: 0.525
    EXPECT_TRUE(o.boxes.empty());
    o = rules::Apply(s, c, Move::Place(1, 0, 6));  // 50: 0.75
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_EQ(o.boxes[0], (rules::BoxOpened{2, 1, {{Item::TrashBin, 2}}}))
        << "an alternative of weight 0 never";
    EXPECT_EQ(s.giftOpened, 3u);
    EXPECT_EQ(s.level, 2);
    EXPECT_TRUE(o.dealt) << "the last slot emptied";
    EXPECT_TRUE(o.packets.empty());

    // Completing level 2 pays its packet from the local list; the open boxes do not open again.
    s.slots = {ShapeId::R1, ShapeId::R1, ShapeId::R1};
    // The slots were just dealt at random, hence the fixed ones above. A total of 59 is one point
    // short of 60, where level 3 starts.
    s.total = 59;
    o = rules::Apply(s, c, Move::Place(0, 9, 9));
    EXPECT_EQ(o.levelBefore, 2);
    EXPECT_EQ(o.levelAfter, 3);
    EXPECT_TRUE(o.boxes.empty());
    ASSERT_EQ(o.packets.size(), 1u);
    EXPECT_EQ(o.packets[0], (rules::PacketEarned{2, 601}));
    EXPECT_EQ(s.cashCents, 601);
    EXPECT_EQ(s.packetsOpened, 1);
    EXPECT_EQ(s.giftOpened, 0u) << "level 3 starts with its boxes shut";
    // Unchanged by the completed level: had the box at 1.0 opened as well, its two draws would
    // have made this {4, 3}.
    EXPECT_EQ(s.items, (std::array<int32_t, 2>{1, 2}));
}

TEST(RulesGameTest, OneMoveThroughTwoLevelsOpensTheBoxesOfBoth) {
    rules::Config c = TestConfig();
    c.levels = rules::LevelTable({10, 10, 10, 100});  // levels start at 0, 10, 20, 30
    c.cash.localMode = false;                         // the server decides the amounts
    State s = WithPieces(c, rules::Board::Empty(10, 10), {ShapeId::R9, ShapeId::R1, ShapeId::R1});
    s.total = 5;
    s.giftOpened = 0b01;  // level 1's box at 0.5 is open already
    // Columns 3 to 9 are occupied, so R9 over columns 0 to 2 completes row 0. The total goes from
    // 5 to 24, past the starts of level 2 at 10 and level 3 at 20.
    s.board.bits[0] = 0b1111111000;
    const Outcome o = rules::Apply(s, c, Move::Place(0, 0, 0));  // 9 cells + a full row: 19 points
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o.points, 19);
    EXPECT_EQ(s.total, 24);
    EXPECT_EQ(o.levelAfter, 3);
    // Level and index in the order reported; comparing vectors checks that earlier levels and
    // lower boxes come first.
    std::vector<std::pair<int, int>> opened;
    for (const auto& b : o.boxes)
        opened.emplace_back(b.level, b.index);
    // Level 1: its box at the end opens as the bar fills. Level 2 ends in a packet: its two boxes.
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {2, 1}}));
    ASSERT_EQ(o.packets.size(), 1u);
    // The amount -1 says that the packet is earned but its sum is not known here, so the balance
    // below stays at 0.
    EXPECT_EQ(o.packets[0], (rules::PacketEarned{2, -1}));
    EXPECT_EQ(s.cashCents, 0);
    EXPECT_EQ(s.items, (std::array<int32_t, 2>{3 + 1, 2}));
}

// The bar shows what its chests will grant before they open: the draws the moves then make, whether
// the chests open one move at a time or all in the move that completes the level.
TEST(RulesGameTest, ChestsAheadAreTheDrawsTheMovesMake) {
    rules::Config c = TestConfig();
    using rules::RewardChoice;
    // Four alternatives of equal weight: a forecast unrelated to the real draw would match it only
    // about one time in four, which the 40 seeds would expose.
    const std::vector<RewardChoice> either = {
        {Item::ChangeItem, 1, 1}, {Item::TrashBin, 1, 1}, {Item::ChangeItem, 2, 1}, {Item::TrashBin, 3, 1}};
    // Replaces the boxes of level 2. The first one draws twice, so the order of draws within a
    // chest is compared too.
    c.gifts.levels[1] = {{0.3f, {either, either}}, {0.6f, {either}}, {1.0f, {either}}};
    for (const bool oneMove : {false, true}) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            State s = rules::NewState(c, seed);
            s.slots = {ShapeId::R9, ShapeId::R9, ShapeId::R9};
            s.level = 2;
            s.total = 20;
            // Must be taken before the first move, since the moves open the very chests it
            // describes.
            const auto ahead = rules::ChestsAhead(s, c);
            ASSERT_EQ(ahead.size(), 2u) << "the packet takes the end of the bar";
            std::vector<rules::BoxOpened> opened;
            if (oneMove) {
                // 59 + 9 = 68 passes the end of level 2 at 60, so a single move opens both chests
                // and completes the level.
                s.total = 59;
                auto o = rules::Apply(s, c, Move::Place(0, 0, 0));
                opened = o.boxes;
            } else {
                s.total = 24;  // 9 points: 0.325, the first chest
                auto o = rules::Apply(s, c, Move::Place(0, 0, 0));
                opened = o.boxes;
                // An opened chest keeps its place in the list as an empty entry, so index 1 still
                // means the second chest.
                EXPECT_TRUE(rules::ChestsAhead(s, c)[0].empty()) << "an open chest grants nothing more";
                EXPECT_EQ(rules::ChestsAhead(s, c)[1], ahead[1]) << "the next chest's draw stays";
                // Playing on from 33 would reach only 42, which is 0.55 of the bar and short of
                // the chest at 0.6, so the total is moved by hand.
                s.total = 40;  // 49 points: 0.725, the second
                o = rules::Apply(s, c, Move::Place(1, 0, 3));
                opened.insert(opened.end(), o.boxes.begin(), o.boxes.end());
            }
            ASSERT_EQ(opened.size(), 2u) << seed;
            EXPECT_EQ(opened[0], (rules::BoxOpened{2, 0, ahead[0]})) << seed;
            EXPECT_EQ(opened[1], (rules::BoxOpened{2, 1, ahead[1]})) << seed;
        }
    }
}

TEST(RulesGameTest, ItemsNewPiecesAndDeletion) {
    const rules::Config c = TestConfig();
    // One deal could contain R1 by luck; thirty seeds make it very unlikely that a missing
    // guarantee goes unnoticed.
    for (uint64_t seed = 0; seed < 30; ++seed) {
        State s = rules::NewState(c, seed);
        rules::Apply(s, c, Move::NewGame());
        s.items = {1, 1};
        const Outcome o = rules::Apply(s, c, Move::ChangePieces());
        ASSERT_TRUE(o.ok());
        EXPECT_TRUE(o.dealt);
        EXPECT_NE(std::find(s.slots.begin(), s.slots.end(), ShapeId::R1), s.slots.end())
            << "always a single square";
        EXPECT_EQ(s.items[0], 0);
    }
    const rules::Config cfg = TestConfig();
    // Only slot 1 is filled, so deleting it empties the last slot and must bring a new deal, just
    // as placing the last piece does.
    State s = WithPieces(cfg, rules::Board::Empty(10, 10), {ShapeId::None, ShapeId::H2, ShapeId::None});
    s.items = {0, 2};
    Outcome o = rules::Apply(s, cfg, Move::DeletePiece(1));
    ASSERT_TRUE(o.ok());
    EXPECT_TRUE(o.dealt) << "the last piece gone: three new ones";
    EXPECT_TRUE(std::none_of(s.slots.begin(), s.slots.end(), [](ShapeId p) { return p == ShapeId::None; }));
    EXPECT_EQ(s.items[1], 1);
}

TEST(RulesGameTest, GameOverReviveAndANewGame) {
    const rules::Config c = TestConfig();
    // The square completes the bottom row, yet neither R9 nor V5 fits what is left: game over.
    // One gap in every other row (the 2 x 2 in rows 4 and 5), and an empty top row: no line is full.
    std::vector<std::pair<int, int>> holes = {{4, 4}, {4, 5}, {5, 4}, {5, 5}, {0, 9}, {1, 0},
                                              {2, 2}, {3, 7}, {6, 1}, {7, 8}, {8, 3}};
    for (int col = 0; col < 10; ++col)
        holes.emplace_back(9, col);
    // Because row 9 is wholly free, no column can be full, and filling (0, 9) clears row 0 alone.
    State s = WithPieces(c, FullBut(10, 10, holes), {ShapeId::R9, ShapeId::V5, ShapeId::R1});
    Outcome o = rules::Apply(s, c, Move::Place(2, 0, 9));
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o.points, 1 + 10);
    // The end is judged on the board after the line is cleared and for the two pieces still held.
    // They also block a deal, which would come only with all slots empty.
    EXPECT_TRUE(o.gameOver);
    EXPECT_TRUE(s.over);
    EXPECT_FALSE(o.dealt);

    const State over = s;
    o = rules::Apply(s, c, Move::Revive());
    ASSERT_TRUE(o.ok());
    // The top row with the gap below it, and the cleared bottom row with the gap above it, each take
    // H5; the 2 x 2 takes R4; single gaps take nothing.
    EXPECT_EQ(s.slots, (Pieces{ShapeId::H5, ShapeId::R4, ShapeId::R1}));
    EXPECT_FALSE(s.over);
    EXPECT_EQ(s.score, over.score) << "the same game goes on";
    EXPECT_EQ(s.board, over.board);

    // Values that differ from those of a fresh state, so that the checks below can tell what is
    // kept from what is reset.
    s.level = 3;
    s.best = 500;
    o = rules::Apply(s, c, Move::NewGame());
    EXPECT_TRUE(s.board.IsEmpty());
    EXPECT_EQ(s.score, 0);
    EXPECT_EQ(s.best, 500);
    EXPECT_EQ(s.level, 3);
    // The sizes 20 and 40 put this start at 60. The total is set to it whatever it was before,
    // here 11.
    EXPECT_EQ(s.total, c.levels.StartScore(3)) << "progress inside the level is lost";
    EXPECT_TRUE(o.dealt);
    EXPECT_FALSE(s.over);
}

// A simple player: the first slot, the first place. Plays until the game is over or `moves` ran.
std::vector<std::string> Play(const rules::Config& c, uint64_t seed, int moves) {
    // Gets one entry per step, taken after that step, so its size equals moves. The state before
    // the first step is not recorded.
    std::vector<std::string> states;
    State s = rules::NewState(c, seed);
    rules::Apply(s, c, Move::NewGame());
    for (int i = 0; i < moves; ++i) {
        if (s.over) {
            rules::Apply(s, c, Move::NewGame());
        } else {
            // The break after a placement limits a step to one move. Without it the later slots
            // would be played in the same step and the pinned hash would change.
            for (int slot = 0; slot < 3; ++slot) {
                if (s.slots[static_cast<size_t>(slot)] == ShapeId::None) continue;
                if (auto at = rules::FindFit(s.board, rules::ShapeOf(s.slots[static_cast<size_t>(slot)]))) {
                    EXPECT_TRUE(rules::Apply(s, c, Move::Place(slot, at->row, at->col)).ok());
                    break;
                }
            }
        }
        states.push_back(rules::Serialize(s));
    }
    return states;
}

uint64_t Fnv1a(const std::vector<std::string>& parts) {
    // The strings are hashed as one run of bytes, so {"ab", "c"} and {"a", "bc"} give the same
    // value. The multiplication wraps modulo 2^64, which is well defined for unsigned types.
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const std::string& p : parts)
        for (unsigned char ch : p) {
            // The byte is read as unsigned: where char is signed, 0x80 would otherwise spread its
            // sign into the upper bits and the hash would depend on the platform. The xor has to
            // precede the multiplication.
            h ^= ch;
            h *= 0x100000001b3ULL;
        }
    return h;
}

TEST(RulesGameTest, TheSameSeedPlaysTheSameGameEverywhere) {
    const rules::Config c = TestConfig();
    const auto a = Play(c, 2024, 400);
    // Compares the state after every step, not only the last. The other seed must differ, or the
    // seed would have no effect.
    EXPECT_EQ(a, Play(c, 2024, 400));
    EXPECT_NE(a, Play(c, 2025, 400));
    // Pinned: a change of the generator, the random source or any rule shows here.
    EXPECT_EQ(Fnv1a(a), 0x748b297a3196a51bULL) << std::hex << Fnv1a(a);
    const auto last = rules::Deserialize(a.back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->score, 200);
}

TEST(RulesGameTest, StatesRoundTripThroughTheirBytes) {
    std::vector<State> states;
    // Covers unequal sides and both limits, from 1 x 1 up to 32 columns, as 33 are refused. The
    // seed rows * 100 + cols differs for each size.
    for (auto [rows, cols] : {std::pair{10, 10}, std::pair{8, 10}, std::pair{10, 8}, std::pair{3, 5},
                              std::pair{32, 32}, std::pair{1, 1}}) {
        const rules::Config c = TestConfig(rows, cols);
        for (const std::string& bytes : Play(c, static_cast<uint64_t>(rows * 100 + cols), 60)) {
            auto s = rules::Deserialize(bytes);
            ASSERT_TRUE(s) << rows << "x" << cols;
            EXPECT_EQ(rules::Serialize(*s), bytes);
            states.push_back(*s);
        }
    }
    // These values are set by hand, whereas the other states came out of Deserialize. A field that
    // Serialize dropped would already be at its default there and compare equal; here it shows.
    State extreme = states.front();
    extreme.score = extreme.best = extreme.total = std::numeric_limits<int32_t>::max();
    extreme.items = {std::numeric_limits<int32_t>::min(), -1};
    extreme.cashCents = std::numeric_limits<int64_t>::max();
    extreme.giftOpened = 0xffffffffu;
    extreme.over = true;
    states.push_back(extreme);
    for (const State& s : states)
        ASSERT_EQ(rules::Deserialize(rules::Serialize(s)), s);
    EXPECT_LE(rules::Serialize(states.front()).size(), 110u) << "a 10 x 10 state in about a hundred bytes";
}

TEST(RulesGameTest, BytesThatAreNoStateAreRefused) {
    const rules::Config c = TestConfig();
    State s = rules::NewState(c, 1);
    rules::Apply(s, c, Move::NewGame());
    const std::string good = rules::Serialize(s);
    // Returns a copy of the good bytes with one replaced, so that each case built with it has a
    // single fault and the right length.
    auto with = [&](size_t at, char v) {
        std::string b = good;
        b[at] = v;
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The offsets hold for the 10 x 10 board: three leading bytes, then two per row with the low
    // columns first, so the rows take bytes 3 to 22 and the first slot is byte 23. Bit 2 of a
    // row's second byte is column 8 + 2 = 10, one past the last.
    const Case cases[] = {
        {"empty", ""},
        {"another version", with(0, 2)},
        {"no rows", with(1, 0)},
        {"too many columns", with(2, 33)},
        {"a cell outside the board", with(4, static_cast<char>(0x04))},  // row 0's second byte: column 10
        {"a slot that is no shape", with(23, 20)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a byte too many", good + '\0'},
        {"an all-zero random state", good.substr(0, good.size() - 64) + std::string(64, '\0')},
    };
    for (const Case& k : cases)
        EXPECT_FALSE(rules::Deserialize(k.bytes)) << k.what;
    // Shows that the refusals above come from the changes and not from a bad starting string.
    EXPECT_TRUE(rules::Deserialize(good));
}

TEST(RulesGameTest, MovesInAFewBytes) {
    // The placement at row -1 would be refused by Apply, but its bytes must still carry the sign,
    // and column 31 is the last of the widest board.
    const Move moves[] = {Move::NewGame(),        Move::Deal(),         Move::Place(2, 9, 0),
                          Move::Place(0, -1, 31), Move::ChangePieces(), Move::DeletePiece(1),
                          Move::Revive()};
    for (const Move& m : moves) {
        const std::string b = rules::Serialize(m);
        EXPECT_LE(b.size(), 4u);
        const auto back =
            rules::DeserializeMove(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, m);
    }
    // Both arrays hold four bytes; the span lengths below decide how much is read. Kind 2 is a
    // placement, which needs all four, so three are too few.
    const uint8_t bad[][4] = {{9, 0, 0, 0}, {2, 0, 0, 0}};
    EXPECT_FALSE(rules::DeserializeMove(std::span(bad[0], 1))) << "no such kind";
    EXPECT_FALSE(rules::DeserializeMove(std::span(bad[1], 3))) << "a placement cut short";
    EXPECT_FALSE(rules::DeserializeMove(std::span(bad[1], 0)));
}

TEST(RulesGameTest, StepLeavesTheGivenStateAlone) {
    const rules::Config c = TestConfig();
    State s = rules::NewState(c, 4);
    rules::Apply(s, c, Move::NewGame());
    const State before = s;
    auto [next, o] = rules::Step(s, c, Move::Deal());
    EXPECT_EQ(s, before);
    // A deal may draw the same three shapes again, so comparing the slots alone would not prove
    // that the new state moved on.
    EXPECT_NE(next.pieces, before.pieces);
    EXPECT_TRUE(o.dealt);
}

}  // namespace
