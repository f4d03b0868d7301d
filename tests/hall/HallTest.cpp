// The hall scene, headless, as a player finds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/MopexController.h"
#include "app/SettingWindow.h"
#include "engine/Engine.h"
#include "engine/WallClock.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "events/QoConst.h"
#include "hall/HallController.h"
#include "hall/HallHomeView.h"
#include "hall/HallItemBtn.h"
#include "hall/HallItemWindow.h"
#include "hall/HelpWindow.h"
#include "platform/DesktopLayer.h"
#include "platform/Reachability.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwOpen2Window.h"
#include "sdk/SDKInterface.h"
#include "support/AdRules.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"
#include "support/NativeRecord.h"
#include "ui/HallTipWindow.h"
#include "ui/Word.h"
#include "util/GlobalFunc.h"

namespace {

constexpr double kMonday = 1717372800.0;  // 2024-06-03 00:00 UTC

// Shared ground for the hall tests: a fixed clock, a network switch and short ways to reach home
// objects, the tip text and the logged ad state. Tests set rules and player data through it, and
// those that call for it do so before the hall starts.
class HallTest : public testsupport::GameSceneTest {
  protected:
    // The clock is fixed at 10:00 UTC with no offset before a scene exists, so day checks don't
    // depend on the machine's date. The reachability source reads the member when asked, so a test
    // can go offline halfway through by flipping it.
    HallTest() {
        engine::WallClock::Fix(kMonday + 10 * 3600, 0);
        platform::SetReachabilitySource([this] { return reachable; });
    }
    void StartHall() { StartScene("hall"); }
    engine::GameObject* Home(const std::string& path) { return driver->find("Canvas/home/" + path); }
    // The text of the floating tip on screen, or "".
    std::string TipText() {
        // A tip window that exists but isn't shown counts as no tip, so old text is not mistaken
        // for a fresh message.
        auto* tip = ViewHelper::Instance().GetWindow<HallTipWindow>();
        return tip && tip->isShown ? tip->tip->text : std::string();
    }
    // The analytics values of each REWARD_WINDOW_SHOW record ("0": both ads could play).
    static std::vector<std::string> WindowShows() {
        // Values come out in the order of the records, so back() is the latest window. A record
        // without the field gives an empty string, which matches neither "0" nor "1".
        std::vector<std::string> out;
        for (const Json& j : testsupport::BiLogs(204460029))
            out.push_back(j.value("canshow_ad", ""));
        return out;
    }
    bool reachable = true;
};

// Rules under which no ad may show.
void NoAdRules() {
    testsupport::UseAdDisplay(Json::parse(
        R"({"switch": {"RewardSwitch": "0", "InsertSwitch": "0", "InfoSwitch": "0", "BannerSwitch": "0"}})"));
}

// The rows share one store, so their order matters: whether a start opens a new day depends on the
// day the row before it saved.
TEST_F(HallTest, TheFirstHallStartOfALocalDayAnnouncesTheNewDayBeforeTheHall) {
    struct Start {
        double now;
        // Seconds added to UTC to get the player's local time. In the third row 23:30 UTC plus
        // 3600 is 00:30 on the 4th, a new local day while UTC is still on the 3rd; in the fourth,
        // 00:01 UTC is 01:01 local, still the 4th.
        int offset;
        bool newDay;
    } starts[] = {
        {kMonday + 10 * 3600, 0, true},           // the first start ever
        {kMonday + 20 * 3600, 0, false},          // the same day
        {kMonday + 23.5 * 3600, 3600, true},      // the same UTC day, but past midnight where the player is
        {kMonday + 24 * 3600 + 60, 3600, false},  // still that local day
        {kMonday + 3 * 86400, 0, true},           // days later
    };
    for (const auto& s : starts) {
        engine::WallClock::Fix(s.now, s.offset);
        // The watcher must exist before the hall starts, because the events are sent during the
        // start. A new one per row keeps earlier rows' events out of the comparison.
        testsupport::EventWatcher events{QoConst::Event::NOTICE_TODAY_TIME_CHANGE,
                                         QoConst::Event::NOTICE_BACK_TO_HALL};
        StartHall();
        // The lists are compared in order, so a day change announced after the return to the hall
        // fails just as a missing one does.
        const std::vector<std::string> want =
            s.newDay ? std::vector<std::string>{QoConst::Event::NOTICE_TODAY_TIME_CHANGE,
                                                QoConst::Event::NOTICE_BACK_TO_HALL}
                     : std::vector<std::string>{QoConst::Event::NOTICE_BACK_TO_HALL};
        EXPECT_EQ(events.Names(), want) << s.now;
        EXPECT_FALSE(QoConst::IsGaming);
        Kill();
        // The day is saved at once: the next start knows it from the disk.
        EXPECT_EQ(Json::parse(StoreOnDisk().GetString("KEY_GUEST_INFO_classicpuzzle")).value("todayTime", 0),
                  GlobalFunc::CurrentLocalDays());
    }
}

TEST_F(HallTest, TheHomeScreenShowsTheBestScoreAndItsButtonsOpenTheirWindows) {
    // The record is saved before the hall starts, so the label has to take it from the stored
    // data.
    Player().data().highscore = 4321;
    Player().Save();
    StartHall();
    EXPECT_EQ(Home("best/scoreCount")->GetComponent<engine::Text>()->text, "4321");
    EXPECT_EQ(ViewHelper::Instance().UICanvas.get(), driver->find("Canvas"));

    driver->click(Home("settingBtn"));
    auto* settings = Shown<SettingWindow>();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->isGaming);
    EXPECT_EQ(testsupport::BiLogs(204462050).back().value("param_1", ""), "setting");
    Click(settings, "content/closeBtn");

