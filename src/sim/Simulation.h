#pragma once
// Many games of one bot on one set of rules, spread over threads. Each game is seeded from the run's
// seed and its index alone, and results are kept by index, so a run gives the same numbers on any
// machine and with any number of threads.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bots/Bot.h"
#include "rules/Game.h"

namespace sim {

struct Options {
    bots::Tier tier = bots::Tier::Search;
    int64_t nodes = 0;  // per move; 0 = the tier's default
    int games = 100;
    uint64_t seed = 1;
    int threads = 1;
    int64_t maxMoves = 1'000'000;
};

struct GameResult {
    int64_t moves = 0;  // placements
    int64_t lines = 0;
    int64_t score = 0;
    bool capped = false;  // stopped at the move cap, not by a game over
    bool operator==(const GameResult&) const = default;
};

// The seeds of game `index`: the game's random streams, and the bot's.
uint64_t GameSeed(uint64_t runSeed, int index);
uint64_t BotSeed(uint64_t runSeed, int index);

// One game from a new state to its game over or the cap.
GameResult PlayGame(const rules::Config& config, const Options& options, int index);

// Every game; `progress(done)` is called from the worker threads (serialised) as games end.
std::vector<GameResult> RunGames(const rules::Config& config, const Options& options,
                                 const std::function<void(int done)>& progress = {});

struct Stat {
    double min = 0, median = 0, mean = 0, max = 0;
};
struct Summary {
    int games = 0, capped = 0;
    Stat moves, lines, score;
    double pScore1e6 = 0;  // the share of games that scored at least 1,000,000
};
Summary Summarise(const std::vector<GameResult>& results);

// The difference of the median moves of `b` over `a` (paired by game index) and its 95 % interval
// from a seeded bootstrap over the games.
struct Difference {
    double median = 0, low = 0, high = 0;
};
Difference MedianMovesDifference(const std::vector<GameResult>& a, const std::vector<GameResult>& b,
                                 uint64_t seed);

// A summary as JSON members (no braces), numbers written the same on every machine.
std::string SummaryJson(const Summary& s);
std::string FormatNumber(double v);

}  // namespace sim
