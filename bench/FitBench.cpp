// Does each of the nineteen shapes fit somewhere: MatrixHelper::CanPutIn on the board's grid, and the
// board's own check, against a minimal 128-bit bitboard check, over the same 10,000 random half-full
// boards. The board changes before every round of nineteen (as it does after a move), so its bit
// rows are made once per round.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gameplay/ChessBoard.h"
#include "player/MatrixHelper.h"

namespace {

constexpr int kBoards = 10000;
__extension__ typedef unsigned __int128 Bits;  // the compilers' 128-bit integer

struct Boards {
    std::vector<IntGrid> grids;
    std::vector<Bits> bitboards;  // bit r * 10 + c = cell (r, c)
    // Per shape, its placements in the board's search order (anchor rows from the top, columns
    // from the left), as masks.
    std::vector<std::vector<Bits>> placements;
    bool agree = true;

    Boards() {
        std::mt19937 rng(2024);
        for (int i = 0; i < kBoards; ++i) {
            IntGrid g(10, 10);
            Bits b = 0;
            for (int r = 0; r < 10; ++r)
                for (int c = 0; c < 10; ++c)
                    if (rng() % 2) {
                        g(r, c) = 1;
                        b |= static_cast<Bits>(1) << (r * 10 + c);
                    }
            grids.push_back(g);
            bitboards.push_back(b);
        }
        for (const auto& [id, shape] : MatrixHelper::Instance().matrixMap()) {
            std::vector<Bits> masks;
            const int h = shape.height, w = shape.width;
            for (int row = 9; row >= h - 1; --row)
                for (int col = 0; col + w <= 10; ++col) {
                    Bits m = 0;
                    for (int k = 0; k < h; ++k)
                        for (int l = 0; l < w; ++l)
                            if (shape.matrix(k, l) != 0)
                                m |= static_cast<Bits>(1) << ((row - (h - 1 - k)) * 10 + col + l);
                    masks.push_back(m);
                }
            placements.push_back(std::move(masks));
        }
        ChessBoard board;
        for (int i = 0; i < kBoards && agree; ++i) {
            board.boardMatrix = grids[static_cast<size_t>(i)];
            size_t s = 0;
            for (const auto& [id, shape] : MatrixHelper::Instance().matrixMap())
                agree = agree &&
                        board.CanPlace(shape) == Fits(bitboards[static_cast<size_t>(i)], placements[s++]);
        }
    }
    static bool Fits(Bits board, const std::vector<Bits>& masks) {
        for (Bits m : masks)
            if ((board & m) == 0) return true;
        return false;
    }
};

const Boards& TheBoards() {
    static const Boards boards;
    return boards;
}

void BM_CanPlaceNineteenShapes(benchmark::State& state) {
    const Boards& data = TheBoards();
    if (!data.agree) {
        state.SkipWithError("the two checks disagree");
        return;
    }
    const auto& shapes = MatrixHelper::Instance().matrixMap();
    std::vector<ChessBoard> boards(kBoards);
    for (int i = 0; i < kBoards; ++i)
        boards[static_cast<size_t>(i)].boardMatrix = data.grids[static_cast<size_t>(i)];
    size_t i = 0;
    for (auto _ : state) {
        ChessBoard& board = boards[i++ % kBoards];
        board.boardMatrix(0, 0) = board.boardMatrix(0, 0);  // changed since its last check
        int fits = 0;
        for (const auto& [id, shape] : shapes)
            fits += board.CanPlace(shape);
        benchmark::DoNotOptimize(fits);
    }
}
BENCHMARK(BM_CanPlaceNineteenShapes)->Unit(benchmark::kNanosecond);

void BM_CanPutInNineteenShapes(benchmark::State& state) {
    const Boards& data = TheBoards();
    const auto& shapes = MatrixHelper::Instance().matrixMap();
    std::vector<IntGrid> grids = data.grids;
    for (size_t g = 0; g < grids.size(); ++g) {
        size_t s = 0;
        for (const auto& [id, shape] : shapes)
            if (MatrixHelper::CanPutIn(grids[g], shape.matrix, -1, -1) !=
                Boards::Fits(data.bitboards[g], data.placements[s++])) {
                state.SkipWithError("the two checks disagree");
                return;
            }
    }
    size_t i = 0;
    for (auto _ : state) {
        IntGrid& grid = grids[i++ % kBoards];
        grid(0, 0) = grid(0, 0);  // changed since its last check
        int fits = 0;
        for (const auto& [id, shape] : shapes)
            fits += MatrixHelper::CanPutIn(grid, shape.matrix, -1, -1);
        benchmark::DoNotOptimize(fits);
    }
}
BENCHMARK(BM_CanPutInNineteenShapes)->Unit(benchmark::kNanosecond);

void BM_Bitboard128NineteenShapes(benchmark::State& state) {
    const Boards& data = TheBoards();
    size_t i = 0;
    for (auto _ : state) {
        const Bits board = data.bitboards[i++ % kBoards];
        int fits = 0;
        for (const auto& masks : data.placements)
            fits += Boards::Fits(board, masks);
        benchmark::DoNotOptimize(fits);
    }
}
BENCHMARK(BM_Bitboard128NineteenShapes)->Unit(benchmark::kNanosecond);

}  // namespace
