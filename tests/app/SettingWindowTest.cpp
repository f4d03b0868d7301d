/*
 * Drives the settings window inside a running game scene and checks what its buttons lead to. The
 * fixture starts the game with a URL opener that records addresses in opened, and the tests open
 * the window either through the in-game button or with the hall's payload, which decides the mode.
 * Effects are read from outside the window as well: game events, calls to the native layer, click
 * logs, the stored setting string and the recorded addresses. Tests that need ads call StartAds()
 * before opening the window.
 */
#include "app/SettingWindow.h"
#include "ui/HallTipWindow.h"

#include <gtest/gtest.h>

#include "ads/InsertAdConfigModel.h"
#include "ads/MopexController.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "platform/DesktopLayer.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "player/PlayerDataModel.h"
#include "sdk/SDKBaseInfo.h"
#include "sdk/SDKInterface.h"
#include "support/AdRules.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"
#include "support/NativeRecord.h"
#include "ui/GameSetting.h"
#include "ui/ViewFactory.h"

namespace {

// The log id by which Clicks() picks button clicks out of the recorded logs.
constexpr int kButtonClick = 204462050;

class SettingWindowTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override {
        engine::Resources::SetRoot(BP_BUILD_ASSETS);  // with the music
        // Returning true tells the caller that the page opened; the test for failing links swaps
        // in an opener that returns false.
        engine::Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        StartGame();
    }
    // The store and the two policy pages at addresses of the test's own.
    static void UseTestPages() {
        platform::Settings s;
        s.storeUrl = "https://store.example.org";
        s.termsOfServiceUrl = "https://publisher.example.org/en/Terms_Service.html";
        s.privacyPolicyUrl = "https://publisher.example.org/en/Privacy_Policy.html";
        platform::SetSettings(s);
    }
    void TearDown() override {
        // The opener captures this, so it must be gone before the fixture is destroyed.
        engine::Application::SetUrlOpener(nullptr);
        GameSceneTest::TearDown();
    }
    // The ad SDK as the login start-up leaves it, on a test-ad network that fills or not, with the
    // board past every interstitial's start level.
    void StartAds(double fill, bool online = true,
                  Json display = Json::parse(R"({"switch": {"InsertSwitch": "1"}})")) {
        Script::Sdk::SDKInterface::init();
        // loadMs = 0 makes ads load without a wait, and the fixed seed keeps runs alike. A fill of
        // 1 stands for a network that has an ad, 0 for one that has none.
        platform::SetNativeLayer(
            platform::MakeDesktopLayer({.ads = {.fill = fill, .loadMs = 0, .watchSeconds = 1}, .seed = 5}));
        // Captures online by value, because the source can still be called after this method has
        // returned.
        platform::SetReachabilitySource([online] { return online; });
        auto& ads = MopexController::Instance();
        // The packaged interstitial rules, at a level past their start levels.
        InsertAdConfigModel::Instance().SetLevelSource([] { return 20; });
        testsupport::UseAdDisplay(display);
        ads.SetSources(MopexController::DefaultSources());
        ads.MopexRegister();
        ads.LoadAd();
        driver->step(6);
    }
    // Goes through the real button of the game's top bar, then waits half a second for the window
    // to spring open. Gives null, without that wait, when no window came up.
    SettingWindow* OpenFromTheGame() {
        driver->click("Canvas/hud/uinode/top/settingBtn");
        SettingWindow* w = Shown<SettingWindow>();
        if (w) driver->stepSeconds(0.5);
        return w;
    }
    SettingWindow* OpenFromTheHall() {
        // The false payload is what makes the window take the hall's mode; the hall scene itself
        // is not loaded, so the window opens over the running game.
        SettingWindow* w = Open<SettingWindow>({Payload(false)});
        driver->stepSeconds(0.5);
        return w;
    }
    std::string StoredSetting() const { return StoreOnDisk().GetString(GameSetting::kSettingKey); }
    // Gives each logged click as mode and button, such as "inside_setting/retry"; a missing
    // parameter shows as "?" instead of failing the read.
    static std::vector<std::string> Clicks() {
        std::vector<std::string> out;
        for (const Json& j : testsupport::BiLogs(kButtonClick))
            out.push_back(j.value("param_0", "?") + "/" + j.value("param_1", "?"));
        return out;
    }
    // Interstitials shown at a position, by either pacing rule.
    static int InsertsCounted(const std::string& adPos) {
        // Each missing level falls back to an empty object, so a position that never showed an
        // interstitial counts 0. With secondTimes 1 and levelTimes 0 the result is 1.
        const Json c = InsertAdConfigModel::Instance()
                           .data()
                           .value("UserData", Json::object())
                           .value(adPos, Json::object());
        return c.value("secondTimes", 0) + c.value("levelTimes", 0);
    }
    // The test ad's own close button.
    void DismissTheAd() {
        engine::GameObject* ad = testsupport::TestAdOnScreen();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(ad, nullptr) << "no ad on screen";
        ad->Find("close")->GetComponent<engine::Button>()->Press();
    }

