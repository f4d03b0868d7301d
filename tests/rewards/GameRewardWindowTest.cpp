/*
 * Follows a gift box's reward from the bar reaching the box until the items stand in the player's
 * counts. The box opens, its gift flies, a window offers the gift doubled for a rewarded ad or
 * single without one, and a collect window flies the icons in. Three pieces of state tie these
 * steps together: hud()->seqStop, which holds the bar while the window is due or up, the saved
 * gift states, and GameItemCollectWindow::kPendingKey, which is gone once a gift is fully paid. A
 * typical test starts the game with ads, opens the box, makes a choice and calls Land() before
 * comparing counts.
 */
#include "rewards/GameRewardWindow.h"

#include <gtest/gtest.h>
#include <ostream>

#include "engine/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "gameplay/GameItemCollectWindow.h"
#include "gameplay/GiftBox.h"
#include "gameplay/ItemCtrl.h"
#include "player/AccessSettings.h"
#include "rewards/AdSceneFixture.h"
#include "rewards/GameReviveWindow.h"
#include "support/EventWatcher.h"
#include "ui/Word.h"
#include "util/TextFormat.h"

namespace {

using adtest::kReady;
using Items = std::vector<ItemInfo>;
// The two counts differ so that swapped items would show. Counts() gives change items first and
// trash bins second, so the single gift reads as {1, 2} and the doubled one as {2, 4}.
const Items kGift = {{GameItemType::ChangeItem, 1}, {GameItemType::TrashBin, 2}};

class GameRewardWindowTest : public adtest::AdSceneTest {
  protected:
    // The bar runs past the first box, as in a game.
    void OpenFirstBox(const Items& rewards = kGift) {
        // With 200 points being 40 %, level 1 spans 500 and the first box sits at 175.
        Player().data().totalscore = 200;  // 40 % of level 1; the first box sits at 35 %
        GiftBox* box = hud()->giftBoxs.at(0);
        // The packaged gift is replaced before the bar moves, because UpdateGiftProgress() is the
        // call that opens the box.
        box->SetReward(0, rewards, hud()->collectGift);
        hud()->UpdateGiftProgress(BoardUI::LevelProgress());
    }
    // The box's gift flies to the middle; the window opens 0.9 s after the box.
    GameRewardWindow* OpenRewardWindow(const Items& rewards = kGift) {
        OpenFirstBox(rewards);
        driver->stepSeconds(1.5);  // and past its opening animation
        // Null when no window came up; callers assert on it before use.
        return Shown<GameRewardWindow>();
    }
    // Lets every granted item land.
    void Land() {
        driver->stepUntil([this] { return !Shown<GameItemCollectWindow>(); }, 600);
    }
};

TEST_F(GameRewardWindowTest, UnderReducedMotionTheGiftsFlightIsAQuarterAsLong) {
    StartWithAds();
    AccessSettings::Instance().SetReducedMotion(true);
    OpenFirstBox();
    // With the usual 0.9 s and a share of a quarter this is 0.225 s, so the window is looked for
    // at about 0.175 s and again at 0.275 s.
    const float open = GiftBox::kCollectOpenSeconds * AccessSettings::kReducedMotionShare;
    driver->stepSeconds(open - 0.05);
    EXPECT_EQ(Shown<GameRewardWindow>(), nullptr) << "the gift is still flying";
    driver->stepSeconds(0.1);
    EXPECT_NE(Shown<GameRewardWindow>(), nullptr) << "it has landed and the window is up";
    EXPECT_FALSE(hud()->collectGift->gameObject()->activeSelf());
}

TEST_F(GameRewardWindowTest, ABoxOpeningWithAnAdOffersToDoubleItsGiftAndPausesTheBarMeanwhile) {
    StartWithAds();
    // Must exist before the box opens, or the first notice, which stops the bar, would be missed.
    testsupport::EventWatcher events{GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE,
                                     GameEvent::CLASSIC_INFO_WINDOW_SHOW,
                                     GameEvent::CLASSIC_INFO_WINDOW_CLOSE};
    OpenFirstBox();
    EXPECT_TRUE(hud()->seqStop) << "the bar waits for the window";
    EXPECT_EQ(Shown<GameItemCollectWindow>(), nullptr);
    driver->stepSeconds(0.8);
    EXPECT_EQ(Shown<GameRewardWindow>(), nullptr) << "the gift is still flying";
    driver->stepSeconds(0.7);
    GameRewardWindow* w = Shown<GameRewardWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rewardList, kGift);
    EXPECT_EQ(w->_count, 2);
    EXPECT_TRUE(w->hasAdNode->activeSelf());
    EXPECT_FALSE(w->noAdNode->activeSelf());
    EXPECT_EQ(w->adText->text, TextFormat::Format(Word::GetWord("Ads_DClaimR"), "2"));
    EXPECT_EQ(w->changeItem->countText->text, "x1");
    EXPECT_EQ(w->trashbinItem->countText->text, "x2");
    EXPECT_LT(w->changeItem->transform()->localPosition().x, w->trashbinItem->transform()->localPosition().x);
    const auto shown = testsupport::BiLogs(204460029);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["WindowName"], "reward_double");

    Click(w, "content/hasAdNode/adBtn");
    // Long enough for the ad to count as seen; Watch(0.4) elsewhere ends it too early and grants
    // nothing.
    Watch(1.3);
    EXPECT_EQ(Shown<GameRewardWindow>(), nullptr);
    EXPECT_FALSE(hud()->seqStop) << "the bar goes on once the window is gone";
    // The bar is stopped before the window shows and released before its close is announced.
    EXPECT_EQ(events.Names(),
              (std::vector<std::string>{
                  GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, GameEvent::CLASSIC_INFO_WINDOW_SHOW,
                  GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, GameEvent::CLASSIC_INFO_WINDOW_CLOSE}));
    GameItemCollectWindow* collect = Shown<GameItemCollectWindow>();
    ASSERT_NE(collect, nullptr);
    EXPECT_EQ(collect->_list.size(), 6u) << "one icon per item of the doubled gift";
    Land();
    EXPECT_EQ(Counts(), std::make_pair(2, 4));
    EXPECT_EQ(AdsConfigModel::Instance().PlayTimes(GameRewardWindow::kAdPos), 1);
    // A gift still on record here could be paid a second time at the next start.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey));
}

