/*
 * Takes the window that offers an item for a watched video through its outcomes: paid, closed
 * early, declined, failed, unanswered or not offered at all. A test starts the ads, connects to
 * the loopback server and then taps the HUD button, because without the connection the tap brings
 * only a tip. A video watched to its end grants the amount on show, saves it and closes the
 * window; the other outcomes leave the item counts unchanged. The amount belongs to the offer and
 * not to one window, so it survives closing and is drawn anew only after it has been paid.
 */
#include "rewards/GameItemWindow.h"

#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "gameplay/ItemCtrl.h"
#include "rewards/AdSceneFixture.h"
#include "support/EventWatcher.h"
#include "ui/Word.h"

namespace {

using adtest::kReady;
using Type = GameItemType;

class GameItemWindowTest : public adtest::AdSceneTest {
  protected:
    // Taps the HUD's button of the item, as a player with none left does.
    GameItemWindow* TapItemButton(Type type) {
        // Any type other than ChangeItem taps the trash bin button. The result is null when the
        // tap opened no window, and then no time passes, so a tip can be read at once.
        driver->click(type == Type::ChangeItem ? hud()->changeBtnTrans->gameObject()
                                               : hud()->trashBinBtnTrans->gameObject());
        GameItemWindow* w = Shown<GameItemWindow>();
        if (w) driver->stepSeconds(0.6);  // past its opening animation
        return w;
    }
    // The ad position is the key under which the day's plays are counted and the reward table is
    // looked up.
    static const char* Position(Type type) {
        return type == Type::TrashBin ? GameItemWindow::kTrashBinAdPos : GameItemWindow::kChangeAdPos;
    }
};

class ItemForAVideoTest : public GameItemWindowTest, public ::testing::WithParamInterface<Type> {};

TEST_P(ItemForAVideoTest, AVideoWatchedToTheEndGrantsTheAmountOfferedAndTheRecordKeepsIt) {
    const Type type = GetParam();
    const bool trash = type == Type::TrashBin;
    StartWithAds();
    Connect();
    testsupport::EventWatcher events{GameEvent::CLASSIC_INFO_WINDOW_SHOW,
                                     GameEvent::CLASSIC_INFO_WINDOW_CLOSE};
    GameItemWindow* w = TapItemButton(type);
    ASSERT_NE(w, nullptr) << "no item left and an ad can show: the window offers one";
    // The window closes itself after the grant and may be destroyed, so the later check goes
    // through a reference that can tell, not through w.
    engine::Ref<GameItemWindow> ref(w);
    EXPECT_EQ(w->_type, type);
    EXPECT_EQ(w->trashBinItem->gameObject()->activeSelf(), trash);
    EXPECT_EQ(w->changeItem->gameObject()->activeSelf(), !trash);
    // The amount is drawn by weight from the table, so the test takes whatever came up and follows
    // that number to the label, the count and the disk.
    const int amount = w->Amount();
    EXPECT_TRUE(amount == 2 || amount == 3) << amount << ": one of the packaged amounts";
    EXPECT_EQ((trash ? w->trashBinItem : w->changeItem)->countText->text, "x" + std::to_string(amount));
    const auto icon = testsupport::BiLogs(204462053);
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(icon[0]["param_0"], trash ? "inside_delete" : "inside_refresh");
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_INFO_WINDOW_SHOW), 1);

    Click(w, "content/adBtn");
    // The pair holds the ChangeItem count first and the TrashBin count second.
    EXPECT_EQ(Counts(), std::make_pair(0, 0)) << "nothing before the video ends";
    // kReady counts a video as watched after one second, so 1.3 seconds earns the reward, while
    // the 0.4 used in the early-close test does not.
    Watch(1.3);
    EXPECT_FALSE(ref && ref->isShown) << "granted and closed";
    EXPECT_EQ(Count(type), amount);
    EXPECT_EQ(Count(trash ? Type::ChangeItem : Type::TrashBin), 0);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_INFO_WINDOW_CLOSE), 1);
    EXPECT_EQ(AdsConfigModel::Instance().PlayTimes(Position(type)), 1)
        << "the play counts towards the day's maximum";
    // The name is both a stored counter and the stem of the tracked event: the first grant raises
    // Get_Delete from 0 to 1 and reports Get_Delete1.
    const char* funnel = trash ? "Get_Delete" : "Get_Refresh";
    EXPECT_EQ(engine::PlayerPrefs::GetInt(funnel, 0), 1);
    ASSERT_FALSE(testsupport::TrackedEvents().empty());
    EXPECT_EQ(testsupport::TrackedEvents().back().first, std::string(funnel) + "1");
    // The button counts the items now and is ready to use one.
    engine::Text* label = trash ? hud()->trashBinBtnCount : hud()->changeBtnCount;
    EXPECT_TRUE(label->gameObject()->activeSelf());
    EXPECT_EQ(label->text, "x" + std::to_string(amount));

    KillWithAds();
    // Read after the process died, so only a save made by the grant itself can show here. An
    // unreadable record gives -1 for both items and fails both checks.
    const std::pair<int, int> disk = CountsOnDisk();
    EXPECT_EQ(trash ? disk.second : disk.first, amount) << "the grant reached the disk";
    EXPECT_EQ(trash ? disk.first : disk.second, 0);
}

