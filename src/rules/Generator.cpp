/*
 * Turns a score into shape weights, draws sets of three by them and, when no drawn set fits,
 * builds one from the board's holes. Deal takes one WeightMap and redraws whole sets from it until
 * a piece fits or the attempts run out, then hands over to FitHoles. Drawing advances the caller's
 * random stream; FitHoles uses none, so its result depends on the grid alone.
 */
#include "rules/Generator.h"

#include <algorithm>

namespace rules {

WeightMap WeightsAt(const std::vector<WeightRow>& rows, int score) {
    return WeightsAt(rows, score, [](const WeightRow& r) {
        return WeightRowView{static_cast<int64_t>(r.shape), r.pairs};
    });
}

ShapeId Draw(const WeightMap& weights, Random& random) {
    const int i = DrawWeighted(
        std::span(weights.entries.data(), static_cast<size_t>(weights.size)),
        [](const WeightMap::Entry& e) { return e.weight; }, random);
    // Without a positive weight DrawWeighted returns -1 before it touches the stream, so this R1
    // uses up no random number.
    return i < 0 ? ShapeId::R1 : weights.entries[static_cast<size_t>(i)].shape;
}

Pieces DrawThree(const std::vector<WeightRow>& rows, int score, Random& random) {
    const WeightMap map = WeightsAt(rows, score);
    Pieces out{};
    for (ShapeId& p : out)
        p = Draw(map, random);
    return out;
}

Pieces Deal(const Board& board, const std::vector<WeightRow>& rows, int score, const RefillRule& refill,
            Random& random) {
    return Deal(board, WeightsAt(rows, score), refill, random);
}

Pieces Deal(const Board& board, const WeightMap& map, const RefillRule& refill, Random& random) {
    // A count of 0 or less still gives one attempt. Without the guarantee `fits` starts true, so
    // the first set is returned without a look at the board.
    const int attempts = refill.guarantee ? std::max(1, refill.attempts) : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Pieces out{};
        bool fits = !refill.guarantee;
        for (ShapeId& p : out) {
            // The draw goes on after a piece has fitted; only the board test is short-circuited,
            // so a returned set has all three slots drawn.
            p = Draw(map, random);
            fits = fits || FitsAnywhere(board, ShapeOf(p));
        }
        if (fits) return out;
    }
    return FitHoles(board);
}

Pieces FitHoles(const Board& board) {
    Board empty = board;
    // The mask keeps bits past the last column clear: with 4 columns, 0101 becomes 1010 and no
    // higher bit is set.
    for (int r = 0; r < board.rows; ++r)
        empty.bits[static_cast<size_t>(r)] = ~board.bits[static_cast<size_t>(r)] & board.FullRow();
    return FitHoles(board, empty);
}

namespace {
// Table indices in descending order of shape value: the first shape that fits is the largest.
constexpr std::array<int, kShapeCount> kByValueDescending = [] {
    std::array<int, kShapeCount> order{};
    for (int i = 0; i < kShapeCount; ++i)
        order[static_cast<size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [](int a, int b) {
        return kShapes[static_cast<size_t>(a)].id > kShapes[static_cast<size_t>(b)].id;
    });
    return order;
}();

// The 4-connected region of `cells` around (r, c), as bit rows, with its bounding box.
struct Region {
    std::array<uint32_t, kMaxSide> bits{};
    int minRow, maxRow, minCol, maxCol;
};

// Depth-first fill from (r0, c0), which must be a set cell, as it is not tested here. A cell is
// marked when it is pushed, so it enters the stack at most once and kMaxSide * kMaxSide places are
// enough.
Region Fill(const Board& cells, int r0, int c0) {
    Region g{{}, r0, r0, c0, c0};
    std::array<std::array<uint8_t, 2>, kMaxSide * kMaxSide> stack;
    int top = 0;
    stack[static_cast<size_t>(top++)] = {static_cast<uint8_t>(r0), static_cast<uint8_t>(c0)};
    g.bits[static_cast<size_t>(r0)] |= uint32_t{1} << c0;
    while (top > 0) {
        const auto [r, c] = stack[static_cast<size_t>(--top)];
        g.minRow = std::min<int>(g.minRow, r);
        g.maxRow = std::max<int>(g.maxRow, r);
        g.minCol = std::min<int>(g.minCol, c);
        g.maxCol = std::max<int>(g.maxCol, c);
        const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (const auto& [nr, nc] : next) {
            if (nr < 0 || nc < 0 || nr >= cells.rows || nc >= cells.cols) continue;
            const uint32_t bit = uint32_t{1} << nc;
            if (!(cells.bits[static_cast<size_t>(nr)] & bit) || (g.bits[static_cast<size_t>(nr)] & bit))
                continue;
            g.bits[static_cast<size_t>(nr)] |= bit;
            stack[static_cast<size_t>(top++)] = {static_cast<uint8_t>(nr), static_cast<uint8_t>(nc)};
        }
    }
    return g;
}
}  // namespace

