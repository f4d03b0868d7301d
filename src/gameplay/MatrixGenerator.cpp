/*
 * Picks shape records by two routes. The score route turns the weight rows into one weight per
 * shape and makes a weighted draw per slot. The board route flood-fills the holes it meets from
 * the top row down, cuts out the box around each and takes the largest shape that MatrixHelper can
 * place there. Both hand out pointers into the shape table, so callers don't own them. The flood
 * fill keeps its marks in a grid held by the object, so two fills on one instance must not
 * overlap.
 */
#include "gameplay/MatrixGenerator.h"

#include <algorithm>
#include <limits>
#include <random>

#include "engine/Log.h"
#include "engine/Random.h"
#include "gameplay/MatrixHelper.h"

namespace {

// Pair weight that means "the weight of the row's last pair".
constexpr int kLastPairWeight = -1;

}  // namespace

// The shape table is created first, so it outlives the generator and the records stay valid.
MatrixGenerator::MatrixGenerator() {
    // Keeps addresses of the table's own entries. The table is filled in its constructor and is
    // read-only afterwards, so they don't move.
    for (const auto& [id, data] : MatrixHelper::Instance().matrixMap())
        _shapesByValue.push_back(&data);
    // The bit values rise with the cell count, so sorting by value also sorts by size: R9 (262144,
    // nine cells) comes first, R1 (1, one cell) last. GetFitMatrixs depends on this order.
    std::sort(_shapesByValue.begin(), _shapesByValue.end(),
              [](const MatrixData* a, const MatrixData* b) { return a->id > b->id; });
}

// Throws std::out_of_range through GetMatrix for a value that is no shape, so types are checked
// before they get here.
const MatrixData* MatrixGenerator::Record(MatrixType type) {
    return &MatrixHelper::Instance().GetMatrix(type);
}

// Each row gives the weight of its first pair whose bound is at least the score, so the pairs must
// have rising bounds. With pairs {5, 100}, {-1, 200}, {2, 300}, score 100 gives 5, score 150 gives
// 2 through the -1, and score 900 gives 2 because no bound reaches it.
MatrixGenerator::WeightMap MatrixGenerator::GetWeightMapByScore(int score) const {
    WeightMap map;
    map.reserve(weightScoreMap.size());
    std::uint32_t seen = 0;  // shape values are single bits
    for (const Weight& row : weightScoreMap) {
        const auto name = MatrixTypeName(row.id);
        if (name.empty()) {
            engine::Debug::LogWarning("weight row for {} names no shape, skipped", static_cast<int>(row.id));
            continue;
        }
        // Must come before back() below, which is undefined on an empty list.
        if (row.weight.empty()) {
            engine::Debug::LogWarning("weight row for {} has no pairs, skipped", name);
            continue;
        }
        const auto bit = static_cast<std::uint32_t>(row.id);
        if (seen & bit) {
            engine::Debug::LogWarning("second weight row for {} skipped: the first one counts", name);
            continue;
        }
        seen |= bit;

        const int last = row.weight.back()[0];
        int weight = last;
        for (const auto& [w, bound] : row.weight) {
            if (bound >= score) {
                weight = w == kLastPairWeight ? last : w;
                break;
            }
        }
        // Still possible after the loop: the last pair may itself hold -1, and then the marker
        // resolves to -1 again.
        if (weight < 0) {
            engine::Debug::LogWarning("negative weight {} for {} counts as 0", weight, name);
            weight = 0;
        }
        map.emplace_back(row.id, weight);
    }
    return map;
}

// Lays the weights end to end and returns the shape whose stretch holds r. Weights 3, 0, 2 give
// sum 5: r 0 to 2 picks the first shape, r 3 or 4 the third. The second adds nothing to the total,
// so it can't be picked.
MatrixType MatrixGenerator::SelectFromWeigetMap(const WeightMap& map) const {
    // 64 bits, because a few large int weights would overflow an int sum.
    std::int64_t sum = 0;
    for (const auto& [id, w] : map)
        sum += std::max(w, 0);
    // Also catches an empty map, so back() at the end has an element.
    if (sum <= 0) {
        engine::Debug::LogWarning("no shape has a weight above 0; drawing R1");
        return MatrixType::R1;
    }
    std::int64_t r = 0;
    if (sum <= std::numeric_limits<int>::max()) {
        r = engine::Random::Range(0, static_cast<int>(sum));
    } else {
        // This distribution includes its upper bound, hence sum - 1: r has to stay below sum.
        r = std::uniform_int_distribution<std::int64_t>(0, sum - 1)(engine::Random::Generator());
    }
    std::int64_t total = 0;
    for (const auto& [id, w] : map) {
        total += std::max(w, 0);
        if (total > r) return id;
    }
    return map.back().first;  // not reached: the running total ends at sum > r
}