INSTANTIATE_TEST_SUITE_P(BothItems, ItemForAVideoTest, ::testing::Values(Type::ChangeItem, Type::TrashBin),
                         [](const auto& p) { return std::string(GameItemTypeName(p.param)); });

TEST_F(GameItemWindowTest, AVideoClosedEarlyGrantsNothingAndTheWindowStaysForAnotherTry) {
    StartWithAds();
    Connect();
    GameItemWindow* w = TapItemButton(Type::ChangeItem);
    ASSERT_NE(w, nullptr);
    // Remembered before the first attempt, to show that the second one pays the same amount.
    const int amount = w->Amount();
    Click(w, "content/adBtn");
    Watch(0.4);
    EXPECT_EQ(Counts(), std::make_pair(0, 0));
    ASSERT_EQ(Shown<GameItemWindow>(), w);
    // A video closed early does not use up one of the day's plays at this position.
    EXPECT_EQ(AdsConfigModel::Instance().PlayTimes(GameItemWindow::kChangeAdPos), 0);

    driver->stepSeconds(0.5);  // the next video loads
    Click(w, "content/adBtn");
    Watch(1.3);
    EXPECT_EQ(Counts(), std::make_pair(amount, 0)) << "the amount shown, not a new draw";
    EXPECT_EQ(Shown<GameItemWindow>(), nullptr);
}

TEST_F(GameItemWindowTest, AnAmountHoldsUntilAVideoPaysItThenTheNextWindowDrawsAnew) {
    StartWithAds();
    Connect();
    GameItemWindow* w = TapItemButton(Type::ChangeItem);
    ASSERT_NE(w, nullptr);
    const int first = w->Amount();
    // From now on the table offers 5; a window closed unpaid keeps offering what it showed.
    Json rewards = AdsConfigModel::Instance().data()["rewardConfig"];
    // A single entry makes the draw certain, and 5 is not one of the packaged amounts 2 and 3, so
    // a new draw cannot be mistaken for the old offer. Only this position changes; the rest of the
    // copied table stays as it was.
    rewards[GameItemWindow::kChangeAdPos] = Json::parse(R"([{"weight": 1, "count": 5}])");
    AdsConfigModel::Instance().UpdateRewardData(Json{{"reward", rewards}});
    Click(w, "content/closeBtn");
    driver->stepSeconds(0.5);
    w = TapItemButton(Type::ChangeItem);
    ASSERT_NE(w, nullptr);
    // The table already says 5, but the unpaid offer still stands after the window was closed and
    // reopened.
    EXPECT_EQ(w->Amount(), first);
    Click(w, "content/adBtn");
    Watch(1.3);
    ASSERT_EQ(Counts(), std::make_pair(first, 0));

    // Spends the whole grant, since the button offers the window only when no item is left.
    PlayerDataModel::Instance().UseItem(Type::ChangeItem, first);
    driver->stepSeconds(0.5);
    w = TapItemButton(Type::ChangeItem);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Amount(), 5);
    EXPECT_EQ(w->changeItem->countText->text, "x5");
}

