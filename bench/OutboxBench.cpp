// The save of a move that queues a request for the server: what the frame thread pays for the record,
// the outbox entry and the hand-off to the store's writer thread, with an outbox already holding
// `state.range(0)` entries (a long outage). The disk write itself runs on the writer thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Resources.h"
#include "net/Outbox.h"
#include "net/ProtocolCmd.h"
#include "player/PlayerDataModel.h"
#include "util/Singleton.h"

static void BM_SaveWithOutboxEntry(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "bp_bench_outbox";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine::Resources::SetRoot(BP_BUILD_ASSETS);
    auto store = std::make_shared<engine::PreferenceStore>(folder / engine::kPrefsFileName);
    store->Load();
    engine::PlayerPrefs::Use(store);
    auto& player = PlayerDataModel::Instance();
    auto& outbox = Outbox::Instance();
    for (int i = 0; i < state.range(0); ++i)
        outbox.Add(ProtocolCmd::redenvelope_sync, Json{{"qqq", 6.01}, {"total", i}}, 7, Json{{"cents", 1}});
    player.Save();
    engine::PlayerPrefs::Flush();
    int level = 0;
    for (auto _ : state) {
        player.data().score += 1;
        if (state.range(1) != 0) outbox.Add(ProtocolCmd::level_set_level, Json{{"level", ++level}}, 7);
        player.Save();
        state.PauseTiming();
        engine::PlayerPrefs::Flush();  // the writer catches up outside the measured part
        state.ResumeTiming();
    }
    engine::ProcessState::Reset();
    engine::PlayerPrefs::Use(nullptr);
    store.reset();
    std::filesystem::remove_all(folder);
}
// The second argument 0: the same save without an outbox entry, for comparison. A fixed number of moves: each
// adds an entry, so the outbox grows by that many over the run.
BENCHMARK(BM_SaveWithOutboxEntry)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({32, 1})
    ->Args({255, 1})
    ->Iterations(200)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