    std::vector<std::string> opened;
};

TEST_F(SettingWindowTest, FromTheGameItOffersRestartAndHomeFromTheHallNeither) {
    Script::Sdk::SDKBaseInfo::Instance();  // its end forgets the user again
    // Set before the window opens, so that the id line has a user to show.
    Script::Sdk::SDKBaseInfo::UserInfo::userId = 4711;
    testsupport::EventWatcher events{GameEvent::CLASSIC_INFO_WINDOW_SHOW};
    SettingWindow* w = OpenFromTheGame();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isGaming);
    for (auto* b : {w->btnRetry, w->btnHome, w->btnRate})
        EXPECT_TRUE(b->activeSelf()) << b->name;
    EXPECT_FALSE(w->btnFk->activeSelf()) << "no account button";
    EXPECT_TRUE(w->iconSound->activeSelf());
    EXPECT_FALSE(w->iconNoSound->activeSelf());
    EXPECT_EQ(w->idText->text, "ID:4711");
    EXPECT_EQ(w->versionText->text, "Version:1.0.216");
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_INFO_WINDOW_SHOW), 1);
    // Taken before the window closes, as the measure for the hall's layout below: with Retry and
    // Home hidden the footer must end up more than 100 units higher.
    const float gameFooter = Part(w, "content/footer/idText")->transform()->position().y;
    w->Close();

    SettingWindow* hall = OpenFromTheHall();
    EXPECT_FALSE(hall->isGaming);
    EXPECT_FALSE(hall->btnRetry->activeSelf());
    EXPECT_FALSE(hall->btnHome->activeSelf());
    EXPECT_TRUE(hall->btnRate->activeSelf());
    EXPECT_GT(Part(hall, "content/footer/idText")->transform()->position().y, gameFooter + 100)
        << "the panel closes up where the game's row was";
}

TEST_F(SettingWindowTest, TheSoundSwitchTurnsMusicAndEffectsOffAndOnAndPersists) {
    SettingWindow* w = OpenFromTheGame();
    engine::AudioSource* music = GameSetting::Instance().musicChannel();
    ASSERT_TRUE(music && music->isPlaying());

    Click(w, "content/btnSound");
    EXPECT_FALSE(GameSetting::Instance().isMusic);
    EXPECT_FALSE(GameSetting::Instance().isEffect);
    EXPECT_TRUE(w->iconNoSound->activeSelf());
    EXPECT_FALSE(w->iconSound->activeSelf());
    // Compared as raw text, so the order of the fields counts as well as their values; isChat must
    // stay 1 when the sound goes off.
    EXPECT_EQ(StoredSetting(), R"({"timeDiff":0,"isMusic":0,"isEffect":0,"isChat":1})");
    driver->stepSeconds(0.3);
    EXPECT_FALSE(music->isPlaying()) << "faded out";
    EXPECT_EQ(GameSetting::Instance().PlayEffect("sounds/ui_click", false), nullptr) << "clicks are silent";

    Click(w, "content/btnSound");
    EXPECT_EQ(StoredSetting(), R"({"timeDiff":0,"isMusic":1,"isEffect":1,"isChat":1})");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 0.7f) << "the game track's volume";
    EXPECT_TRUE(w->iconSound->activeSelf());

    // Off again, then the next start reads the switch.
    Click(w, "content/btnSound");
    // Kill() ends the run that w belongs to, so the window is opened anew after the restart rather
    // than used again.
    Kill();
    StartGame();
    EXPECT_FALSE(GameSetting::Instance().isMusic);
    EXPECT_FALSE(GameSetting::Instance().musicChannel()->isPlaying());
    EXPECT_TRUE(OpenFromTheGame()->iconNoSound->activeSelf());
}

