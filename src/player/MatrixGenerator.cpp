/*
 * Picks the three pieces to offer and hands them out as pointers to the shape table's shared
 * records. Weights, drawing and hole fitting are done by the rules core; the code here converts
 * grids and weight rows to the core's types, converts its shape ids back to records, and logs what
 * was skipped. Draws for pieces advance one random stream, while the chests have their own. The
 * flood fill is separate from the dealing and uses only its scratch grid.
 */
#include "player/MatrixGenerator.h"

#include <algorithm>
#include <bit>

#include "engine/Log.h"
#include "engine/Random.h"
#include "player/MatrixHelper.h"
#include "rules/Game.h"

namespace {

rules::WeightRowView View(const Weight& w) {
    return {static_cast<int64_t>(w.id), w.weight};
}

rules::WeightMap CoreWeights(const std::vector<Weight>& rows, int score) {
    return rules::WeightsAt(rows, score, View);
}

// The board's cells as the core's bit rows: occupied (= 1) and empty (= 0); other values are neither.
bool CoreBoards(const IntGrid& m, rules::Board& occupied, rules::Board& empty) {
    // On false the two boards are left as they came, so a caller must not use them.
    if (!rules::Board::ValidSize(m.rows(), m.cols())) return false;
    // Both boards start empty at the grid's size and are filled together. A cell of value 2, for
    // example, is set in neither, so it is not occupied but is no hole to fill either.
    occupied = empty = rules::Board::Empty(m.rows(), m.cols());
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c) {
            occupied.Set(r, c, m(r, c) == 1);
            empty.Set(r, c, m(r, c) == 0);
        }
    return true;
}

}  // namespace

// The shape table is created first, so it outlives the generator and the records stay valid.
MatrixGenerator::MatrixGenerator() {
    MatrixHelper::Instance();
    Seed(engine::Random::Generator()());
}

void MatrixGenerator::Seed(uint64_t seed) {
    _random.Seed(seed);
    // The salt gives the chests a different seed from the pieces, yet one that still follows from
    // the same number, so one seed repeats both streams.
    _chestRandom.Seed(seed ^ rules::kChestSeedSalt);
}

// The pointer belongs to the shape table and must not be freed. A value that is no shape throws
// out_of_range in GetMatrix.
const MatrixData* MatrixGenerator::Record(MatrixType type) {
    return &MatrixHelper::Instance().GetMatrix(type);
}

// The cast relies on MatrixType having the same numbers as the core's shape ids.
MatrixGenerator::Matrixs MatrixGenerator::Records(const rules::Pieces& pieces) {
    Matrixs out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Record(static_cast<MatrixType>(pieces[i]));
    return out;
}

MatrixGenerator::WeightMap MatrixGenerator::GetWeightMapByScore(int score) const {
    const rules::WeightMap core = CoreWeights(weightScoreMap, score);
    for (int i = 0; i < core.noShape; ++i)
        engine::Debug::LogWarning("a weight row names no shape, skipped");
    // Visits the set bits from the lowest up; mask &= mask - 1 clears the one just handled. A mask
    // of 6 logs the shapes of value 2 and then 4.
    auto each = [](uint32_t mask, auto log) {
        for (; mask; mask &= mask - 1)
            log(MatrixTypeName(static_cast<MatrixType>(uint32_t{1} << std::countr_zero(mask))));
    };
    each(core.noPairs,
         [](auto name) { engine::Debug::LogWarning("weight row for {} has no pairs, skipped", name); });
    each(core.repeated, [](auto name) {
        engine::Debug::LogWarning("second weight row for {} skipped: the first one counts", name);
    });
    each(core.negative,
         [](auto name) { engine::Debug::LogWarning("negative weight for {} counts as 0", name); });
    WeightMap map;
    map.reserve(static_cast<size_t>(core.size));
    // Only the first core.size entries are read, in the core's order, which decides which index a
    // draw lands on.
    for (int i = 0; i < core.size; ++i)
        map.emplace_back(static_cast<MatrixType>(core.entries[static_cast<size_t>(i)].shape),
                         core.entries[static_cast<size_t>(i)].weight);
    return map;
}