MatrixGenerator::Matrixs MatrixGenerator::GetMatrixs(int score) {
    Matrixs out{};
    if (generateSequence && !generateSequence->empty()) {
        for (size_t i = 0; i < out.size(); ++i) {
            if (i < generateSequence->size()) {
                out[i] = Record(generateSequence->front());
                generateSequence->pop_front();
            } else {
                out[i] = Record(SelectFromWeigetMap(GetWeightMapByScore(score)));
            }
        }
        return out;
    }
    // One map serves the three slots, since the score is the same. The draws are independent, so a
    // shape can come up more than once.
    const WeightMap map = GetWeightMapByScore(score);
    for (auto& slot : out)
        slot = Record(SelectFromWeigetMap(map));
    return out;
}

// Filtering here keeps Record from throwing later. A list with no valid shape leaves an empty
// queue, which GetMatrixs treats like no queue.
void MatrixGenerator::SetGenerateSequence(std::span<const MatrixType> types) {
    std::deque<MatrixType> queue;
    for (MatrixType t : types) {
        if (MatrixTypeName(t).empty()) {
            engine::Debug::LogWarning("test queue: {} is no shape, dropped", static_cast<int>(t));
            continue;
        }
        queue.push_back(t);
    }
    generateSequence = std::move(queue);
}

// Returns an empty list when the start cell is off the grid or holds another value. The scratch
// grid is only cleared when the size is unchanged, which saves building a new one per hole.
std::vector<std::pair<int, int>> MatrixGenerator::FindShape(const IntGrid& m, int x, int y, int value) {
    if (_cacheMatrix.rows() == m.rows() && _cacheMatrix.cols() == m.cols()) {
        _cacheMatrix.Fill(0);
    } else {
        _cacheMatrix = IntGrid(m.rows(), m.cols());
    }
    std::vector<std::pair<int, int>> out;
    FloodFill(m, x, y, value, out);
    return out;
}

// Depth first with an explicit stack, in the order of the recursive fill: the cell, then its
// neighbours at row - 1, row + 1, col - 1, col + 1. A cell is tested when it is reached, as the
// recursion would test it on entry.
void MatrixGenerator::FloodFill(const IntGrid& m, int x, int y, int value,
                                std::vector<std::pair<int, int>>& out) {
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        const auto [r, c] = stack.back();
        stack.pop_back();
        // A cell can be on the stack several times, once per neighbour that reached it; later
        // copies end here. The bounds test comes first because the mark is read only for cells
        // inside the grid.
        if (!m.Contains(r, c) || _cacheMatrix(r, c) == 1) continue;
        _cacheMatrix(r, c) = 1;
        if (m(r, c) != value) continue;
        out.emplace_back(r, c);
        // Pushed in reverse of the visiting order: the last one pushed, row - 1, is popped first.
        stack.emplace_back(r, c + 1);
        stack.emplace_back(r, c - 1);
        stack.emplace_back(r + 1, c);
        stack.emplace_back(r - 1, c);
    }
}

MatrixGenerator::Matrixs MatrixGenerator::GetFitMatrixs(const IntGrid& board) {
    const int rows = board.rows(), cols = board.cols();
    const IntGrid copy = board;
    IntGrid visited(rows, cols);
    std::vector<int> found;

    for (int r = rows - 1; r >= 0; --r) {
        // Changes of value along the row, from an implied empty cell left of column 0: none means empty.
        int changes = 0;
        for (int c = 0, prev = 0; c < cols; ++c) {
            if (copy(r, c) != prev) ++changes;
            prev = copy(r, c);
        }
        if (changes == 0) continue;
        int start = -1;
        for (int c = 0; c < cols && start < 0; ++c)
            if (copy(r, c) == 0 && visited(r, c) == 0) start = c;
        // No start cell when the row is full or its empty cells belong to holes already handled.
        // Otherwise a row opens one hole, the leftmost new one.
        if (start < 0) continue;

        const auto region = FindShape(copy, r, start, 0);
        int minRow = r, maxRow = r, minCol = start, maxCol = start;
        for (const auto& [rr, cc] : region) {
            visited(rr, cc) = 1;
            minRow = std::min(minRow, rr);
            maxRow = std::max(maxRow, rr);
            minCol = std::min(minCol, cc);
            maxCol = std::max(maxCol, cc);
        }
        // The + 1 turns the inclusive maxima into the exclusive bounds GetSubMatrix expects. The
        // box is copied from the board, so empty cells of another hole inside the rectangle count
        // as free too.
        const FitGrid box(MatrixHelper::GetSubMatrix(copy, minRow, minCol, maxRow + 1, maxCol + 1));
        // Skipping (0, 0) rules out a one-row shape lying along the box's bottom row from its left end:
        // a one-row hole never gets the shape that fills it exactly.
        for (const MatrixData* shape : _shapesByValue) {
            if (MatrixHelper::CanPutInWhere(box, shape->bits, 0, 0)) {
                found.push_back(static_cast<int>(shape->id));
                break;
            }
        }
    }

    // unique drops only neighbouring equals, so the sort has to come first. Found values 2,
    // 262144, 2 become 262144, 2, and the slots get R9, H2 and R1.
    std::sort(found.begin(), found.end(), std::greater<>());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    Matrixs out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Record(i < found.size() ? static_cast<MatrixType>(found[i]) : MatrixType::R1);
    return out;
}
