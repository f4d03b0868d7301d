/*
 * Tests the simulator that lets bots play block-puzzle games and reports on them, from single
 * moves under the rules up to the whole command line run in-process. Games run through
 * sim::RunGames with an Options value, or through Sim, which captures the exit status and both
 * output streams. Much rests on repeatability: the same seed and limits must give equal results
 * whatever the thread count, so the limits are counts of moves and nodes, and the speed figure is
 * cut out before reports are compared.
 */
#include "sim/Simulation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "../rules/RulesTestSupport.h"
#include "sim/Cli.h"
#include "sim/SimConfig.h"

namespace {

using rules::ShapeId;

// The command line in-process: exit status, standard output, standard error.
struct Ran {
    int status;
    std::string out, err;
};
// args is a private copy, so adding the program name at index 0, where a command line expects it,
// does not touch the caller. argv points into these strings, so it is filled after the insert,
// which may move them.
Ran Sim(std::vector<std::string> args) {
    args.insert(args.begin(), "blockpuzzle-sim");
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = sim::RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err,
                                           std::string(BP_BUILD_ASSETS) + "/../blockpuzzle-sim", false);
    return {status, out.str(), err.str()};
}

// The speed depends on timing and would differ between otherwise equal runs. The pattern takes the
// comma before the field with it, so what is left is still well-formed JSON.
std::string WithoutSpeed(const std::string& json) {
    return std::regex_replace(json, std::regex(",\"moves_per_second\":[0-9]+"), "");
}

rules::State Holding(const rules::Board& b, rules::Pieces slots) {
    rules::State s = rules::NewState(sim::ReferenceConfig(), 1);
    s.board = b;
    s.slots = slots;
    return s;
}

// A move scores a point per cell and 5 r (r + 1) for r lines: hand-made boards, one move each.
TEST(ReferenceRulesTest, AMoveScoresItsCellsAndFiveRTimesRPlusOne) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        ShapeId piece;
        int row, col, lines, points;
    };
    const std::string empty = "..........";
    // Rows and columns completed together enter the formula as one r. V3 at row 7, column 9 fills
    // rows 7 to 9 and column 9: r = 4, so 5 * 4 * 5 = 100 plus 3 cells. In the last board R9
    // completes three rows and three columns, 5 * 6 * 7 = 210 plus 9; the diagonal of holes keeps
    // the other lines open.
    const std::vector<Case> cases = {
        {"no line", {}, ShapeId::R9, 0, 0, 0, 9},
        {"one row", {"XXXXX....."}, ShapeId::H5, 0, 5, 1, 5 + 10},
        {"three rows and a column",
         {"XXXXXXXXX.", "XXXXXXXXX.", "XXXXXXXXX.", ".........X", ".........X", ".........X", ".........X",
          ".........X", ".........X", ".........X"},
         ShapeId::V3,
         7,
         9,
         4,
         3 + 100},
        {"two rows", {"XXXXXXXX..", "XXXXXXXX.."}, ShapeId::R4, 0, 8, 2, 4 + 30},
        {"three rows and three columns",
         {"XXXXXXX...", "XXXXXXX...", "XXXXXXX...", "XXXXXX.XXX", "XXXXX.XXXX", "XXXX.XXXXX", "XXX.XXXXXX",
          "XX.XXXXXXX", "X.XXXXXXXX", ".XXXXXXXXX"},
         ShapeId::R9,
         7,
         7,
         6,
         9 + 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows = c.board;
        // Boards are given from the bottom up to their highest used row; pad to the top.
        std::vector<std::string> topFirst(rows.rbegin(), rows.rend());
        while (topFirst.size() < 10)
            topFirst.insert(topFirst.begin(), empty);
        // The ten-row boards are written top first already, so the reversal is undone for them.
        // Upside down, the piece would no longer complete the rows it is meant to.
        if (c.board.size() == 10) topFirst = c.board;
        rules::State s = Holding(rulestest::Drawn(topFirst), {c.piece, ShapeId::R1, ShapeId::R1});
        const rules::Outcome o = rules::Apply(s, sim::ReferenceConfig(), rules::Move::Place(0, c.row, c.col));
        ASSERT_TRUE(o.ok());
        EXPECT_EQ(o.lines.Count(), c.lines);
        EXPECT_EQ(o.points, c.points);
    }
}

TEST(ReferenceRulesTest, PiecesAreDrawnByTheFixedWeightsWithoutARefillGuarantee) {
    const rules::Config c = sim::ReferenceConfig();
    EXPECT_FALSE(c.refill.guarantee);
    int total = 0;
    for (const auto& w : c.weights)
        total += w.pairs.at(0)[0];
    EXPECT_EQ(total, 42);
    const rules::WeightMap m = rules::WeightsAt(c.weights, 123456789);
    EXPECT_EQ(m.size, 19);
}

