// The desktop game: a window (SDL2), or headless frames, or a screenshot.
//
// Exit status: 0 done (quit or the frames ran), 1 the command line, the assets or the scene are
// wrong, 2 no display to open a window on.
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <string>

#include "app/AutoPlayer.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/sdl/ScreenshotBackend.h"
#include "engine/sdl/SdlBackend.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kTitle = "Block Puzzle";
constexpr const char* kScene = "classicgame";
constexpr int kHeadlessFrames = 600;  // --headless alone: ten seconds of game time, then exit

struct Options {
    std::string dataDir;
    std::string assetsDir;
    bool log = false;
    std::string logFile;
    bool headless = false;
    int frames = 0;  // 0 = not given
    std::string screenshot;
    int windowWidth = 0, windowHeight = 0;
    bool seeded = false;
    uint64_t seed = 0;
    bool autoplay = false;
};

// SIGINT and SIGTERM end the game the way the close button does: quit calls run and the store is saved.
std::atomic<bool> gStop{false};
void OnStopSignal(int) {
    gStop = true;
}

// Processor time of this thread: a frame's own work, without the waits for the disk.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Where the game server is; the game plays offline whenever it cannot be reached.
void AddNetworkOptions(CLI::App& cli, platform::Settings& net) {
    cli.add_option("--server", net.serverUrl, "The game server's address (default: " + net.serverUrl + ")")
        ->check(CLI::Validator(
            [](std::string& s) {
                const bool http = s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
                while (http && s.size() > 8 && s.back() == '/')
                    s.pop_back();
                return http && s.find_first_of(" \t\r\n") == std::string::npos
                           ? std::string()
                           : "expected an http:// or https:// address";
            },
            "URL"));
    cli.add_option("--ca-file", net.caFile,
                   "Certificates (PEM) to check the server's TLS certificate against, instead of the system's")
        ->check(CLI::ExistingFile);
    cli.add_flag("--offline", net.offline, "Stay off the network: no server connection, no downloads");
}

void Fail(const std::string& message) {
    std::cerr << "blockpuzzle: " << message << "\n";
}

// The scene, or false with the reason on standard error: a broken scene must not start a game.
bool LoadScene(engine::Engine& engine, const std::string& name) {
    std::string firstError;
    bool ok = false;
    {
        engine::LogCapture capture;
        ok = engine.scenes().LoadSceneNow(name);
        for (const auto& line : capture.lines()) {
            if (line.level == engine::LogLevel::Error && firstError.empty()) firstError = line.text;
        }
    }
    if (ok && firstError.empty()) return true;
    Fail("cannot load the scene \"" + name + "\": " + (firstError.empty() ? "unknown error" : firstError));
    return false;
}

