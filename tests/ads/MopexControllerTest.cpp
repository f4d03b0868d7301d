/*
 * Drives the ad controller through its cycle against a simulated SDK: start, preload, play, close
 * or failure, reload. Start() puts the rules and a test-ad layer in place, replaces two of the
 * controller's sources and then registers it. The layer's answers arrive as frames run, so a test
 * steps with Frames() or Seconds() before it looks at a state. Results are read from the load
 * states, the notices in their order, the recorded native calls and reports, and the requests
 * meant for the server. The wall clock stands still unless a test sets it, while the reload timers
 * move with the frames.
 */
#include "ads/MopexController.h"

#include "ads/AdsConfigModel.h"
#include "ads/InsertAdConfigModel.h"
#include "engine/Resources.h"
#include "player/PlayerDataModel.h"
#include "util/NodelEx.h"

#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/WallClock.h"
#include "engine/ui/Button.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "platform/DesktopLayer.h"
#include "platform/Reachability.h"
#include "sdk/SDKInterface.h"
#include "support/AdRules.h"
#include "support/EngineFixture.h"
#include "support/NativeRecord.h"
#include "support/TestEnvironment.h"
#include "util/Timer.h"

using namespace testsupport;

namespace {

using E = MopexController::MoPexErrorType;
using LS = MopexController::MoPexLoadState;
using Type = MopexController::AdType;

// The clock keeps this value while frames run, so a play time can be compared for equality and the
// age of a reward is a plain subtraction.
constexpr double kMopexNow = 1622520000.0;

// A notice that is not listed here leaves no trace in notices, so an empty list there says nothing
// about it.
const char* const kNotices[] = {
    QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS,     QoConst::Event::NOTICE_MOPEX_REWARD_CLOSE,
    QoConst::Event::NOTICE_MOPEX_REWARD_FAIL,        QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_CLOSE,
    QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_FAIL,  QoConst::Event::NOTICE_MOPEX_LOAD_BANNER_SUCCESS,
    QoConst::Event::NOTICE_MOPEX_INFOAD_SUCCESS,     QoConst::Event::NOTICE_MOPEX_INFOAD_FAIL,
    QoConst::Event::NOTICE_MOPEX_INFOAD_LOAD_SUCCESS};

// The maxima mix numbers and text because both forms have to be read. Only GameReviveInfo has a
// start level.
constexpr const char* kDisplay = R"({
    "switch": {"RewardSwitch": "1", "InsertSwitch": "1", "InfoSwitch": "1", "BannerSwitch": "1"},
    "maxAdsTimes": {"GameReviveInfo": 3, "GameBanner": 5, "GameItemInfo": "2"},
    "startLevel": {"GameReviveInfo": 2}})";