    driver->click(Home("redPaperBtn"));  // the balance, and the way to withdraw
    auto* cash = Shown<RedPaperHwOpen2Window>();
    ASSERT_NE(cash, nullptr);
    Click(cash, "content/closeBtn");
    // The cash window gets half a second to go away before the check that it is no longer shown.
    driver->stepSeconds(0.5);
    EXPECT_EQ(Shown<RedPaperHwOpen2Window>(), nullptr);
    // The campaign ends while the hall is already on screen, so the button has to vanish without a
    // restart of the scene.
    RedPaperConfigModel::Instance().IsEnd(true);
    EXPECT_FALSE(Home("redPaperBtn")->activeSelf()) << "the campaign's end takes the button away";

    auto* help = Open<HelpWindow>();
    ASSERT_NE(help, nullptr);
    // The default keys are told, inside the panel.
    const auto* keys = Part(help, "content/keys")->GetComponent<engine::Text>();
    ASSERT_NE(keys, nullptr);
    for (const char* key : {"Tab", "Move left: Left", "Enter", "Escape", "F11"})
        EXPECT_NE(keys->text.find(key), std::string::npos) << key;
    // Only the vertical extent is compared: the text may neither start below the panel's lower
    // edge nor rise above its upper one.
    const engine::Rect panel = engine::UiTree::WorldBounds(Part(help, "content/panel"));
    const engine::Rect told = engine::UiTree::WorldBounds(keys->gameObject());
    EXPECT_TRUE(told.y >= panel.y && told.y + told.height <= panel.y + panel.height);
    Click(help, "content/closeBtn");
    EXPECT_EQ(Shown<HelpWindow>(), nullptr);
}

TEST_F(HallTest, TheItemButtonAlternatesItsIconsEverySecondStartingWithTheChangeItem) {
    NoAdRules();
    StartHall();
    auto* btn = Home("itemBtn")->GetComponent<HallItemBtn>();
    EXPECT_FALSE(btn->freeObj->activeSelf()) << "no ad can play";
    std::vector<bool> change;
    // The icons are sampled before time moves on, at about 0, 1.02, 2.04 and 3.06 seconds. The
    // extra 0.02 puts each later sample just past a switch, giving change, trash, change, trash.
    for (int i = 0; i < 4; ++i) {
        change.push_back(btn->changeIcon->activeSelf());
        // Exactly one of the two icons is visible at a time; both on or both off fails.
        EXPECT_NE(btn->changeIcon->activeSelf(), btn->trashBinIcon->activeSelf());
        driver->stepSeconds(1.02);
    }
    EXPECT_EQ(change, (std::vector<bool>{true, false, true, false}));
}

