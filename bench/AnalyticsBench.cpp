// Building one business event's common record on the frame thread: the player's state read from the
// models, the record's thirteen keys set after the caller's, and the whole serialised. The native
// call is a no-op here, so the figure is the reporter's own; SdkBench measures the call into the
// desktop layer's sink.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Resources.h"
#include "platform/NativeLayer.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "util/Singleton.h"

namespace {

// Takes every call and keeps nothing.
class NullLayer : public platform::NativeLayer {
  public:
    std::optional<std::string> Call(const std::string&,
                                    const std::vector<platform::NativeArg>& args) override {
        benchmark::DoNotOptimize(args.data());
        return std::nullopt;
    }
    std::vector<platform::NativeCall> Calls() const override { return {}; }
    void ClearCalls() override {}
};

struct Models {
    std::filesystem::path dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_analytics_data";
    Models() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Resources::SetRoot(BP_BUILD_ASSETS);
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(dir / "prefs.sqlite3"));
        platform::SetNativeLayer(std::make_shared<NullLayer>());
        PlayerDataModel::Instance().data().currentLevel = 12;
        PlayerDataModel::Instance().data().highscore = 4321;
        RedPaperConfigModel::Instance();
    }
    ~Models() {
        platform::SetNativeLayer(nullptr);
        engine::ProcessState::Reset();
        engine::PlayerPrefs::Use(nullptr);
        std::filesystem::remove_all(dir);
    }
};

// The most frequent event: one after every placed piece.
void BM_CommonRecordOfAMove(benchmark::State& state) {
    Models models;
    for (auto _ : state)
        Script::BI::BIClientLog::HALL_LEVEL_STATUS({3, 4}, {7}, 18);
}
BENCHMARK(BM_CommonRecordOfAMove);

void BM_CommonRecordOfAButtonClick(benchmark::State& state) {
    Models models;
    for (auto _ : state)
        Script::BI::BIClientLog::BI_COMMON(sdkMediaInterface::BiEventLevel::BI_COMMON_BTN_CLICK,
                                           {"hall_home", "start"});
}
BENCHMARK(BM_CommonRecordOfAButtonClick);

void BM_CommonRecordAlone(benchmark::State& state) {
    Models models;
    for (auto _ : state)
        Script::BI::BIClientLog::NO_PARAM_LOG(204460009);
}
BENCHMARK(BM_CommonRecordAlone);

}  // namespace
