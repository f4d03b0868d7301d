#include "bots/Bot.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

#ifndef __has_feature
#define __has_feature(x) 0
#endif

#include "rules/Generator.h"
#include "rules/Random.h"
#include "rules/Shape.h"

namespace bots {

using rules::Board;
using rules::Config;
using rules::Move;
using rules::Shape;
using rules::ShapeId;
using rules::State;

// [SECTION] Evaluation
//
// A board is worth what it leaves room for. With walls counted as filled:
//   + kEmpty       per empty cell
//   - kTransition  per change between filled and empty along a row or a column (a ragged board
//                  leaves odd gaps that only small pieces fill)
//   - kHole        per empty cell whose four neighbours are all filled (only the single square fits)
//   - kNo3x3       when the 3 x 3 square fits nowhere, and kNoLine5 for each of the 1 x 5 and 5 x 1
//                  straights that fits nowhere: the big pieces end most games
// Searches add kPoints per point the moves scored.
namespace {
constexpr double kEmpty = 1.0;
constexpr double kTransition = 1.6;
constexpr double kHole = 5.0;
constexpr double kNo3x3 = 20.0;
constexpr double kNoLine5 = 10.0;
constexpr double kPoints = 0.15;
constexpr double kDead = -1e6;  // a plan that leaves a piece unplaced
}  // namespace

// Counting bits is most of the work: where the processor has an instruction for it, use it (picked at
// load time, so the program still runs on any x86-64).
#if defined(__x86_64__) && defined(__gnu_linux__) && !defined(__SANITIZE_ADDRESS__) && \
    !__has_feature(address_sanitizer)
#define BP_BOTS_FAST_BITS __attribute__((target_clones("popcnt", "default")))
#else
#define BP_BOTS_FAST_BITS
#endif

BP_BOTS_FAST_BITS double Evaluate(const Board& b) {
    const int rows = b.rows, cols = b.cols;
    const uint64_t full = b.FullRow();
    const uint64_t span = (uint64_t{1} << (cols + 1)) - 1;
    int empty = 0, transitions = 0, holes = 0;
    bool fits3x3 = false, fitsH5 = false, fitsV5 = false;
    uint64_t prev = full;  // the floor
    uint64_t h3prev1 = 0, h3prev2 = 0;
    uint64_t v5run[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < rows; ++i) {
        const uint64_t row = b.bits[static_cast<size_t>(i)];
        const uint64_t free = ~row & full;
        empty += std::popcount(free);
        const uint64_t walled = (row << 1) | 1 | (uint64_t{1} << (cols + 1));
        transitions += std::popcount((walled ^ (walled >> 1)) & span);
        transitions += std::popcount((row ^ prev) & full);
        const uint64_t up = i + 1 < rows ? b.bits[static_cast<size_t>(i + 1)] : full;
        const uint64_t sides = ((row << 1) | 1) & ((row >> 1) | (uint64_t{1} << (cols - 1)));
        holes += std::popcount(free & sides & up & prev);
        const uint64_t h3 = free & (free >> 1) & (free >> 2);
        fits3x3 = fits3x3 || (h3 & h3prev1 & h3prev2) != 0;
        h3prev2 = h3prev1;
        h3prev1 = h3;
        fitsH5 = fitsH5 || (h3 & (free >> 3) & (free >> 4)) != 0;
        v5run[i % 5] = free;
        if (i >= 4) fitsV5 = fitsV5 || (v5run[0] & v5run[1] & v5run[2] & v5run[3] & v5run[4]) != 0;
        prev = row;
    }
    transitions += std::popcount(~prev & full);  // the ceiling
    double value = kEmpty * empty - kTransition * transitions - kHole * holes;
    if (!fits3x3) value -= kNo3x3;
    if (!fitsH5) value -= kNoLine5;
    if (!fitsV5) value -= kNoLine5;
    return value;
}

// [SECTION] Placements

namespace {

// Calls f(row, col) for every place the shape fits, bottom row first, left to right.
template <class F>
void ForEachFit(const Board& b, const Shape& s, F&& f) {
    if (s.height > b.rows || s.width > b.cols) return;
    const uint32_t columns = (uint32_t{1} << (b.cols - s.width + 1)) - 1;
    for (int r = 0; r + s.height <= b.rows; ++r) {
        uint32_t blocked = 0;
        for (int k = 0; k < s.height; ++k) {
            const uint32_t line = b.bits[static_cast<size_t>(r + k)];
            uint32_t cells = s.rows[static_cast<size_t>(k)];
            while (cells) {
                const int j = std::countr_zero(cells);
                blocked |= line >> j;
                cells &= cells - 1;
            }
        }
        uint32_t open = ~blocked & columns;
        while (open) {
            f(r, std::countr_zero(open));
            open &= open - 1;
        }
    }
}

// Places (the caller knows it fits) and clears; returns the points.
int PlaceAndClear(Board& b, const Shape& s, int r, int c, const Config& config) {
    for (int k = 0; k < s.height; ++k)
        b.bits[static_cast<size_t>(r + k)] |= s.rows[static_cast<size_t>(k)] << c;
    const uint32_t full = b.FullRow();
    uint32_t columns = full, rowMask = 0;
    for (int i = 0; i < b.rows; ++i) {
        const uint32_t row = b.bits[static_cast<size_t>(i)];
        columns &= row;
        if (row == full) rowMask |= uint32_t{1} << i;
    }
    const int lines = std::popcount(rowMask) + std::popcount(columns);
    if (lines > 0) {
        for (int i = 0; i < b.rows; ++i) {
            uint32_t& row = b.bits[static_cast<size_t>(i)];
            row = (rowMask >> i & 1) ? 0 : row & ~columns;
        }
    }
    return s.count + config.LineBonus(lines);
}

// The slots a plan may start with: a shape held twice is tried once, from its first slot.
uint8_t DistinctSlots(const rules::Pieces& slots, uint8_t usable) {
    uint8_t out = 0;
    for (int i = 0; i < 3; ++i) {
        if (!(usable >> i & 1)) continue;
        bool repeat = false;
        for (int j = 0; j < i; ++j)
            repeat =
                repeat || ((out >> j & 1) && slots[static_cast<size_t>(j)] == slots[static_cast<size_t>(i)]);
        if (!repeat) out |= uint8_t(1u << i);
    }
    return out;
}

uint8_t HeldSlots(const rules::Pieces& slots) {
    uint8_t m = 0;
    for (int i = 0; i < 3; ++i)
        if (slots[static_cast<size_t>(i)] != ShapeId::None) m |= uint8_t(1u << i);
    return m;
}

// One partial plan of the beam.
struct Node {
    Board board;
    uint8_t left = 0;  // slots still to place
    int32_t points = 0;
    double value = 0;
    std::array<Move, 3> path{};
    int depth = 0;
    int order = 0;  // generation order: ties go to the earlier node
};

bool Better(const Node& a, const Node& b) {
    return a.value != b.value ? a.value > b.value : a.order < b.order;
}

struct Plan {
    bool found = false;
    Node best;
};

// The beam search over the placements of every held piece. `budget` counts boards evaluated;
// `keep` > 0 also returns up to that many of the best complete plans.
Plan Search(const State& state, const Config& config, int64_t budget, int64_t& nodes,
            std::vector<Node>* keep = nullptr, size_t keepCount = 0) {
    std::vector<Node> beam(1);
    beam[0].board = state.board;
    beam[0].left = HeldSlots(state.slots);
    const int pieces = std::popcount(beam[0].left);
    std::vector<Node> next, done;
    int order = 0;
    int64_t spent = 0;
    size_t width = 1;
    for (int depth = 0; depth < pieces && !beam.empty(); ++depth) {
        next.clear();
        for (const Node& n : beam) {
            const uint8_t tries = DistinctSlots(state.slots, n.left);
            bool any = false;
            for (int slot = 0; slot < 3; ++slot) {
                if (!(tries >> slot & 1)) continue;
                const Shape& s = rules::ShapeOf(state.slots[static_cast<size_t>(slot)]);
                ForEachFit(n.board, s, [&](int r, int c) {
                    Node child = n;
                    child.points += PlaceAndClear(child.board, s, r, c, config);
                    child.left = uint8_t(n.left & ~(1u << slot));
                    child.path[static_cast<size_t>(depth)] = Move::Place(slot, r, c);
                    child.depth = depth + 1;
                    child.value = Evaluate(child.board) + kPoints * child.points;
                    child.order = order++;
                    next.push_back(child);
                    any = true;
                });
            }
            if (!any && depth > 0) {
                Node dead = n;
                dead.value += kDead * std::popcount(n.left);
                done.push_back(dead);
            }
        }
        spent += static_cast<int64_t>(next.size());
        if (next.empty()) {
            if (depth > 0) beam.clear();  // every plan of the beam died here (they are in `done`)
            break;
        }
        // The widest beam whose children still fit the budget, judged by this depth's fan-out.
        const int remaining = pieces - depth - 1;
        if (remaining > 0) {
            const double perNode = static_cast<double>(next.size()) / static_cast<double>(beam.size()) *
                                   remaining / (remaining + 1);
            const double room = static_cast<double>(std::max<int64_t>(budget - spent, 0));
            width = static_cast<size_t>(std::clamp(room / std::max(perNode, 1.0) / remaining, 1.0, 4096.0));
        } else {
            width = std::max<size_t>(keepCount, 1);
        }
        if (next.size() > width) {
            std::partial_sort(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(width), next.end(),
                              Better);
            next.resize(width);
        } else {
            std::sort(next.begin(), next.end(), Better);
        }
        beam.swap(next);
        if (remaining == 0) break;
    }
    nodes += spent;
    Plan plan;
    for (const Node& n : beam) {
        if (n.depth == 0) continue;
        if (!plan.found || Better(n, plan.best)) plan = {true, n};
    }
    for (const Node& n : done)
        if (!plan.found || Better(n, plan.best)) plan = {true, n};
    if (keep) {
        *keep = beam;
        keep->insert(keep->end(), done.begin(), done.end());
        std::sort(keep->begin(), keep->end(), Better);
        if (keep->size() > keepCount) keep->resize(keepCount);
    }
    return plan;
}

// [SECTION] Tiers

class RandomBot final : public Bot {
  public:
    explicit RandomBot(uint64_t seed) : _random(seed) {}
    std::optional<Move> Next(const State& state, const Config&) override {
        _moves.clear();
        for (int slot = 0; slot < 3; ++slot) {
            const ShapeId id = state.slots[static_cast<size_t>(slot)];
            if (id == ShapeId::None) continue;
            ForEachFit(state.board, rules::ShapeOf(id),
                       [&](int r, int c) { _moves.push_back(Move::Place(slot, r, c)); });
        }
        _nodes += static_cast<int64_t>(_moves.size());
        if (_moves.empty()) return std::nullopt;
        return _moves[static_cast<size_t>(_random.Below(_moves.size()))];
    }

