// The desktop game: a window (SDL2), or headless frames, or a screenshot.
//
// Exit status: 0 done (quit or the frames ran), 1 the command line, the assets or the scene are
// wrong, 2 no display to open a window on.
#include <CLI/CLI.hpp>

#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "analytics/AnalyticsReport.h"
#include "app/AutoPlayer.h"
#include "app/DesktopWindow.h"
#include "app/FrameMeter.h"
#include "app/GameLogin.h"
#include "app/ReplayCommand.h"
#include "app/ReplayView.h"
#include "app/SaveStatusTip.h"
#include "app/StartScene.h"
#include "bots/Bot.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/sdl/ScreenshotBackend.h"
#include "engine/sdl/SdlBackend.h"
#include "net/TCP.h"
#include "platform/DesktopLayer.h"
#include "platform/Settings.h"
#include "player/MatrixGenerator.h"

namespace {

constexpr const char* kTitle = "Block Puzzle";
constexpr int kHeadlessFrames = 600;  // --headless alone: ten seconds of game time, then exit

// The window's icon, drawn by the build: beside the executable in a build tree, under the prefix's
// share/icons when installed. Empty when neither is there.
std::string FindIcon(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
    if (ec) return {};
    const std::filesystem::path icon = "hicolor/64x64/apps/blockpuzzle.png";
    for (const auto& dir :
         {exe.parent_path() / "packaging" / "icons", exe.parent_path().parent_path() / "share" / "icons"})
        if (std::filesystem::is_regular_file(dir / icon, ec)) return (dir / icon).string();
    return {};
}

struct Options {
    std::string dataDir;
    std::string assetsDir;
    bool log = false;
    std::string logFile;
    bool headless = false;
    int frames = 0;  // 0 = not given
    std::string screenshot;
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    bool seeded = false;
    uint64_t seed = 0;
    bool autoplay = false;
    std::string scene;        // "" = where the start goes by itself (see PlanStart)
    std::string exportPrefs;  // a file, or "-" for standard output
    std::string importPrefs;
    bool analyticsReport = false;
    std::string exportJournal;  // a file, or "-" for standard output
    std::string replay;
    std::string autoplayBot;  // "" = the cheap built-in rule
    platform::AdOptions ads;
    platform::Settings net;
};

// Bounds for each side of --window, both included: 64x16384 passes, 63x100 does not.
constexpr int kMinWindow = 64, kMaxWindow = 16384;

// A whole number from `min` to `max`, or nullopt.
template <class T>
std::optional<T> WholeNumber(const std::string& text, T min, T max) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The number has to use up the whole text: "12x" stops at the x and is refused, as are an
    // empty text, a leading plus and a value too large for T. For an unsigned T a minus sign is
    // refused too, so -1 cannot wrap round to a huge seed.
    if (ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

// A validator whose failure reads "--option: expected <what>, got "<value>"".
template <class T>
CLI::Validator Between(T min, T max, const std::string& noun) {
    const std::string what =
        "a whole number " + noun + "from " + std::to_string(min) + " to " + std::to_string(max);
    // CLI11 takes an empty string as success and any other text as the error. The lambda copies
    // min, max and what, since it is called long after this function has returned.
    return CLI::Validator(
        [=](std::string& s) {
            return WholeNumber<T>(s, min, max) ? std::string() : "expected " + what + ", got \"" + s + "\"";
        },
        "");
}

// Where the game server is; the game plays offline whenever it cannot be reached.
void AddNetworkOptions(CLI::App& cli, platform::Settings& net) {
    cli.add_option("--server", net.serverUrl, "The game server's address (default: " + net.serverUrl + ")")
        ->check(CLI::Validator(
            [](std::string& s) {
                const bool http = s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
                while (http && s.size() > 8 && s.back() == '/')
                    s.pop_back();
                // A host must follow the scheme: "http://" or "http://:80" would name no machine.
                const auto host = http ? s.find("//") + 2 : s.size();
                const bool named = host < s.size() && s[host] != '/' && s[host] != ':' && s[host] != '?';
                return named && s.find_first_of(" \t\r\n") == std::string::npos
                           ? std::string()
                           : "expected an http:// or https:// address with a host, got \"" + s + "\"";
            },
            ""))
        ->type_name("URL");
    cli.add_option(
           "--ca-file", net.caFile,
           "Certificates (PEM) to check the server's TLS certificate against, instead of the system's")
        ->check(CLI::Validator(CLI::ExistingFile).description(""))
        ->type_name("FILE");
    cli.add_flag("--offline", net.offline, "Stay off the network: no server connection, no downloads");
}

// Every option in one place: a new one is a line here and a field in Options.
void AddOptions(CLI::App& cli, Options& o, std::string& window) {
    cli.add_option("--data-dir", o.dataDir,
                   "Folder for what the game writes (default: $XDG_DATA_HOME/blockpuzzle)")
        ->type_name("DIR");
    cli.add_option("--assets", o.assetsDir,
                   "Folder of the packaged data (default: assets next to the executable)")
        ->type_name("DIR");
    cli.add_option("--log", o.logFile,
                   "Switch the debug log on, into FILE or else standard error (also on when BP_LOG is set)")
        ->expected(0, 1)
        ->type_name("[FILE]");
    cli.add_flag(
        "--headless", o.headless,
        "No window: run frames with fixed steps (600 unless --frames), from the splash unless --scene");
    cli.add_option("--frames", o.frames, "Run N frames, then exit")
        ->check(Between<int>(1, std::numeric_limits<int>::max(), "of frames "))
        ->type_name("N");
    cli.add_option("--screenshot", o.screenshot,
                   "Headless: run the frames (1 unless --frames), write the last one as a PNG of the "
                   "--window size (default 720 x 1280; of the splash unless --scene)")
        ->type_name("FILE.png");
    cli.add_option("--window", window,
                   "Initial window size in points, any shape, e.g. 540x960, 540x1170 or 1280x720 (with "
                   "--screenshot: the picture's size in pixels)")
        ->check(CLI::Validator(
            [](std::string& s) {
                const auto x = s.find('x');
                const std::string range = std::to_string(kMinWindow) + " to " + std::to_string(kMaxWindow);
                if (x == std::string::npos)
                    return "expected WxH, a width and a height joined by x (e.g. 540x960), got \"" + s + "\"";
                if (!WholeNumber<int>(s.substr(0, x), kMinWindow, kMaxWindow) ||
                    !WholeNumber<int>(s.substr(x + 1), kMinWindow, kMaxWindow))
                    return "expected a width and a height each from " + range +
                           " points (e.g. 540x960), got \"" + s + "\"";
                return std::string();
            },
            ""))
        ->type_name("WxH");
    cli.add_flag("--fullscreen", o.fullscreen,
                 "Start filling the screen (F11 or Alt+Enter toggles it; the last choice is kept)");
    cli.add_option("--seed", o.seed, "Seed of the random generator (repeatable runs)")
        ->check(Between<uint64_t>(0, std::numeric_limits<uint64_t>::max(), ""))
        ->type_name("N");
    cli.add_flag(
        "--autoplay", o.autoplay,
        "A built-in player plays through the pointer events, in the game scene unless --scene (headless: "
        "as fast as possible, until stopped unless --frames)");
    cli.add_option(
           "--scene", o.scene,
           "Start in this scene: splash (the default), hall, or classicgame (the default with "
           "--autoplay); without the splash, nothing is sent unless the privacy consent was given before")
        ->check(CLI::IsMember(StartScenes()).description(""))
        ->type_name("NAME");
    cli.add_option("--export-prefs", o.exportPrefs,
                   "Write the saved data as JSON to FILE (- for standard output), then exit")
        ->type_name("FILE|-");
    cli.add_option("--import-prefs", o.importPrefs,
                   "Replace the saved data by a JSON FILE written by --export-prefs (the old data is kept "
                   "beside it), then exit")
        ->type_name("FILE")
        ->excludes("--export-prefs");
    cli.add_option("--export-journal", o.exportJournal,
                   "Write the move journal as JSON lines to FILE (- for standard output): at the end of the "
                   "run with --headless, --frames, --autoplay or --screenshot, else what the data folder "
                   "holds, then exit")
        ->type_name("FILE|-");
    cli.add_option("--replay", o.replay,
                   "Play a --export-journal FILE back in the window (Space pause, Right or N one move, + and "
                   "- faster or slower); with --headless check it instead: exit 0 when every move gives its "
                   "recorded outcome, 1 naming the first line that does not")
        ->check(CLI::Validator(CLI::ExistingFile).description(""))
        ->type_name("FILE");
    cli.add_option("--autoplay-bot", o.autoplayBot,
                   "The built-in player's tier: random, greedy, search or lookahead (implies --autoplay; "
                   "default: a cheap rule of its own, the fastest)")
        ->check(CLI::IsMember({"random", "greedy", "search", "lookahead"}).description(""))
        ->type_name("TIER");
    cli.add_flag("--analytics-report", o.analyticsReport,
                 "Print what the analytics of the data folder hold, one line per event (count, first and "
                 "last time, parameter keys), then exit");
    cli.add_option_function<std::string>(
           "--ads", [&o](const std::string& spec) { o.ads = *platform::ParseAdOptions(spec, nullptr); },
           "Test ads: fill rate, load latency, length, playback errors, e.g. "
           "fill=0.8,load-ms=300,watch-s=5,error=0.1 (default: ads that fill)")
        ->check(CLI::Validator(
            [](std::string& s) {
                std::string why;
                return platform::ParseAdOptions(s, &why) ? std::string() : why;
            },
            ""))
        ->type_name("SPEC");
    AddNetworkOptions(cli, o.net);
}

// The options, or the exit status when the run ends here (--help, or one line saying what is wrong).
std::optional<int> ParseCommandLine(int argc, char** argv, Options& o) {
    CLI::App cli{"Block Puzzle: drag the pieces onto the board, fill rows and columns.", "blockpuzzle"};
    std::string window;
    AddOptions(cli, o, window);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ArgumentMismatch& e) {
        // CLI11 words a missing value as "--frames: 1 required N missing".
        const std::string what = e.what();
        if (what.ends_with(" missing"))
            std::cerr << "blockpuzzle: " << what.substr(0, what.find(':'))
                      << ": needs a value (blockpuzzle --help shows which)\n";
        else
            std::cerr << "blockpuzzle: " << what << "\n";
        return 1;
    } catch (const CLI::ExtrasError& e) {
        std::cerr << "blockpuzzle: " << e.what() << " (blockpuzzle --help lists the options)\n";
        return 1;
    } catch (const CLI::ParseError& e) {
        std::cerr << "blockpuzzle: " << e.what() << "\n";
        return 1;
    }
    o.log = cli.count("--log") > 0;
    o.seeded = cli.count("--seed") > 0;
    if (!o.autoplayBot.empty()) o.autoplay = true;
    // Checked here rather than by the parser, whose help would list every pair.
    const bool prefs = !o.exportPrefs.empty() || !o.importPrefs.empty();
    if ((!o.replay.empty() && (o.autoplay || prefs)) || (!o.exportJournal.empty() && prefs)) {
        std::cerr << "blockpuzzle: " << (o.replay.empty() ? "--export-journal" : "--replay")
                  << " goes with neither --autoplay nor --export-prefs or --import-prefs\n";
        return 1;
    }
    if (!window.empty()) {
        const auto x = window.find('x');
        o.windowWidth = std::stoi(window.substr(0, x));
        o.windowHeight = std::stoi(window.substr(x + 1));
    }
    return std::nullopt;
}

// SIGINT and SIGTERM end the game the way the close button does: quit calls run and the store is saved.
std::atomic<bool> gStop{false};
// Sets the flag and nothing more, since little else is allowed in a signal handler. The loop in
// Run reads it before each frame, so the frame in progress is completed before the shutdown steps
// begin.
void OnStopSignal(int) {
    gStop = true;
}

// Only prints. The caller still chooses the exit status, and the message about unsaved progress at
// the end of Run leaves the status as it is.
void Fail(const std::string& message) {
    std::cerr << "blockpuzzle: " << message << "\n";
}

// --export-prefs / --import-prefs: the saved data to or from JSON, without starting the game.
int RunPrefsCommand(const Options& o, const std::filesystem::path& dataDir) {
    // Works on the file itself. Run calls this before it opens a PreferenceStore on the same path,
    // so no store of this process holds older data that could be written over an import.
    const auto database = dataDir / engine::kPrefsFileName;
    try {
        if (!o.exportPrefs.empty()) {
            engine::ExportPreferences(database, o.exportPrefs);
        } else if (auto kept = engine::ImportPreferences(database, o.importPrefs)) {
            std::cerr << "blockpuzzle: imported " << o.importPrefs << "; the previous saved data is kept as "
                      << kept->string() << "\n";
        }
    } catch (const std::exception& e) {
        Fail(e.what());
        return 1;
    }
    return 0;
}

int Run(const Options& o, const char* argv0) {
    if (o.log || std::getenv("BP_LOG")) {
        std::string error;
        if (!engine::Debug::SetEnabled(true, o.logFile, &error)) {
            Fail("--log: cannot write the log to " + o.logFile + ": " + error);
            return 1;
        }
    }
    if (o.seeded) {
        engine::Random::InitState(o.seed);
        MatrixGenerator::Instance().Seed(o.seed);  // the pieces, as the rules core deals them from this seed
    }

    std::error_code ec;
    std::filesystem::path dataDir;
    // Without a run, an export is of what the data folder holds; a check of a replay needs no engine.
    const bool runs = o.headless || o.frames > 0 || o.autoplay || !o.screenshot.empty() || !o.replay.empty();
    const bool checkReplay = !o.replay.empty() && o.headless;
    const bool onlyReads =
        (!o.exportJournal.empty() && !runs) || checkReplay || !o.exportPrefs.empty() || o.analyticsReport;
    try {
        // A command that only reads makes no data folder either.
        dataDir = engine::ResolveDataDirectory(o.dataDir, "blockpuzzle", !onlyReads);
    } catch (const std::exception& e) {
        Fail(e.what());
        return 1;
    }
    if (!o.exportPrefs.empty() || !o.importPrefs.empty()) return RunPrefsCommand(o, dataDir);
    if (o.analyticsReport) {
        const int status = Script::BI::PrintAnalyticsReport(dataDir, std::cout, std::cerr);
        if (!(std::cout << std::flush)) {
            Fail("--analytics-report: cannot write to standard output");
            return 1;
        }
        return status;
    }
    auto store = std::make_shared<engine::PreferenceStore>(dataDir / engine::kPrefsFileName);
    if (onlyReads) {
        // Nothing is made or changed in the data folder, not even an empty store.
        if (const std::string why = store->LoadForReading(); !why.empty()) {
            Fail(why);
            return 1;
        }
    } else {
        if (auto aside = store->Load())
            std::cerr << "blockpuzzle: the saved data could not be read; it was kept as " << aside->string()
                      << " and the game starts afresh\n";
        if (!store->problem().empty())
            std::cerr << "blockpuzzle: progress cannot be saved: " << store->problem()
                      << " (the game plays on)\n";
    }
    engine::PlayerPrefs::Use(store);
    if (!o.exportJournal.empty() && !runs)
        return ReplayCommand::ExportJournal(o.exportJournal, std::cout, std::cerr);
    const std::filesystem::path assets =
        o.assetsDir.empty() ? engine::Resources::FindDefaultRoot(argv0) : std::filesystem::path(o.assetsDir);
    if (!std::filesystem::is_directory(assets, ec)) {
        Fail("no assets folder at " + assets.string() + " (build the game first, or pass --assets DIR)");
        return 1;
    }
    engine::Resources::SetRoot(assets);
    if (checkReplay) return ReplayCommand::CheckReplay(o.replay, std::cerr);

    const bool shot = !o.screenshot.empty();
    std::unique_ptr<engine::Backend> backend;
    engine::ScreenshotBackend* camera = nullptr;
    if (shot) {
        auto b = o.windowWidth > 0
                     ? std::make_unique<engine::ScreenshotBackend>(o.frames > 0 ? o.frames : 1, 1.0f / 60.0f,
                                                                   o.windowWidth, o.windowHeight)
                     : std::make_unique<engine::ScreenshotBackend>(o.frames > 0 ? o.frames : 1);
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
        options.fullscreen = DesktopWindow::StartsFullscreen(o.fullscreen);
        options.iconFile = FindIcon(argv0);
        try {
            backend = std::make_unique<engine::SdlBackend>(options);
        } catch (const std::exception& e) {
            Fail(e.what());
            return 2;
        }
    }

    engine::Engine engine(std::move(backend));
    DesktopWindow::KeepFullscreenChoice();
    const StartPlan plan = PlanStart(o.scene, o.autoplay);
    // A playback reads its file and the rules only: no scene, no network, no saved game.
    if (plan.quiet || !o.replay.empty()) {
        platform::Settings offline = platform::GetSettings();
        offline.offline = true;
        platform::SetSettings(offline);
    } else {
        platform::InstallDesktopLayer(
            {.ads = o.ads, .dataDir = dataDir, .window = !shot && !o.headless, .upload = !o.net.offline});
    }
    if (!o.replay.empty()) {
        auto replay = ReplayCommand::LoadReplay(o.replay, std::cerr);
        if (!replay) return 1;
        engine::GameObject::Create("ReplayView")
            ->AddComponent<ReplayView>()
            ->Load(std::move(replay->doc), std::move(replay->config));
    } else if (auto loaded = engine.scenes().LoadSceneNow(plan.scene); !loaded) {
        Fail("cannot load the scene \"" + plan.scene + "\": " + loaded.error);
        return 1;
    }
    // In the background: the game plays offline from the first frame until the account is bound.
    if (plan.login && o.replay.empty()) GameLogin::Instance().LoginForSdk();
    engine::GameObject* saveTip = engine::GameObject::Create("SaveStatusTip");
    saveTip->MarkDontDestroyOnLoad();
    saveTip->AddComponent<SaveStatusTip>();

    if (o.autoplay) {
        engine::GameObject* player = engine::GameObject::Create("AutoPlayer");
        player->MarkDontDestroyOnLoad();
        auto* ap = player->AddComponent<AutoPlayer>();
        if (!o.autoplayBot.empty()) ap->UseBot(bots::ParseTier(o.autoplayBot), o.seed);
        if (shot || o.headless) {
            ap->glideFrames = 1;
            ap->pauseFrames = 0;
        }
    }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    // Headless autoplay without --frames plays until it is stopped (a soak test); a window until it
    // is closed.
    const bool fixedSteps = shot || o.headless;
    const int64_t frames =
        o.frames > 0 ? o.frames : (shot ? 1 : (o.headless && !o.autoplay ? kHeadlessFrames : -1));
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    FrameMeter meter;
    meter.Start();
    int64_t ran = 0;
    for (; (frames < 0 || ran < frames) && !engine.quitRequested() && !gStop; ++ran) {
        engine.Frame(engine.backend().NextFrameDelta(engine.targetFrameRate));
        meter.FrameEnded();
    }
    if (o.autoplay && fixedSteps) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        auto* ap = engine::FindObjectOfType<AutoPlayer>(true);
        std::cerr << "autoplay: " << ran << " frames in " << seconds << " s ("
                  << (seconds > 0 ? static_cast<double>(ran) / seconds : 0) << " frames/s), slowest frame "
                  << meter.slowestMs() << " ms (" << meter.slowestCpuMs()
                  << " ms of processor time; the rest waits for the disk), " << (ap ? ap->movesMade() : 0)
                  << " moves, " << (ap ? ap->gamesStarted() : 0) << " games retried\n";
    }
    engine.NotifyApplicationQuit();
    TCP::Shutdown();
    // Every way out comes here: the writer finishes before the process ends, and folds its -wal
    // into the file so that none is left beside it.
    engine::PlayerPrefs::Save();
    // Progress that never reached the disk is lost with the process: said at the end, where it is
    // seen, and in the exit status, so that no script takes the run for a saved one.
    int status = 0;
    if (!engine::PlayerPrefs::Close()) {
        Fail("what this run changed could not be saved to " + store->file().string() + " (" +
             (store->problem().empty() ? std::string("see --log") : store->problem()) + ")");
        status = 1;
    }
    platform::SetNativeLayer(nullptr);  // writes the analytics still queued
    if (!o.exportJournal.empty() && ReplayCommand::ExportJournal(o.exportJournal, std::cout, std::cerr) != 0)
        return 1;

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
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // A status here ends the run before anything is set up: 0 for --help, 1 for a wrong option.
    if (auto status = ParseCommandLine(argc, argv, o)) return *status;
    // Stored before Run, which reads these settings back when a quiet start has to switch them
    // offline.
    platform::SetSettings(o.net);
    try {
        return Run(o, argv[0]);
    } catch (const std::exception& e) {
        Fail(e.what());
        return 1;
    }
}
