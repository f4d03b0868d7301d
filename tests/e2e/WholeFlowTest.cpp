// The whole application as a player goes through it, by pointer events only: the consent, the hall,
// a game played to its end, the revive and result windows, home, the settings and back. Against the
// reference server and without one, with ads that fill and ads that never do.
#include <string>
#include <vector>

#include "ads/MopexController.h"
#include "app/PrivacyPanel.h"
#include "app/SettingWindow.h"
#include "e2e/GameStart.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "events/QoConst.h"
#include "gameplay/BoardCell.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"
#include "gameplay/Square.h"
#include "hall/HelpWindow.h"
#include "player/MatrixType.h"
#include "player/PlayerDataModel.h"
#include "rewards/GameFinishWindow.h"
#include "rewards/GameReviveWindow.h"
#include "sdk/AndroidSDKClass.h"
#include "support/AdRules.h"
#include "support/Boards.h"
#include "support/Driver.h"
#include "support/NativeRecord.h"
#include "ui/GameLoadingScene.h"
#include "ui/GameSetting.h"
#include "ui/ViewHelper.h"

namespace e2e {
namespace {

struct FlowCase {
    const char* name;
    bool server;
    double fill;
};

class WholeFlow : public GameStart, public ::testing::WithParamInterface<FlowCase> {
  protected:
    // One start of the game as the executable makes it, at the splash.
    void Launch() {
        prefs = std::make_shared<engine::PreferenceStore>(data.path() / engine::kPrefsFileName);
        prefs->Load();
        engine::PlayerPrefs::Use(prefs);
        engine::Resources::SetRoot(BP_SOURCE_ASSETS);
        eng = std::make_unique<engine::Engine>();
        eng->rethrowExceptions = true;
        engine::Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        driver = std::make_unique<testsupport::Driver>(*eng);
        platform::Settings s;
        s.serverUrl = server.Url();
        platform::SetSettings(s);
        platform::SetNativeLayer(
            platform::MakeDesktopLayer({.ads = {.fill = GetParam().fill, .loadMs = 0, .watchSeconds = 1},
                                        .dataDir = data.path(),
                                        .seed = 7}));
        platform::SetReachabilitySource([this] { return reachable; });
        TCP::SetRealtimeSource([this] { return now; });
        if (GetParam().fill > 0) AllowEveryAd();
        ASSERT_TRUE(eng->scenes().LoadSceneNow("splash"));
        Step();
    }
    // Every position may show, so that the flow meets a revive offer and interstitials.
    static void AllowEveryAd() {
        Json d = Json::parse(R"({"switch": {"RewardSwitch": "1", "InsertSwitch": "1", "InfoSwitch": "1",
                                            "BannerSwitch": "1"}, "maxAdsTimes": {}})");
        for (const char* pos : {"HallBanner", "GameBanner", "GameReviveReward", "GameReviveInfo",
                                "GameFinishInfo", "HallItemInfo", "HallSettingInfo"})
            d["maxAdsTimes"][pos] = 99;
        testsupport::UseAdDisplay(d, "flow");
        MopexController::Instance().SetSources(testsupport::EveryInterstitial());
    }
    void TearDown() override {
        engine::Application::SetUrlOpener(nullptr);
        driver.reset();
        Quit();
    }

    // One frame; the scenes passed through are kept in order.
    void Step() {
        eng->Frame(1.0f / 60);
        now += 1.0 / 60;
        const std::string& s = eng->scenes().activeSceneName();
        if (scenes.empty() || scenes.back() != s) scenes.push_back(s);
    }
    template <class Cond>
    bool StepUntil(Cond cond, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !cond(); ++i)
            Step();
        return cond();
    }
    // The target scene is in place and the overlay is gone, so a finger reaches it.
    bool Arrived(const std::string& scene) {
        return eng->scenes().activeSceneName() == scene && GameLoadingScene::Exists() &&
               !GameLoadingScene::Instance().gameObject()->activeSelf();
    }
    void Click(engine::GameObject* g) {
        ASSERT_NE(g, nullptr);
        driver->click(g);
        Step();
    }
    // The test ads' full-screen overlay, while one plays.
    static engine::GameObject* AdOverlay() { return testsupport::TestAdOnScreen(); }
    void Click(const std::string& scenePath) { Click(eng->scenes().Find(scenePath)); }
    template <class T>
    T* Shown() const {
        T* w = ViewHelper::Instance().GetWindow<T>();
        return w && w->isShown && w->gameObject()->activeInHierarchy() ? w : nullptr;
    }

    std::unique_ptr<testsupport::Driver> driver;
    std::vector<std::string> scenes;
    std::vector<std::string> opened;  // addresses handed to the browser
};

