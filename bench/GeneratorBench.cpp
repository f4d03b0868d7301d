// Pieces are drawn three at a time, fitted after a revive, and every piece is tested against the
// board after each drop.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/Random.h"
#include "engine/Resources.h"
#include "player/GameConfig.h"
#include "player/MatrixGenerator.h"
#include "player/MatrixHelper.h"
#include "util/ResourceManager.h"

namespace {

IntGrid HalfFullBoard(unsigned seed) {
    std::mt19937 rng(seed);
    IntGrid board(10, 10);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            board(r, c) = static_cast<int>(rng() % 2);
    return board;
}

}  // namespace

static void BM_GetFitMatrixs(benchmark::State& state) {
    auto& generator = MatrixGenerator::Instance();
    std::vector<IntGrid> boards;
    for (unsigned seed = 0; seed < 16; ++seed)
        boards.push_back(HalfFullBoard(seed));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.GetFitMatrixs(boards[i++ & 15]));
}
BENCHMARK(BM_GetFitMatrixs)->Unit(benchmark::kMicrosecond);

static void BM_GetMatrixsThreeDraws(benchmark::State& state) {
    engine::Resources::SetRoot(BP_BUILD_ASSETS);
    auto text = ResourceManager::LoadText("Configs/GameConfig");
    auto config = text ? GameConfig::Parse(*text) : std::nullopt;
    if (!config) {
        state.SkipWithError("no packaged GameConfig");
        return;
    }
    auto& generator = MatrixGenerator::Instance();
    generator.weightScoreMap = config->weightMap;
    engine::Random::InitState(42);
    int score = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(generator.GetMatrixs(score));
        score = (score + 37) % 3000;
    }
}
BENCHMARK(BM_GetMatrixsThreeDraws)->Unit(benchmark::kNanosecond);

// Whether each of the nineteen shapes fits somewhere, from the cells each time (FitBench has the
// board's own check). Many boards: a handful stays in the branch predictor and flatters the search.
static void BM_CanPutInAllNineteenShapes(benchmark::State& state) {
    const auto& shapes = MatrixHelper::Instance().matrixMap();
    std::vector<IntGrid> boards;
    for (unsigned seed = 0; seed < 10000; ++seed)
        boards.push_back(HalfFullBoard(seed));
    size_t i = 0;
    for (auto _ : state) {
        const IntGrid& board = boards[i++ % boards.size()];
        int fits = 0;
        for (const auto& [id, shape] : shapes)
            fits += MatrixHelper::CanPutIn(board, shape.matrix, -1, -1);
        benchmark::DoNotOptimize(fits);
    }
}
BENCHMARK(BM_CanPutInAllNineteenShapes)->Unit(benchmark::kNanosecond);