  private:
    rules::Random _random;
    std::vector<Move> _moves;
};

class GreedyBot final : public Bot {
  public:
    std::optional<Move> Next(const State& state, const Config& config) override {
        std::optional<Move> best;
        double bestValue = -std::numeric_limits<double>::infinity();
        const uint8_t tries = DistinctSlots(state.slots, HeldSlots(state.slots));
        for (int slot = 0; slot < 3; ++slot) {
            if (!(tries >> slot & 1)) continue;
            const Shape& s = rules::ShapeOf(state.slots[static_cast<size_t>(slot)]);
            ForEachFit(state.board, s, [&](int r, int c) {
                Board b = state.board;
                const int points = PlaceAndClear(b, s, r, c, config);
                const double v = Evaluate(b) + kPoints * points;
                ++_nodes;
                if (v > bestValue) {
                    bestValue = v;
                    best = Move::Place(slot, r, c);
                }
            });
        }
        return best;
    }
};

// Plans every held piece at once and plays the plan out while the board is the one it expected.
class PlanningBot : public Bot {
  public:
    explicit PlanningBot(int64_t nodesPerMove) : _perMove(nodesPerMove) {}

    std::optional<Move> Next(const State& state, const Config& config) override {
        if (_step < _length && state.board == _expect[_step].board && state.slots == _expect[_step].slots)
            return _path[_step++];
        const Node* plan = MakePlan(state, config);
        if (!plan) return std::nullopt;
        // The boards the plan leaves, to know it is still being followed.
        _length = static_cast<size_t>(plan->depth);
        _path = plan->path;
        State s = state;
        for (size_t i = 0; i < _length; ++i) {
            _expect[i] = {s.board, s.slots};
            const Move& m = _path[i];
            PlaceAndClear(s.board, rules::ShapeOf(s.slots[static_cast<size_t>(m.slot)]), m.row, m.col,
                          config);
            s.slots[static_cast<size_t>(m.slot)] = ShapeId::None;
        }
        _step = 1;
        return _path[0];
    }

