// The ad flows of the game scene on the test-ad network, as a player meets them: the revive by ad,
// the daily maximum, the interstitials after the result window with their pacing and cool-down, the
// banner and the native-feed card, and every way an ad can fail.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/AdsConfigModel.h"
#include "ads/InsertAdConfigModel.h"
#include "ads/MopexController.h"
#include "engine/WallClock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "platform/DesktopLayer.h"
#include "platform/Reachability.h"
#include "rewards/GameFinishWindow.h"
#include "rewards/GameReviveWindow.h"
#include "sdk/SDKInterface.h"
#include "sdk/SDKNotificationCenter.h"
#include "support/AdRules.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"
#include "support/NativeRecord.h"
#include "ui/HallTipWindow.h"
#include "ui/Word.h"
#include "util/GlobalFunc.h"
#include "util/NodelEx.h"

namespace {

using LS = MopexController::MoPexLoadState;

// 2021-06-01 12:00 UTC.
constexpr double kNow = 1622548800.0;
constexpr int kBiInsertPlayFail = 204460055;

class AdFlowTest : public testsupport::GameSceneTest {
  protected:
    AdFlowTest() {
        engine::WallClock::Fix(now, 0);
        platform::SetReachabilitySource([this] { return online; });
    }
    // The scene goes while the reachability this test answers is still there.
    ~AdFlowTest() override { StopEngine(); }

    // A run of the game at this level, with the ad SDK started as the login start-up starts it.
    void Run(int level = 6) {
        Player().data().currentLevel = level;
        Player().Save();
        StartGame();
        Script::Sdk::SDKInterface::init();
        platform::SetNativeLayer(platform::MakeDesktopLayer({.ads = ads, .seed = 3}));
        MopexController::Instance().MopexRegister();
        MopexController::Instance().LoadAd();
        driver->stepSeconds(1);  // the SDK starts and preloads
    }
    // The process ends and the game starts again, with the same settings.
    void Restart(int level = 6) {
        Kill();
        platform::SetNativeLayer(nullptr);
        Run(level);
    }
    void SetClock(double t) {
        now = t;
        engine::WallClock::Fix(now, 0);
    }

    // A board with one hole per row and column, and three 3x3 pieces: nothing fits, the game ends.
    IntGrid EndTheGame(int score) {
        IntGrid m(10, 10);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                m(r, c) = r == c ? 0 : 1;
        board()->SetBoard(m);
        const int big = static_cast<int>(MatrixType::R9);
        hud()->SetBricks({big, big, big});
        Player().data().score = score;
        controller()->SaveBoard();
        hud()->UpdateSlot();
        driver->stepSeconds(2.6);  // the game-over animation, then the window opens
        return m;
    }

    // What the test-ad network shows: the full-screen ad, the banner, the native-feed card.
    static engine::GameObject* AdOnScreen(const std::string& name) {
        return testsupport::TestAdOnScreen(name);
    }
    // Watches the full-screen ad for `seconds` and closes it with its button.
    void WatchAndClose(double seconds) {
        driver->stepSeconds(seconds);
        engine::GameObject* ad = AdOnScreen("TestAdOverlay");
        ASSERT_NE(ad, nullptr) << "no ad on screen";
        driver->click(Found(ad, "close"));
        driver->step(3);
    }
    static engine::GameObject* Found(engine::GameObject* g, const std::string& path) {
        engine::GameObject* c = g->Find(path);
        if (!c) throw std::logic_error("no " + path);
        return c;
    }
    std::string TipText() const {
        HallTipWindow* tip = Shown<HallTipWindow>();
        return tip ? tip->tip->text : "(no tip)";
    }
    GameReviveWindow* Revive() const { return Shown<GameReviveWindow>(); }
    int Plays(const std::string& pos) const { return AdsConfigModel::Instance().PlayTimes(pos); }
    static int InsertPlays(const std::string& pos) {
        const Json& user = *NodelEx::Get(InsertAdConfigModel::Instance().data(), "UserData");
        return NodelEx::GetInt(user, pos, "levelTimes") + NodelEx::GetInt(user, pos, "secondTimes");
    }
    // The result window's retry; whether an interstitial came up before the new game.
    bool RetryShowsInterstitial() {
        GameFinishWindow* w = Open<GameFinishWindow>({Payload(10)});
        driver->stepSeconds(0.5);
        Click(w, "content/retryBtn");
        driver->step(3);
        const bool shown = AdOnScreen("TestAdOverlay") != nullptr;
        EXPECT_EQ(Shown<GameFinishWindow>(), nullptr) << "the game goes on at once, under the ad";
        if (shown) WatchAndClose(ads.watchSeconds);
        driver->step(2);
        return shown;
    }

