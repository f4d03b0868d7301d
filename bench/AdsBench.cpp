// The show checks run whenever a window with an ad button opens and on every item button refresh;
// each must stay a few look-ups in the in-memory document. The packaged rules are measured, with a
// fresh preference store in the build folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ads/AdsConfigModel.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"

namespace {

void UsePackagedRules() {
    static bool ready = [] {
        engine::Resources::SetRoot(BP_BUILD_ASSETS);
        auto dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_ads";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(dir / "prefs.sqlite3"));
        return true;
    }();
    (void)ready;
}

void BM_CheckCanShowAD(benchmark::State& state, std::string pos, AdsConfigModel::AdType type) {
    UsePackagedRules();
    auto& model = AdsConfigModel::Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(model.CheckCanShowAD(pos, type, 20));
}
BENCHMARK_CAPTURE(BM_CheckCanShowAD, rewarded, std::string("GameReviveReward"),
                  AdsConfigModel::AdType::Incentive);
BENCHMARK_CAPTURE(BM_CheckCanShowAD, native, std::string("GameFinishInfo"),
                  AdsConfigModel::AdType::NativeFeed);
BENCHMARK_CAPTURE(BM_CheckCanShowAD, banner, std::string("GameBanner"), AdsConfigModel::AdType::Banner);
BENCHMARK_CAPTURE(BM_CheckCanShowAD, unknown, std::string("NoSuchPosition"),
                  AdsConfigModel::AdType::Incentive);

// The interstitial check walks both rules of a position when the first refuses.
void BM_CheckCanShowADForInsert(benchmark::State& state) {
    UsePackagedRules();
    auto& model = InsertAdConfigModel::Instance();
    model.SetLevelSource([] { return 20; });
    for (auto _ : state)
        benchmark::DoNotOptimize(model.CheckCanShowADForInsert("FinishRetryInsert", 0));
}
BENCHMARK(BM_CheckCanShowADForInsert);

}  // namespace
