// The player record is written after every drop and read at start-up; the level is looked up after
// every move.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Resources.h"
#include "player/ClassicGameData.h"
#include "player/LevelScoreModel.h"
#include "util/Singleton.h"

namespace {

// Builds the same record on each call: the generator has a fixed seed, so the board's pattern of
// zeros and ones repeats and runs stay comparable.
ClassicGameData FullRecord() {
    std::mt19937 rng(3);
    ClassicGameData d;
    d.key = "KEY_GUEST_INFO_classicpuzzle";
    d.userID = 123456789;
    d.name = "A player with a longer name";
    d.sessionID = "0f8fad5b-d9cb-469f-a165-70867728950e";
    d.locationName = "Singapore";
    d.todayTime = 18779;
    d.amountTotal = 12.34f;
    d.LocalMoneyTimes = 57;
    IntGrid board(10, 10);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            board(r, c) = static_cast<int>(rng() % 2);
    d.chessboard = board;
    d.slotbricks = std::vector<int>{2048, 0, 262144};
    d.score = 1280;
    d.highscore = 5120;
    d.totalscore = 88210;
    d.currentLevel = 37;
    d.giftStates = std::vector<int>{1, 1, 0, 0};
    d.items.itemcount[GameItemType::ChangeItem] = 3;
    d.items.itemcount[GameItemType::TrashBin] = 2;
    d.items.itemGetTimes[GameItemType::ChangeItem] = 14;
    d.items.itemGetTimes[GameItemType::TrashBin] = 9;
    d.daliyData.intData["item_get_ChangeItem"] = 2;
    d.daliyData.intData["item_get_TrashBin"] = 1;
    d.saveTime = *IsoDateTime::Parse("2021-06-01T00:00:00+08:00");
    return d;
}

}  // namespace

static void BM_RecordToJsonText(benchmark::State& state) {
    // Built outside the loop, so only the conversion to text is timed.
    const ClassicGameData d = FullRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(d.ToJsonText());
}
BENCHMARK(BM_RecordToJsonText)->Unit(benchmark::kMicrosecond);

static void BM_RecordParse(benchmark::State& state) {
    // The text comes from the same record as above, so writing and parsing are measured on the
    // same data.
    const std::string text = FullRecord().ToJsonText();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassicGameData::Parse(text));
    // Adds a throughput figure: 1000 iterations over a text of 800 bytes would count as 800,000
    // bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RecordParse)->Unit(benchmark::kMicrosecond);

static void BM_GetCurrentLevel(benchmark::State& state) {
    engine::Resources::SetRoot(BP_BUILD_ASSETS);
    // The store is in place before the model is first asked for here.
    engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(""));  // in memory
    auto& levels = LevelScoreModel::Instance();
    // The score at which the level after the last one starts serves as an exclusive upper bound,
    // so the scores below fall in 0 to top - 1. It must be above zero, being the divisor of the
    // remainder.
    const int top = levels.GetCurrentStartLevelScore(LevelScoreModel::EndLevel + 1);
    std::mt19937 rng(1);
    // Drawn in advance to keep the generator's cost out of a lookup timed in nanoseconds. The size
    // is a power of two, so `i & 1023` wraps the index without a division: 1023 gives 1023, 1024
    // gives 0.
    std::vector<int> scores(1024);
    for (int& s : scores)
        s = static_cast<int>(rng() % static_cast<unsigned>(top));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(levels.GetCurrentLevel(scores[i++ & 1023]));
    engine::ProcessState::Reset();
    engine::PlayerPrefs::Use(nullptr);
}
BENCHMARK(BM_GetCurrentLevel)->Unit(benchmark::kNanosecond);