TEST_P(WholeFlow, ConsentHallGameOverRevivalResultHomeSettingsAndBack) {
    if (GetParam().server) server.Start();
    Launch();
    // The consent, once.
    engine::GameObject* accept = eng->scenes().Find("privacyPanel/panel/_adEnterRoot/_adenterObj");
    ASSERT_NE(accept, nullptr);
    ASSERT_TRUE(accept->activeInHierarchy());
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_EQ(eng->scenes().activeSceneName(), "splash") << "nothing moves before the consent";
    Click(accept);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrivacyPanel::_PlayerPrefs_Key), 1);
    ASSERT_TRUE(StepUntil([&] { return Arrived("hall"); }));
    EXPECT_EQ(scenes, (std::vector<std::string>{"splash", "loading", "hall"}));

    // A board where one single square fits, then nothing: the next drop ends the game.
    testsupport::SaveARecordAboutToEnd();
    Click("Canvas/home/startBtn");
    ASSERT_TRUE(StepUntil([&] { return Arrived("classicgame"); }));
    EXPECT_TRUE(QoConst::IsGaming);
    ClassicGameController* game = GlobalHelper::Instance().classicGameController.get();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->chessBoard->boardMatrix(0, 0), 0) << "the prepared board was loaded";

    // The drop, by finger: the single square into the hole at the bottom left.
    CombinedSquares* piece = game->boardui->SlotBrick(0);
    ASSERT_NE(piece, nullptr);
    const engine::Vector2 from = piece->transform()->TransformPoint(piece->transform()->rect().center());
    driver->down(0, from);
    for (int i = 0; i < 5; ++i)
        Step();
    const engine::Vector2 hand = eng->eventSystem().pointers().at(0).position;
    const engine::Vector2 target = game->chessBoard->CellAt(0, 0)->transform()->position().xy() +
                                   (hand - piece->squares.front()->transform()->position().xy());
    driver->move(0, target);
    Step();
    driver->up(0, target);
    Step();
    ASSERT_EQ(game->chessBoard->boardMatrix(0, 0), 1);

    // Game over: the revive window, declined; then the result, and home.
    ASSERT_TRUE(StepUntil([&] { return Shown<GameReviveWindow>() != nullptr; }));
    const bool fills = GetParam().fill > 0;
    EXPECT_EQ(Shown<GameReviveWindow>()->gameObject()->Find("content/countdown/adBtn")->activeSelf(), fills)
        << "the revive ad is offered exactly when ads fill";
    Click(Shown<GameReviveWindow>()->gameObject()->Find("content/closeBtn"));
    ASSERT_TRUE(StepUntil([&] { return Shown<GameFinishWindow>() != nullptr; }));
    Click(Shown<GameFinishWindow>()->gameObject()->Find("content/homeBtn"));
    if (fills) {
        // The way home shows an interstitial first: watched to its end, then closed by finger.
        ASSERT_TRUE(StepUntil([&] { return AdOverlay() != nullptr; })) << "the interstitial plays";
        for (int i = 0; i < 90; ++i)
            Step();
        Click(AdOverlay()->FindDeep("close"));
    }
    ASSERT_TRUE(StepUntil([&] { return Arrived("hall"); }));
    EXPECT_EQ(AdOverlay(), nullptr);
    EXPECT_FALSE(QoConst::IsGaming);

    // The settings of the hall: the help, the rating (the store page in the browser), and back.
    Click("Canvas/home/settingBtn");
    SettingWindow* settings = Shown<SettingWindow>();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->isGaming) << "opened in hall mode";
    for (int i = 0; i < 30; ++i)
        Step();
    Click(settings->gameObject()->Find("content/btnHelp"));
    HelpWindow* help = Shown<HelpWindow>();
    ASSERT_NE(help, nullptr);
    for (int i = 0; i < 30; ++i)
        Step();
    Click(help->gameObject()->Find("content/closeBtn"));
    ASSERT_TRUE(StepUntil([&] { return Shown<HelpWindow>() == nullptr; }));
    Click(settings->gameObject()->Find("content/btnRate"));
    EXPECT_EQ(opened, (std::vector<std::string>{
                          platform::GetSettings().StorePageUrl(Script::Sdk::AndroidSDKClass::UniqueID)}));
    Click(settings->gameObject()->Find("content/closeBtn"));
    EXPECT_EQ(Shown<SettingWindow>(), nullptr);
    EXPECT_EQ(eng->scenes().activeSceneName(), "hall");
    EXPECT_EQ(scenes, (std::vector<std::string>{"splash", "loading", "hall", "loading", "classicgame",
                                                "loading", "hall"}));

    // The home screen is usable again: the start button answers.
    Click("Canvas/home/startBtn");
    EXPECT_TRUE(StepUntil([&] { return Arrived("classicgame"); }));

    if (GetParam().server) {
        EXPECT_TRUE(RunUntil([&] { return Bound(); })) << "the login ran in the background";
    } else {
        EXPECT_FALSE(Bound());
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, WholeFlow,
                         ::testing::Values(FlowCase{"ServerAdsFill", true, 1.0},
                                           FlowCase{"ServerNoAds", true, 0.0},
                                           FlowCase{"NoServerAdsFill", false, 1.0},
                                           FlowCase{"NoServerNoAds", false, 0.0}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