// The controller on the real ad rules: the tests set the rules as the server's layers would and count
// plays as the windows do; only the server connection is a stand-in.
class MopexControllerTest : public EngineFixture {
  protected:
    MopexControllerTest() {
        engine::Resources::SetRoot(BP_SOURCE_ASSETS);
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(data.path() / "prefs.json"));
        engine::WallClock::Fix(kMopexNow, 0);
        platform::SetReachabilitySource([this] { return online; });
        display = Json::parse(kDisplay);
        for (const char* n : kNotices)
            EventManager::Instance().RegisterListener(n, Action::From([this, n](const Payload& p) {
                                                          // payloads grows together with notices, so one index
                                                          // belongs to the same event in both. A notice that
                                                          // carries no number gets -1.
                                                          notices.push_back(n);
                                                          payloads.push_back(p.IsInt() ? p.AsInt() : -1);
                                                      }),
                                                      this);
    }

    // A controller as the login start-up makes it, on a test-ad network with these settings.
    MopexController& Start(platform::AdOptions ads = {.fill = 1, .loadMs = 0, .watchSeconds = 1}) {
        // The order matters: layer, rules and sources are in place before MopexRegister(), which
        // already asks the SDK to start. No frame runs in here, so the controller is returned with
        // that request still unanswered.
        Script::Sdk::SDKInterface::init();
        platform::SetNativeLayer(platform::MakeDesktopLayer({.ads = ads, .seed = 5}));
        SetLevel(level);
        Apply();
        SetInsertSwitch(1);
        InsertAdConfigModel::Instance().SetLevelSource([this] { return level; });
        auto& c = MopexController::Instance();
        // Beginning with the defaults keeps the other sources real. The two replaced ones let a
        // test cut the connection and collect requests instead of sending them.
        MopexController::Sources s = MopexController::DefaultSources();
        s.isConnected = [this] { return connected; };
        s.request = [this](const std::string& key, const Json& params) {
            requests.emplace_back(key, params);
        };
        c.SetSources(std::move(s));
        c.MopexRegister();
        c.LoadAd();
        return c;
    }
    // The display rules as a server layer "sn7", and today's plays per position.
    void Apply(const Json& played = Json::object()) {
        // The counts are reset before the plays are added, so a call sets today's plays instead of
        // adding to them: GameBanner 5 gives exactly five, and no argument gives none.
        testsupport::UseAdDisplay(display, "sn7");
        AdsConfigModel::Instance().ResetHasPlayAdsTimes();
        for (const auto& [pos, n] : played.items())
            for (int i = 0; i < n.get<int>(); ++i)
                AdsConfigModel::Instance().AddIncentiveUseTime(pos);
    }
    // One interstitial position open from level 3 on, every level, without a daily limit to speak of.
    static void SetInsertSwitch(int on) {
        // There is no SecondConfig, so the level rule alone can allow a play, and a spacing of 0
        // lets it do so on the same level again. Its plays land in levelTimes, the counter
        // InsertPlays() reads.
        InsertAdConfigModel::Instance().UpdateServeConfig(Json::parse(R"({"InsertConfig": {
            "switch": {"InsertSwitch": )" + std::to_string(on) + R"(},
            "FinishRetryInsert": {"start_level": 3, "LevelFirst": true,
                "LevelConfig": {"is_open": true, "space_level": 0, "max_times": 99}}}})"));
    }
    static int InsertPlays(const std::string& pos) {
        return NodelEx::GetInt(InsertAdConfigModel::Instance().data(), "UserData", pos, "levelTimes");
    }
    // Sixty frames make one second. The 0.5 rounds to the nearest frame, so a product a hair under
    // 72 for 1.2 s is not cut to 71.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    static size_t Count(const std::string& method) { return CallsOf(method).size(); }
    // Finds the button by its path below the ad's canvas. FAIL() leaves only this function; the
    // calling test goes on, so its later checks may fail as a consequence.
    static void Press(const std::string& path) {
        for (auto* cv : engine::FindObjectsOfType<engine::Canvas>())
            if (cv->gameObject()->name == "TestAdOverlay")
                return Found(cv->gameObject(), path)->GetComponent<engine::Button>()->Press();
        FAIL() << "no ad on screen";
    }
    std::vector<Json> Requests(const std::string& key) const {
        std::vector<Json> out;
        for (auto& [k, p] : requests)
            if (k == key) out.push_back(p);
        return out;
    }
    // Joins two fields so that one comparison covers both. A "?" marks a field the report lacks,
    // while "-" is a value that was really sent.
    static std::vector<std::string> Reasons(int evtId) {
        std::vector<std::string> out;
        for (auto& j : BiLogs(evtId))
            out.push_back(j.value("error", "?") + "/" + j.value("detail", "?"));
        return out;
    }

  public:
    // The level has two readers: the interstitial model asks the member through its level source,
    // and the player's data holds its own copy. Assigning level alone would let them drift apart.
    // The section is public because the case table reaches the fixture through a
    // MopexControllerTest reference, which protected access does not permit from the class TEST_F
    // derives.
    void SetLevel(int l) {
        level = l;
        PlayerDataModel::Instance().data().currentLevel = l;
    }
    TempDir data;
    bool online = true;
    bool connected = true;
    int level = 5;
    Json display;
    std::vector<std::string> notices;
    std::vector<int> payloads;
    std::vector<std::pair<std::string, Json>> requests;
};