Pieces FitHoles(const Board& occupied, const Board& empty) {
    const uint32_t full = occupied.FullRow();
    std::array<uint32_t, kMaxSide> visited{};
    std::array<int32_t, kMaxSide> found{};
    int nfound = 0;
    for (int r = occupied.rows - 1; r >= 0; --r) {
        const uint32_t zero = empty.bits[static_cast<size_t>(r)] & full;
        if (zero == full) continue;  // an entirely empty row
        // Only the lowest unvisited column starts a region, so a row adds at most one shape to
        // `found`. With zero = 10110 and visited = 00110, start is 10000 and the fill begins at
        // column 4.
        const uint32_t start = zero & ~visited[static_cast<size_t>(r)];
        if (!start) continue;
        const Region g = Fill(empty, r, std::countr_zero(start));
        for (int i = 0; i < occupied.rows; ++i)
            visited[static_cast<size_t>(i)] |= g.bits[static_cast<size_t>(i)];
        // The box keeps everything in it: occupied cells and the empty cells of other regions.
        const int h = g.maxRow - g.minRow + 1, w = g.maxCol - g.minCol + 1;
        std::array<uint32_t, kMaxSide> box{};
        // Shifting a 32-bit value by 32 is undefined, so a box of that width gets its mask
        // directly; w = 3 gives 111.
        const uint32_t mask = w >= 32 ? ~uint32_t{0} : (uint32_t{1} << w) - 1;
        for (int i = 0; i < h; ++i)
            box[static_cast<size_t>(i)] =
                (occupied.bits[static_cast<size_t>(g.minRow + i)] >> g.minCol) & mask;
        for (int s : kByValueDescending) {
            const Shape& shape = kShapes[static_cast<size_t>(s)];
            // Skipping the place whose top row is the box's row 0 at column 0: a one-row hole never
            // gets the shape that fills it exactly.
            const Pos skip{0 - (shape.height - 1), 0};
            if (FindFit(box.data(), h, w, shape.rows.data(), shape.height, shape.width, skip)) {
                found[static_cast<size_t>(nfound++)] = static_cast<int32_t>(shape.id);
                break;
            }
        }
    }
    // unique drops only neighbouring repeats, hence the sort first: {4, 64, 4} becomes {64, 4, 4},
    // then {64, 4}, and the third slot stays R1.
    std::sort(found.begin(), found.begin() + nfound, std::greater<>());
    const auto end = std::unique(found.begin(), found.begin() + nfound);
    Pieces out{ShapeId::R1, ShapeId::R1, ShapeId::R1};
    for (int i = 0; i < 3 && found.begin() + i < end; ++i)
        out[static_cast<size_t>(i)] = static_cast<ShapeId>(found[static_cast<size_t>(i)]);
    return out;
}

}  // namespace rules