TEST_F(SettingWindowTest, SwitchingBackOnDuringTheFadeKeepsTheMusic) {
    SettingWindow* w = OpenFromTheGame();
    // Called directly, not through Click(), so that no frame is stepped between off and on. A fade
    // that was left running would stop the music within the half second that follows.
    w->OnClickSoundBtn();
    w->OnClickSoundBtn();
    driver->stepSeconds(0.5);
    EXPECT_TRUE(GameSetting::Instance().musicChannel()->isPlaying());
}

// Restart and home, each with no interstitial allowed (offline), one that cannot load, and one
// that plays.
struct Road {
    const char* button;
    double fill;
    bool online;
    // The expected result, not a setting: true only where fill is 1 and online is true.
    bool adPlays;
};
class SettingRoadsTest : public SettingWindowTest, public ::testing::WithParamInterface<Road> {};

TEST_P(SettingRoadsTest, TheChosenWayFollowsOnceBehindTheInterstitialOrAtOnce) {
    const Road road = GetParam();
    const bool retry = std::string(road.button) == "btnRetry";
    const std::string adPos = retry ? "SettingRetryInsert" : "SettingBackHomeInsert";
    StartAds(road.fill, road.online);
    SettingWindow* w = OpenFromTheGame();
    ASSERT_NE(w, nullptr);
    // A score without a square on the board: the restart has something to reset, yet goes ahead
    // without asking first.
    PlayerDataModel::Instance().data().score = 77;
    // The Ref turns false once the controller is destroyed, which is how the test sees that the
    // scene was left.
    engine::Ref<ClassicGameController> game(controller());
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_RESTART, GameEvent::CLASSIC_INFO_WINDOW_CLOSE};

    Click(w, std::string("content/") + road.button);
    EXPECT_EQ(testsupport::CallsOf("PlayInterstitialVideo").size(), road.adPlays ? 1u : 0u);
    EXPECT_EQ(InsertsCounted(adPos), road.adPlays ? 1 : 0);
    if (road.adPlays) driver->step(2);  // the ad starts: the way on begins behind it
    EXPECT_EQ(Shown<SettingWindow>(), nullptr) << "closed as the way on begins";
    if (retry) {
        // Names() keeps the order, so the restart must be sent before the window reports its
        // close.
        EXPECT_EQ(events.Names(), (std::vector<std::string>{GameEvent::CLASSIC_GAME_RESTART,
                                                            GameEvent::CLASSIC_INFO_WINDOW_CLOSE}));
        EXPECT_EQ(PlayerDataModel::Instance().data().score, 0);
    } else {
        EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_RESTART), 0);
        driver->stepSeconds(0.3);
        EXPECT_FALSE(GameSetting::Instance().musicChannel()->isPlaying()) << "the music fades out first";
        driver->stepSeconds(1);
        EXPECT_FALSE(game) << "the scene was left";
        EXPECT_EQ(testsupport::CallsOf("PlayInterstitialVideo").size(), road.adPlays ? 1u : 0u);
    }
    if (road.adPlays) {
        // Outlasts the one second of watchSeconds that StartAds() gave the test ad.
        driver->stepSeconds(1.2);
        DismissTheAd();
        driver->step(6);
        // The way on began when the ad started, so its closing must not run it again: the restart
        // count stays 1 for retry and 0 for home.
        EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_RESTART), retry ? 1 : 0)
            << "the second close finds nobody";
    }
    const std::string mode = std::string("inside_setting/") + (retry ? "retry" : "home");
    EXPECT_EQ(Clicks(), (std::vector<std::string>{mode}));
}