int Run(const Options& o, const char* argv0) {
    if (o.log || std::getenv("BP_LOG")) engine::Debug::SetEnabled(true, o.logFile);
    if (o.seeded) engine::Random::InitState(o.seed);

    std::error_code ec;
    std::filesystem::path dataDir;
    try {
        dataDir = engine::ResolveDataDirectory(o.dataDir, "blockpuzzle");
    } catch (const std::exception& e) {
        Fail(std::string("cannot use a data folder: ") + e.what());
        return 1;
    }
    auto store = std::make_shared<engine::PreferenceStore>(dataDir / "prefs.json");
    if (auto aside = store->Load())
        std::cerr << "blockpuzzle: the saved data could not be read; it was kept as " << aside->string()
                  << " and the game starts afresh\n";
    engine::PlayerPrefs::Use(store);
    const std::filesystem::path assets =
        o.assetsDir.empty() ? engine::Resources::FindDefaultRoot(argv0) : std::filesystem::path(o.assetsDir);
    if (!std::filesystem::is_directory(assets, ec)) {
        Fail("no assets folder at " + assets.string() + " (build the game first, or pass --assets DIR)");
        return 1;
    }
    engine::Resources::SetRoot(assets);

    const bool shot = !o.screenshot.empty();
    std::unique_ptr<engine::Backend> backend;
    engine::ScreenshotBackend* camera = nullptr;
    if (shot) {
        auto b = std::make_unique<engine::ScreenshotBackend>(o.frames > 0 ? o.frames : 1);
        camera = b.get();
        backend = std::move(b);
    } else if (o.headless) {
        backend = std::make_unique<engine::HeadlessBackend>();
    } else {
        if (!engine::SdlBackend::DisplayAvailable()) {
            Fail(
                "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                "  In a virtual display:  xvfb-run ./scripts/run\n"
                "  Without a window:      blockpuzzle --headless [--frames N]\n"
                "  As a picture:          blockpuzzle --screenshot shot.png [--frames N]");
            return 2;
        }
        engine::SdlBackendOptions options;
        options.title = kTitle;
        options.windowWidth = o.windowWidth;
        options.windowHeight = o.windowHeight;
        try {
            backend = std::make_unique<engine::SdlBackend>(options);
        } catch (const std::exception& e) {
            Fail(e.what());
            return 2;
        }
    }

    engine::Engine engine(std::move(backend));
    if (!LoadScene(engine, kScene)) return 1;

    if (o.autoplay) {
        engine::GameObject* player = engine::GameObject::Create("AutoPlayer");
        player->MarkDontDestroyOnLoad();
        auto* ap = player->AddComponent<AutoPlayer>();
        if (shot || o.headless) {
            ap->glideFrames = 1;
            ap->pauseFrames = 0;
        }
    }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    if (shot || o.headless) {
        // Headless autoplay without --frames plays until it is stopped (a soak test).
        const int64_t frames = o.frames > 0 ? o.frames : (shot ? 1 : (o.autoplay ? -1 : kHeadlessFrames));
        auto& step = static_cast<engine::HeadlessBackend&>(engine.backend());
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        double worst = 0, worstCpu = 0;
        int64_t ran = 0;
        for (; (frames < 0 || ran < frames) && !engine.quitRequested() && !gStop; ++ran) {
            const auto t0 = Clock::now();
            const double cpu0 = ThreadCpuMs();
            engine.Frame(step.step());
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            worst = std::max(worst, ms);
            worstCpu = std::max(worstCpu, ThreadCpuMs() - cpu0);
        }
        if (o.autoplay) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            auto* ap = engine::FindObjectOfType<AutoPlayer>(true);
            std::cerr << "autoplay: " << ran << " frames in " << seconds << " s ("
                      << (seconds > 0 ? ran / seconds : 0) << " frames/s), slowest frame " << worst << " ms ("
                      << worstCpu << " ms of processor time; the rest waits for the disk), "
                      << (ap ? ap->movesMade() : 0) << " moves, " << (ap ? ap->gamesStarted() : 0)
                      << " games retried\n";
        }
    } else if (o.frames > 0) {
        for (int i = 0; i < o.frames && !engine.quitRequested() && !gStop; ++i)
            engine.Frame(engine.backend().NextFrameDelta(engine.targetFrameRate));
    } else {
        while (!engine.quitRequested() && !gStop)
            engine.Frame(engine.backend().NextFrameDelta(engine.targetFrameRate));
    }
    engine.NotifyApplicationQuit();
    engine::PlayerPrefs::Save();

    if (camera) {
        std::string error;
        if (!camera->captured()) {
            Fail("no frame was captured for " + o.screenshot);
            return 1;
        }
        if (!camera->canvas().SavePng(o.screenshot, &error)) {
            Fail("cannot write " + o.screenshot + ": " + error);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    platform::Settings net;
    CLI::App cli{"Block Puzzle: drag the pieces onto the board, fill rows and columns.", "blockpuzzle"};
    cli.add_option("--data-dir", o.dataDir,
                   "Folder for what the game writes (default: $XDG_DATA_HOME/blockpuzzle)");
    cli.add_option("--assets", o.assetsDir,
                   "Folder of the packaged data (default: assets next to the executable)");
    auto* log = cli.add_option("--log", o.logFile,
                               "Switch the debug log on, into FILE or else standard error "
                               "(also on when BP_LOG is set)")
                    ->expected(0, 1);
    cli.add_flag("--headless", o.headless, "No window: run frames with fixed steps (600 unless --frames)");
    cli.add_option("--frames", o.frames, "Run N frames, then exit")->check(CLI::PositiveNumber);
    cli.add_option("--screenshot", o.screenshot,
                   "Headless: run the frames (1 unless --frames), write the last one as a 720 x 1280 PNG");
    std::string window;
    cli.add_option("--window", window, "Initial window size, e.g. 540x960")
        ->check(CLI::Validator(
            [](std::string& s) {
                return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}"))
                           ? std::string()
                           : "expected WxH, e.g. 540x960";
            },
            "WxH"));
    auto* seed = cli.add_option("--seed", o.seed, "Seed of the random generator (repeatable runs)");
    cli.add_flag("--autoplay", o.autoplay,
                 "A built-in player plays through the pointer events (headless: as fast as possible, "
                 "until stopped unless --frames)");
    AddNetworkOptions(cli, net);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int rc = cli.exit(e);
        return rc == 0 ? 0 : 1;
    }
    o.log = log->count() > 0;
    o.seeded = seed->count() > 0;
    if (!window.empty()) {
        auto x = window.find('x');
        o.windowWidth = std::stoi(window.substr(0, x));
        o.windowHeight = std::stoi(window.substr(x + 1));
    }
    platform::SetSettings(net);
    try {
        return Run(o, argv[0]);
    } catch (const std::exception& e) {
        Fail(e.what());
        return 1;
    }
}
