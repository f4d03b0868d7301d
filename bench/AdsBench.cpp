// The show checks run whenever a window with an ad button opens and on every item button refresh;
// each must stay a few look-ups in the in-memory document. The packaged rules are measured, with a
// fresh preference store in the build folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ads/AdsConfigModel.h"
#include "ads/InsertAdConfigModel.h"
#include "ads/MopexController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "events/NotificationCenter.h"
#include "gameplay/BoardCell.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"
#include "gameplay/Square.h"
#include "platform/DesktopLayer.h"
#include "platform/Reachability.h"
#include "player/PlayerDataModel.h"
#include "sdk/SDKInterface.h"
#include "sdk/SDKNotificationCenter.h"
#include "util/Singleton.h"

namespace {

constexpr float kStep = 1.0f / 60;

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

// [SECTION] The controller on the real rules

// What a window asks before it offers an ad, through the controller: the network, the rules of the
// position and what the SDK has loaded. Every kind of position, and one the rules do not know.
void BM_ControllerCheck(benchmark::State& state, std::string pos, MopexController::AdType type) {
    UsePackagedRules();
    platform::SetReachabilitySource([] { return true; });
    auto& ads = MopexController::Instance();
    InsertAdConfigModel::Instance().SetLevelSource([] { return 20; });
    PlayerDataModel::Instance().data().currentLevel = 20;
    for (auto _ : state) {
        switch (type) {
            case MopexController::AdType::Banner:
                benchmark::DoNotOptimize(ads.CheckCanShowBannerAd(pos));
                break;
            case MopexController::AdType::Insert:
                benchmark::DoNotOptimize(ads.CheckCanShowADForInsert(pos));
                break;
            default:
                benchmark::DoNotOptimize(ads.CheckCanShowAD(pos, type));
        }
    }
}
BENCHMARK_CAPTURE(BM_ControllerCheck, rewarded, std::string("GameReviveReward"),
                  MopexController::AdType::Incentive);
BENCHMARK_CAPTURE(BM_ControllerCheck, native, std::string("GameFinishInfo"),
                  MopexController::AdType::NativeFeed);
BENCHMARK_CAPTURE(BM_ControllerCheck, banner, std::string("GameBanner"), MopexController::AdType::Banner);
BENCHMARK_CAPTURE(BM_ControllerCheck, interstitial, std::string("FinishRetryInsert"),
                  MopexController::AdType::Insert);
BENCHMARK_CAPTURE(BM_ControllerCheck, unknown, std::string("NoSuchPosition"),
                  MopexController::AdType::Incentive);

// [SECTION] A frame of the game scene with and without ads

struct AdScene {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> eng;

    explicit AdScene(bool withAds) {
        dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_ad_scene";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Resources::SetRoot(BP_BUILD_ASSETS);
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(dir / "prefs.sqlite3"));
        engine::Random::InitState(1);
        platform::SetReachabilitySource([withAds] { return withAds; });
        PlayerDataModel::Instance().data().currentLevel = 6;
        eng = std::make_unique<engine::Engine>();
        eng->scenes().LoadSceneNow("classicgame");
        eng->Frame(kStep);
        if (!withAds) return;
        Script::Sdk::SDKInterface::init();
        platform::SetNativeLayer(platform::MakeDesktopLayer({.ads = {.fill = 1, .loadMs = 300}, .seed = 1}));
        MopexController::Instance().MopexRegister();
        MopexController::Instance().LoadAd();
        for (int i = 0; i < 60; ++i)
            eng->Frame(kStep);
    }
    ~AdScene() {
        eng->tweens().Clear();
        platform::SetNativeLayer(nullptr);
        eng.reset();
        engine::ProcessState::Reset();
        platform::SetReachabilitySource(nullptr);
        engine::PlayerPrefs::Use(nullptr);
        std::filesystem::remove_all(dir);
    }
};

// One frame each: with `dragging`, a piece is swept over the board so that it enters a new cell
// every frame, as a player plays; without, the scene idles. With ads, the banner is on screen and a
// rewarded video always on its way: a new load starts as soon as one has filled (300 ms a load).
void RunFrames(benchmark::State& state, bool withAds, bool dragging) {
    AdScene s(withAds);
    if (withAds && !MopexController::Instance().BannerIsShow()) state.SkipWithError("no banner on screen");
    auto* controller = GlobalHelper::Instance().classicGameController.get();
    CombinedSquares* piece = controller->boardui->SlotBrick(0);
    engine::Vector2 lift{};
    if (dragging) {
        s.eng->input().PointerDown(0, piece->transform()->position().xy());
        for (int i = 0; i < 5; ++i)
            s.eng->Frame(kStep);
        lift = s.eng->eventSystem().pointers().at(0).position -
               piece->squares.front()->transform()->position().xy();
    }
    int i = 0;
    for (auto _ : state) {
        if (withAds && i % 18 == 0) Script::Sdk::SDKInterface::loadRewardvideo(std::nullopt);
        if (dragging) {
            const int r = 2 + (i / 6) % 6, c = i % 6;
            s.eng->input().PointerMove(
                0, controller->chessBoard->CellAt(r, c)->transform()->position().xy() + lift);
        }
        ++i;
        s.eng->Frame(kStep);
    }
}
void BM_GameFrameIdle(benchmark::State& state) {
    RunFrames(state, false, false);
}
void BM_GameFrameIdleWithBannerAndAnAdLoading(benchmark::State& state) {
    RunFrames(state, true, false);
}
void BM_GameFrameDragging(benchmark::State& state) {
    RunFrames(state, false, true);
}
void BM_GameFrameDraggingWithBannerAndAnAdLoading(benchmark::State& state) {
    RunFrames(state, true, true);
}
BENCHMARK(BM_GameFrameIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameIdleWithBannerAndAnAdLoading)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameDragging)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameDraggingWithBannerAndAnAdLoading)->Unit(benchmark::kMicrosecond);

}  // namespace