TEST_F(HallTest, WithoutAdsTheItemWindowGreysBothButtonsAndTellsWhy) {
    Player().AddItem(GameItemType::ChangeItem, 2);
    NoAdRules();
    StartHall();
    driver->click(Home("itemBtn"));
    auto* w = Shown<HallItemWindow>();
    ASSERT_NE(w, nullptr);
    // The grey and the live button are separate objects, so greying means one is active and the
    // other is not.
    EXPECT_TRUE(w->refreshBtnGray->activeSelf());
    EXPECT_FALSE(w->refreshBtn->activeSelf());
    EXPECT_TRUE(w->deleteBtnGray->activeSelf());
    EXPECT_EQ(w->refreshCount->text, "x2");
    EXPECT_EQ(w->deleteCount->text, "x0");
    EXPECT_FALSE(w->infoAdBgNode->activeSelf()) << "no native ad, no backdrop";
    // Comparing the whole list also proves that opening the window logged a single record.
    EXPECT_EQ(WindowShows(), (std::vector<std::string>{"1"}));

    // The display follows the stock.
    Player().AddItem(GameItemType::TrashBin, 3);
    EXPECT_EQ(w->deleteCount->text, "x3");

    // A tap on the grey button gives a different reason online and offline. The four seconds after
    // each tap keep the first tip from being read as the second.
    for (bool online : {true, false}) {
        reachable = online;
        Click(w, "content/refresh/refreshBtnGray");
        EXPECT_EQ(TipText(), Word::GetWord(online ? "Block_tip1" : "Tips_ads_failed"));
        driver->stepSeconds(4);
    }
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Get_Refresh"), 0) << "no ad started, no first use";
    EXPECT_EQ(testsupport::BiLogs(204460020).size(), 0u) << "nothing was attempted";

    Click(w, "content/closeBtn");
    EXPECT_EQ(Shown<HallItemWindow>(), nullptr);
}

// Pictures of the hall and its windows, kept under <build>/screenshots for a person to look at; a few
// pixels prove that each is drawn where it should be.
TEST_F(HallTest, TheHallAndItsWindowsAreDrawn) {
    // The camera is asked for before the scene starts, since the pictures below need it.
    withCamera = true;
    NoAdRules();
    StartHall();
    driver->stepSeconds(0.5);
    auto& home = Shoot("hall_home");
    EXPECT_TRUE(Near(home.DesignPixelAt({360 + 210, 640 - 230}), "#4ddc8c", 40)) << "the start button";
    driver->click(Home("itemBtn"));
    driver->stepSeconds(1);
    auto& items = Shoot("hall_item_window");
    EXPECT_TRUE(Near(items.DesignPixelAt({510 + 75, 640 + 190 - 22}), "#4a5578", 40)) << "a greyed ad button";
    // The item window is closed first so that it isn't in the help window's picture.
    Click(Shown<HallItemWindow>(), "content/closeBtn");
    Open<HelpWindow>();
    driver->stepSeconds(1);
    Shoot("help_window");
}

// Rules that let the item ads play, on a test-ad network that fills at once.
void AllowItemAds(bool load = true) {
    // Reward and info ads are on, insert and banner ads off. The limits of 99 lie far above the
    // four attempts made below, so no cap gets in the way.
    testsupport::UseAdDisplay(
        Json::parse(R"({"switch": {"RewardSwitch": "1", "InsertSwitch": "0", "InfoSwitch": "1",
                                   "BannerSwitch": "0"},
                        "maxAdsTimes": {"ItemChangeReward": 99, "ItemTrashBinReward": 99, "HallItemInfo": 99}})"),
        "hall");
    Script::Sdk::SDKInterface::init();
    // Without loading, the fill rate is 0 and a load would take 600000 ms, ten minutes, far longer
    // than the test runs; LoadAd is skipped as well. With loading, ads fill at once and a video
    // lasts one second.
    platform::SetNativeLayer(platform::MakeDesktopLayer(
        {.ads = {.fill = load ? 1.0 : 0.0, .loadMs = load ? 0 : 600000, .watchSeconds = 1}, .seed = 5}));
    MopexController::Instance().MopexRegister();
    if (load) MopexController::Instance().LoadAd();
}