  protected:
    virtual const Node* MakePlan(const State& state, const Config& config) = 0;
    int64_t PlanBudget(const State& state) const {
        return _perMove * std::max(1, std::popcount(HeldSlots(state.slots)));
    }

    int64_t _perMove;
    Node _chosen;

  private:
    struct Expect {
        Board board;
        rules::Pieces slots{};
    };
    std::array<Move, 3> _path{};
    std::array<Expect, 3> _expect{};
    size_t _length = 0, _step = 0;
};

class SearchBot final : public PlanningBot {
  public:
    using PlanningBot::PlanningBot;

  protected:
    const Node* MakePlan(const State& state, const Config& config) override {
        Plan p = Search(state, config, PlanBudget(state), _nodes);
        if (!p.found) return nullptr;
        _chosen = p.best;
        return &_chosen;
    }
};

class LookaheadBot final : public PlanningBot {
  public:
    LookaheadBot(uint64_t seed, int64_t nodesPerMove) : PlanningBot(nodesPerMove), _random(seed) {}

  protected:
    static constexpr size_t kCandidates = 3;
    static constexpr int kSamples = 4;

    const Node* MakePlan(const State& state, const Config& config) override {
        const int64_t budget = PlanBudget(state);
        // Half the budget finds the candidates, the rest weighs them against the next deals.
        Plan p = Search(state, config, budget / 2, _nodes, &_candidates, kCandidates);
        if (!p.found) return nullptr;
        _chosen = p.best;
        if (_candidates.size() < 2 || _chosen.left != 0) return &_chosen;
        const int64_t each =
            std::max<int64_t>(budget / 2 / static_cast<int64_t>(_candidates.size() * kSamples), 1);
        double bestValue = -std::numeric_limits<double>::infinity();
        for (const Node& c : _candidates) {
            if (c.left != 0) continue;  // it dies before the deal
            State after = state;
            after.board = c.board;
            after.score = state.score + c.points;
            double sum = 0;
            for (int k = 0; k < kSamples; ++k) {
                after.slots = rules::Deal(after.board, config.weights, after.score, config.refill, _random);
                Plan q = Search(after, config, each, _nodes);
                sum += q.found ? q.best.value : kDead * 3;
            }
            const double v = sum / kSamples + kPoints * c.points;
            if (v > bestValue) {
                bestValue = v;
                _chosen = c;
            }
        }
        return &_chosen;
    }