TEST_F(GameItemWindowTest, ClosingOrDecliningGrantsNothing) {
    StartWithAds();
    Connect();
    for (const char* button : {"content/closeBtn", "content/noThanksBtn"}) {
        GameItemWindow* w = TapItemButton(Type::TrashBin);
        ASSERT_NE(w, nullptr) << button;
        Click(w, button);
        EXPECT_EQ(Shown<GameItemWindow>(), nullptr) << button;
        driver->stepSeconds(0.5);
    }
    EXPECT_EQ(Counts(), std::make_pair(0, 0));
    const auto clicks = testsupport::BiLogs(204462050);
    // Asserted before the entries are indexed; they come in click order, first close, then no
    // thanks.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0]["param_1"], "close");
    EXPECT_EQ(clicks[1]["param_1"], "no_thanks");
    EXPECT_EQ(clicks[1]["param_0"], "inside_delete");
}

// The ad cannot play, or plays and fails, or the SDK never answers: the player is told, nothing is
// granted, the window stays usable and its close button ends it.
struct Fallback {
    // Becomes the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    platform::AdOptions ads;
    bool sdkGoesSilent;  // after the loads: the play is never answered
    // When false, the test does not look at the tip at all, neither for its presence nor for its
    // absence.
    bool tip;
};
class ItemWindowFallbackTest : public GameItemWindowTest, public ::testing::WithParamInterface<Fallback> {};

TEST_P(ItemWindowFallbackTest, TheWindowStaysUsableAndGrantsNothing) {
    const Fallback& f = GetParam();
    StartWithAds(f.ads);
    Connect();
    testsupport::EventWatcher events{GameEvent::CLASSIC_INFO_WINDOW_CLOSE};
    GameItemWindow* w = TapItemButton(Type::ChangeItem);
    ASSERT_NE(w, nullptr) << "the rules allow an ad here; whether one fills is the SDK's answer";
    // The layer goes only after the window is open, because the button needs a working ad to offer
    // one; from here on the play request gets no answer.
    if (f.sdkGoesSilent) platform::SetNativeLayer(nullptr);
    Click(w, "content/adBtn");
    // Long enough for a one-second video to have ended, yet far short of the 60-second load in the
    // case that never becomes ready.
    driver->stepSeconds(2);
    if (f.tip) {
        EXPECT_EQ(TipText(), Word::GetWord("Tips_ads_failed"));
    }
    EXPECT_EQ(AdOverlay(), nullptr);
    ASSERT_EQ(Shown<GameItemWindow>(), w);
    Click(w, "content/closeBtn");
    EXPECT_EQ(Shown<GameItemWindow>(), nullptr);
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_INFO_WINDOW_CLOSE), 1);
    // A late answer finds no window to grant.
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS);
    // The success notice above was sent after the window closed, so a window still listening would
    // have granted its amount here.
    EXPECT_EQ(Counts(), std::make_pair(0, 0));
}