TEST_F(GameRewardWindowTest, AMoveThatReachesABoxPausesTheBarUntilTheDoubledGiftIsTaken) {
    StartWithAds();
    Player().data().totalscore = 174;  // one point short of the first box, at 35 % of level 1
    hud()->SetBricks({static_cast<int>(MatrixType::R1), 0, 0});
    std::pair<int, int> doubled;
    // Adds up twice the packaged gift in the order Counts() uses, whatever items the settings
    // hold: a change item with count 1 adds 2 to the first number. Other types go to the second.
    for (const ItemInfo& i : hud()->giftBoxs.at(0)->rewardList)
        (i.type == GameItemType::ChangeItem ? doubled.first : doubled.second) += 2 * i.count;
    // Without this an empty box would let the final comparison pass as 0 equals 0.
    ASSERT_NE(doubled, std::make_pair(0, 0)) << "the packaged first box holds items";
    driver->stepSeconds(1);  // the piece has come in
    // The single square is worth the one missing point: 174 + 1 = 175, where the box stands.
    Drop(0, 0, 0);
    ASSERT_TRUE(driver->stepUntil([this] { return Shown<GameRewardWindow>() != nullptr; }, 240));
    GameRewardWindow* w = Shown<GameRewardWindow>();
    driver->stepSeconds(3);
    EXPECT_TRUE(hud()->seqStop) << "the bar waits while the window is up";
    Click(w, "content/hasAdNode/adBtn");
    Watch(1.3);
    EXPECT_FALSE(hud()->seqStop);
    Land();
    EXPECT_EQ(Counts(), doubled);
}

