// The game scene with a popup open, headless, while the window is dragged through phone, tablet and
// landscape shapes: each frame gets a new size, sizes the camera, refits the canvas, adapts the
// window and builds what it would draw. Reports the slowest frame beside the mean, against the same
// frames without a resize.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/SettingWindow.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/tween/TweenManager.h"
#include "ui/CameraHelper.h"
#include "ui/ViewHelper.h"
#include "util/Singleton.h"

namespace {

constexpr float kStep = 1.0f / 60;

void BM_FrameWhileResizing(benchmark::State& state) {
    const auto dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_screen_data";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Resources::SetRoot(BP_BUILD_ASSETS);
    engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(dir / "prefs.sqlite3"));
    engine::Random::InitState(1);
    {
        engine::Engine eng;
        eng.scenes().LoadSceneNow("classicgame");
        eng.Frame(kStep);
        ViewHelper::Instance().PopupWindow<SettingWindow>({Payload(true)});
        for (int i = 0; i < 60; ++i)
            eng.Frame(kStep);
        // A drag from a tall phone to a wide landscape window and back, a few points a frame.
        int width = 540, dw = 7;
        engine::DrawList list;
        double slowest = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            if (state.range(0)) {
                width += dw;
                if (width > 2000 || width < 540) dw = -dw;
            }
            engine::Screen::SetPixelSize(width, 1170);
            eng.Frame(kStep);
            list.Clear();
            eng.BuildDrawList(list);
            benchmark::DoNotOptimize(list.commands.data());
            slowest = std::max(
                slowest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        state.counters["slowest_ms"] = slowest;
        eng.tweens().Clear();
    }
    util::SingletonRegistry::DestroyAllForTesting();
    CameraHelper::Reset();
    engine::PlayerPrefs::Use(nullptr);
    std::filesystem::remove_all(dir);
}
// 0: the same frames at one size, the baseline; 1: a new size every frame.
BENCHMARK(BM_FrameWhileResizing)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