// The state is None at first because Start() returns before the SDK has answered. With loadMs at
// 0, six frames cover that answer and the loads it sets off. Three formats load, which makes three
// saved infos and three reports, but of the notices listened for only the banner's is posted.
TEST_F(MopexControllerTest, AfterTheSdkStartsEveryFormatIsPreloadedAndReportedToTheServer) {
    auto& c = Start();
    EXPECT_EQ(c.initState(), MopexController::MoPexInitState::None);
    Frames(6);
    EXPECT_EQ(c.initState(), MopexController::MoPexInitState::Init_success);
    EXPECT_TRUE(c.CanShowReward());
    EXPECT_TRUE(c.CanShowInterstitial());
    EXPECT_EQ(c.rewardState(), LS::Load_success);
    EXPECT_EQ(c.interstitialState(), LS::Load_success);
    EXPECT_EQ(c.bannerState(), LS::Load_success);
    ASSERT_EQ(CallsOf("LoadBanner").size(), 1u);
    EXPECT_EQ(std::get<int>(CallsOf("LoadBanner")[0].args[0]), 6);

    const auto saved = Requests("tool_save_ad_info");
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0]["adType"], "reward");
    EXPECT_EQ(saved[0]["ad_info"]["provider"], "desktop");
    EXPECT_EQ(saved[0]["ad_info"]["price"], "0.012");
    EXPECT_EQ(saved[0]["slotId"], saved[0]["ad_info"]["slotId"]);
    EXPECT_EQ(BiLogs(204460049).size(), 3u);
    EXPECT_EQ(BiLogs(204460021).size(), 1u);
    EXPECT_EQ(notices, (std::vector<std::string>{"NOTICE_MOPEX_LOAD_BANNER_SUCCESS"}));

    // A change of the player's configuration layer preloads again; what is ready stays.
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_USERLAYER_CHANGE);
    EXPECT_EQ(Count("LoadRewardAd"), 1u);
}

TEST_F(MopexControllerTest, WithoutAConnectionLoadsAreNotReportedButStillCount) {
    // Differs from online: the SDK still has its network and fills the ads, and only the link to
    // the game's server is down.
    connected = false;
    auto& c = Start();
    Frames(6);
    EXPECT_EQ(c.rewardState(), LS::Load_success);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(BiLogs(204460049).empty());
    EXPECT_TRUE(BiLogs(204460021).empty());  // a payload without a connection ends the handler early
}

// An ad counts as watched after 1 s in this layer, so closing at 1.2 s completes it. The success
// notice has to come before the close, because a listener that ends its wait at the close must
// already know about the reward.
TEST_F(MopexControllerTest, ACompletedRewardedAdIsReportedBeforeItsCloseAndAnEarlyCloseGrantsNothing) {
    auto& c = Start();
    Frames(6);
    notices.clear();
    ASSERT_EQ(c.PlayReward("revive"), E::None);
    EXPECT_EQ(c.rewardState(), LS::None);
    Seconds(1.2);
    Press("close");
    Frames(6);
    // The text is compared exactly, including the lower-case l in "ClOSE".
    EXPECT_EQ(notices,
              (std::vector<std::string>{"NOTICE_MOPEX_REWARD_SUCCESS", "NOTICE_MOPEX_REWARD_ClOSE"}));
    EXPECT_DOUBLE_EQ(c.lastRewardPlayTime, kMopexNow);
    ASSERT_EQ(Requests("tool_ad_count").size(), 1u);
    EXPECT_EQ(Requests("tool_ad_count")[0], Json({{"type", "reward"}}));
    ASSERT_EQ(BiLogs(204460023).size(), 1u);
    EXPECT_EQ(BiLogs(204460023)[0]["WindowName"], "revive");
    EXPECT_EQ(BiLogs(204460026).size(), 1u);
    EXPECT_EQ(Count("LoadRewardAd"), 2u);  // the next one is preloaded
    EXPECT_EQ(c.rewardState(), LS::Load_success);

    notices.clear();
    // The clock moves by 100 s so that a play time written by the early close would show. Six
    // frames are 0.1 s of the 1 s needed: only the close is posted, and the time remains that of
    // the first ad.
    engine::WallClock::Fix(kMopexNow + 100, 0);
    ASSERT_EQ(c.PlayReward("item"), E::None);
    Frames(6);
    Press("close");
    Frames(6);
    EXPECT_EQ(notices, (std::vector<std::string>{"NOTICE_MOPEX_REWARD_ClOSE"}));
    EXPECT_DOUBLE_EQ(c.lastRewardPlayTime, kMopexNow);
}