TEST_F(HallTest, AnItemAdThatCannotStartSaysSoAndIsReportedTwice) {
    StartHall();
    AllowItemAds(false);  // allowed, but the SDK has nothing ready
    driver->stepSeconds(0.5);
    driver->click(Home("itemBtn"));
    auto* w = Shown<HallItemWindow>();
    ASSERT_NE(w, nullptr);
    // The live button is shown although no ad is loaded: it follows the rules, not the readiness
    // of an ad, which is why a tap can still fail.
    ASSERT_TRUE(w->deleteBtn->activeSelf());
    Click(w, "content/delete/deleteBtn");
    // A failed start leaves two records where a successful one, in the next test, leaves one.
    EXPECT_EQ(testsupport::BiLogs(204460020).size(), 2u);
    EXPECT_EQ(TipText(), Word::GetWord("Tips_ads_failed"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Get_Delete"), 1) << "an attempt counts as a first use";
    EXPECT_EQ(Player().GetItemCount(GameItemType::TrashBin), 0);
}

TEST_F(HallTest, AnItemAdGrantsItsItemsAndOnlyTheFirstThreeStartsAreCountedAsFirstUses) {
    StartHall();
    AllowItemAds();
    using AdType = MopexController::AdType;
    auto& ads = MopexController::Instance();
    // Asks for the state afresh on each call, so it can serve as the condition of stepUntil before
    // the first ad and again before each later attempt.
    const auto loaded = [&] { return ads.rewardState() == MopexController::MoPexLoadState::Load_success; };
    ASSERT_TRUE(driver->stepUntil(loaded, 600));
    ASSERT_TRUE(ads.CheckCanShowAD("ItemChangeReward", AdType::Incentive));
    driver->click(Home("itemBtn"));
    auto* w = Shown<HallItemWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->refreshBtn->activeSelf());
    EXPECT_TRUE(w->deleteBtn->activeSelf());
    EXPECT_EQ(WindowShows().back(), "0") << "both ads can play";
    // With a grant of at least two, code that gave a single item per ad would fail the stock check
    // below.
    ASSERT_GE(w->_adChangeCount, 2);
    EXPECT_EQ(w->refreshAdCount->text, "x" + std::to_string(w->_adChangeCount));

    for (int attempt = 1; attempt <= 4; ++attempt) {
        // Log size and stock are taken before the tap, so the checks measure what this attempt
        // adds and not the total of earlier ones.
        const size_t fails = testsupport::BiLogs(204460020).size();
        const int before = Player().GetItemCount(GameItemType::ChangeItem);
        const int grant = w->_adChangeCount;  // what the button shows
        // The previous pass used up its ad, so the tap waits until another has loaded.
        ASSERT_TRUE(driver->stepUntil(loaded, 900)) << attempt;
        Click(w, "content/refresh/refreshBtn");
        EXPECT_EQ(testsupport::BiLogs(204460020).size(), fails + 1)
            << "an attempt that starts is reported once";
        // The counter goes 1, 2, 3 and stays at 3 on the fourth attempt.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Get_Refresh"), std::min(attempt, 3));
        // The video lasts one second, so 1.1 seconds carries it past its end; the overlay is
        // closed after that, and the items are awaited from there.
        driver->stepSeconds(1.1);  // the whole video
        driver->click("TestAdOverlay/close");
        ASSERT_TRUE(driver->stepUntil(
            [&] { return Player().GetItemCount(GameItemType::ChangeItem) == before + grant; }, 900))
            << "the items come when the ad has been watched";
        EXPECT_EQ(w->refreshCount->text, "x" + std::to_string(before + grant));
    }
    std::vector<std::string> firstUses;
    for (const auto& c : testsupport::CallsOf("SendOperatingLog"))
        firstUses.push_back(c.Str(0));
    // Four attempts leave three operating logs. The fourth still grants its items but sends no
    // first-use log.
    EXPECT_EQ(firstUses, (std::vector<std::string>{"Get_Refresh1", "Get_Refresh2", "Get_Refresh3"}));
}

}  // namespace

// Level 5 is past the banner's start level of 3. The rules and the ad layer are put in place after
// the hall has started, so the banner has to appear in a hall already on screen.
TEST_F(HallTest, FromItsLevelTheHallShowsTheBannerAndHidesItForAWindow) {
    Player().data().currentLevel = 5;
    StartHall();
    testsupport::UseAdDisplay(Json::parse(
        R"({"switch": {"RewardSwitch": "1", "InsertSwitch": "1", "InfoSwitch": "0", "BannerSwitch": "1"},
            "startLevel": {"HallBanner": 3}, "maxAdsTimes": {"HallBanner": 99}})"));
    Script::Sdk::SDKInterface::init();
    platform::SetNativeLayer(
        platform::MakeDesktopLayer({.ads = {.fill = 1, .loadMs = 0, .watchSeconds = 1}, .seed = 5}));
    MopexController::Instance().MopexRegister();
    MopexController::Instance().LoadAd();
    driver->stepSeconds(1);
    EXPECT_TRUE(MopexController::Instance().BannerIsShow());
    // One call to the native layer, so the banner isn't requested again while it is showing.
    EXPECT_EQ(testsupport::CallsOf("ShowBannerVideo").size(), 1u);
    driver->click(Home("settingBtn"));
    EXPECT_FALSE(MopexController::Instance().BannerIsShow()) << "a window takes the banner's place";
    Click(Shown<SettingWindow>(), "content/closeBtn");
    // The banner's return is checked half a second after the window closes, whereas its hiding is
    // checked straight after the click.
    driver->stepSeconds(0.5);
    EXPECT_TRUE(MopexController::Instance().BannerIsShow()) << "and gives it back";
}
