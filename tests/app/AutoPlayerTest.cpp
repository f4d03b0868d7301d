// The built-in player answers the windows a game can put in its way, so that it keeps playing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/MopexController.h"
#include "app/AutoPlayer.h"
#include "app/GameRateWindow.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "platform/DesktopLayer.h"
#include "platform/Reachability.h"
#include "player/GameItemType.h"
#include "player/MoveJournal.h"
#include "rewards/GameItemWindow.h"
#include "sdk/SDKInterface.h"
#include "sdk/SDKNotificationCenter.h"
#include "support/AdRules.h"
#include "support/GameSceneFixture.h"

namespace {

// Puts the built-in player into a running game scene. Play needs a started engine, so the tests
// call it after StartGame.
class AutoPlayerTest : public testsupport::GameSceneTest {
  protected:
    AutoPlayer* Play() {
        auto* player = engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
        // One frame of glide and no pause between moves let the player get through its moves
        // within the frame limits of the loops below.
        player->glideFrames = 1;
        player->pauseFrames = 0;
        return player;
    }
};

// Every tier of the rules core's players plays through the pointer events, and every piece it lets go
// lands: the journal holds a placement for each.
TEST_F(AutoPlayerTest, EveryTierPlaysOnlyMovesTheBoardTakes) {
    for (bots::Tier tier :
         {bots::Tier::Random, bots::Tier::Greedy, bots::Tier::Search, bots::Tier::Lookahead}) {
        const std::string name(bots::TierName(tier));
        // Each tier begins with an empty store and a new game, so that the placements counted
        // below are its own and not left over from the tier before.
        Kill();
        engine::PlayerPrefs::DeleteAll();
        StartGame();
        AutoPlayer* player = Play();
        player->UseBot(tier, 5);
        // The frame limit keeps a stuck player from hanging the test: the loop then ends with
        // fewer than 12 moves and the check below fails with the tier's name.
        for (int i = 0; i < 3000 && player->movesMade() < 12; ++i)
            driver->step();
        driver->step(2);  // the last piece lands
        int placed = 0;
        // The journal can hold other kinds of entry, so only those marked 'P' are set against the
        // player's own count.
        for (const MoveJournal::Entry& e : MoveJournal::All())
            placed += e.kind == 'P';
        EXPECT_GE(player->movesMade(), 12) << name;
        EXPECT_EQ(placed, player->movesMade()) << name << ": a piece let go that did not land";
    }
}

// An offer is declined, a window without one closed; the game goes on either way.
struct Case {
    const char* name;
    // A function rather than a window, because the cases are built before any engine runs; the
    // test calls it once the scene is up.
    std::function<BaseWindow*()> open;
};
class AutoPlayerWindowTest : public AutoPlayerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(AutoPlayerWindowTest, AWindowInTheWayIsAnsweredAndTheGameGoesOn) {
    StartGame();
    engine::Ref<BaseWindow> w(GetParam().open());  // a closed window may be gone
    ASSERT_TRUE(w);
    driver->stepSeconds(0.5);
    AutoPlayer* player = Play();
    // The reference turns false when the window is destroyed, so it is tested before isShown is
    // read. Hidden and destroyed both count as answered.
    const auto up = [&] { return w && w->isShown; };
    // Runs on until the window is gone and at least one move is made, for 600 frames at most.
    // Stopping at the closed window would not show that play goes on.
    for (int i = 0; i < 600 && (up() || player->movesMade() == 0); ++i)
        driver->step();
    EXPECT_FALSE(up()) << "the window was answered";
    EXPECT_GT(player->movesMade(), 0) << "and the game went on";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, AutoPlayerWindowTest,
    ::testing::Values(Case{"AnItemOffer",
                           []() -> BaseWindow* {
                               return ViewHelper::Instance().PopupWindow<GameItemWindow>(
                                   {Payload(static_cast<int>(GameItemType::ChangeItem))});
                           }},
                      Case{"TheRating",
                           []() -> BaseWindow* {
                               return ViewHelper::Instance().PopupWindow<GameRateWindow>();
                           }}),
    [](const auto& p) { return std::string(p.param.name); });

// A full-screen ad in the way: an interstitial is waited out and closed, a rewarded video skipped;
// the ad itself is never tapped, and the game goes on after it.
struct AdCase {
    const char* name;
    std::function<MopexController::MoPexErrorType()> play;
    // Chooses the check on how long the ad stayed up: near its full length if true, a few frames
    // if false.
    bool waitedOut;
};
class AutoPlayerAdTest : public AutoPlayerTest, public ::testing::WithParamInterface<AdCase> {
  protected:
    AutoPlayerAdTest() {
        // Set in the constructor, which runs before SetUp, so the game counts as online from its
        // start.
        platform::SetReachabilitySource([] { return true; });
    }
    ~AutoPlayerAdTest() override { StopEngine(); }
};

TEST_P(AutoPlayerAdTest, AFullScreenAdIsPassedAsAPersonWouldAndTheGameGoesOn) {
    // Saved before StartGame, so the game comes up with this level already in the store.
    Player().data().currentLevel = 6;
    Player().Save();
    StartGame();
    Script::Sdk::SDKInterface::init();
    // The layer is in place before MopexRegister and LoadAd, so the ads they ask for come from it.
    // Loading takes 300 ms, well within the second stepped below, and watchSeconds sets the 5
    // seconds checked at the end.
    platform::SetNativeLayer(
        platform::MakeDesktopLayer({.ads = {.fill = 1, .loadMs = 300, .watchSeconds = 5}, .seed = 3}));
    auto& ads = MopexController::Instance();
    ads.MopexRegister();
    ads.LoadAd();
    int clicks = 0;
    // Counts taps on either kind of ad, so one check at the end serves both cases.
    for (const char* click : {"MOPEX_INTERSTITIAL_CLICK", "MOPEX_REWARD_CLICK"})
        Script::Sdk::SDKNotificationCenter::defaultCenter().addEventLisener(
            click, this, Script::Sdk::SDKNotificationDelegate::From([&](const auto&) { ++clicks; }));
    driver->stepSeconds(1);  // the SDK starts and preloads
    AutoPlayer* player = Play();
    driver->stepSeconds(0.5);

    // Stops here if the ad was refused, since the checks that follow would say nothing without one
    // on screen.
    ASSERT_EQ(GetParam().play(), MopexController::MoPexErrorType::None);
    driver->step(2);
    ASSERT_NE(testsupport::TestAdOnScreen(), nullptr);
    // Starts at 2 for the two frames just stepped with the ad up.
    int framesShown = 2;
    // The player has already had half a second of play, so progress after the ad is measured from
    // this count and not from zero.
    const int64_t movesBefore = player->movesMade();
    while (testsupport::TestAdOnScreen() && framesShown < 600) {
        driver->step();
        ++framesShown;
    }
    EXPECT_EQ(testsupport::TestAdOnScreen(), nullptr) << "the ad was closed";
    EXPECT_EQ(player->adsPassed(), 1);
    EXPECT_EQ(clicks, 0) << "the ad itself was never tapped";
    // Five seconds at 60 frames each are 300 frames; the 5 taken off allow for a slightly early
    // count, so 295 is enough.
    if (GetParam().waitedOut)
        EXPECT_GE(framesShown, 5 * 60 - 5) << "the interstitial was watched to its end";
    else
        EXPECT_LE(framesShown, 8) << "the rewarded video was skipped at once";
    // Waits for one move more than before the ad, again for 600 frames at most.
    for (int i = 0; i < 600 && player->movesMade() == movesBefore; ++i)
        driver->step();
    EXPECT_GT(player->movesMade(), movesBefore) << "and the game went on";
}

INSTANTIATE_TEST_SUITE_P(
    Ads, AutoPlayerAdTest,
    ::testing::Values(
        AdCase{"AnInterstitial", [] { return MopexController::Instance().PlayInterstitial(); }, true},
        AdCase{"ARewardedVideo", [] { return MopexController::Instance().PlayReward("revive"); }, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
