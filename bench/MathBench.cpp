/*
 * Times chained 2D affine products, each result feeding the next multiplication so that iterations
 * depend on one another.
 */
#include <benchmark/benchmark.h>

#include "engine/Math.h"

static void BM_AffineCompose(benchmark::State& state) {
    engine::Affine2D m = engine::Affine2D::TRS({1, 2}, 15, {1, 1});
    engine::Affine2D acc;
    for (auto _ : state) {
        acc = acc * m;
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_AffineCompose);
