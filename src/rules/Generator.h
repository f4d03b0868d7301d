#pragma once
// The piece generator: shapes drawn by weights that depend on the game score, the refill that deals
// until a piece fits, and the revive set fitted to the board's holes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "rules/Board.h"
#include "rules/Random.h"
#include "rules/Shape.h"

namespace rules {

// One shape's weights: pairs {weight, score bound} in ascending order of bound. A pair's weight of
// -1 means the last pair's weight.
struct WeightRow {
    ShapeId shape = ShapeId::R1;
    std::vector<std::array<int32_t, 2>> pairs;
    bool operator==(const WeightRow&) const = default;
};

// Every drawable shape's weight at one score, in row order (at most one entry per shape), and what
// was skipped on the way, as masks of shape values.
struct WeightMap {
    struct Entry {
        ShapeId shape;
        int32_t weight;
    };
    std::array<Entry, kShapeCount> entries{};
    int size = 0;
    int noShape = 0;        // rows that name no shape
    uint32_t noPairs = 0;   // rows without pairs
    uint32_t repeated = 0;  // a second row for the shape
    uint32_t negative = 0;  // a negative weight, counted as 0
};

// One weight row as the rules read it: a shape value and its {weight, bound} pairs.
struct WeightRowView {
    int64_t shape;
    std::span<const std::array<int32_t, 2>> pairs;
};

// The first pair whose bound is at or above the score gives the weight, the last pair's beyond every
// bound. Rows that name no shape, have no pairs or repeat a shape are skipped; a negative weight
// counts as 0. `view(row)` reads any row type as a WeightRowView.
template <class Rows, class View>
WeightMap WeightsAt(const Rows& rows, int score, View view) {
    WeightMap map;
    uint32_t seen = 0;  // shape values are single bits
    for (const auto& r : rows) {
        const WeightRowView row = view(r);
        if (!IsShape(row.shape)) {
            ++map.noShape;
            continue;
        }
        const auto bit = static_cast<uint32_t>(row.shape);
        if (row.pairs.empty()) {
            map.noPairs |= bit;
            continue;
        }
        if (seen & bit) {
            map.repeated |= bit;
            continue;
        }
        seen |= bit;
        const int32_t last = row.pairs.back()[0];
        int32_t weight = last;
        for (const auto& [w, bound] : row.pairs) {
            if (bound >= score) {
                weight = w == -1 ? last : w;
                break;
            }
        }
        if (weight < 0) {
            map.negative |= bit;
            weight = 0;
        }
        map.entries[static_cast<size_t>(map.size++)] = {static_cast<ShapeId>(row.shape), weight};
    }
    return map;
}
WeightMap WeightsAt(const std::vector<WeightRow>& rows, int score);
// One weighted draw; R1 when no weight is above 0.
ShapeId Draw(const WeightMap& weights, Random& random);
using Pieces = std::array<ShapeId, 3>;  // the three slots; ShapeId::None = empty

// Three independent draws at one score.
Pieces DrawThree(const std::vector<WeightRow>& rows, int score, Random& random);

// The refill. With the guarantee, three are drawn again (up to `attempts` times) until one fits the
// board, and a board none of them fits gets the revive set; without it, one draw of three.
struct RefillRule {
    bool guarantee = true;
    int attempts = 200;
    bool operator==(const RefillRule&) const = default;
};
Pieces Deal(const Board& board, const std::vector<WeightRow>& rows, int score, const RefillRule& refill,
            Random& random);
// The same from the weights at the score.
Pieces Deal(const Board& board, const WeightMap& weights, const RefillRule& refill, Random& random);

// The revive set: per board row from the top, the first empty cell not yet visited starts a region
// (4-connected empty cells); its bounding box gets the largest shape (by id) that fits it, not
// counting the place at the box's top-left row 0 / column 0. Largest first, repeats dropped, R1 after.
Pieces FitHoles(const Board& board);
// The same where `empty` marks the empty cells apart from `occupied` (a grid with other values: they
// are neither part of a hole nor in a shape's way).
Pieces FitHoles(const Board& occupied, const Board& empty);

}  // namespace rules
