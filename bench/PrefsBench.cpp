// Saving the player's record is on the path of every drop, and it is durable (two fsyncs).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/PlayerPrefs.h"

namespace {

// About 4 KB of JSON, shaped like the saved record: a board, the slots, counters.
std::string PlayerRecord() {
    std::string board = "[";
    for (int row = 0; row < 10; ++row) {
        board += row ? ",[" : "[";
        for (int col = 0; col < 10; ++col)
            board += std::string(col ? "," : "") + ((row + col) % 3 ? "0" : "1");
        board += "]";
    }
    board += "]";
    std::string record =
        "{\"score\":1280,\"highScore\":5120,\"totalScore\":88210,\"level\":17,\"boardMatrix\":" + board +
        ",\"slots\":[262144,8,1024],\"items\":[{\"type\":0,\"count\":3},{\"type\":1,\"count\":2}]";
    for (int i = 0; record.size() < 4000; ++i)
        record += ",\"daily_" + std::to_string(i) + "\":{\"day\":20444,\"count\":" + std::to_string(i) + "}";
    return record + "}";
}

}  // namespace

static void BM_PrefsSaveDurable(benchmark::State& state) {
    // Next to the build, on the repository's disk: /tmp may be tmpfs, where fsync costs nothing.
    const auto dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_prefs";
    std::filesystem::create_directories(dir);
    engine::PreferenceStore store(dir / "prefs.json");
    store.SetString("KEY_GUEST_INFO_classicpuzzle", PlayerRecord());
    const char* small[] = {"Privacy_Key", "Revive_Times", "Get_Refresh", "Get_Delete", "AddGiftBox", "LEVEL"};
    for (const char* key : small)
        store.SetInt(key, 3);
    for (const char* key : {"SdkLogin_Token_Key", "SdkLogin_LoginType_Key", "KEY_GAME_SETTING", "Use_Tools",
                            "AD_CONFIG", "LEVEL_SCORE"})
        store.SetString(key, "{\"v\":1}");
    int seq = 0;
    for (auto _ : state) {
        store.SetInt("Revive_Times", ++seq);
        if (!store.Save()) state.SkipWithError("Save failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(store.Serialize().size()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsSaveDurable)->UseRealTime()->Unit(benchmark::kMicrosecond);