// The failures arrive within the first six frames, so after another 9.8 s at most 9.9 s have
// passed and no reload is due. With 0.4 s more, at least 10.2 s have passed and each format has
// been requested a second time.
TEST_F(MopexControllerTest, NoFillReloadsEveryTenRealSecondsAcrossSceneChanges) {
    auto& c = Start({.fill = 0, .loadMs = 0});
    Frames(6);
    EXPECT_EQ(c.rewardState(), LS::Load_fail);
    EXPECT_EQ(c.bannerState(), LS::Load_fail);
    EXPECT_EQ(BiLogs(204460022).size(), 1u);
    EXPECT_EQ(BiLogs(204460058).size(), 1u);
    EXPECT_EQ(BiLogs(204460054).size(), 1u);
    // No fill reads as no ad: the windows grey their buttons.
    EXPECT_FALSE(c.CheckCanShowAD("GameReviveInfo", Type::Incentive));
    ASSERT_FALSE(Reasons(204460076).empty());
    EXPECT_EQ(Reasons(204460076).back(), "Load_fail/-");
    Timer::CancelAllRegisteredTimers();  // a scene change spares the reload timers
    Seconds(9.8);
    EXPECT_EQ(Count("LoadRewardAd"), 1u);
    Seconds(0.4);
    EXPECT_EQ(Count("LoadRewardAd"), 2u);
    EXPECT_EQ(Count("LoadInterstitialAd"), 2u);
    EXPECT_EQ(Count("LoadBanner"), 2u);
    Frames(2);
    EXPECT_EQ(c.rewardState(), LS::Load_fail);
    Seconds(10.2);
    EXPECT_EQ(Count("LoadRewardAd"), 3u);

    // A late failure for an ad that has filled in between changes nothing.
    platform::SetNativeLayer(platform::MakeDesktopLayer({.ads = {.fill = 1, .loadMs = 0}, .seed = 5}));
    Seconds(10.2);
    EXPECT_EQ(c.rewardState(), LS::Load_success);
    EXPECT_TRUE(c.CheckCanShowAD("GameReviveInfo", Type::Incentive)) << "filled again";
    // Taken after the fill, as the reference for what follows. The stray failure must neither
    // overwrite the loaded state nor start a reload timer, and the 11 s waited below are long
    // enough for a ten-second one to run out.
    const size_t loads = Count("LoadRewardAd");
    Script::Sdk::SDKNotificationCenter::defaultCenter().dispatchEventLisener("MOPEX_REWARD_LOAD_FAIL",
                                                                             nullptr, "");
    EXPECT_EQ(c.rewardState(), LS::Load_success);
    Seconds(11);
    EXPECT_EQ(Count("LoadRewardAd"), loads);  // nothing was scheduled
}