    platform::AdOptions ads{.fill = 1, .loadMs = 300, .watchSeconds = 5};
    bool online = true;
    double now = kNow;
};

TEST_F(AdFlowTest, ARevivedGameContinuesTheSameBoardWithTheScoreRestoredAcrossARestart) {
    Run();
    const IntGrid before = EndTheGame(345);
    ASSERT_NE(Revive(), nullptr);
    EXPECT_TRUE(Revive()->adBtn->activeSelf());
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_RESPAWN,
                                     QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS,
                                     QoConst::Event::NOTICE_MOPEX_REWARD_CLOSE};
    Player().data().score = 0;  // whatever happened to it meanwhile, the revive gives it back
    Click(Revive(), "content/countdown/adBtn");
    EXPECT_TRUE(Revive()->CountdownPaused());
    WatchAndClose(5.2);

    EXPECT_EQ(events.Names(), (std::vector<std::string>{QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS,
                                                        GameEvent::CLASSIC_GAME_RESPAWN,
                                                        QoConst::Event::NOTICE_MOPEX_REWARD_CLOSE}));
    EXPECT_EQ(Revive(), nullptr);
    EXPECT_EQ(Shown<GameFinishWindow>(), nullptr);
    EXPECT_EQ(board()->boardMatrix, before) << "the same board";
    EXPECT_EQ(Player().data().score, 345);
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_NE(Slot(slot), nullptr) << slot;
    EXPECT_EQ(Plays("GameReviveReward"), 1);
    const std::vector<int> pieces = hud()->GetSlotBricks();

    KillAndRestart();
    EXPECT_EQ(board()->boardMatrix, before);
    EXPECT_EQ(Player().data().score, 345);
    EXPECT_EQ(hud()->GetSlotBricks(), pieces);
    EXPECT_EQ(Plays("GameReviveReward"), 1);
}

TEST_F(AdFlowTest, ARewardedAdClosedEarlyGrantsNothing) {
    Run();
    EndTheGame(120);
    Click(Revive(), "content/countdown/adBtn");
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_RESPAWN};
    WatchAndClose(2);  // skipped halfway
    ASSERT_NE(Revive(), nullptr) << "no revive";
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_GAME_RESPAWN), 0);
    EXPECT_TRUE(Revive()->CountdownPaused()) << "the player goes on with the buttons";
    EXPECT_EQ(Plays("GameReviveReward"), 0);
    Click(Revive(), "content/closeBtn");
    driver->step(2);
    ASSERT_NE(Shown<GameFinishWindow>(), nullptr);
    EXPECT_EQ(Shown<GameFinishWindow>()->_lastScore, 120);
}

TEST_F(AdFlowTest, TheDailyMaximumBlocksTheNextAdOfItsPositionUntilTheDayChanges) {
    Run();
    const int max = NodelEx::GetInt(AdsConfigModel::Instance().data(), "displayConfig", "maxAdsTimes",
                                    "GameReviveReward");
    ASSERT_GT(max, 0);
    for (int i = 0; i < max - 1; ++i)
        AdsConfigModel::Instance().AddIncentiveUseTime("GameReviveReward");
    EndTheGame(50);
    Click(Revive(), "content/countdown/adBtn");
    WatchAndClose(5.2);
    ASSERT_EQ(Plays("GameReviveReward"), max) << "the last one of the day";

    EndTheGame(60);
    ASSERT_NE(Revive(), nullptr);
    EXPECT_FALSE(Revive()->adBtn->activeSelf());
    EXPECT_TRUE(Revive()->grayBtn->activeSelf());
    Click(Revive(), "content/countdown/grayBtn");
    EXPECT_EQ(TipText(), Word::GetWord("Tips_ads_failed")) << "no game server here";
    EXPECT_EQ(testsupport::CallsOf("PlayRewardedVideo").size(), 1u);
    Click(Revive(), "content/closeBtn");
    driver->step(2);

    // A restart the same day changes nothing; the next day opens the position again.
    Restart();
    EndTheGame(70);
    EXPECT_TRUE(Revive()->grayBtn->activeSelf());
    Click(Revive(), "content/closeBtn");
    driver->step(2);
    Shown<GameFinishWindow>()->Close();
    driver->step(2);
    SetClock(kNow + 86400);
    EndTheGame(80);
    EXPECT_TRUE(Revive()->adBtn->activeSelf());
    EXPECT_EQ(Plays("GameReviveReward"), 0);
}