// Each button meets the same three situations; only the online one with a fill of 1 plays an ad.
INSTANTIATE_TEST_SUITE_P(Roads, SettingRoadsTest,
                         ::testing::Values(Road{"btnRetry", 1, false, false},
                                           Road{"btnRetry", 0, true, false}, Road{"btnRetry", 1, true, true},
                                           Road{"btnHome", 1, false, false}, Road{"btnHome", 0, true, false},
                                           Road{"btnHome", 1, true, true}),
                         [](const auto& p) {
                             // Builds a unique name from letters only, since test names may hold
                             // no spaces or punctuation; the last retry case becomes
                             // "btnRetryOnlineFillAdPlays".
                             const Road& r = p.param;
                             return std::string(r.button) + (r.online ? "Online" : "Offline") +
                                    (r.fill > 0 ? "Fill" : "NoFill") + (r.adPlays ? "AdPlays" : "");
                         });

TEST_F(SettingWindowTest, TheNativeAdSitsInItsFrameAtThePositionOfTheMode) {
    // Only the in-game position has a daily maximum here, which is what keeps the hall's window
    // without an ad later on.
    StartAds(1, true,
             Json::parse(R"({"switch": {"InfoSwitch": "1"}, "maxAdsTimes": {"GameSettingInfo": 3}})"));
    SettingWindow* w = OpenFromTheGame();
    EXPECT_EQ(w->infoAd.position, "GameSettingInfo");
    EXPECT_TRUE(w->infoAdBgNode->activeSelf());
    const auto loads = testsupport::CallsOf("LoadNativeFeed");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NEAR(std::get<float>(loads[0].args[0]), 0.5f, 1e-4) << "the frame's centre, across";
    // Measured 0.1 s in, while the window still springs open.
    EXPECT_NEAR(std::get<float>(loads[0].args[2]), 600.0f / 720, 0.06) << "its width";
    Click(w, "content/closeBtn");
    EXPECT_EQ(testsupport::CallsOf("HideNativeFeed").size(), 1u);

    SettingWindow* hall = OpenFromTheHall();  // no daily maximum for the hall's position: no ad
    EXPECT_EQ(hall->infoAd.position, "HallSettingInfo");
    EXPECT_FALSE(hall->infoAdBgNode->activeSelf());
    // The record still holds the first load, which matches loads[0]; a load with other arguments
    // is accepted only if its fifth argument is false.
    for (const auto& load : testsupport::CallsOf("LoadNativeFeed"))
        EXPECT_TRUE(load.args == loads[0].args || !std::get<bool>(load.args[4])) << "only the hidden preload";
}

TEST_F(SettingWindowTest, RateAndThePolicyLinksOpenTheirPagesInTheBrowserAndTheWindowStays) {
    UseTestPages();
    SettingWindow* w = OpenFromTheHall();
    Click(w, "content/btnRate");
    Click(w, "content/footer/btnTerms");
    Click(w, "content/footer/btnPrivacy");
    // The settings hold only the store's host; path and package id are added by the code that
    // opens the page.
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "https://store.example.org/store/apps/details?id=com.zumbar.blockpuzzle",
                          "https://publisher.example.org/en/Terms_Service.html",
                          "https://publisher.example.org/en/Privacy_Policy.html"}));
    EXPECT_EQ(Shown<SettingWindow>(), w);
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"hall_setting/rate"}));
}

// Restart over a board with squares asks first; keeping on plays on with nothing lost, and saying
// yes restarts as before. An empty board restarts at once (the roads above).
TEST_F(SettingWindowTest, RestartAsksFirstWhenTheBoardHoldsSquares) {
    // Puts a piece on the board, which earns the score that must survive the question.
    Drop(0, 4, 4);
    const int score = PlayerDataModel::Instance().data().score;
    ASSERT_GT(score, 0);
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_RESTART};
    // A Ref rather than a plain pointer, so the check after the click can tell whether the window
    // was destroyed.
    engine::Ref<SettingWindow> w(OpenFromTheGame());
    Click(w, "content/btnRetry");
    ASSERT_TRUE(w) << "the window stays for the question";
    ASSERT_TRUE(w->confirmRestart->activeSelf()) << "the question";
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_RESTART), 0);
    Click(w, "content/confirmRestart/noBtn");
    EXPECT_FALSE(w->confirmRestart->activeSelf());
    EXPECT_EQ(Shown<SettingWindow>(), w.get());
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_RESTART), 0);
    EXPECT_EQ(PlayerDataModel::Instance().data().score, score) << "nothing lost";

    Click(w, "content/btnRetry");
    Click(w, "content/confirmRestart/yesBtn");
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_RESTART), 1);
    EXPECT_EQ(PlayerDataModel::Instance().data().score, 0);
    EXPECT_EQ(Shown<SettingWindow>(), nullptr);
}