TEST_F(MopexControllerTest, PlayingWithNothingLoadedReloadsAtMostOncePerTenSecondsOfGameTime) {
    // An SDK that never answers: the silent recording layer.
    MopexController& c = MopexController::Instance();
    // Start() installs a layer that would answer. It is exchanged before a frame runs, so that
    // answer never gets through and the successful start has to be dispatched by hand.
    Start();
    platform::SetNativeLayer(nullptr);
    Script::Sdk::SDKNotificationCenter::defaultCenter().dispatchEventLisener("MOPEX_INIT_SUCCESS", nullptr,
                                                                             "");
    // The dispatched success has set off the preloads. Clearing them leaves only the loads caused
    // by the plays in the counts below.
    platform::GetNativeLayer().ClearCalls();
    Seconds(11);  // past the first window of game time
    EXPECT_EQ(c.PlayReward("revive"), E::Load_fail);
    EXPECT_EQ(c.PlayReward("revive"), E::Load_fail);
    // Two plays, one load: the second falls inside the ten seconds the first one opened.
    // Interstitials keep a window of their own, or their first load below would be held back as
    // well.
    EXPECT_EQ(Count("LoadRewardAd"), 1u);
    EXPECT_EQ(c.rewardState(), LS::Load_loading);
    EXPECT_EQ(c.PlayInterstitial(), E::Load_fail);
    EXPECT_EQ(c.PlayInterstitial(), E::Load_fail);
    EXPECT_EQ(Count("LoadInterstitialAd"), 1u);
    Seconds(10.1);
    EXPECT_EQ(c.PlayReward("revive"), E::Load_fail);
    EXPECT_EQ(Count("LoadRewardAd"), 2u);
    online = false;
    EXPECT_EQ(c.PlayReward("revive"), E::NET_error);
    EXPECT_EQ(c.PlayInterstitial(), E::NET_error);
    EXPECT_EQ(Count("PlayRewardedVideo") + Count("PlayInterstitialVideo"), 0u);
    // Three rewarded plays without an ad and one offline give these four reports. The interstitial
    // attempts add nothing under this id.
    EXPECT_EQ(Reasons(204460076),
              (std::vector<std::string>{"Load_fail/-", "Load_fail/-", "Load_fail/-", "NET_error/-"}));
    EXPECT_EQ(BiLogs(204460076)[0]["ad_sn"], "sn7");
    EXPECT_TRUE(notices.empty());  // nothing waits for an answer that cannot come
}

// The consent comes before the login start-up, so the SDK, which starts with the process, has
// answered long before the controller listens.
TEST_F(MopexControllerTest, AStartAnsweredBeforeTheControllerListenedIsAskedForAgain) {
    Script::Sdk::SDKInterface::init();
    platform::SetNativeLayer(platform::MakeDesktopLayer({.ads = {.fill = 1, .loadMs = 0}, .seed = 5}));
    // Half a second with no controller registered, so the answer is lost. The preloads depend on
    // hearing one, which is why MopexRegister() has to ask the SDK again.
    Frames(30);  // its answer came and nobody heard it
    auto& c = MopexController::Instance();
    c.MopexRegister();
    c.LoadAd();
    Frames(6);
    EXPECT_EQ(c.initState(), MopexController::MoPexInitState::Init_success);
    EXPECT_EQ(c.rewardState(), LS::Load_success);
}

TEST_F(MopexControllerTest, AFailedStartIsRetriedEveryFiveSecondsUntilItSucceeds) {
    online = false;
    auto& c = Start({.loadMs = 100});
    // The device is offline too, but the reason is Init_fail and not NET_error: a missing start is
    // reported ahead of a missing network.
    EXPECT_EQ(c.PlayReward("revive"), E::Init_fail);
    EXPECT_EQ(Count("ReInitAdSdk"), 2u) << "asked at the registration, and again by the play";
    Seconds(0.2);
    EXPECT_EQ(c.initState(), MopexController::MoPexInitState::Init_fail);
    // The failure came within the first 0.2 s, so the retry is due between 5.0 and 5.2 s: not yet
    // asked at 4.6 s, asked at 5.6 s. Two requests went out at the beginning, yet the count rises
    // by one, so the retries do not multiply.
    Seconds(4.4);
    EXPECT_EQ(Count("ReInitAdSdk"), 2u);
    Seconds(1);
    EXPECT_EQ(Count("ReInitAdSdk"), 3u);
    Seconds(5.5);  // failed again: another five seconds
    EXPECT_EQ(Count("ReInitAdSdk"), 4u);
    online = true;  // the answer to that one was already a failure
    Seconds(5.5);
    EXPECT_EQ(Count("ReInitAdSdk"), 5u);
    EXPECT_EQ(c.initState(), MopexController::MoPexInitState::Init_success);
    EXPECT_EQ(c.rewardState(), LS::Load_success);
    // A late failure must not undo a start that has succeeded. The 12 s would cover two retry
    // periods.
    Script::Sdk::SDKNotificationCenter::defaultCenter().dispatchEventLisener("MOPEX_INIT_FAIL", nullptr, "");
    Seconds(12);
    EXPECT_EQ(c.initState(), MopexController::MoPexInitState::Init_success);
    EXPECT_EQ(Count("ReInitAdSdk"), 5u);
}