// Although const, a call may advance the pieces' stream, which is mutable, so an extra call can
// change the pieces that follow.
MatrixType MatrixGenerator::SelectFromWeigetMap(const WeightMap& map) const {
    const int i = rules::DrawWeighted(
        map, [](const auto& e) { return e.second; }, _random);
    if (i < 0) {
        engine::Debug::LogWarning("no shape has a weight above 0; drawing R1");
        return MatrixType::R1;
    }
    return map[static_cast<size_t>(i)].first;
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
    // The weights depend only on the score, so one map serves all three draws. Nothing is taken
    // out between draws, and the same shape can come up more than once.
    const WeightMap map = GetWeightMapByScore(score);
    for (auto& slot : out)
        slot = Record(SelectFromWeigetMap(map));
    return out;
}

MatrixGenerator::Matrixs MatrixGenerator::Deal(const IntGrid& board, int score, int attempts) {
    rules::Board occupied, empty;
    if (!CoreBoards(board, occupied, empty)) {
        engine::Debug::LogWarning("a {} x {} board is beyond the rules; single squares", board.rows(),
                                  board.cols());
        return Records({rules::ShapeId::R1, rules::ShapeId::R1, rules::ShapeId::R1});
    }
    // Takes the weights straight from the core, so skipped rows are not logged here as they are in
    // GetWeightMapByScore.
    return Records(rules::Deal(occupied, CoreWeights(weightScoreMap, score), {true, attempts}, _random));
}

void MatrixGenerator::SetGenerateSequence(std::span<const MatrixType> types) {
    std::deque<MatrixType> queue;
    for (MatrixType t : types) {
        // Without this test a bad value would sit in the queue until Record looked it up, and the
        // lookup would throw in the middle of a deal.
        if (MatrixTypeName(t).empty()) {
            engine::Debug::LogWarning("test queue: {} is no shape, dropped", static_cast<int>(t));
            continue;
        }
        queue.push_back(t);
    }
    // The old queue is replaced as a whole, not extended. An empty list leaves an empty queue,
    // which GetMatrixs treats like none.
    generateSequence = std::move(queue);
}

std::vector<std::pair<int, int>> MatrixGenerator::FindShape(const IntGrid& m, int x, int y, int value) {
    // The marks of the last search must be cleared first, or cells it visited would be passed
    // over. A grid of the same size is reused to save an allocation.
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
        // Contains must come first, since neighbours are pushed without a bounds check. A cell can
        // be on the stack several times; the mark drops the later copies.
        if (!m.Contains(r, c) || _cacheMatrix(r, c) == 1) continue;
        // Marked before its value is compared, so a cell of another value is also looked at just
        // once.
        _cacheMatrix(r, c) = 1;
        if (m(r, c) != value) continue;
        out.emplace_back(r, c);
        // Pushed in reverse, because the last one pushed is popped first. For rows {1, 1} and {1,
        // 0}, starting at (0, 0) with value 1, the result is (0, 0), (1, 0), (0, 1).
        stack.emplace_back(r, c + 1);
        stack.emplace_back(r, c - 1);
        stack.emplace_back(r + 1, c);
        stack.emplace_back(r - 1, c);
    }
}

// No random source is passed on, so this offer does not move the pieces' stream. The core needs
// both boards, since a cell that is not occupied is not necessarily a hole.
MatrixGenerator::Matrixs MatrixGenerator::GetFitMatrixs(const IntGrid& board) {
    rules::Board occupied, empty;
    if (!CoreBoards(board, occupied, empty)) {
        engine::Debug::LogWarning("a {} x {} board is beyond the rules; single squares", board.rows(),
                                  board.cols());
        return Records({rules::ShapeId::R1, rules::ShapeId::R1, rules::ShapeId::R1});
    }
    return Records(rules::FitHoles(occupied, empty));
}