TEST_F(AdFlowTest, InterstitialsAreSpacedByLevelsAndSecondsAcrossADayAndARestart) {
    Run(6);
    EXPECT_TRUE(RetryShowsInterstitial()) << "level 6, the first of the day";
    EXPECT_EQ(InsertPlays("FinishRetryInsert"), 1);
    Player().data().currentLevel = 30;  // the level on the board's bar counts, not the record's
    EXPECT_FALSE(RetryShowsInterstitial()) << "the same level, at once";
    SetClock(now + 120);
    EXPECT_FALSE(RetryShowsInterstitial());

    // Two levels on, the level rule lets one through.
    Restart(8);
    EXPECT_TRUE(RetryShowsInterstitial());
    EXPECT_EQ(InsertPlays("FinishRetryInsert"), 2);

    // After a restart the spacing in seconds still holds; once it has passed, the seconds rule lets
    // one through.
    Restart(8);
    SetClock(now + 200);
    EXPECT_FALSE(RetryShowsInterstitial());
    SetClock(now + 60);
    EXPECT_TRUE(RetryShowsInterstitial());

    // Past midnight the counters start afresh but the spacing from the last one still applies.
    SetClock(kNow + 12 * 3600 - 30);  // 23:59:30
    EXPECT_TRUE(RetryShowsInterstitial());
    SetClock(now + 60);
    ASSERT_GT(GlobalFunc::CurrentLocalDays(), static_cast<int>(kNow / 86400));
    EXPECT_FALSE(RetryShowsInterstitial()) << "a minute after the last, on the next day";
    EXPECT_EQ(InsertPlays("FinishRetryInsert"), 0) << "today's counters";
    SetClock(now + 240);
    EXPECT_TRUE(RetryShowsInterstitial());
    EXPECT_EQ(InsertPlays("FinishRetryInsert"), 1);
}

TEST_F(AdFlowTest, NoInterstitialOpensOverARewardedAdJustFinished) {
    Run(6);
    EndTheGame(200);
    Click(Revive(), "content/countdown/adBtn");
    WatchAndClose(5.2);
    ASSERT_EQ(Plays("GameReviveReward"), 1);
    SetClock(now + 20);
    EXPECT_FALSE(RetryShowsInterstitial());
    const auto fails = testsupport::BiLogs(kBiInsertPlayFail);
    ASSERT_FALSE(fails.empty());
    EXPECT_EQ(fails.back()["error"], "reward_time");
    EXPECT_EQ(fails.back()["detail"], "20.0");
    SetClock(now + InsertAdConfigModel::Instance().InsertSpaceSecondByReward());
    EXPECT_TRUE(RetryShowsInterstitial());
}

TEST_F(AdFlowTest, TheBannerShowsUnderTheGameAndMakesWayForTheWindows) {
    Run(6);
    driver->stepSeconds(1);
    ASSERT_NE(AdOnScreen("TestAdBanner"), nullptr) << "the game scene's banner";
    EXPECT_EQ(Plays("GameBanner"), 1);
    for (const char* item : {"uinode/items/changeBtn", "uinode/items/trashBinBtn"}) {
        engine::GameObject* button = hud()->gameObject()->Find(item);
        engine::GameObject* top = driver->topmostAt(testsupport::Driver::centerOf(button));
        EXPECT_TRUE(top && top->IsChildOf(button)) << item << " is reachable through the banner";
    }
    EndTheGame(90);
    EXPECT_EQ(AdOnScreen("TestAdBanner"), nullptr) << "hidden under the revive window";
    driver->stepSeconds(1);
    EXPECT_EQ(AdOnScreen("TestAdBanner"), nullptr) << "a reload does not bring it back over the window";
    ASSERT_NE(AdOnScreen("TestAdNativeFeed"), nullptr) << "the revive window's native card";
    EXPECT_EQ(Plays("GameReviveInfo"), 1);

    Click(Revive(), "content/countdown/adBtn");
    WatchAndClose(5.2);
    EXPECT_EQ(AdOnScreen("TestAdNativeFeed"), nullptr) << "gone with its window";
    driver->stepSeconds(1);
    EXPECT_NE(AdOnScreen("TestAdBanner"), nullptr) << "back once the revived game goes on";

    EndTheGame(100);
    Click(Revive(), "content/closeBtn");
    driver->stepSeconds(1);
    EXPECT_NE(AdOnScreen("TestAdNativeFeed"), nullptr) << "the result window's native card";
    EXPECT_EQ(Plays("GameFinishInfo"), 1);
    Shown<GameFinishWindow>()->Close();
    driver->stepSeconds(1);
    ASSERT_NE(AdOnScreen("TestAdBanner"), nullptr);
    EXPECT_EQ(AdOnScreen("TestAdNativeFeed"), nullptr);

    // A player may tap the banner and close it.
    driver->click(Found(AdOnScreen("TestAdBanner"), "badge"));
    driver->click(Found(AdOnScreen("TestAdBanner"), "close"));
    driver->step(2);
    EXPECT_EQ(AdOnScreen("TestAdBanner"), nullptr);
    EXPECT_FALSE(MopexController::Instance().BannerIsShow());
    EXPECT_EQ(testsupport::BiLogs(204460061).size(), 1u) << "the tap is reported";
}

