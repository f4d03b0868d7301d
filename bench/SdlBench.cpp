// The SDL back end's software path: one 720 x 1280 frame of the demo scene, and its PNG.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/sdl/SoftwareCanvas.h"

namespace {

// The demo scene, loaded and run for a frame, with its draw list.
struct DemoFrame {
    DemoFrame() {
        engine::Resources::SetRoot(BP_DEMO_ASSETS);
        eng.scenes().LoadSceneNow("demo");
        eng.Frame(1.0f / 60);
        eng.BuildDrawList(list);
    }
    engine::Engine eng;
    engine::DrawList list;
};

void BM_SoftwareFrameDemoScene(benchmark::State& state) {
    DemoFrame demo;
    engine::SoftwareCanvas canvas;
    canvas.Render(demo.list);  // the first frame lays out and caches the labels
    for (auto _ : state) {
        canvas.Render(demo.list);
        benchmark::ClobberMemory();
    }
    state.counters["commands"] = static_cast<double>(demo.list.commands.size());
}
BENCHMARK(BM_SoftwareFrameDemoScene)->Unit(benchmark::kMillisecond);

void BM_BuildDrawListDemoScene(benchmark::State& state) {
    DemoFrame demo;
    for (auto _ : state) {
        engine::DrawList list;
        demo.eng.BuildDrawList(list);
        benchmark::DoNotOptimize(list.commands.data());
    }
}
BENCHMARK(BM_BuildDrawListDemoScene)->Unit(benchmark::kMicrosecond);

void BM_SavePngDemoScene(benchmark::State& state) {
    DemoFrame demo;
    engine::SoftwareCanvas canvas;
    canvas.Render(demo.list);
    const auto file = std::filesystem::temp_directory_path() / "bp_bench_shot.png";
    for (auto _ : state)
        canvas.SavePng(file);
    std::filesystem::remove(file);
}
BENCHMARK(BM_SavePngDemoScene)->Unit(benchmark::kMillisecond);

}  // namespace
