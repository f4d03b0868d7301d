// The ads a player watched reach the reference server's books over the real connection.
#include "ads/MopexController.h"
#include "e2e/GameStart.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "sdk/SDKBaseInfo.h"
#include "support/AdRules.h"

namespace {

struct AdBookkeeping : e2e::GameStart {
    AdBookkeeping() { server.Start(); }

    // Closes the full-screen test ad as a player does, once it may be closed.
    static bool CloseAd() {
        engine::GameObject* ad = testsupport::TestAdOnScreen();
        if (ad) ad->Find("close")->GetComponent<engine::Button>()->Press();
        return ad != nullptr;
    }
    std::int64_t Count(std::int64_t user, const char* type) {
        return server.store.AdCount(user, bpserver::UtcDay(server.now), type);
    }
};

TEST_F(AdBookkeeping, AWatchedRewardedVideoAndAnInterstitialAreCountedByTheServer) {
    Boot();
    ASSERT_TRUE(RunUntil([&] { return Bound(); }));
    auto& ads = MopexController::Instance();
    ASSERT_TRUE(RunUntil([&] {
        return ads.rewardState() == MopexController::MoPexLoadState::Load_success &&
               ads.interstitialState() == MopexController::MoPexLoadState::Load_success;
    }));
    ASSERT_EQ(ads.PlayReward("revive"), MopexController::MoPexErrorType::None);
    Frames(6 * 60);  // the whole video
    ASSERT_TRUE(CloseAd());
    ASSERT_EQ(ads.PlayInterstitial(), MopexController::MoPexErrorType::None);
    Frames(6 * 60);
    ASSERT_TRUE(CloseAd());
    ASSERT_TRUE(ServerCaughtUp());
    const std::int64_t user = Script::Sdk::SDKBaseInfo::UserInfo::userId;
    Quit();
    server.Stop();
    EXPECT_EQ(Count(user, "reward"), 1);
    EXPECT_EQ(Count(user, "interstitial"), 1);
}

}  // namespace