// An error rate of 1 makes every play fail. The load of 60000 ms outlasts the few seconds the test
// steps, so no ad is ready when the button is clicked. The last case loads normally and loses its
// layer before the play.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, ItemWindowFallbackTest,
    // No fill at all never opens the window: the offline path runs (the ad flow tests show it).
    ::testing::Values(Fallback{"PlaybackError", {.fill = 1, .loadMs = 0, .errorRate = 1}, false, true},
                      Fallback{"SdkNeverStarts", {.fill = 1, .loadMs = 60000}, false, true},
                      Fallback{"PlayNeverAnswered", kReady, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameItemWindowTest, WithoutAnAdTheButtonExplainsInsteadOfOffering) {
    StartWithAds();
    // Offline from the game server: no window, the tip says why.
    driver->click(hud()->changeBtnTrans->gameObject());
    EXPECT_EQ(Shown<GameItemWindow>(), nullptr);
    EXPECT_EQ(TipText(), Word::GetWord("Tips_ads_failed"));
    driver->stepSeconds(2);

    // Connected, but today's videos at this position are used up: grey, and the tip says so.
    Connect();
    // Ten recorded plays use up the day at the trash bin's position only, which is why the change
    // button is expected to stay coloured.
    for (int i = 0; i < 10; ++i)
        AdsConfigModel::Instance().AddIncentiveUseTime(GameItemWindow::kTrashBinAdPos);
    // Connect has already refreshed the buttons, before these plays were counted, so they must be
    // refreshed once more to turn grey.
    hud()->SetBtnShow();
    EXPECT_TRUE(hud()->trashBinBtnGray->activeSelf());
    EXPECT_FALSE(hud()->changeBtnGray->activeSelf());
    driver->click(hud()->trashBinBtnTrans->gameObject());
    EXPECT_EQ(Shown<GameItemWindow>(), nullptr);
    EXPECT_EQ(TipText(), Word::GetWord("Block_tip1"));
}

TEST_F(GameItemWindowTest, TheNativeFeedShowsInItsFrameFromLevelTwoAndGoesWithTheWindow) {
    for (const int level : {1, 2}) {
        StartWithAds();
        // Set after the start, which loads the record, and before the tap, since the window
        // decides on the feed as it opens.
        Player().data().currentLevel = level;
        Connect();
        GameItemWindow* w = TapItemButton(Type::ChangeItem);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->infoAdBgNode->activeSelf(), level >= 2) << level;
        const auto loads = testsupport::CallsOf("LoadNativeFeed");
        // Asserted because the entry is indexed below. Level 1 must add no load, so the single one
        // expected in the second round belongs to level 2.
        ASSERT_EQ(loads.size(), level >= 2 ? 1u : 0u) << level;
        if (level >= 2) {
            // The card's centre and size as fractions of the screen: the frame's, as far as the
            // opening animation has scaled the window 0.1 s in.
            EXPECT_NEAR(std::get<float>(loads[0].args[0]), 0.5f, 1e-3);
            // In the 720 by 1280 design the frame is 600 by 160 with its centre at height 120, so
            // the fractions are about 0.094, 0.833 and 0.125. The tolerances leave room for the
            // scale the opening animation has reached.
            EXPECT_NEAR(std::get<float>(loads[0].args[1]), 120.0f / 1280, 0.02);
            EXPECT_NEAR(std::get<float>(loads[0].args[2]), 600.0f / 720, 0.05);
            EXPECT_NEAR(std::get<float>(loads[0].args[3]), 160.0f / 1280, 0.02);
            Click(w, "content/closeBtn");
            EXPECT_EQ(testsupport::CallsOf("HideNativeFeed").size(), 1u);
        }
        // Ends the round with the process, so level 2 starts with a new scene and SDK instead of
        // building on level 1's.
        KillWithAds();
    }
}

}  // namespace

namespace {

// Shot to <build>/screenshots for people to look at; a few pixels are checked.
class GameItemWindowTestLooks : public GameItemWindowTest {
  public:
    // Set in the constructor so that it holds before StartWithAds builds the scene.
    GameItemWindowTestLooks() { withCamera = true; }
};

TEST_F(GameItemWindowTestLooks, LooksRight) {
    StartWithAds();
    Player().data().currentLevel = 2;  // with a native-feed card
    Connect();
    GameItemWindow* w = TapItemButton(Type::TrashBin);
    ASSERT_NE(w, nullptr);
    engine::SoftwareCanvas& shot = Shoot("game_item_window");
    const engine::Vector2 disc = w->trashBinItem->gameObject()->Find("disc")->transform()->position().xy();
    EXPECT_TRUE(Near(shot.DesignPixelAt(disc + engine::Vector2{-60, 0}), "#2b3a6b", 30)) << "the item's disc";
    EXPECT_TRUE(Near(shot.DesignPixelAt({20, 640}), "#040611", 6)) << "the board behind, dimmed";
}

}  // namespace