TEST_F(GameRewardWindowTest, AGameOverReachedAsABoxOpensWaitsForTheWindowToClose) {
    StartWithAds();
    // Two holes apart in every row and column: only single squares fit, and no line fills.
    IntGrid grid(10, 10, 1);
    // Row i gets holes at columns i and i + 5, wrapped round: row 0 at 0 and 5, row 7 at 7 and 2.
    // Filling (0, 0) leaves row 0 open at column 5 and column 0 open at row 5, so no line clears,
    // and H2 and V2, the pieces left, have nowhere to go.
    for (int i = 0; i < 10; ++i)
        grid(i, i) = grid(i, (i + 5) % 10) = 0;
    Player().data().chessboard = grid;
    Player().data().slotbricks = {static_cast<int>(MatrixType::R1), static_cast<int>(MatrixType::H2),
                                  static_cast<int>(MatrixType::V2)};
    // One point short of the box again, so the same drop both opens it and leaves no move.
    Player().data().score = 174;
    Player().data().totalscore = 174;
    Player().Save();
    KillWithAds();
    StartWithAds();
    driver->stepSeconds(1);
    Drop(0, 0, 0);
    ASSERT_TRUE(driver->stepUntil([this] { return Shown<GameRewardWindow>() != nullptr; }, 240));
    driver->stepSeconds(4);
    EXPECT_EQ(Shown<GameReviveWindow>(), nullptr) << "no game over under the gift";
    Click(Shown<GameRewardWindow>(), "content/closeBtn");
    driver->stepSeconds(3);
    EXPECT_NE(Shown<GameReviveWindow>(), nullptr) << "the game over held back happens now";
}

// Whichever way the player takes the single gift, he gets it once, and the late outcome of an ad
// started earlier adds nothing.
struct SingleWay {
    const char* name;
    const char* button;
    bool watchedPart;  // an ad closed early before
};
class SingleGiftTest : public GameRewardWindowTest, public ::testing::WithParamInterface<SingleWay> {};

TEST_P(SingleGiftTest, GrantsTheGiftOnceAndNoMore) {
    insertSwitch = 0;  // no interstitial after a decline here
    StartWithAds();
    GameRewardWindow* w = OpenRewardWindow();
    ASSERT_NE(w, nullptr);
    if (GetParam().watchedPart) {
        Click(w, "content/hasAdNode/adBtn");
        Watch(0.4);
        ASSERT_EQ(Shown<GameRewardWindow>(), w) << "an ad closed early leaves the window";
        EXPECT_EQ(Shown<GameItemCollectWindow>(), nullptr) << "and grants nothing";
    }
    Click(w, GetParam().button);
    EXPECT_EQ(Shown<GameRewardWindow>(), nullptr);
    // Plays the late success of an ad. The window has gone, so if its subscription were still
    // alive the counts below would exceed {1, 2}.
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS);
    Land();
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
    EXPECT_FALSE(hud()->seqStop);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey));
}

INSTANTIATE_TEST_SUITE_P(Ways, SingleGiftTest,
                         ::testing::Values(SingleWay{"Close", "content/closeBtn", false},
                                           SingleWay{"Decline", "content/hasAdNode/noThanksBtn", false},
                                           SingleWay{"DeclineAfterAnEarlyClose",
                                                     "content/hasAdNode/noThanksBtn", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameRewardWindowTest, AWindowClosedFromOutsideBeforeAChoiceStillPaysTheSingleGift) {
    StartWithAds();
    GameRewardWindow* w = OpenRewardWindow();
    ASSERT_NE(w, nullptr);
    // No button is pressed here: the window's own end has to pay the single gift and release the
    // bar.
    w->Close();
    EXPECT_FALSE(hud()->seqStop);
    Land();
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey));
}

