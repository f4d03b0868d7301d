/*
 * Holds the bot tiers to the rules and checks the board evaluation. With() sets up a state from a
 * board and three slots, and Boards() names a set of such states. The tests ask a bot for its next
 * move and pass it to rules::Apply(), so the rules decide whether a move is legal and how many
 * lines it clears.
 */
#include "bots/Bot.h"

#include <gtest/gtest.h>

#include "../rules/RulesTestSupport.h"
#include "rules/Rules.h"
#include "sim/SimConfig.h"

namespace {

using bots::Tier;
using rules::ShapeId;
using rulestest::Drawn;

constexpr Tier kTiers[] = {Tier::Random, Tier::Greedy, Tier::Search, Tier::Lookahead};

// The value of over from NewState() belongs to another board and other pieces, so it is worked out
// again after both are replaced. A stale one could end the play loop at once or ask for a move
// that does not exist.
rules::State With(const rules::Board& board, rules::Pieces slots) {
    rules::State s = rules::NewState(sim::ReferenceConfig(), 7);
    s.board = board;
    s.slots = slots;
    s.over = !rules::AnyPieceFits(s);
    return s;
}

struct BoardCase {
    const char* name;
    rules::State state;
};

// The order is relied on: the test for the waiting clear takes entry 3 by its index.
std::vector<BoardCase> Boards() {
    return {
        {"empty", With(rules::Board::Empty(10, 10), {ShapeId::R9, ShapeId::H5, ShapeId::L5LU})},
        {"one_slot_left", With(rules::Board::Empty(10, 10), {ShapeId::None, ShapeId::V5, ShapeId::None})},
        {"only_the_square_fits",
         With(rulestest::FullBut(10, 10, {{4, 4}}), {ShapeId::R1, ShapeId::R9, ShapeId::H2})},
        {"a_clear_waits", With(Drawn({"XXXXXXXXX.", "XXXXXXXXX.", "..........", "..........", "..........",
                                      "..........", "..........", "..........", "..........", ".........."}),
                               {ShapeId::V2, ShapeId::V2, ShapeId::R4})},
        {"ragged", With(Drawn({"X.X.X.X.X.", ".X.X.X.X.X", "XX..XX..XX", "..XX..XX..", "X..X..X..X",
                               "XXX...XXX.", "...XXX...X", "X.X.X.X.X.", "XXXX..XXXX", ".........."}),
                        {ShapeId::H3, ShapeId::L3RB, ShapeId::V4})},
        {"nine_by_nine", With(rules::Board::Empty(9, 9), {ShapeId::R9, ShapeId::R9, ShapeId::H5})},
        {"eight_by_twelve", With(rulestest::FullBut(8, 12, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {7, 11}}),
                                 {ShapeId::R4, ShapeId::H2, ShapeId::R9})},
    };
}

// Every tier, on every board, makes a move the rules accept, and plays each slot once.
TEST(BotTest, EveryTierPlaysOnlyLegalMovesOnEveryBoard) {
    for (const BoardCase& c : Boards()) {
        for (Tier tier : kTiers) {
            SCOPED_TRACE(std::string(c.name) + " / " + std::string(bots::TierName(tier)));
            rules::Config config = sim::ReferenceConfig();
            // No single size matches all the boards (10 x 10, 9 x 9, 8 x 12), so the size comes
            // from the board itself.
            config.rows = c.state.board.rows;
            config.cols = c.state.board.cols;
            rules::State s = c.state;
            auto bot = bots::MakeBot(tier, 3, {2000});
            int placed = 0;
            while (!s.over && placed < 3 && std::count(s.slots.begin(), s.slots.end(), ShapeId::None) < 3) {
                // Copied because Apply() changes s. A spent slot is None here, so choosing it
                // again fails the check below.
                const rules::Pieces before = s.slots;
                auto move = bot->Next(s, config);
                ASSERT_TRUE(move.has_value());
                ASSERT_EQ(move->kind, rules::Move::Kind::Place);
                ASSERT_NE(before[static_cast<size_t>(move->slot)], ShapeId::None);
                const rules::Outcome o = rules::Apply(s, config, *move);
                ASSERT_TRUE(o.ok()) << "refused: " << static_cast<int>(o.refused);
                ++placed;
                if (o.dealt) break;  // the next deal is another test's business
            }
            // Each board starts with at least one piece that fits, so a bot that places nothing
            // has failed.
            EXPECT_GE(placed, 1);
        }
    }
}

TEST(BotTest, NoTierFindsAMoveWhereNoPieceFits) {
    const rules::State s =
        With(rulestest::FullBut(10, 10, {{0, 0}, {5, 5}}), {ShapeId::H2, ShapeId::R4, ShapeId::V3});
    // The two free cells do not touch, and none of the three pieces fits into a single cell.
    ASSERT_TRUE(s.over);
    for (Tier tier : kTiers)
        EXPECT_FALSE(bots::MakeBot(tier, 1)->Next(s, sim::ReferenceConfig())) << bots::TierName(tier);
}

// The greedy player takes the clear: two vertical pairs finish the two top rows at the right.
TEST(BotTest, GreedyAndSearchTakeTheClearThatIsThere) {
    // Entry 3 has its two top rows full except for column 9, so one V2 there completes both and
    // the first move alone must clear 2 lines.
    const BoardCase c = Boards()[3];
    for (Tier tier : {Tier::Greedy, Tier::Search}) {
        rules::State s = c.state;
        auto move = bots::MakeBot(tier, 1)->Next(s, sim::ReferenceConfig());
        ASSERT_TRUE(move);
        const rules::Outcome o = rules::Apply(s, sim::ReferenceConfig(), *move);
        EXPECT_EQ(o.lines.Count(), 2) << bots::TierName(tier);
    }
}

// What the evaluation promises: room for the big pieces, no isolated holes, a tidy surface.
TEST(BotTest, TheEvaluationPrefersRoomForTheBigPiecesAndNoHoles) {
    const auto open = Drawn({"XXXXX.....", "XXXXX.....", "XXXXX.....", "XXXXX.....", "XXXXX.....",
                             "XXXXX.....", "XXXXX.....", "XXXXX.....", "XXXXX.....", "XXXXX....."});
    // Empty cells scattered so that no 3 x 3 square and no straight of five fits.
    const auto scattered = Drawn({"XX.XX.XX.X", ".XX.XX.XX.", "X.XX.XX.XX", "XX.XX.XX.X", ".XX.XX.XX.",
                                  "X.XX.XX.XX", "XX.XX.XX.X", ".XX.XX.XX.", "X.XX.XX.XX", "XXXXXXXXXX"});
    EXPECT_GT(bots::Evaluate(open), bots::Evaluate(scattered));
    // Starting from 50 filled cells, withHole has 49 and filled has 51, so the fuller board must
    // still score higher. The cell at row 5, column 0 is closed in by three filled neighbours and
    // the edge.
    auto withHole = open;
    withHole.Set(5, 0, false);  // an empty cell walled in on four sides
    auto filled = open;
    filled.Set(5, 5, true);  // the same count, the cell placed where it leaves no hole
    EXPECT_GT(bots::Evaluate(filled), bots::Evaluate(withHole));
}

TEST(BotTest, TierNamesRoundTrip) {
    for (Tier tier : kTiers)
        EXPECT_EQ(bots::ParseTier(bots::TierName(tier)), tier);
    // An unknown name gives an empty result rather than some default tier.
    EXPECT_FALSE(bots::ParseTier("perfect"));
}

}  // namespace
