// A start of the game to its bound account, against the reference server on loopback: the native
// login, the game-info request, the socket and the binding, frames running back to back. The
// counters say how long the login call itself and the slowest frame took: the game never waits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "AuthorCode.h"
#include "Backend.h"
#include "Server.h"
#include "ServerConfig.h"
#include "Store.h"
#include "app/GameLogin.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Resources.h"
#include "events/NotificationCenter.h"
#include "net/TCP.h"
#include "platform/DesktopLayer.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "sdk/SDKNotificationCenter.h"
#include "util/Singleton.h"

namespace {

using Clock = std::chrono::steady_clock;
// Converts the clock's own tick to fractional milliseconds, so calls shorter than 1 ms don't round
// to zero.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The reference server on its own thread. Members are built in the order they are declared, and
// the backend takes the store and the codes, the server the backend, so that order must stay.
struct Server {
    bpserver::Store store{":memory:"};
    bpserver::AuthorCodes codes{"a-benchmark-secret-of-enough-length", bpserver::SystemSeconds};
    bpserver::Backend backend{store, codes, bpserver::ServerConfig::Load(BP_SERVER_DATA "/server.json"),
                              bpserver::SystemSeconds};
    // Port 0 lets the system pick a free port; the client's address is built later from Port().
    bpserver::Server server{backend, bpserver::ListenOptions{.port = 0}};
    std::thread thread;
    Server() {
        // Listening comes before the thread starts, so the port is known once the constructor
        // returns.
        server.Listen();
        thread = std::thread([this] { server.Run(); });
    }
    ~Server() {
        // Run() has to return before the join can, and the join must come before the members go:
        // destroying a std::thread that is still joinable ends the process.
        server.Stop();
        thread.join();
    }
};

// `again`: the data folder keeps the token of the previous start.
// `paced`: one frame every 1/60 s, as a window with vertical sync runs them.
void StartToBound(benchmark::State& state, bool again, bool paced = false) {
    Server server;
    const auto dir = std::filesystem::temp_directory_path() / ("bp_login_bench_" + std::to_string(getpid()));
    platform::Settings settings;
    settings.serverUrl = "http://127.0.0.1:" + std::to_string(server.server.Port());
    platform::SetSettings(settings);
    engine::Resources::SetRoot(BP_BUILD_ASSETS);
    double slowestFrame = 0, slowestCall = 0;
    int64_t failed = 0, frames = 0, runs = 0;
    std::filesystem::remove_all(dir);
    for (auto _ : state) {
        if (!again) std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto prefs = std::make_shared<engine::PreferenceStore>(dir / engine::kPrefsFileName);
        prefs->Load();
        engine::PlayerPrefs::Use(prefs);
        auto eng = std::make_unique<engine::Engine>();
        platform::SetNativeLayer(platform::MakeDesktopLayer({.dataDir = dir}));
        platform::SetReachabilitySource([] { return true; });

        const auto start = Clock::now();
        GameLogin::Instance().LoginForSdk();
        slowestCall = std::max(slowestCall, Ms(Clock::now() - start));
        const auto deadline = start + std::chrono::seconds(5);
        while (!GameLogin::Instance().HasBindUser() && Clock::now() < deadline) {
            const auto t0 = Clock::now();
            eng->Frame(1.0f / 60);
            if (paced) std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
            ++frames;
            if (!paced) slowestFrame = std::max(slowestFrame, Ms(Clock::now() - t0));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        failed += !GameLogin::Instance().HasBindUser();
        ++runs;

        state.PauseTiming();
        TCP::Shutdown();
        engine::PlayerPrefs::Flush();
        platform::GetNativeLayer().Flush();
        engine::ProcessState::Reset();
        platform::SetNativeLayer(nullptr);
        platform::SetNativeMessageReceiver(nullptr);
        eng.reset();
        engine::PlayerPrefs::Use(nullptr);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    platform::SetReachabilitySource(nullptr);
    platform::SetSettings({});
    state.counters["login_call_ms"] = slowestCall;
    state.counters["slowest_frame_ms"] = slowestFrame;
    state.counters["not_bound"] = static_cast<double>(failed);
    // At 60 frames a second each frame would add up to 16.7 ms to the chain.
    state.counters["frames_to_bound"] = runs ? static_cast<double>(frames) / static_cast<double>(runs) : 0;
}

void BM_StartToBoundFirstStart(benchmark::State& state) {
    StartToBound(state, false);
}
void BM_StartToBoundWithToken(benchmark::State& state) {
    StartToBound(state, true);
}

void BM_StartToBoundAt60Fps(benchmark::State& state) {
    StartToBound(state, true, true);
}

}  // namespace

// UseManualTime makes the library report the time set in the loop, which leaves out setup and
// teardown. The count is fixed because each iteration is a whole login.
BENCHMARK(BM_StartToBoundFirstStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_StartToBoundWithToken)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_StartToBoundAt60Fps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