  private:
    rules::Random _random;
    std::vector<Node> _candidates;
};

}  // namespace

std::optional<Tier> ParseTier(std::string_view name) {
    if (name == "random") return Tier::Random;
    if (name == "greedy") return Tier::Greedy;
    if (name == "search") return Tier::Search;
    if (name == "lookahead") return Tier::Lookahead;
    return std::nullopt;
}

std::string_view TierName(Tier tier) {
    switch (tier) {
        case Tier::Random:
            return "random";
        case Tier::Greedy:
            return "greedy";
        case Tier::Search:
            return "search";
        case Tier::Lookahead:
            return "lookahead";
    }
    return "?";
}

int64_t DefaultNodes(Tier tier) {
    switch (tier) {
        case Tier::Search:
            return 6000;
        case Tier::Lookahead:
            return 12000;
        default:
            return 0;  // one depth: every placement of every piece
    }
}

std::unique_ptr<Bot> MakeBot(Tier tier, uint64_t seed, Budget budget) {
    const int64_t nodes = budget.nodes > 0 ? budget.nodes : DefaultNodes(tier);
    switch (tier) {
        case Tier::Random:
            return std::make_unique<RandomBot>(seed);
        case Tier::Greedy:
            return std::make_unique<GreedyBot>();
        case Tier::Search:
            return std::make_unique<SearchBot>(nodes);
        case Tier::Lookahead:
            return std::make_unique<LookaheadBot>(seed, nodes);
    }
    return nullptr;
}

}  // namespace bots