TEST_F(GameRewardWindowTest, ASecondGiftArrivingUnderTheOpenWindowJoinsTheFirst) {
    StartWithAds();
    GameRewardWindow* w = OpenRewardWindow();
    ASSERT_NE(w, nullptr);
    const Items second = {{GameItemType::TrashBin, 1}};
    GameItemCollectWindow::Owe(second);  // as its box does
    Player().Save();
    // Opening the window again while it is up returns the same window and adds the gift to the one
    // shown: 2 + 1 = 3 trash bins, so the doubled total is {2, 6}.
    ASSERT_EQ(Open<GameRewardWindow>({ItemInfo::ToPayload(second)}), w);
    EXPECT_EQ(w->trashbinItem->countText->text, "x3");
    Click(w, "content/hasAdNode/adBtn");
    Watch(1.3);
    Land();
    EXPECT_EQ(Counts(), std::make_pair(2, 6));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey));
}

TEST_F(GameRewardWindowTest, DecliningGrantsTheGiftBeforeTheInterstitialAndClosesWhenItStarts) {
    StartWithAds();
    GameRewardWindow* w = OpenRewardWindow();
    ASSERT_NE(w, nullptr);
    bool grantedBeforeAd = false;
    // Whatever its name suggests, this notice has arrived within three steps, with the ad overlay
    // still up. The listener records whether the collect window was already there, and it refers
    // to a local, so it is removed at the end.
    EventManager::Instance().RegisterListener(
        QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_CLOSE,
        Action::From([&](const Payload&) { grantedBeforeAd = Shown<GameItemCollectWindow>() != nullptr; }),
        this);
    Click(w, "content/hasAdNode/noThanksBtn");
    EXPECT_NE(Shown<GameItemCollectWindow>(), nullptr) << "the single gift is on its way at once";
    EXPECT_EQ(insertPlays, (std::vector<std::string>{GameRewardWindow::kInsertPos}));
    driver->step(3);
    EXPECT_TRUE(grantedBeforeAd);
    EXPECT_NE(AdOverlay(), nullptr) << "the interstitial plays";
    EXPECT_EQ(Shown<GameRewardWindow>(), nullptr) << "the window went as it started";
    Watch(1.2);
    Land();
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
    EventManager::Instance().RemoveListener(this);
}

TEST_F(GameRewardWindowTest, ADeclineWhoseInterstitialNeverStartsClosesTheWindowAfterAWhile) {
    StartWithAds();
    GameRewardWindow* w = OpenRewardWindow();
    ASSERT_NE(w, nullptr);
    // Done only after the window is open, since without an ad to be had a box would not open it at
    // all.
    platform::SetNativeLayer(nullptr);  // the SDK answers nothing from now on
    Click(w, "content/hasAdNode/noThanksBtn");
    driver->stepSeconds(GameRewardWindow::kInsertWaitSeconds - 0.5);
    EXPECT_EQ(Shown<GameRewardWindow>(), w);
    driver->stepSeconds(1);
    EXPECT_EQ(Shown<GameRewardWindow>(), nullptr);
    EXPECT_FALSE(hud()->seqStop);
    Land();
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
}

// The ad cannot play, fails, or is never answered: the window stays, and the single gift is still
// there for the taking.
struct RewardFallback {
    const char* name;
    platform::AdOptions ads;
    bool sdkGoesSilent;
    // True where the failure tip must show; false leaves the tip unchecked.
    bool tip;
};
class RewardWindowFallbackTest : public GameRewardWindowTest,
                                 public ::testing::WithParamInterface<RewardFallback> {};