// Loads fill here and plays break, so it is the play that turns a loaded ad into Load_fail. A
// failed load leaves the same state, and the same ten-second reload follows.
TEST_F(MopexControllerTest, PlaybackErrorsAreReportedAndReloaded) {
    auto& c = Start({.fill = 1, .loadMs = 0, .errorRate = 1});
    Frames(6);
    notices.clear();
    ASSERT_EQ(c.PlayReward("revive"), E::None);
    Frames(6);
    EXPECT_EQ(notices, (std::vector<std::string>{"NOTICE_MOPEX_REWARD_FAIL"}));
    // The notice carries the error as a number, so a listener can tell the reason without asking
    // the controller.
    EXPECT_EQ(payloads.back(), static_cast<int>(E::PlayError));
    EXPECT_EQ(c.rewardState(), LS::Load_fail);
    EXPECT_EQ(BiLogs(204460024).size(), 1u);
    notices.clear();
    ASSERT_EQ(c.PlayInterstitial(), E::None);
    Frames(6);
    EXPECT_EQ(notices, (std::vector<std::string>{"NOTICE_MOPEX_INTERSTITIAL_FAIL"}));
    EXPECT_EQ(c.interstitialState(), LS::Load_fail);
    Seconds(10.2);
    EXPECT_EQ(Count("LoadRewardAd"), 2u);
    EXPECT_EQ(Count("LoadInterstitialAd"), 2u);
}

// The close is posted once as the ad appears and once more when it is dismissed. A handler that
// must run once therefore has to be removed after the first notice. The server still hears of one
// play.
TEST_F(MopexControllerTest, AnInterstitialPostsItsCloseWhenItStartsAndAgainWhenDismissed) {
    auto& c = Start();
    Frames(6);
    notices.clear();
    ASSERT_EQ(c.PlayInterstitial(), E::None);
    Frames(2);
    EXPECT_EQ(notices, (std::vector<std::string>{"NOTICE_MOPEX_INTERSTITIAL_CLOSE"}));
    Seconds(1.2);
    Press("close");
    Frames(6);
    EXPECT_EQ(notices, (std::vector<std::string>{"NOTICE_MOPEX_INTERSTITIAL_CLOSE",
                                                 "NOTICE_MOPEX_INTERSTITIAL_CLOSE"}));
    EXPECT_EQ(Requests("tool_ad_count"), (std::vector<Json>{{{"type", "interstitial"}}}));
    EXPECT_EQ(c.interstitialState(), LS::Load_success);  // the next one was requested at the close
}

