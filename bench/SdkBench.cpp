// The native bridge and layer: decoding and dispatching one callback, an analytics call on the frame
// thread (the file write happens on the layer's own thread), and a headless game frame while a test
// ad's overlay counts down, beside one without it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "analytics/BIClientLog.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "platform/Codec.h"
#include "platform/DesktopLayer.h"
#include "platform/NativeLayer.h"
#include "player/PlayerDataModel.h"
#include "sdk/SDKNotificationCenter.h"
#include "sdk/androidSDKInterface.h"
#include "util/Singleton.h"

namespace {

constexpr float kStep = 1.0f / 60;

// The message is built once before the timed loop, so an iteration covers just the decoding of the
// text and the call to the listener.
void BM_DecodeAndDispatchOneCallback(benchmark::State& state) {
    int handled = 0;
    auto& center = Script::Sdk::SDKNotificationCenter::defaultCenter();
    center.addEventLisener("MOPEX_REWARD_LOAD_SUCCESS", &handled,
                           Script::Sdk::SDKNotificationDelegate::From([&](const auto&) { ++handled; }));
    // The JSON is URL-encoded first and Base64 goes on the outside, so a reader has to undo Base64
    // before the URL escapes.
    const std::string message = platform::Base64Encode(platform::UrlEncode(
        R"({"responseCmd":"mopex_reward_load_success","provider":"desktop","slotId":"desktop-reward","price":"0.012"})"));
    for (auto _ : state)
        sdkMediaInterface::androidSDKInterface::HandleResponse(message);
    benchmark::DoNotOptimize(handled);
}
BENCHMARK(BM_DecodeAndDispatchOneCallback);

// Set-up and clean-up for one benchmark run. The folder is emptied before use, so preferences left
// by an interrupted run cannot change the result.
struct Data {
    std::filesystem::path dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_sdk_data";
    Data() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Resources::SetRoot(BP_BUILD_ASSETS);
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(dir / "prefs.json"));
        // A fixed seed gives each run the same random sequence, which keeps timings comparable.
        engine::Random::InitState(1);
    }
    // The folder goes last, after the layer and the preference store that work with files in it
    // have been let go.
    ~Data() {
        platform::SetNativeLayer(nullptr);
        engine::ProcessState::Reset();
        engine::PlayerPrefs::Use(nullptr);
        std::filesystem::remove_all(dir);
    }
};

void BM_AnalyticsCallOnTheFrameThread(benchmark::State& state) {
    Data data;
    platform::DesktopOptions o;
    o.dataDir = data.dir;
    o.maxRecordedCalls = 1000;
    platform::SetNativeLayer(platform::MakeDesktopLayer(o));
    // Called for its side effect: the model is created here, so the first timed call does not pay
    // for it.
    PlayerDataModel::Instance();
    int n = 0;
    for (auto _ : state) {
        Script::BI::BIClientLog::BI_COMMON(204462050, {"hall_home", "start"});
        if (++n % 1000 == 0) {
            // Let the writer catch up outside the measurement, so no call is dropped for a full queue.
            state.PauseTiming();
            platform::GetNativeLayer().Flush();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AnalyticsCallOnTheFrameThread);

// Shared body of both frame benchmarks. They differ only in withAd, so the gap between their times
// is the cost of the overlay. Data is declared before the engine and so outlives it.
void GameFrame(benchmark::State& state, bool withAd) {
    Data data;
    engine::Engine eng;
    platform::DesktopOptions o;
    // At kStep, 1e6 seconds is 60 million frames.
    o.ads = {.fill = 1, .loadMs = 0, .watchSeconds = 1e6};  // the countdown never ends during the run
    platform::SetNativeLayer(platform::MakeDesktopLayer(o));
    eng.scenes().LoadSceneNow("classicgame");
    // These frames absorb the work that follows a scene load, outside the measurement.
    for (int i = 0; i < 3; ++i)
        eng.Frame(kStep);
    if (withAd) {
        // The ad is loaded before it is played, with three frames between for the load to be
        // handled.
        platform::GetNativeLayer().Call("LoadRewardAd", {nullptr});
        for (int i = 0; i < 3; ++i)
            eng.Frame(kStep);
        platform::GetNativeLayer().Call("PlayRewardedVideo", {});
        // One untimed frame takes the overlay's first-frame work.
        eng.Frame(kStep);
    }
    for (auto _ : state)
        eng.Frame(kStep);
    // Tweens are dropped while the engine and its scene still exist.
    eng.tweens().Clear();
}
void BM_HeadlessGameFrame(benchmark::State& state) {
    GameFrame(state, false);
}
void BM_HeadlessGameFrameWithTestAdOverlay(benchmark::State& state) {
    GameFrame(state, true);
}
BENCHMARK(BM_HeadlessGameFrame);
BENCHMARK(BM_HeadlessGameFrameWithTestAdOverlay);

}  // namespace