TEST_P(RewardWindowFallbackTest, TheSingleGiftRemainsAndNothingHangs) {
    const RewardFallback& f = GetParam();
    insertSwitch = 0;
    StartWithAds(f.ads);
    GameRewardWindow* w = OpenRewardWindow();
    ASSERT_NE(w, nullptr);
    if (f.sdkGoesSilent) platform::SetNativeLayer(nullptr);
    Click(w, "content/hasAdNode/adBtn");
    driver->stepSeconds(2);
    if (f.tip) {
        EXPECT_EQ(TipText(), Word::GetWord("Tips_ads_failed"));
    }
    EXPECT_EQ(AdOverlay(), nullptr);
    ASSERT_EQ(Shown<GameRewardWindow>(), w);
    EXPECT_EQ(Shown<GameItemCollectWindow>(), nullptr);
    Click(w, "content/closeBtn");
    Land();
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
    EXPECT_FALSE(hud()->seqStop);
}

// In the first case the ad loads at once and then errors on playing; in the second its load of 60
// s outlasts the few seconds of the test; in the third the native layer is gone when the button is
// pressed.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, RewardWindowFallbackTest,
    // No fill at all never opens the window: the offline path runs (the ad flow tests show it).
    ::testing::Values(RewardFallback{"PlaybackError", {.fill = 1, .loadMs = 0, .errorRate = 1}, false, true},
                      RewardFallback{"SdkNeverStarts", {.fill = 1, .loadMs = 60000}, false, true},
                      RewardFallback{"PlayNeverAnswered", kReady, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameRewardWindowTest, WithoutAnAdABoxGrantsItsGiftStraightAwayAndTheBarGoesOn) {
    StartWithAds();
    // Set after the start and before the box opens, which is when the choice between window and
    // direct grant is made.
    online = false;
    OpenFirstBox();
    EXPECT_FALSE(hud()->seqStop);
    EXPECT_NE(Shown<GameItemCollectWindow>(), nullptr);
    driver->stepSeconds(1.5);
    EXPECT_EQ(Shown<GameRewardWindow>(), nullptr);
    Land();
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
}

TEST_F(GameRewardWindowTest, AMultiplierBelowTwoIsNotOfferedForAVideo) {
    StartWithAds();
    // The whole map is copied and handed back with one entry changed, so the other ad positions
    // keep their rewards. With a single weighted entry the draw can only give count 0, and an ad
    // being available does not help: the window shows its no-ad side.
    Json rewards = AdsConfigModel::Instance().data()["rewardConfig"];
    rewards[GameRewardWindow::kAdPos] = Json::parse(R"([{"weight": 1, "count": 0}])");
    AdsConfigModel::Instance().UpdateRewardData(Json{{"reward", rewards}});
    GameRewardWindow* w = OpenRewardWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->hasAdNode->activeSelf());
    EXPECT_TRUE(w->noAdNode->activeSelf());
    Click(w, "content/noAdNode/claimBtn");
    Land();
    EXPECT_EQ(Counts(), std::make_pair(1, 2));
}

// The run ends at some moment of a doubled box. After the next start the player has the gift
// exactly once: single if the video had not been completed, doubled if it had, and the opened box
// never pays again.
enum class Moment {
    GiftFlying,
    WindowOpen,
    AdPlaying,
    // The ad has run its 1.3 s, but its close button has not been pressed; the gift still counts
    // as single.
    AdCompletedNotClosed,
    JustGranted,
    IconsLanding,
    AllLanded
};
struct KillPoint {
    Moment moment;
    std::pair<int, int> after;  // counts after the next start
};
// GoogleTest finds this by argument type to print a parameter, so it has to stay in the namespace
// of KillPoint.
void PrintTo(const KillPoint& k, std::ostream* os) {
    *os << "moment " << static_cast<int>(k.moment);
}
class DoubledBoxKillTest : public GameRewardWindowTest, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(DoubledBoxKillTest, TheGiftIsPaidExactlyOnceAcrossARestart) {
    const Moment at = GetParam().moment;
    StartWithAds();
    OpenFirstBox();
    if (at == Moment::GiftFlying) {
        driver->stepSeconds(0.5);
    } else {
        driver->stepSeconds(1.5);
        GameRewardWindow* w = Shown<GameRewardWindow>();
        ASSERT_NE(w, nullptr);
        if (at != Moment::WindowOpen) {
            Click(w, "content/hasAdNode/adBtn");
            ASSERT_NE(AdOverlay(), nullptr);
            driver->stepSeconds(at == Moment::AdPlaying ? 0.5 : 1.3);
            if (at != Moment::AdPlaying && at != Moment::AdCompletedNotClosed) {
                AdOverlay()->Find("close")->GetComponent<engine::Button>()->Press();
                ASSERT_TRUE(driver->stepUntil([this] { return !Shown<GameRewardWindow>(); }, 10));
                // The kill then falls between landed and pending items, and both together must
                // still make {2, 4}.
                if (at == Moment::IconsLanding) driver->stepSeconds(1.7);  // two of six have landed
                if (at == Moment::AllLanded) Land();
            }
        }
    }
    KillWithAds();
    auto saved = ClassicGameData::Parse(StoreOnDisk().GetString(PlayerDataModel::GUEST_INFO_KEY));
    ASSERT_TRUE(saved && saved->giftStates);
    // The box is already marked open on disk at each of these moments, even while the gift flies,
    // so the gift itself has to be remembered apart from the box.
    EXPECT_EQ(saved->giftStates->at(0), 1);