// The same arguments give the same result byte for byte, whatever the number of threads.
TEST(SimulationTest, TheResultDoesNotDependOnTheThreads) {
    for (const char* bot : {"greedy", "search", "lookahead"}) {
        SCOPED_TRACE(bot);
        const std::vector<std::string> base = {"--bot",   bot,       "--games",   "8",           "--seed",
                                               "5",       "--rules", "reference", "--max-moves", "100",
                                               "--nodes", "200",     "--json"};
        std::string first;
        for (const char* threads : {"1", "2", "8"}) {
            auto args = base;
            args.insert(args.end(), {"--threads", threads});
            const Ran r = Sim(args);
            ASSERT_EQ(r.status, 0) << r.err;
            if (first.empty())
                first = WithoutSpeed(r.out);
            else
                EXPECT_EQ(WithoutSpeed(r.out), first) << threads << " threads";
        }
        // Had the runs printed nothing, first would stay empty and the comparison above would not
        // take place; this makes sure there was a real report.
        EXPECT_NE(first.find("\"games\":8"), std::string::npos) << first;
    }
}

// Each game's result stays at its index, so paired comparisons of layers hold with any threads.
TEST(SimulationTest, EveryGameKeepsItsPlaceWhateverTheThreads) {
    sim::Options o;
    o.tier = bots::Tier::Greedy;
    o.games = 16;
    o.threads = 1;
    const auto one = sim::RunGames(sim::ReferenceConfig(), o);
    // 16 games do not divide evenly among 6 threads, and the results are compared as a list, so a
    // game stored at another's index would fail.
    o.threads = 6;
    EXPECT_EQ(sim::RunGames(sim::ReferenceConfig(), o), one);
}

TEST(SimulationTest, AnotherSeedPlaysOtherGames) {
    sim::Options o;
    o.tier = bots::Tier::Greedy;
    o.games = 6;
    const auto a = sim::RunGames(sim::ReferenceConfig(), o);
    o.seed = 2;
    EXPECT_NE(sim::RunGames(sim::ReferenceConfig(), o), a);
}

// Under the reference rules search outplays greedy and greedy outplays random (median moves).
TEST(SimulationTest, TheTiersRankAsTheyShould) {
    sim::Options o;
    o.games = 9;
    o.seed = 11;
    // Keeps the stronger bots' games short. A capped game counts as 400 moves, so the strict
    // comparisons below need the weaker bot's median to stay under that.
    o.maxMoves = 400;
    auto median = [&](bots::Tier t, int64_t nodes) {
        o.tier = t;
        o.nodes = nodes;
        return sim::Summarise(sim::RunGames(sim::ReferenceConfig(), o)).moves.median;
    };
    const double random = median(bots::Tier::Random, 0), greedy = median(bots::Tier::Greedy, 0),
                 search = median(bots::Tier::Search, 500);
    EXPECT_LT(random, greedy);
    EXPECT_LT(greedy, search);
}

TEST(SimulationTest, ACapEndsTheGameAsCapped) {
    sim::Options o;
    o.tier = bots::Tier::Search;
    o.games = 2;
    o.maxMoves = 40;
    const auto s = sim::Summarise(sim::RunGames(sim::ReferenceConfig(), o));
    EXPECT_EQ(s.capped, 2);
    EXPECT_EQ(s.moves.max, 40);
}

TEST(SimulationTest, SummariesAndMediansOfEvenCounts) {
    // The moves are 10, 20, 30 and 40, so the median is the mean of the middle two, (20 + 30) / 2
    // = 25. One score of the four passes a million, which gives 0.25.
    const std::vector<sim::GameResult> r = {
        {10, 1, 100, false}, {30, 3, 2'000'000, false}, {20, 2, 300, true}, {40, 4, 400, false}};
    const sim::Summary s = sim::Summarise(r);
    EXPECT_EQ(s.games, 4);
    EXPECT_EQ(s.capped, 1);
    EXPECT_EQ(s.moves.min, 10);
    EXPECT_EQ(s.moves.median, 25);
    EXPECT_EQ(s.moves.mean, 25);
    EXPECT_EQ(s.moves.max, 40);
    EXPECT_EQ(s.pScore1e6, 0.25);
    // Comparing a list with itself makes each paired difference 0, so the median and both ends of
    // the interval are exactly 0.
    const sim::Difference same = sim::MedianMovesDifference(r, r, 1);
    EXPECT_EQ(same.median, 0);
    EXPECT_EQ(same.low, 0);
    EXPECT_EQ(same.high, 0);
}