TEST_F(MopexControllerTest, PositionChecksAnswerWithTheirReasons) {
    struct Case {
        const char* what;
        // Runs after the fixture is reset and before Apply(), so what it changes in display and
        // played takes effect for its own case.
        std::function<void(MopexControllerTest&, Json& played)> setup;
        const char* pos;
        bool expected;
        const char* reason;  // reported for rewarded positions; "" when none
    } cases[] = {
        {"allowed", [](auto&, Json&) {}, "GameReviveInfo", true, ""},
        {"offline", [](auto& t, Json&) { t.online = false; }, "GameReviveInfo", false, "NET_error/-"},
        {"switch off",
         [](auto& t, Json&) {
             // Both switches change together because each row is asked twice, once as a rewarded
             // position and once as a native-feed one.
             t.display["switch"]["RewardSwitch"] = t.display["switch"]["InfoSwitch"] = "0";
         },
         "GameReviveInfo", false, "switch_close/-"},
        {"no switch",
         [](auto& t, Json&) {
             t.display["switch"].erase("RewardSwitch");
             t.display["switch"].erase("InfoSwitch");
         },
         "GameReviveInfo", false, "no_model_switch_insert/-"},
        {"no switches", [](auto& t, Json&) { t.display.erase("switch"); }, "GameReviveInfo", false,
         "no_model_switch/-"},
        {"no rules", [](auto& t, Json&) { t.display = "none"; }, "GameReviveInfo", false, "no_model/-"},
        {"low level", [](auto& t, Json&) { t.SetLevel(1); }, "GameReviveInfo", false, "low_start_level/-"},
        {"played 2 of 3", [](auto&, Json& played) { played["GameReviveInfo"] = 2; }, "GameReviveInfo", true,
         ""},
        {"played 3 of 3", [](auto&, Json& played) { played["GameReviveInfo"] = 3; }, "GameReviveInfo", false,
         "no_play_count/-"},
        {"no maxima", [](auto& t, Json&) { t.display.erase("maxAdsTimes"); }, "GameReviveInfo", false,
         "no_config_max/-"},
        {"maximum as text", [](auto&, Json& played) { played["GameItemInfo"] = 1; }, "GameItemInfo", true,
         ""},
        {"position without maximum", [](auto&, Json&) {}, "Nowhere", false, ""},
        {"maximum not a number", [](auto& t, Json&) { t.display["maxAdsTimes"]["GameItemInfo"] = "two"; },
         "GameItemInfo", false, ""},
    };
    // No frames follow, so no load has been answered yet. The "allowed" row thus also shows that
    // an ad still on its way does not refuse a position, whereas a failed load does.
    auto& c = Start();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        display = Json::parse(kDisplay);
        Json played = Json::object();
        online = true;
        SetLevel(5);
        k.setup(*this, played);
        Apply(played);
        // Cleared after the setup, so the reasons read below come from this one check.
        platform::GetNativeLayer().ClearCalls();
        EXPECT_EQ(c.CheckCanShowAD(k.pos, Type::Incentive), k.expected);
        const auto reasons = Reasons(204460076);
        // Two kinds of refusal leave no report: a position missing from maxAdsTimes and a maximum
        // that is not a number. If maxAdsTimes is missing as a whole, no_config_max is reported.
        EXPECT_EQ(reasons, std::string(k.reason).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{k.reason});
        // Native-feed positions answer the same, silently.
        EXPECT_EQ(c.CanPlayInfoAd(k.pos), k.expected);
        EXPECT_EQ(Reasons(204460076).size(), reasons.size());
    }
}

