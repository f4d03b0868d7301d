/*
 * Turns a command line into bot games and prints their statistics as a table or JSON.
 * RunCommandLine checks the options, builds one Run for each configuration and loads them all
 * before the first game starts, so a bad document costs no playing time. It then plays the runs
 * one after another, fills in their results and summary, and compares each later run with the
 * first, which is the baseline. Table and Json only format what is already computed. Errors give
 * exit code 1, and only a finished result or the help text goes to `out`.
 */
#include "sim/Cli.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <thread>

#include "sim/SimConfig.h"
#include "sim/Simulation.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

// The packaged generator document: beside the executable (a build), or installed under share/.
std::string DefaultConfigPath(const std::string& executable) {
    // An empty `executable` gives an empty directory, so both candidates are then looked up
    // relative to the working directory.
    const fs::path dir = fs::path(executable).parent_path();
    for (const fs::path& p : {dir / "assets/Configs/GameConfig.json",
                              dir / "../share/blockpuzzle/assets/Configs/GameConfig.json"}) {
        // The overload with an error code keeps an unreadable directory from throwing; the next
        // candidate is tried instead.
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p.lexically_normal().string();
    }
    // Nothing was found: this relative path is returned anyway, so that the caller's read error
    // has a file to name.
    return "assets/Configs/GameConfig.json";
}

// One configuration and what came of it. The single results are kept beside the summary because
// the comparison of two runs resamples them game by game.
struct Run {
    std::string name;
    rules::Config config;
    std::vector<GameResult> results;
    Summary summary;
};

std::string Table(const std::vector<Run>& runs, const std::vector<Difference>& diffs, double movesPerSecond) {
    std::ostringstream t;
    const int label = 20, column = 16;
    // Prints one line of the table: the label, then value(r) for each run. The width is set anew
    // for each cell because setw holds for the next output only.
    auto row = [&](const std::string& name, auto value) {
        t << std::left << std::setw(label) << name << std::right;
        for (const Run& r : runs)
            t << std::setw(column) << value(r);
        t << "\n";
    };
    t << std::left << std::setw(label) << "" << std::right;
    for (const Run& r : runs) {
        std::string n = fs::path(r.name).filename().string();
        // Cut to 15 characters so that a column of 16 keeps at least one space before the name;
        // "GameConfig.json" just fits.
        if (n.size() > static_cast<size_t>(column - 1)) n = n.substr(0, static_cast<size_t>(column - 1));
        t << std::setw(column) << n;
    }
    t << "\n";
    row("games", [](const Run& r) { return std::to_string(r.summary.games); });
    row("capped", [](const Run& r) { return std::to_string(r.summary.capped); });
    // Pointers to members let two loops print the twelve rows from "moves min" to "score max" in a
    // fixed order.
    const std::pair<const char*, Stat Summary::*> stats[] = {
        {"moves", &Summary::moves}, {"lines", &Summary::lines}, {"score", &Summary::score}};
    for (const auto& stat : stats) {
        const std::pair<const char*, double Stat::*> parts[] = {
            {"min", &Stat::min}, {"median", &Stat::median}, {"mean", &Stat::mean}, {"max", &Stat::max}};
        for (const auto& part : parts)
            row(std::string(stat.first) + " " + part.first,
                [&](const Run& r) { return FormatNumber((r.summary.*stat.second).*part.second); });
    }
    row("p_score_1e6", [](const Run& r) { return FormatNumber(r.summary.pScore1e6); });
    // diffs[i] belongs to runs[i + 1], as the baseline has no entry of its own. A positive number
    // means that the later configuration lasted longer than the first.
    for (size_t i = 0; i < diffs.size(); ++i) {
        t << "median moves, " << fs::path(runs[i + 1].name).filename().string() << " - "
          << fs::path(runs[0].name).filename().string() << ": " << FormatNumber(diffs[i].median) << " (95 % "
          << FormatNumber(diffs[i].low) << " to " << FormatNumber(diffs[i].high) << ")\n";
    }
    t << "moves_per_second " << FormatNumber(std::round(movesPerSecond)) << "\n";
    return t.str();
}