// Every way an ad can fail: the window's fallback runs, the game goes on, nothing waits.
struct Failure {
    const char* name;
    platform::AdOptions ads;
    bool online;
};
class AdFailureTest : public AdFlowTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(AdFailureTest, TheFallbackRunsAndNothingHangs) {
    ads = GetParam().ads;
    online = GetParam().online;
    Run(6);
    driver->stepSeconds(12);  // past a reload
    EndTheGame(77);
    GameReviveWindow* revive = Revive();
    ASSERT_NE(revive, nullptr);
    if (revive->adBtn->activeSelf()) {
        Click(revive, "content/countdown/adBtn");
        driver->step(3);
        if (AdOnScreen("TestAdOverlay")) WatchAndClose(ads.watchSeconds + 0.2);
    } else {
        Click(revive, "content/countdown/grayBtn");
    }
    EXPECT_NE(TipText(), "(no tip)") << "the player is told";
    EXPECT_EQ(Player().data().score, 77);
    // The countdown runs on and the result follows by itself.
    ASSERT_TRUE(driver->stepUntil([&] { return Shown<GameFinishWindow>() != nullptr; }, 60 * 12));
    EXPECT_EQ(Shown<GameFinishWindow>()->_lastScore, 77);
    EXPECT_FALSE(RetryShowsInterstitial());
    EXPECT_EQ(Shown<GameFinishWindow>(), nullptr);
    EXPECT_EQ(Player().data().score, 0) << "a new game";
    EXPECT_EQ(Plays("GameReviveReward"), 0);
    EXPECT_EQ(AdOnScreen("TestAdOverlay"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AdFailureTest,
    ::testing::Values(
        Failure{"NoFill", {.fill = 0, .loadMs = 300, .watchSeconds = 5}, true},
        Failure{"PlaybackError", {.fill = 1, .loadMs = 300, .watchSeconds = 5, .errorRate = 1}, true},
        Failure{"SdkNeverAnswers", {.fill = 1, .loadMs = 600000, .watchSeconds = 5}, true},
        Failure{"Offline", {.fill = 1, .loadMs = 300, .watchSeconds = 5}, false}),
    [](const auto& p) { return p.param.name; });

// With no fill the player meets exactly the offline game: the same buttons, tips and windows.
TEST_F(AdFlowTest, WithNoFillTheGameIsTheOfflineGame) {
    auto trace = [this](platform::AdOptions a, bool reachable) {
        ads = a;
        online = reachable;
        Restart(6);
        std::vector<std::string> seen;
        auto look = [&](const char* when) {
            std::string s = when;
            if (GameReviveWindow* r = Revive()) s += r->adBtn->activeSelf() ? " ad" : " grey";
            if (Shown<GameFinishWindow>()) s += " result";
            if (Shown<HallTipWindow>()) s += " tip:" + TipText();
            for (const char* ad : {"TestAdOverlay", "TestAdBanner", "TestAdNativeFeed"})
                if (AdOnScreen(ad)) s += std::string(" ") + ad;
            s += " score:" + std::to_string(Player().data().score);
            seen.push_back(s);
        };
        driver->stepSeconds(11);
        look("start");
        EndTheGame(42);
        look("over");
        Click(Revive(),
              Revive()->adBtn->activeSelf() ? "content/countdown/adBtn" : "content/countdown/grayBtn");
        driver->step(2);
        look("pressed");
        driver->stepSeconds(11);
        look("later");
        if (GameFinishWindow* w = Shown<GameFinishWindow>()) Click(w, "content/retryBtn");
        driver->step(3);
        look("retry");
        return seen;
    };
    const auto offline = trace({.fill = 1, .loadMs = 300, .watchSeconds = 5}, false);
    const auto noFill = trace({.fill = 0, .loadMs = 300, .watchSeconds = 5}, true);
    EXPECT_EQ(noFill, offline);
    EXPECT_NE(offline[1].find("grey"), std::string::npos) << offline[1];
}

}  // namespace