TEST_F(MopexControllerTest, AnInterstitialKeepsItsDistanceFromARewardedAdAndFromLowLevels) {
    auto& c = Start();
    Frames(6);
    // The age of the reward goes into the report with one decimal, so 12.34 reads as 12.3.
    c.lastRewardPlayTime = kMopexNow - 12.34;
    EXPECT_FALSE(c.CheckCanShowADForInsert("FinishRetryInsert"));
    EXPECT_EQ(Reasons(204460055), (std::vector<std::string>{"reward_time/12.3"}));
    // An age equal to the cool-down is enough. The next refusal therefore comes from the level, 2
    // against a start level of 3.
    c.lastRewardPlayTime = kMopexNow - InsertAdConfigModel::Instance().InsertSpaceSecondByReward();
    SetLevel(2);
    EXPECT_FALSE(c.CheckCanShowADForInsert("FinishRetryInsert"));
    EXPECT_EQ(Reasons(204460055).back(), "low_start_level/-");
    SetInsertSwitch(0);
    SetLevel(5);
    EXPECT_FALSE(c.CheckCanShowADForInsert("FinishRetryInsert"));
    // Still the two reports from before: a closed switch refuses without one.
    EXPECT_EQ(Reasons(204460055).size(), 2u);
    SetInsertSwitch(1);
    EXPECT_TRUE(c.CheckCanShowADForInsert("FinishRetryInsert"));

    // The full road: counted once, the caller's handlers owned by the caller.
    int fails = 0, closes = 0, owner = 0;
    // &owner is the key under which the handlers are subscribed and later removed. They hold
    // references to locals of this test, so they must not run after it ends.
    c.PlayInsertVideo("FinishRetryInsert", "finish", &owner, "GameFinishWindow", {},
                      Action::From([&](const Payload&) { ++fails; }),
                      Action::From([&](const Payload&) { ++closes; }));
    // Two frames are enough for the close handler, because the notice comes as the ad appears. The
    // ad has not been dismissed at this point.
    Frames(2);
    EXPECT_EQ(InsertPlays("FinishRetryInsert"), 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(BiLogs(204460056).size(), 1u);
    // The dismissal would post the close again and the handler would run a second time, so the
    // caller drops its handlers by owner.
    EventManager::Instance().RemoveListener(&owner);
    // Refused before playing: the failure runs at once and nothing is subscribed.
    online = false;
    c.PlayInsertVideo("FinishRetryInsert", "finish", &owner, "GameFinishWindow", {},
                      Action::From([&](const Payload&) { ++fails; }),
                      Action::From([&](const Payload&) { ++closes; }));
    // No frame has run since the call, so the failure handler was run inside it. A refused play is
    // not counted either.
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(InsertPlays("FinishRetryInsert"), 1);
}

// Follows a banner through show, hide and daily maximum, and then a feed ad through two windows.
// Both formats load their next ad as soon as the current one is hidden.
TEST_F(MopexControllerTest, BannerAndNativeFeedFollowTheirWindows) {
    auto& c = Start();
    Frames(6);
    c.CheckAndShowBannerAd("bottom", "GameBanner");
    Frames(6);
    ASSERT_EQ(CallsOf("ShowBannerVideo").size(), 1u);
    EXPECT_EQ(CallsOf("ShowBannerVideo")[0].Str(0), "bottom");
    EXPECT_TRUE(c.BannerIsShow());
    EXPECT_EQ(AdsConfigModel::Instance().PlayTimes("GameBanner"), 1);
    EXPECT_EQ(BiLogs(204460059)[0]["window_name"], "GameBanner");
    // Hiding requests the next banner at once, which is why the state is already loading and
    // LoadBanner stands at 2.
    c.hideBannerAd();
    EXPECT_FALSE(c.BannerIsShow());
    EXPECT_EQ(c.bannerState(), LS::Load_loading);
    EXPECT_EQ(Count("LoadBanner"), 2u);
    EXPECT_EQ(Requests("tool_ad_count"), (std::vector<Json>{{{"type", "bannerAd"}}}));
    // Five plays reach the maximum of 5, so the call below must not show a banner and the count of
    // ShowBannerVideo stays at 1.
    Apply(Json{{"GameBanner", 5}});
    c.CheckAndShowBannerAd("bottom", "GameBanner");
    EXPECT_EQ(CallsOf("ShowBannerVideo").size(), 1u);

    // The two window events switch the banner's permission: the closing of the info window gives
    // it, the opening takes it away.
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_INFO_WINDOW_CLOSE);
    EXPECT_TRUE(c.CanShowBanner());
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_INFO_WINDOW_SHOW);
    EXPECT_FALSE(c.CanShowBanner());

    // Lets the banner requested by the hiding arrive first. Its notice is then cleared and cannot
    // mix with those of the feed.
    Frames(6);
    notices.clear();
    c.LoadNativeFeedAd(0.5f, 0.4f, 0.8f, 0.3f);
    Frames(6);
    EXPECT_EQ(c.nativeFeedState(), LS::Load_success);
    EXPECT_EQ(notices,
              (std::vector<std::string>{"NOTICE_MOPEX_INFOAD_LOAD_SUCCESS", "NOTICE_MOPEX_INFOAD_SUCCESS"}));
    c.LoadNativeFeedAd(0.5f, 0.6f, 0.7f, 0.2f);  // another window: shown at once, no new load
    EXPECT_EQ(Count("LoadNativeFeed"), 1u);
    EXPECT_EQ(Count("ShowNativeFeed"), 1u);
    c.hideNativeFeedAd();
    EXPECT_EQ(c.nativeFeedState(), LS::Load_loading);
    ASSERT_EQ(Count("LoadNativeFeed"), 2u);
    // The reload after hiding passes false here. Its ad is kept for a later window, while the
    // first load went straight on to the notice of a shown ad.
    EXPECT_EQ(std::get<bool>(CallsOf("LoadNativeFeed")[1].args[4]), false);
    EXPECT_EQ(Requests("tool_ad_count").back(), Json({{"type", "nativeFeed"}}));
}

}  // namespace