// The shape depends on the number of runs: one run gives a flat object, several give "configs" and
// "differences" lists. SummaryJson returns members without braces, so each caller can put its own
// members next to them.
std::string Json(const std::vector<Run>& runs, const std::vector<Difference>& diffs, double movesPerSecond) {
    const std::string speed = ",\"moves_per_second\":" + FormatNumber(std::round(movesPerSecond));
    if (runs.size() == 1) return "{" + SummaryJson(runs[0].summary) + speed + "}\n";
    std::string s = "{\"configs\":[";
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i) s += ",";
        // Names are file paths, so the JSON library quotes them and escapes quotes and
        // backslashes.
        s += "{\"config\":" + nlohmann::json(runs[i].name).dump() + "," + SummaryJson(runs[i].summary) + "}";
    }
    s += "],\"differences\":[";
    for (size_t i = 0; i < diffs.size(); ++i) {
        if (i) s += ",";
        s += "{\"config\":" + nlohmann::json(runs[i + 1].name).dump() +
             ",\"versus\":" + nlohmann::json(runs[0].name).dump() +
             ",\"median_moves\":" + FormatNumber(diffs[i].median) + ",\"ci95\":[" +
             FormatNumber(diffs[i].low) + "," + FormatNumber(diffs[i].high) + "]}";
    }
    return s + "]" + speed + "}\n";
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   const std::string& executable, bool progressBar) {
    CLI::App cli{"Plays many games of the block puzzle with a bot, on the game's rules, and summarises them.",
                 "blockpuzzle-sim"};
    std::string bot = "search", rulesName = "game";
    std::vector<std::string> configs;
    Options o;
    // hardware_concurrency may return 0 when the number of cores is unknown; at least one thread
    // is needed.
    o.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool json = false;
    cli.add_option("--bot", bot, "Who plays: random, greedy, search or lookahead (default search)")
        ->check(CLI::IsMember({"random", "greedy", "search", "lookahead"}));
    cli.add_option("--games", o.games, "Games to play (default 100)")->check(CLI::Range(1, 100'000'000));
    // The parser alone would take "-1" or 2^64 as the largest seed: only the number itself is a seed.
    cli.add_option("--seed", o.seed, "Seed of the run: game i plays from the seed and i (default 1)")
        ->check(CLI::Validator(
            [](std::string& text) {
                uint64_t value = 0;
                const char* end = text.data() + text.size();
                // from_chars takes no sign and no leading space and reports overflow. The test of
                // `ptr` also refuses a tail: "12x" yields 12 but stops before the "x".
                const auto [ptr, ec] = std::from_chars(text.data(), end, value);
                return ec == std::errc() && ptr == end
                           ? std::string()
                           : "expected a whole number from 0 to 18446744073709551615, got \"" + text + "\"";
            },
            "0..2^64-1"));
    cli.add_option("--config", configs,
                   "A generator document (default the packaged one); several compare side by side")
        ->check(CLI::ExistingFile);
    cli.add_option("--rules", rulesName, "game (the game's generator and tables, default) or reference")
        ->check(CLI::IsMember({"game", "reference"}));
    cli.add_option("--threads", o.threads, "Games played at once (default: every core)")
        ->check(CLI::Range(1, 1024));
    cli.add_option("--max-moves", o.maxMoves, "A game stops here, counted as capped (default 1000000)")
        ->check(CLI::Range(int64_t{1}, int64_t{1'000'000'000'000}));
    cli.add_option("--nodes", o.nodes, "Boards the search may evaluate per move (default: the tier's)")
        ->check(CLI::Range(int64_t{1}, int64_t{1'000'000'000}));
    cli.add_flag("--json", json, "Print one JSON object instead of the table");
    try {
        // Help also arrives as an exception, and its type derives from ParseError. Its handler has
        // to come first, or asking for help would end as an error with code 1.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "blockpuzzle-sim: " << e.what() << "\n";
        return 1;
    }
    // The dereference relies on the IsMember list of --bot: a name added there must also be known
    // to ParseTier.
    o.tier = *bots::ParseTier(bot);

    std::vector<Run> runs;
    if (rulesName == "reference") {
        if (!configs.empty()) {
            err << "blockpuzzle-sim: --config applies to --rules game; the reference rules are fixed\n";
            return 1;
        }
        runs.push_back({"reference", ReferenceConfig(), {}, {}});
    } else {
        // The packaged document goes through the same loop as the named ones. Their order is kept,
        // which makes the first --config the baseline.
        if (configs.empty()) configs.push_back(DefaultConfigPath(executable));
        for (const std::string& path : configs) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // This catches a file that did not open. An empty file passes here and is refused by
            // the parser as not being JSON.
            if (!in) {
                err << "blockpuzzle-sim: " << path << ": cannot be read\n";
                return 1;
            }
            ParsedConfig parsed = ParseGeneratorConfig(text.str());
            if (!parsed.error.empty()) {
                err << "blockpuzzle-sim: " << path << ": " << parsed.error << "\n";
                return 1;
            }
            runs.push_back({path, std::move(parsed.config), {}, {}});
        }
    }

    const int total = o.games * static_cast<int>(runs.size());
    int finished = 0;
    // Counts games over all runs, so it ignores its argument, which starts again at 1 with each
    // run. A plain int is enough because RunGames calls this under its lock.
    auto progress = [&](int) {
        ++finished;
        if (!progressBar) return;
        const int width = 30, filled = width * finished / total;
        // The carriage return makes each bar overwrite the last one. The count only grows, so no
        // old characters are left behind.
        err << "\r[" << std::string(static_cast<size_t>(filled), '#')
            << std::string(static_cast<size_t>(width - filled), '.') << "] " << finished << "/" << total
            << " games" << std::flush;
    };
    const auto start = std::chrono::steady_clock::now();
    int64_t moves = 0;
    for (Run& r : runs) {
        // Every run gets the same options and so the same seed: game i has the same game seed and
        // bot seed under each configuration.
        r.results = RunGames(r.config, o, progress);
        r.summary = Summarise(r.results);
        for (const GameResult& g : r.results)
            moves += g.moves;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (progressBar) err << "\n";
    std::vector<Difference> diffs;
    // Starts at 1 to skip the baseline; with a single run the list stays empty.
    for (size_t i = 1; i < runs.size(); ++i)
        diffs.push_back(MedianMovesDifference(runs[0].results, runs[i].results, o.seed));
    const double speed = seconds > 0 ? static_cast<double>(moves) / seconds : 0;
    // The flush has to come before the test of `out`, since a write error may not show until the
    // buffer is emptied.
    out << (json ? Json(runs, diffs, speed) : Table(runs, diffs, speed)) << std::flush;
    if (!out) {
        // A result that did not arrive (a full disk, a closed pipe) is no result.
        err << "blockpuzzle-sim: cannot write the result\n";
        return 1;
    }
    return 0;
}

}  // namespace sim
