// Parsing and reading the packaged chest configuration (1,201 level keys): the game's document type
// against the library's ordered document, which finds each key by a linear search.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/Json.h"

namespace {

// Reads the file on the first call and keeps it for the process, so later calls hand back the same
// string without touching the disk. A file that can't be opened gives an empty string, not an
// error here.
const std::string& ChestText() {
    static const std::string text = [] {
        std::ifstream in(std::string(BP_BUILD_ASSETS) + "/Configs/ChestConfig.json", std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }();
    return text;
}

template <class Doc>
void BM_ParseChestConfig(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Doc::parse(ChestText()));
}
BENCHMARK(BM_ParseChestConfig<Json>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseChestConfig<nlohmann::ordered_json>)->Unit(benchmark::kMillisecond);

template <class Doc>
void BM_LookUpEveryLevel(benchmark::State& state) {
    // Parsed once, outside the loop, so that only the key searches are timed.
    const Doc doc = Doc::parse(ChestText());
    for (auto _ : state) {
        size_t found = 0;
        // One iteration is the whole sweep: divide the reported time by 1,201 for one lookup,
        // which includes building the key's text. Each key present adds 1 to the sum.
        for (int level = 1; level <= 1201; ++level)
            found += doc.contains(std::to_string(level));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LookUpEveryLevel<Json>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookUpEveryLevel<nlohmann::ordered_json>)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
void BM_AcceptChestConfig(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::accept(ChestText()));
}
BENCHMARK(BM_AcceptChestConfig)->Unit(benchmark::kMillisecond);
}  // namespace
