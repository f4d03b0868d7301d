// A "profile_rule" reply arrives on the frame thread: routed from the socket's text to the model that
// owns its group, which parses it and saves it. Eight of them come per request round.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "config/LayerConfigModel.h"
#include "engine/Json.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Resources.h"
#include "net/NetworkManager.h"
#include "player/PlayerDataModel.h"
#include "util/ResourceManager.h"
#include "util/Singleton.h"

namespace {

std::filesystem::path Folder() {
    auto dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_layers";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void Fresh() {
    engine::ProcessState::Reset();
    engine::Resources::SetRoot(BP_BUILD_ASSETS);
    auto store = std::make_shared<engine::PreferenceStore>(Folder() / "prefs.sqlite3");
    store->Load();
    engine::PlayerPrefs::Use(std::move(store));
    LayerConfigModel::Instance();
    PlayerDataModel::Instance();
}

std::string Reply(const std::string& group, const Json& value) {
    return Json{{"cmd", "profile_rule"},
                {"result", {{"code", 0}, {"group", group}, {"rule_config", {{"layer_default", value}}}}}}
        .dump();
}

void Route(benchmark::State& state, const std::string& text) {
    Fresh();
    for (auto _ : state) {
        // From the socket's text, as the connection hands it on.
        NetworkManager::Instance().OnResponse(Json::parse(text));
    }
    engine::PlayerPrefs::Flush();
    engine::ProcessState::Reset();
    engine::PlayerPrefs::Use(nullptr);
}

}  // namespace

// The generator's weights: the largest rule sent whole, parsed and saved.
static void BM_RouteDifficultyRule(benchmark::State& state) {
    engine::Resources::SetRoot(BP_BUILD_ASSETS);
    const Json weights = Json::parse(*ResourceManager::LoadText(PlayerDataModel::CONFIG_ASSET));
    Route(state, Reply("difficult_config", weights));
}
BENCHMARK(BM_RouteDifficultyRule)->Unit(benchmark::kMicrosecond);

// The rating prompt: this model's own record.
static void BM_RouteRateRule(benchmark::State& state) {
    Route(state, Reply("rate_config", Json{{"is_open", true}, {"popup_count", {3, 10}}}));
}
BENCHMARK(BM_RouteRateRule)->Unit(benchmark::kMicrosecond);

// A large table whose version is the one already downloaded: compared and left alone.
static void BM_RouteUnchangedChestVersion(benchmark::State& state) {
    Route(state, Reply("chest_config", Json{{"version", "default"}, {"url", "http://127.0.0.1:9/c.json"}}));
}
BENCHMARK(BM_RouteUnchangedChestVersion)->Unit(benchmark::kMicrosecond);
