#pragma once
// Players of the rules core: they pick the next placement for a state's pieces. They see nothing but
// the core, so the simulator, the game's built-in player and the hint can all use them.
//
// Tiers, cheapest first:
//   random     a uniformly drawn legal placement (its own seeded stream, so games repeat)
//   greedy     the single placement whose board after the move (lines cleared) evaluates best
//   search     the best order and placements of all the pieces still in the slots: a beam over the
//              placements of one piece after another, the widest beam that fits the node budget
//   lookahead  search, then for the best few plans the mean over sampled next deals of a smaller
//              search on the board the plan leaves
// Budgets count nodes (boards evaluated), never time, so a game plays the same on every machine.
//
// The evaluation of a board (Evaluate) is documented beside its weights in Bot.cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "rules/Game.h"

namespace bots {

enum class Tier { Random, Greedy, Search, Lookahead };

std::optional<Tier> ParseTier(std::string_view name);
std::string_view TierName(Tier tier);

struct Budget {
    int64_t nodes = 0;  // per move; 0 = the tier's default
};

// The default node budget of a tier (per move).
int64_t DefaultNodes(Tier tier);

class Bot {
  public:
    virtual ~Bot() = default;
    // A placement for one of the state's pieces (Move::Place), or none when no piece fits.
    virtual std::optional<rules::Move> Next(const rules::State& state, const rules::Config& config) = 0;
    // Boards evaluated so far.
    int64_t Nodes() const { return _nodes; }

  protected:
    int64_t _nodes = 0;
};

std::unique_ptr<Bot> MakeBot(Tier tier, uint64_t seed, Budget budget = {});

// How good a board is to go on from (higher is better); the points of the move are not in it.
double Evaluate(const rules::Board& board);

}  // namespace bots
