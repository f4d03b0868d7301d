/*
 * Plays seeded games on several threads and reduces them to statistics. RunGames hands game
 * indexes to its workers, PlayGame plays one index to its end or to the move cap, and Summarise
 * and MedianMovesDifference work on the finished list. Seeds depend only on the run's seed and the
 * index, and results are stored by index, so the thread count does not affect which seeds a game
 * gets or where its result lies.
 */
#include "sim/Simulation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "rules/Random.h"

namespace sim {

uint64_t GameSeed(uint64_t runSeed, int index) {
    // The + 1 keeps index 0 from multiplying to zero, which would leave the run's seed unmixed for
    // the first game.
    uint64_t x = runSeed ^ (0x9E3779B97F4A7C15ULL * (static_cast<uint64_t>(index) + 1));
    return rules::SplitMix64(x);
}

uint64_t BotSeed(uint64_t runSeed, int index) {
    // Starts from the game's seed but differs from it, so the bot's random choices do not follow
    // the game's own sequence.
    uint64_t x = GameSeed(runSeed, index) ^ 0x626f742d73656564ULL;  // "bot-seed"
    return rules::SplitMix64(x);
}

GameResult PlayGame(const rules::Config& config, const Options& options, int index) {
    GameResult r;
    rules::State state = rules::NewState(config, GameSeed(options.seed, index));
    rules::Apply(state, config, rules::Move::NewGame());
    auto bot = bots::MakeBot(options.tier, BotSeed(options.seed, index), {options.nodes});
    while (!state.over) {
        // Tested only while the game is still on: with a cap of 3, a game that ends on its third
        // move is not capped, one that could go on is.
        if (r.moves >= options.maxMoves) {
            r.capped = true;
            break;
        }
        const auto move = bot->Next(state, config);
        if (!move) break;  // not reached: a state that is not over has a piece that fits
        const rules::Outcome o = rules::Apply(state, config, *move);
        if (!o.ok()) break;  // a bot's illegal move ends its game (the tests make sure none is made)
        ++r.moves;
        r.lines += o.lines.Count();
    }
    r.score = state.score;
    return r;
}

std::vector<GameResult> RunGames(const rules::Config& config, const Options& options,
                                 const std::function<void(int)>& progress) {
    // Sized in advance, so each worker writes its own element without a lock and nothing is
    // reallocated.
    std::vector<GameResult> results(static_cast<size_t>(std::max(options.games, 0)));
    std::atomic<int> next{0};
    std::mutex lock;
    int done = 0;
    auto work = [&] {
        // The atomic counter gives out each index once. A thread stuck in a long game does not
        // hold up the others, which take the next free index.
        for (int i = next++; i < options.games; i = next++) {
            results[static_cast<size_t>(i)] = PlayGame(config, options, i);
            if (progress) {
                // Keeps `done` and the callback together, so progress is called by one thread at a
                // time with rising counts.
                std::lock_guard<std::mutex> g(lock);
                progress(++done);
            }
        }
    };
    // No more threads than games: 8 threads for 3 games become 3. The inner max keeps the upper
    // limit from falling below 1, which clamp does not allow.
    const int threads = std::clamp(options.threads, 1, std::max(options.games, 1));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
    return results;
}

namespace {

// Takes a copy because it sorts. An even count averages the middle two: 4, 1, 3, 2 gives 2.5.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Stat StatOf(const std::vector<double>& v) {
    Stat s;
    if (v.empty()) return s;
    s.min = *std::min_element(v.begin(), v.end());
    s.max = *std::max_element(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;  // in game order: the same sum for any thread count
    s.mean = sum / static_cast<double>(v.size());
    s.median = Median(v);
    return s;
}

}  // namespace

Summary Summarise(const std::vector<GameResult>& results) {
    Summary s;
    s.games = static_cast<int>(results.size());
    std::vector<double> moves, lines, score;
    int rich = 0;
    for (const GameResult& r : results) {
        s.capped += r.capped ? 1 : 0;
        moves.push_back(static_cast<double>(r.moves));
        lines.push_back(static_cast<double>(r.lines));
        score.push_back(static_cast<double>(r.score));
        rich += r.score >= 1'000'000 ? 1 : 0;
    }
    s.moves = StatOf(moves);
    s.lines = StatOf(lines);
    s.score = StatOf(score);
    s.pScore1e6 = s.games ? static_cast<double>(rich) / s.games : 0;
    return s;
}

// Median of b minus median of a, with a 95 % bootstrap interval. It is not the median of the
// paired differences: moves of 10, 20, 30 against 15, 18, 40 give 18 - 20 = -2, though the pairs
// differ by 5, -2 and 10.
Difference MedianMovesDifference(const std::vector<GameResult>& a, const std::vector<GameResult>& b,
                                 uint64_t seed) {
    const size_t n = std::min(a.size(), b.size());
    Difference d;
    if (n == 0) return d;
    auto diff = [&](const std::vector<size_t>& pick) {
        std::vector<double> x, y;
        for (size_t i : pick) {
            x.push_back(static_cast<double>(a[i].moves));
            y.push_back(static_cast<double>(b[i].moves));
        }
        return Median(y) - Median(x);
    };
    std::vector<size_t> all(n);
    for (size_t i = 0; i < n; ++i)
        all[i] = i;
    d.median = diff(all);
    constexpr int kResamples = 2000;
    rules::Random random(seed);
    std::vector<double> boots;
    std::vector<size_t> pick(n);
    for (int k = 0; k < kResamples; ++k) {
        // Draws n indexes with replacement and uses the same ones for both lists, so games of
        // equal index stay paired.
        for (size_t i = 0; i < n; ++i)
            pick[i] = static_cast<size_t>(random.Below(n));
        boots.push_back(diff(pick));
    }
    std::sort(boots.begin(), boots.end());
    // Of the 2000 sorted values these are numbers 50 and 1949, counted from 0, which leaves 50
    // outside at each end.
    d.low = boots[static_cast<size_t>(kResamples * 0.025)];
    d.high = boots[static_cast<size_t>(kResamples * 0.975) - 1];
    return d;
}

std::string FormatNumber(double v) {
    // Whole numbers as integers, others with three decimals, so outputs compare byte for byte.
    char buf[64];
    // 12.0 prints as "12" and 2.5 as "2.500"; values that are not finite take the second branch.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string SummaryJson(const Summary& s) {
    auto stat = [](const Stat& x) {
        return "{\"min\":" + FormatNumber(x.min) + ",\"median\":" + FormatNumber(x.median) +
               ",\"mean\":" + FormatNumber(x.mean) + ",\"max\":" + FormatNumber(x.max) + "}";
    };
    return "\"games\":" + std::to_string(s.games) + ",\"capped\":" + std::to_string(s.capped) +
           ",\"moves\":" + stat(s.moves) + ",\"lines\":" + stat(s.lines) + ",\"score\":" + stat(s.score) +
           ",\"p_score_1e6\":" + FormatNumber(s.pScore1e6);
}

}  // namespace sim