    StartWithAds();
    // What was still owed is paid by the start itself, and the pending key is cleared with it.
    EXPECT_EQ(Counts(), GetParam().after);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameItemCollectWindow::kPendingKey));
    hud()->UpdateGiftProgress(BoardUI::LevelProgress());
    driver->stepSeconds(2);
    EXPECT_EQ(Shown<GameRewardWindow>(), nullptr) << "the opened box does not open again";
    EXPECT_EQ(Counts(), GetParam().after);
    // A second restart catches a debt that was paid but not struck off on disk.
    KillWithAds();
    StartWithAds();
    EXPECT_EQ(Counts(), GetParam().after) << "paid once, not at every start";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, DoubledBoxKillTest,
    ::testing::Values(KillPoint{Moment::GiftFlying, {1, 2}}, KillPoint{Moment::WindowOpen, {1, 2}},
                      KillPoint{Moment::AdPlaying, {1, 2}}, KillPoint{Moment::AdCompletedNotClosed, {1, 2}},
                      KillPoint{Moment::JustGranted, {2, 4}}, KillPoint{Moment::IconsLanding, {2, 4}},
                      KillPoint{Moment::AllLanded, {2, 4}}),
    [](const auto& p) { return "Moment" + std::to_string(p.index); });

}  // namespace

namespace {

// Shot to <build>/screenshots for people to look at; a few pixels are checked.
class GameRewardWindowTestLooks : public GameRewardWindowTest {
  public:
    GameRewardWindowTestLooks() { withCamera = true; }
};

TEST_F(GameRewardWindowTestLooks, LooksRight) {
    StartWithAds();
    OpenFirstBox();
    // Changed only now: OpenFirstBox() counts on level 1, while the window that opens 0.9 s later
    // should find level 2.
    Player().data().currentLevel = 2;  // with a native-feed card
    driver->stepSeconds(1.5);
    GameRewardWindow* w = Shown<GameRewardWindow>();
    ASSERT_NE(w, nullptr);
    engine::SoftwareCanvas& shot = Shoot("game_reward_window");
    const engine::Vector2 ad = w->gameObject()->Find("content/hasAdNode/adBtn")->transform()->position().xy();
    EXPECT_TRUE(Near(shot.DesignPixelAt(ad + engine::Vector2{-200, 0}), "#4ddc8c", 30))
        << "the green ad button";
    EXPECT_TRUE(Near(shot.DesignPixelAt({20, 640}), "#040611", 6)) << "the board behind, dimmed";
    EXPECT_TRUE(w->infoAdBgNode->activeSelf());

    w->OnClickCloseBtn();
    driver->stepSeconds(0.5);
    Shoot("game_reward_window_collect");
}

}  // namespace
