// The start and the scene changes, headless. "Start": from the first scene's load to the first frame of
// the scene a player first plays on — the game scene as the game started before the hall existed, and
// the hall through the splash (consent given before), the overlay and the "loading" scene as it starts
// now. "Scene change": the hall's start button to the game, and the result window's way back, each until
// the overlay has gone; frame-thread time summed over every frame of both, and the slowest frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/PrivacyPanel.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "events/NotificationCenter.h"
#include "ui/GameLoadingScene.h"
#include "util/Singleton.h"

namespace {

constexpr float kStep = 1.0f / 60;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A fresh data folder on the build's disk, and the models of a new process.
struct Start {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> eng;

    explicit Start(bool consent) {
        dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_hall_data";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Resources::SetRoot(BP_BUILD_ASSETS);
        auto store = std::make_shared<engine::PreferenceStore>(dir / "prefs.sqlite3");
        engine::PlayerPrefs::Use(store);
        if (consent) engine::PlayerPrefs::SetInt(PrivacyPanel::_PlayerPrefs_Key, 1);
        engine::Random::InitState(1);
    }
    ~Start() {
        if (eng) eng->tweens().Clear();
        eng.reset();
        engine::ProcessState::Reset();
        engine::PlayerPrefs::Use(nullptr);
        std::filesystem::remove_all(dir);
    }
    bool Arrived(const char* scene) const {
        return eng->scenes().activeSceneName() == scene && GameLoadingScene::Exists() &&
               !GameLoadingScene::Instance().gameObject()->activeSelf();
    }
};

void BM_StartToGameFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            Start s(false);
            state.ResumeTiming();
            s.eng = std::make_unique<engine::Engine>();
            s.eng->scenes().LoadSceneNow("classicgame");
            s.eng->Frame(kStep);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToGameFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartToHallFirstFrame(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Start s(true);
            state.ResumeTiming();
            s.eng = std::make_unique<engine::Engine>();
            s.eng->scenes().LoadSceneNow("splash");
            frames = 0;
            do {
                s.eng->Frame(kStep);
                ++frames;
            } while (s.eng->scenes().activeSceneName() != "hall" && frames < 600);
            s.eng->Frame(kStep);  // the hall's first frame: its Start runs
            ++frames;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_StartToHallFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SceneChangeHallGameHall(benchmark::State& state) {
    Start s(true);
    s.eng = std::make_unique<engine::Engine>();
    s.eng->scenes().LoadSceneNow("hall");
    GameLoadingScene::Instance();
    for (int i = 0; i < 10; ++i)
        s.eng->Frame(kStep);
    double totalCpu = 0, worstCpu = 0, worstWall = 0;
    int frames = 0;
    auto frame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuMs();
        s.eng->Frame(kStep);
        const double cpu = ThreadCpuMs() - c0;
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        totalCpu += cpu;
        worstCpu = std::max(worstCpu, cpu);
        worstWall = std::max(worstWall, wall);
        ++frames;
    };
    for (auto _ : state) {
        totalCpu = 0;
        frames = 0;
        GameLoadingScene::Show(&GameLoadingScene::GoToGame, {LoadingType::defaultType, true});
        do
            frame();
        while (!s.Arrived("classicgame") && frames < 1200);
        GameLoadingScene::Show(&GameLoadingScene::GoToHall, {LoadingType::defaultType, false});
        do
            frame();
        while (!s.Arrived("hall") && frames < 2400);
    }
    state.counters["frames"] = frames;
    state.counters["work_ms"] = totalCpu;
    state.counters["worst_frame_cpu_ms"] = worstCpu;
    state.counters["worst_frame_ms"] = worstWall;
}
BENCHMARK(BM_SceneChangeHallGameHall)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