// No browser opener on the machine: each link says where its page is instead of doing nothing.
TEST_F(SettingWindowTest, ALinkThatCannotOpenShowsATipNamingItsAddress) {
    UseTestPages();
    engine::Application::SetUrlOpener([this](const std::string& url) {
        opened.push_back(url);
        return false;
    });
    const struct {
        const char* button;
        const char* address;
    } cases[] = {
        {"content/btnRate", "https://store.example.org/store/apps/details?id=com.zumbar.blockpuzzle"},
        {"content/footer/btnTerms", "https://publisher.example.org/en/Terms_Service.html"},
        {"content/footer/btnPrivacy", "https://publisher.example.org/en/Privacy_Policy.html"},
    };
    SettingWindow* w = OpenFromTheHall();
    for (const auto& c : cases) {
        Click(w, c.button);
        HallTipWindow* tip = Shown<HallTipWindow>();
        ASSERT_NE(tip, nullptr) << c.button;
        EXPECT_NE(tip->tip->text.find(c.address), std::string::npos) << tip->tip->text;
        EXPECT_EQ(opened.back(), c.address);
        driver->stepSeconds(3);  // the tip goes by itself
    }
    EXPECT_EQ(Shown<SettingWindow>(), w) << "the settings stay open";
}

TEST_F(SettingWindowTest, HelpOpensTheHelpWindowByItsName) {
    const SettingWindow* w = OpenFromTheGame();
    Click(w, "content/btnHelp");
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"inside_setting/help"}));
    // The help window is the hall's; where it is built it opens over this one.
    const bool built = ViewFactory::ResourceFiles().count(SettingWindow::kHelpWindow) > 0;
    // Holds for both cases: with no resource file for the help window, the click is logged but
    // nothing may open.
    EXPECT_EQ(ViewHelper::Instance().IsWindowOpen(SettingWindow::kHelpWindow), built);
}

TEST_F(SettingWindowTest, CloseRecordsItsModeAndLeavesTheGameAsItWas) {
    SettingWindow* w = OpenFromTheGame();
    testsupport::EventWatcher events{GameEvent::CLASSIC_INFO_WINDOW_CLOSE, GameEvent::CLASSIC_GAME_RESTART};
    Click(w, "content/closeBtn");
    EXPECT_EQ(Shown<SettingWindow>(), nullptr);
    EXPECT_EQ(events.Names(), (std::vector<std::string>{GameEvent::CLASSIC_INFO_WINDOW_CLOSE}));
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"inside_setting/close"}));
}

// Shot to <build>/screenshots for people to look at; a few pixels are checked.
class SettingWindowTestLooks : public SettingWindowTest {
  public:
    // Set in the constructor because SetUp() already starts the game, and the camera has to be
    // asked for before that.
    SettingWindowTestLooks() { withCamera = true; }
};

TEST_F(SettingWindowTestLooks, LooksRight) {
    SettingWindow* w = OpenFromTheGame();
    engine::SoftwareCanvas& shot = Shoot("setting_window");
    // Points are taken from the live layout, so the checks follow the knob if it moves; 52 units
    // to its left lies the green track.
    const engine::Vector2 knob = testsupport::Driver::centerOf(Part(w, "content/btnSound/iconSound/knob"));
    EXPECT_TRUE(Near(shot.DesignPixelAt(knob), "#ffffff", 40)) << "the switch's knob, on the right";
    EXPECT_TRUE(Near(shot.DesignPixelAt(knob + engine::Vector2{-52, 0}), "#4ddc8c", 40)) << "green: on";
    const engine::Vector2 home = testsupport::Driver::centerOf(Part(w, "content/btnHome"));
    EXPECT_TRUE(Near(shot.DesignPixelAt(home + engine::Vector2{0, 38}), "#3f8cff", 60)) << "the home button";
    driver->stepSeconds(0.9);  // the rate row's light midway
    Shoot("setting_window_light");
    w->Close();
    OpenFromTheHall();
    Shoot("setting_window_hall");
}

}  // namespace