TEST(SimConfigTest, GeneratorDocumentsAndTheirErrors) {
    struct Case {
        const char* name;
        std::string text, error;
    };
    // An empty error means the text was accepted. Shapes go by number or by name, and a layer's
    // document is found inside its value. Weights of 0 and -1 parse but leave nothing to draw
    // from, so that document as a whole is refused.
    const std::vector<Case> cases = {
        {"a document", R"({"weightMap":[{"id":1,"weight":[[5,100]]},{"id":"R9","weight":[[1,100]]}]})", ""},
        {"a layer",
         R"({"id":"hard","when":{"level_min":4},"value":{"weightMap":[{"id":2,"weight":[[3,9]]}]}})", ""},
        {"not JSON", "{weightMap", "is not JSON"},
        {"no weights", R"({"scoreArr":[]})", "has no \"weightMap\" list"},
        {"unknown shape", R"({"weightMap":[{"id":3,"weight":[[5,100]]}]})", "names an unknown shape: 3"},
        {"unknown name", R"({"weightMap":[{"id":"R7","weight":[[5,100]]}]})",
         "names an unknown shape: \"R7\""},
        {"nothing positive", R"({"weightMap":[{"id":1,"weight":[[0,100]]},{"id":2,"weight":[[-1,5]]}]})",
         "has no positive weight"},
        {"a bad pair", R"({"weightMap":[{"id":1,"weight":[[5]]}]})",
         "has a weight of 1 that is not a [weight, score] pair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sim::ParseGeneratorConfig(c.text).error, c.error);
    }
    // The bonus for a line count is baseScore + extraScore: 10 + 0 = 10 for one line and 20 + 10 =
    // 30 for two. A document read this way has the refill guarantee on, unlike the reference
    // rules.
    const auto doc = sim::ParseGeneratorConfig(
        R"({"weightMap":[{"id":1,"weight":[[5,100]]}],"scoreArr":[{"num":1,"baseScore":10,"extraScore":0},{"num":2,"baseScore":20,"extraScore":10}]})");
    EXPECT_EQ(doc.config.lineBonus, (std::vector<int32_t>{10, 30}));
    EXPECT_TRUE(doc.config.refill.guarantee);
}

TEST(SimCliTest, ABadConfigurationIsOneLineAndExitOne) {
    const std::string path = ::testing::TempDir() + "sim-bad-config.json";
    { std::ofstream(path) << R"({"weightMap":[{"id":"R7","weight":[[5,100]]}]})"; }
    const Ran r = Sim({"--config", path, "--games", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "blockpuzzle-sim: " + path + ": names an unknown shape: \"R7\"\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Sim({"--rules", "reference", "--config", path}).status, 1);
    EXPECT_EQ(Sim({"--bot", "perfect"}).status, 1);
}

// A result that cannot be written is a failure, not a run that ends well.
TEST(SimCliTest, AResultThatCannotBeWrittenExitsOne) {
    // Builds the call by hand because Sim creates its own stream, and this one has to be broken
    // before the run starts.
    std::vector<const char*> argv{"blockpuzzle-sim", "--games", "1", "--bot", "random"};
    std::ostringstream out, err;
    out.setstate(std::ios::badbit);  // as a full disk leaves standard output
    EXPECT_EQ(sim::RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err,
                                  std::string(BP_BUILD_ASSETS) + "/../blockpuzzle-sim", false),
              1);
    EXPECT_FALSE(err.str().empty());
}

// A seed out of range is refused, never taken as another one.
TEST(SimCliTest, ASeedOutOfRangeIsRefused) {
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit seed can hold, while the
    // value one lower is accepted below. A plain strtoull would turn -1 into that largest seed
    // without complaint.
    for (const char* bad : {"-1", "18446744073709551616", "1x", ""}) {
        const Ran r = Sim({"--seed", bad, "--games", "1", "--bot", "random"});
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_EQ(r.out, "") << bad;
    }
    EXPECT_EQ(Sim({"--seed", "18446744073709551615", "--games", "1", "--bot", "random"}).status, 0);
}

// Several layers side by side: each its summary, then the difference in median moves to the first.
TEST(SimCliTest, LayersCompareSideBySide) {
    const std::string easy = ::testing::TempDir() + "sim-easy.json",
                      hard = ::testing::TempDir() + "sim-hard.json";
    // Each temporary stream is closed at the end of its statement, so both files are complete
    // before the run reads them.
    std::ofstream(easy) << R"({"weightMap":[{"id":1,"weight":[[10,100]]},{"id":2,"weight":[[10,100]]}]})";
    std::ofstream(hard)
        << R"({"weightMap":[{"id":262144,"weight":[[10,100]]},{"id":4096,"weight":[[10,100]]}]})";
    const Ran r = Sim({"--bot", "greedy", "--games", "10", "--config", easy, "--config", hard, "--max-moves",
                       "300", "--threads", "2", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"configs\":[{\"config\":\"" + easy + "\""), std::string::npos) << r.out;
    // The match refers into r.out instead of copying it, so r must outlive m.
    const std::smatch m = [&] {
        std::smatch x;
        std::regex_search(r.out, x,
                          std::regex("\"median_moves\":(-?[0-9.]+),\"ci95\":\\[(-?[0-9.]+),(-?[0-9.]+)\\]"));
        return x;
    }();
    ASSERT_EQ(m.size(), 4u) << r.out;
    EXPECT_LT(std::stod(m[1]), 0);  // the big pieces end games sooner
    EXPECT_LE(std::stod(m[2]), std::stod(m[1]));
    EXPECT_GE(std::stod(m[3]), std::stod(m[1]));
    const Ran table =
        Sim({"--bot", "greedy", "--games", "4", "--config", easy, "--config", hard, "--max-moves", "50"});
    // The difference is the second file minus the first, shown by file name without the directory.
    EXPECT_NE(table.out.find("median moves, sim-hard.json - sim-easy.json: "), std::string::npos)
        << table.out;
}

}  // namespace
