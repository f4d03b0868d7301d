/*
 * Drives the desktop native layer through its calls by name, and checks the answers it sends back,
 * the test ads it puts on screen and the files it writes. The main fixture installs a receiver
 * that decodes the answers into a list; the tests make a call, run frames so that time passes and
 * posted answers arrive, then compare the list and empty it. Reachability, the HTTP transport and
 * the preference store are replaced per test, so no real network or user data is needed. Two plain
 * tests cover the ad option parser and the codecs, and a second fixture runs the layer behind the
 * SDK interface and looks at the events that come out.
 */
#include "platform/DesktopLayer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/Motion.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "platform/Attribution.h"
#include "platform/Codec.h"
#include "platform/Http.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "sdk/SDKBaseInfo.h"
#include "sdk/SDKInterface.h"
#include "support/AdRules.h"
#include "support/EngineFixture.h"
#include "support/NativeRecord.h"

using namespace testsupport;
using platform::NativeArg;

namespace {

// Holds the state the tests steer and read: `online` is what the layer is told about the network,
// `answers` collects its decoded messages, and `data` is a temporary folder for preferences and
// logs.
class DesktopLayerTest : public EngineFixture {
  protected:
    DesktopLayerTest() {
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(data.path() / "prefs.json"));
        // The source reads the member when it is asked, so a test goes offline by setting the flag
        // and needs no new layer.
        platform::SetReachabilitySource([this] { return online; });
        platform::SetNativeMessageReceiver(
            [this](const std::string& object, const std::string& method, const std::string& message) {
                EXPECT_EQ(object, "androidSDKInterface");
                EXPECT_EQ(method, "onSDKFunctionResponseBack");
                // The wrapping is undone from the outside in: Base64, then URL encoding, then
                // JSON. value() throws if a step refuses the message, so a badly encoded answer
                // can't pass unnoticed.
                auto text = platform::UrlDecode(platform::Base64Decode(message).value());
                answers.push_back(Json::parse(text.value()));
            });
    }

    // Replaces the layer in use by a fresh one. The fixed seed makes random draws repeat from run
    // to run, and the default limit of 1 MiB is far above what the tests write unless they ask for
    // a smaller one.
    void Start(platform::AdOptions ads = {}, uintmax_t maxFileBytes = 1u << 20) {
        platform::DesktopOptions o;
        o.ads = ads;
        o.dataDir = data.path();
        o.seed = 7;
        o.maxFileBytes = maxFileBytes;
        o.keptFiles = 2;
        platform::SetNativeLayer(platform::MakeDesktopLayer(o));
    }
    std::optional<std::string> Call(const std::string& m, std::vector<NativeArg> args = {}) {
        return platform::GetNativeLayer().Call(m, args);
    }
    // Rounds to whole frames at 60 a second and adds one, so that something due exactly at the end
    // has its frame: 0.2 s gives 12 + 1 = 13 frames.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5) + 1); }
    // The callback names answered since the last look.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (auto& a : answers)
            out.push_back(a["responseCmd"]);
        // Emptying the list makes each check see new answers alone; some tests call Names() just
        // for this and ignore what it returns.
        answers.clear();
        return out;
    }
    static engine::GameObject* Root(const std::string& name) { return testsupport::TestAdOnScreen(name); }
    static void Press(engine::GameObject* root, const std::string& path) {
        // A failed assertion leaves this helper but not the calling test. It keeps a missing ad
        // from being searched for its button.
        ASSERT_NE(root, nullptr);
        Found(root, path)->GetComponent<engine::Button>()->Press();
    }
    std::vector<Json> Lines(const std::string& file) {
        // Lines may still be queued when a call returns, so they are written out before the file
        // is read. A file that does not exist gives an empty list, and a line that is not JSON
        // throws.
        platform::GetNativeLayer().Flush();
        std::vector<Json> out;
        std::ifstream in(data.path() / "analytics" / file);
        for (std::string line; std::getline(in, line);)
            out.push_back(Json::parse(line));
        return out;
    }

    TempDir data;
    bool online = true;
    std::vector<Json> answers;
};

TEST_F(DesktopLayerTest, ARewardedAdWatchedToTheEndCompletesBeforeItCloses) {
    Start({.fill = 1, .loadMs = 300, .watchSeconds = 5});
    Seconds(0.3);
    EXPECT_EQ(Names(), std::vector<std::string>{"mopex_init_success"}) << "the SDK starts by itself";

    Call("LoadRewardAd", {nullptr});
    // This makes 13 frames, about 217 ms, which is short of the 300 ms load time. The 7 frames
    // after it bring the total to 20, about 333 ms, and the answer is in.
    Seconds(0.2);
    EXPECT_TRUE(answers.empty()) << "a load takes its latency";
    Seconds(0.1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["responseCmd"], "mopex_reward_load_success");
    for (const char* key : {"provider", "slotId", "price"})
        EXPECT_TRUE(answers[0][key].is_string() && !answers[0][key].get<std::string>().empty()) << key;
    answers.clear();

    Call("PlayRewardedVideo");
    // The start is answered and the overlay built on the frame after the call, not within it.
    Frames(1);
    EXPECT_EQ(Names(), std::vector<std::string>{"mopex_reward_start"});
    auto* overlay = Root("TestAdOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(Found(overlay, "title")->GetComponent<engine::Text>()->text, "Test ad");
    EXPECT_EQ(Found(overlay, "countdown")->GetComponent<engine::Text>()->text, "Reward in 5 s");
    Press(overlay, "ad");
    // With the frame before it, 122 frames or about 2.03 s have passed, so some 2.97 s are left,
    // shown as 3.
    Seconds(2);
    EXPECT_EQ(Found(overlay, "countdown")->GetComponent<engine::Text>()->text, "Reward in 3 s");
    // Now 303 frames, about 5.05 s, have been watched. That is past the 5 s needed, so closing the
    // ad comes after a completion.
    Seconds(3);
    Press(overlay, "close");
    Frames(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"mopex_reward_clicked", "mopex_reward_completed",
                                                 "mopex_reward_closed"}));
    EXPECT_EQ(Root("TestAdOverlay"), nullptr);
}

TEST_F(DesktopLayerTest, ClosingEarlyIsNotACompletionAndAnInterstitialNeverCompletes) {
    Start({.loadMs = 0, .watchSeconds = 5});
    Frames(2);
    Call("LoadRewardAd", {"r1"});
    Call("LoadInterstitialAd", {nullptr});
    Frames(2);
    // The first answer is that of the SDK's start, so the one at index 1 belongs to the first load
    // and must carry the slot that was asked for.
    EXPECT_EQ(answers.at(1)["slotId"], "r1");
    Names();
    Call("PlayRewardedVideo");
    // 241 frames are about 4 s, short of the 5 s to watch, so the close is answered without a
    // completion before it.
    Seconds(4);
    Press(Root("TestAdOverlay"), "close");
    Frames(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"mopex_reward_start", "mopex_reward_closed"}));

    Call("PlayInterstitialVideo");
    // This is longer than the watch time, so the missing completion below comes from the kind of
    // ad and not from closing early.
    Seconds(6);
    Press(Root("TestAdOverlay"), "close");
    Frames(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"mopex_interstitial_start", "mopex_interstitial_closed"}));
}

// A load answers with the same text each time its slot is the same; a load for another slot, and
// many different answers in turn, each carry their own content.
TEST_F(DesktopLayerTest, RepeatedLoadsAnswerForTheSlotTheyWereMadeFor) {
    Start({.loadMs = 0});
    Frames(2);
    Names();
    std::vector<std::string> slots;
    // The slots repeat at once (a, a), return after another (a, b, a) and return after ten
    // different ones, so an answer text kept from an earlier load would show up under the wrong
    // slot.
    for (const char* slot : {"a", "a", "b", "a", "c", "d", "e", "f", "g", "h", "i", "j", "a", "b"}) {
        Call("LoadRewardAd", {std::string(slot)});
        Frames(2);
        // Checking for exactly one answer in each round ties it to the load just made.
        ASSERT_EQ(answers.size(), 1u) << slot;
        EXPECT_EQ(answers[0]["responseCmd"], "mopex_reward_load_success");
        slots.push_back(answers[0]["slotId"]);
        answers.clear();
    }
    EXPECT_EQ(slots, (std::vector<std::string>{"a", "a", "b", "a", "c", "d", "e", "f", "g", "h", "i", "j",
                                               "a", "b"}));
}

TEST_F(DesktopLayerTest, NoFillOfflineNoFillAtZeroAndPlaybackErrors) {
    // `online` is the state of the network from the load on; the layer itself starts online in all
    // three cases.
    struct Case {
        platform::AdOptions ads;
        bool online;
        std::vector<std::string> expected;
    } cases[] = {
        {{.fill = 0, .loadMs = 0}, true, {"mopex_reward_load_fail", "mopex_reward_playBack_error"}},
        {{.fill = 1, .loadMs = 0}, false, {"mopex_reward_load_fail", "mopex_reward_playBack_error"}},
        {{.fill = 1, .loadMs = 0, .errorRate = 1},
         true,
         {"mopex_reward_load_success", "mopex_reward_playBack_error"}},
    };
    for (const auto& c : cases) {
        Start(c.ads);
        Frames(2);
        answers.clear();
        // Set after the start's answer was dropped, so the offline case fails at the load and not
        // because the SDK didn't start.
        online = c.online;
        Call("LoadRewardAd", {nullptr});
        Frames(2);
        // After a failed load there is no ad to play, which gives the playback error. In the third
        // case an ad is loaded, and the error rate of 1 makes its playback fail.
        Call("PlayRewardedVideo");
        Frames(2);
        EXPECT_EQ(Names(), c.expected);
        EXPECT_EQ(Root("TestAdOverlay"), nullptr);
        // The next case's Start must find the network again.
        online = true;
    }
}

TEST_F(DesktopLayerTest, TheFillRateIsDrawnPerLoad) {
    Start({.fill = 0.5, .loadMs = 0});
    Frames(2);
    answers.clear();
    int filled = 0;
    for (int i = 0; i < 400; ++i) {
        Call("LoadInterstitialAd", {nullptr});
        Frames(1);
    }
    // The answer comes a frame after its call, so the last load needs one more.
    Frames(1);
    for (auto& a : answers)
        filled += a["responseCmd"] == "mopex_interstitial_load_success";
    EXPECT_EQ(answers.size(), 400u);
    // For 400 draws at 0.5 the standard deviation of the share is 0.025, so the tolerance of 0.1
    // is four of them: 160 to 240 fills pass. The fixed seed keeps the outcome the same on each
    // run.
    EXPECT_NEAR(filled / 400.0, 0.5, 0.1);
}

TEST_F(DesktopLayerTest, TheSdkStartFailsOfflineAndARestartSucceeds) {
    online = false;
    Start({.loadMs = 100});
    // Twice the 100 ms latency, so the failed start has been answered before the banner is asked
    // for.
    Seconds(0.2);
    Call("LoadBanner", {6, nullptr});
    Seconds(0.2);
    online = true;
    // The layer is the same one: the ad SDK can be started again without installing a new layer.
    Call("ReInitAdSdk");
    Seconds(0.2);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"mopex_init_fail", "mopex_Banner_fail", "mopex_init_success"}));
}

TEST_F(DesktopLayerTest, TheBannerIsABarAtTheBottomThatCanBeClickedAndClosed) {
    Start({.loadMs = 0});
    Frames(2);
    // Showing without a loaded banner gives no answer either: the list below goes from the start's
    // success straight to the load's.
    Call("ShowBannerVideo", {"bottom"});
    Frames(2);
    EXPECT_EQ(Root("TestAdBanner"), nullptr) << "nothing loaded: nothing shows";
    Call("LoadBanner", {6, nullptr});
    Frames(2);
    Call("ShowBannerVideo", {"bottom"});
    Frames(1);
    auto* banner = Root("TestAdBanner");
    ASSERT_NE(banner, nullptr);
    auto* bar = Found(banner, "bar")->transform();
    // The position is taken as the middle of the bar, so half its height below that must be 0, the
    // bottom edge. The width is that of the whole 720 design area.
    EXPECT_FLOAT_EQ(bar->position().y - bar->size().y / 2, 0) << "on the bottom edge of the design area";
    EXPECT_FLOAT_EQ(bar->size().x, 720);
    Press(banner, "badge");  // the bar itself lets the pointer through to the game
    Press(banner, "close");
    Frames(2);
    EXPECT_EQ(Root("TestAdBanner"), nullptr);
    // The list begins with the SDK's start because nothing was cleared since then.
    EXPECT_EQ(Names(), (std::vector<std::string>{"mopex_init_success", "mopex_Banner_load_success",
                                                 "mopex_bannerad_will_show", "mopex_Banner_clicked",
                                                 "mopex_Banner_close"}));
    Call("LoadBanner", {6, nullptr});
    Frames(2);
    Call("ShowBannerVideo", {"bottom"});
    // Hidden before a frame has run: the show is still answered, but no banner stays on screen.
    Call("HideBannerVideo");
    Frames(2);
    EXPECT_EQ(Root("TestAdBanner"), nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"mopex_Banner_load_success", "mopex_bannerad_will_show"}))
        << "hiding is the game's own act: no callback";
}

TEST_F(DesktopLayerTest, TheNativeFeedIsACardInTheRectangleItWasGiven) {
    Start({.loadMs = 50});
    Seconds(0.1);
    // The numbers are shares of the 720 by 1280 design area: centre 0.5 * 720 = 360 and 0.5 * 1280
    // = 640, width 0.8 * 720 = 576, height 0.2 * 1280 = 256. The minus sign of the height must not
    // turn the card over.
    Call("LoadNativeFeed", {0.5f, 0.5f, 0.8f, -0.2f, true, nullptr});
    Seconds(0.1);
    auto* card = Root("TestAdNativeFeed");
    ASSERT_NE(card, nullptr);
    auto* rect = Found(card, "card")->transform();
    EXPECT_NEAR(rect->position().x, 360, 0.01);
    EXPECT_NEAR(rect->position().y, 640, 0.01);
    EXPECT_NEAR(rect->size().x, 576, 0.01);
    EXPECT_NEAR(rect->size().y, 256, 0.01);
    // The close button is a child of the card, yet pressing it counts as a close and not as a
    // second click.
    Press(card, "card");
    Press(card, "card/close");
    Frames(2);
    EXPECT_EQ(Root("TestAdNativeFeed"), nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"mopex_init_success", "mopex_NativeFeed_load_success",
                                                 "mopex_NativeFeed_will_show", "mopex_NativeFeed_clicked",
                                                 "mopex_NativeFeed_close"}));
    // The flag was true above, where the card appeared on loading with no call to show it; with
    // false it waits for ShowNativeFeed.
    Call("LoadNativeFeed", {0.5f, 0.5f, 0.8f, 0.2f, false, nullptr});
    Seconds(0.1);
    EXPECT_EQ(Root("TestAdNativeFeed"), nullptr) << "loaded hidden";
    // Showing can move the card: 0.25 * 720 puts its centre at x = 180, away from the 360 it was
    // loaded with.
    Call("ShowNativeFeed", {0.25f, 0.75f});
    Frames(1);
    ASSERT_NE(Root("TestAdNativeFeed"), nullptr);
    EXPECT_NEAR(Found(Root("TestAdNativeFeed"), "card")->transform()->position().x, 180, 0.01);
    // Hiding gives up the loaded card without an answer, so the second show has nothing to present
    // and answers with a failure until there is a new load.
    Call("HideNativeFeed");
    Call("ShowNativeFeed", {0.25f, 0.75f});
    Frames(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"mopex_NativeFeed_load_success",
                                                 "mopex_NativeFeed_will_show", "mopex_NativeFeed_fail"}));
}

// The account service as CONTRACTS describes it, on a fake transport.
TEST_F(DesktopLayerTest, TheLoginSdkAsksTheAccountServiceAndAnswersWhatItSaid) {
    std::vector<platform::HttpRequest> sent;
    platform::HttpResponse reply;
    platform::SetHttpTransport([&](platform::HttpRequest r, platform::HttpCallback cb) {
        sent.push_back(r);
        // The reply is copied when the request is made and delivered by a posted task, so the
        // login code gets its callback on a later frame and not inside its own send.
        engine::Engine::Get().Post([cb, reply] { cb(reply); });
    });
    Start();
    // Lets the SDK's start be answered and dropped, since each case below counts on exactly one
    // answer.
    Seconds(0.4);
    answers.clear();
    // One row for each way a login can end: accepted, refused by the service with its own reason,
    // no connection at all, an HTTP error without a body, and a success status whose body is not
    // JSON.
    struct Case {
        const char* cmd;
        int status;
        std::string body;
        std::string error;
        const char* expected;  // responseCmd, or the info of a login_fail
    } cases[] = {
        {R"({"cmd":"login","loginType":"guest"})", 200,
         R"({"code":0,"userId":123,"token":"tok","tokenExpiresAt":99,"authorCode":"ac","userName":"Guest","purl":""})",
         "", "login_success"},
        {R"({"cmd":"loginByToken","loginType":"facebook","token":"old"})", 401,
         R"({"code":401,"info":"TOKEN_EXPIRED_ERROR"})", "", "TOKEN_EXPIRED_ERROR"},
        {R"({"cmd":"login","loginType":"guest"})", 0, "", "connection refused", "NETWORK_ERROR"},
        {R"({"cmd":"login","loginType":"guest"})", 503, "", "", "HTTP_503"},
        {R"({"cmd":"login","loginType":"guest"})", 200, "<html>", "", "BAD_REPLY"},
    };
    for (const auto& c : cases) {
        reply.status = c.status;
        reply.body = c.body;
        reply.error = c.error;
        Call("callSDKFunction", {c.cmd});
        Frames(3);
        ASSERT_EQ(answers.size(), 1u) << c.cmd << " " << c.status;
        const Json& a = answers[0];
        if (std::string(c.expected) == "login_success") {
            EXPECT_EQ(a["responseCmd"], "login_success");
            // The service sends the id as the number 123; the game gets it as text.
            EXPECT_EQ(a["userId"], "123");
            EXPECT_EQ(a["result"]["token"], "tok");
            EXPECT_EQ(a["result"]["authorCode"], "ac");
            for (const char* key : {"userId", "userName", "purl", "tokenExpiresAt"})
                EXPECT_TRUE(a["result"].contains(key)) << key;
        } else {
            EXPECT_EQ(a["responseCmd"], "login_fail");
            EXPECT_EQ(a["info"], c.expected);
        }
        answers.clear();
    }
    // Five cases and five requests: a failed login is not tried again by itself.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].url, platform::GetSettings().LoginUrl() + "/guest");
    // The command picks the address: loginByToken goes to /token even though its login type is
    // facebook.
    EXPECT_EQ(sent[1].url, platform::GetSettings().LoginUrl() + "/token");
    Json guest = Json::parse(sent[0].body), token = Json::parse(sent[1].body);
    EXPECT_EQ(guest["appId"], 20446);
    EXPECT_FALSE(guest["clientId"].get<std::string>().empty());
    // Both requests come from the same device, so the id in them must not be drawn anew for each
    // login.
    EXPECT_EQ(guest["deviceId"], token["deviceId"]);
    EXPECT_EQ(token["token"], "old");
    EXPECT_FALSE(guest.contains("token"));

    online = false;
    Call("callSDKFunction", {R"({"cmd":"login","loginType":"guest"})"});
    Frames(3);
    // The count is unchanged from above, and the answer is the same NETWORK_ERROR that a refused
    // connection gives.
    EXPECT_EQ(sent.size(), 5u) << "offline: nothing is sent";
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["info"], "NETWORK_ERROR");
}

TEST_F(DesktopLayerTest, AnalyticsGoIntoOwnerOnlyJsonLinesThatRotate) {
    // 600 bytes to a file is small enough for the loop below to rotate the log several times, yet
    // holds the two lines of the first checks.
    Start({}, 600);
    Call("sendBiLog", {204462055, R"({"param_0":"3"})"});
    // No payload becomes a JSON null, so the line still has the key. In the firebase call below,
    // text that can't be parsed is kept as a plain string instead of being lost.
    Call("sendBiLog", {99990002, nullptr});
    Call("SendOperatingLog", {"Use_Tools1"});
    Call("sendFireBaseLog", {"not json"});
    auto bi = Lines("bi.jsonl");
    ASSERT_EQ(bi.size(), 2u);
    EXPECT_EQ(bi[0]["evtId"], 204462055);
    EXPECT_EQ(bi[0]["payload"]["param_0"], "3");
    EXPECT_TRUE(bi[0]["time"].is_number());
    EXPECT_TRUE(bi[1]["payload"].is_null());
    EXPECT_EQ(Lines("operating.jsonl").at(0)["event"], "Use_Tools1");
    EXPECT_EQ(Lines("firebase.jsonl").at(0)["payload"], "not json");

    struct stat st {};
    ASSERT_EQ(::stat((data.path() / "analytics").c_str(), &st), 0);
    // The folder is open to its owner alone, and so is the file inside it, whatever the umask of
    // the process would have allowed.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((data.path() / "analytics" / "bi.jsonl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    for (int i = 0; i < 60; ++i)
        Call("sendBiLog", {i, R"({"k":"0123456789"})"});
    platform::GetNativeLayer().Flush();
    int files = 0;
    for (auto& f : std::filesystem::directory_iterator(data.path() / "analytics")) {
        // Takes the names that start with "bi.", which leaves out the operating and firebase logs
        // in the same folder.
        if (f.path().filename().string().rfind("bi.", 0) != 0) continue;
        ++files;
        // The limit holds for rotated files as well: a line that would go past 600 bytes has to
        // begin a new file.
        EXPECT_LE(std::filesystem::file_size(f.path()), 600u);
    }
    // Start keeps two rotated files, so with the current one there are three, and the oldest lines
    // of the loop are gone.
    EXPECT_EQ(files, 3) << "the current file and two rotated ones";
    EXPECT_EQ(Lines("bi.jsonl").back()["evtId"], 59) << "the newest line is in the current file";
}

TEST_F(DesktopLayerTest, AttributionLinesCarryTheKeyTheEventsAndTheDeviceId) {
    Start();
    platform::Attribution::Init("Hq4TnWz8LcVb2YmPs6KdRx");
    platform::Attribution::TrackEvent("af_level", R"({"af_curlevel":"15"})");
    const std::string id = platform::Attribution::GetDeviceId();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(platform::Attribution::GetDeviceId(), id);
    auto lines = Lines("attribution.jsonl");
    // One line from Init and one from TrackEvent; asking for the device id writes none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["devKey"], "Hq4TnWz8LcVb2YmPs6KdRx");
    EXPECT_EQ(lines[1]["event"], "af_level");
    // The values arrive as a JSON text and are stored as an object, so a single value can be read
    // from the line.
    EXPECT_EQ(lines[1]["values"]["af_curlevel"], "15");
    EXPECT_EQ(lines[1]["deviceId"], id);
}

TEST_F(DesktopLayerTest, DeviceIdsAreRandomOnceAndKeptInThePreferenceStore) {
    Start();
    // Both are answered by the call itself, while the Google id below comes back later as a
    // message.
    const std::string imei = Call("getIMEI").value(), android = Call("getAndroidId").value();
    EXPECT_EQ(imei.size(), 15u);
    EXPECT_EQ(imei.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(android.size(), 16u);
    EXPECT_NE(imei, android);
    Call("GetGoogleID");
    EXPECT_TRUE(answers.empty()) << "an answer never comes inside the call";
    Frames(2);
    // With the default options the SDK's start is not yet answered after these two frames, so this
    // is the answer to GetGoogleID.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["responseCmd"], "get_googleId_success");
    EXPECT_EQ(answers[0]["deviceId"], android);
    const std::string google = answers[0]["googleId"];
    // 36 characters is the length of a UUID written with its hyphens.
    EXPECT_EQ(google.size(), 36u);
    // Written to disk here, because a new store object on the same file takes the place of this
    // one below.
    EXPECT_TRUE(engine::PlayerPrefs::Save());

    // The next start reads them back; another device would have drawn others.
    engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(data.path() / "prefs.json"));
    // A new store has to be told to read its file. Without this the layer would find no ids and
    // draw others.
    engine::PlayerPrefs::Store().Load();
    Start();
    EXPECT_EQ(Call("getIMEI").value(), imei);
    EXPECT_EQ(Call("getAndroidId").value(), android);
    engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(""));
    // The layer was not started again, so it must ask the store in use at each call and not hand
    // out an id it remembers.
    EXPECT_NE(Call("getAndroidId").value(), android);
}

TEST_F(DesktopLayerTest, EveryCallIsRecordedAndUnknownOnesDoNothing) {
    Start();
    Call("Vibrate", {75});
    // An unknown name gives no value, but it is recorded like the others: it is the second of the
    // two calls counted below.
    EXPECT_FALSE(Call("rm -rf /", {"x"}).has_value());
    Frames(30);
    auto calls = platform::GetNativeLayer().Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "Vibrate");
    EXPECT_EQ(std::get<int>(calls[0].args[0]), 75);
    // 360 is the resting position, half the design width of 720.
    EXPECT_FLOAT_EQ(canvas->transform()->anchoredPosition().x, 360) << "headless: nothing shakes";
    // Half a second may or may not be enough for the SDK's start to be answered; nothing else may
    // have come in.
    EXPECT_TRUE(answers.empty() || answers[0]["responseCmd"] == "mopex_init_success");
}

TEST_F(DesktopLayerTest, VibrationShakesTheWindowsViewBriefly) {
    platform::DesktopOptions o;
    // Set directly, because the Start helper makes a layer without a window and there a vibration
    // moves nothing.
    o.window = true;
    platform::SetNativeLayer(platform::MakeDesktopLayer(o));
    Frames(1);
    Call("Vibrate", {75});
    Frames(1);
    EXPECT_NE(canvas->transform()->anchoredPosition().x, 360);
    // A third of a second later the view must be back at exactly 360, with no offset left behind.
    Frames(20);
    EXPECT_FLOAT_EQ(canvas->transform()->anchoredPosition().x, 360);
}

TEST_F(DesktopLayerTest, UnderReducedMotionAVibrationIsRecordedButTheViewStaysStill) {
    platform::DesktopOptions o;
    o.window = true;
    platform::SetNativeLayer(platform::MakeDesktopLayer(o));
    engine::Motion::SetReduced(true);
    Frames(1);
    Call("Vibrate", {75});
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        // Looked at after each frame, since a shake that had already ended would leave the same
        // position at the end.
        ASSERT_FLOAT_EQ(canvas->transform()->anchoredPosition().x, 360) << "frame " << i;
    }
    const auto calls = platform::GetNativeLayer().Calls();
    ASSERT_FALSE(calls.empty());
    // Reduced motion takes away the movement and not the call, which stays in the record.
    EXPECT_EQ(calls.back().method, "Vibrate");
}

TEST_F(DesktopLayerTest, TheDefaultReachabilityFollowsTheOfflineSetting) {
    // The installation puts in its own reachability source in place of the fixture's, so `online`
    // plays no part here.
    platform::InstallDesktopLayer({});
    EXPECT_TRUE(platform::IsNetworkReachable());
    auto s = platform::GetSettings();
    s.offline = true;
    platform::SetSettings(s);
    // The setting is read when the question is asked: it takes effect with no new installation in
    // between.
    EXPECT_FALSE(platform::IsNetworkReachable());
}

TEST(AdOptionsTest, TheSpecIsReadOrRefusedWithAReason) {
    auto o = platform::ParseAdOptions("fill=0.8,load-ms=300,watch-s=5", nullptr);
    ASSERT_TRUE(o.has_value());
    EXPECT_DOUBLE_EQ(o->fill, 0.8);
    EXPECT_EQ(o->loadMs, 300);
    EXPECT_DOUBLE_EQ(o->watchSeconds, 5);
    EXPECT_DOUBLE_EQ(platform::ParseAdOptions("error=0.25", nullptr)->errorRate, 0.25);
    EXPECT_TRUE(platform::ParseAdOptions("", nullptr).has_value());
    // The fill must lie between 0 and 1, the load time must be a whole number, and an unknown key,
    // a missing value or trailing text is refused. NaN needs a check of its own, as it is neither
    // below 0 nor above 1 and would slip through a plain range test.
    for (const char* bad :
         {"fill=2", "fill=-0.1", "load-ms=1.5", "watch-s=abc", "size=3", "fill", "load-ms=", "fill=0.5x",
          "fill=nan", "error=nan", "watch-s=nan", "load-ms=nan", "watch-s=inf", "load-ms=inf"}) {
        // A fresh string for each spec, so a reason left by the one before can't pass for this
        // one's.
        std::string why;
        EXPECT_FALSE(platform::ParseAdOptions(bad, &why).has_value()) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(CodecTest, Base64AndUrlEncodingRoundTripAndRefuseBrokenInput) {
    for (const std::string& s :
         std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)})
        EXPECT_EQ(platform::Base64Decode(platform::Base64Encode(s)), s);
    // Six bytes fill two groups of four characters without padding; the two bytes of "fo" leave
    // one character of padding.
    EXPECT_EQ(platform::Base64Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(platform::Base64Encode("fo"), "Zm8=");
    for (const char* bad : {"Zm9", "Zm9=v", "Z===", "Zm8=Zm8=", "Zm\n9v", "Zm9v!A=="})
        EXPECT_FALSE(platform::Base64Decode(bad).has_value()) << bad;
    // A space becomes a plus, the ampersand is escaped, and the é is escaped as the two bytes of
    // its UTF-8 form.
    EXPECT_EQ(platform::UrlEncode("a b&é"), "a+b%26%C3%A9");
    EXPECT_FALSE(platform::UrlDecode("%G1").has_value());
    EXPECT_FALSE(platform::UrlDecode("abc%").has_value());
    // Characters of one, two, three and four bytes in a row.
    EXPECT_TRUE(platform::IsUtf8("h\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"));
    // A first byte without its second, a zero in an overlong form, the surrogate U+D800, U+110000
    // just above the highest code point, and a continuation byte on its own.
    for (const char* bad : {"\xc3", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"})
        EXPECT_FALSE(platform::IsUtf8(bad)) << bad;
}

}  // namespace

namespace {

// The layer and the game's bridge together, as the game runs them.
class LayerThroughTheBridgeTest : public EngineFixture {
  protected:
    LayerThroughTheBridgeTest() {
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(""));
        // The layer is in place before the SDK interface is initialised, the order in which that
        // interface can reach it.
        platform::InstallDesktopLayer({.ads = {.fill = 1, .loadMs = 100, .watchSeconds = 1}});
        Script::Sdk::SDKInterface::init();
    }
    // As a member it is built before the constructor's body runs, so it is already recording when
    // the layer starts and its first event can't be missed.
    SdkEventRecorder events{{"MOPEX_INIT_SUCCESS", "MOPEX_REWARD_LOAD_SUCCESS", "MOPEX_REWARD_START",
                             "MOPEX_REWARD_COMPLETED", "MOPEX_REWARD_CLOSED", "LOGIN_SUCCESS", "LOGIN_FAIL"}};
};

TEST_F(LayerThroughTheBridgeTest, ARewardedAdReachesTheRegistryAsItsEvents) {
    // 10 frames are about 167 ms, past the 100 ms latency, so the SDK has started before the load
    // is asked for. The same wait then covers the load.
    Frames(10);
    Script::Sdk::SDKInterface::loadRewardvideo(std::nullopt);
    Frames(10);
    Script::Sdk::SDKInterface::playRewardvideo();
    // 70 frames are about 1.17 s, more than the one second to watch, so closing the ad follows a
    // completion.
    Frames(70);
    // If no ad is on screen nothing is pressed, and the list below then fails for want of the
    // close event.
    if (engine::GameObject* ad = testsupport::TestAdOnScreen())
        Found(ad, "close")->GetComponent<engine::Button>()->Press();
    Frames(2);
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"MOPEX_INIT_SUCCESS", "MOPEX_REWARD_LOAD_SUCCESS",
                                                        "MOPEX_REWARD_START", "MOPEX_REWARD_COMPLETED",
                                                        "MOPEX_REWARD_CLOSED"}));
    EXPECT_EQ(events.events[1].second["provider"], "desktop");
}

TEST_F(LayerThroughTheBridgeTest, AGuestLoginSetsTheUserAndAFailedOneSaysWhy) {
    // Records the two login events alone, so that the SDK's own start does not appear in the list
    // or the count.
    SdkEventRecorder logins{{"LOGIN_SUCCESS", "LOGIN_FAIL"}};
    platform::SetHttpTransport([](platform::HttpRequest, platform::HttpCallback cb) {
        engine::Engine::Get().Post([cb] {
            platform::HttpResponse r;
            r.status = 200;
            r.body =
                R"({"code":0,"userId":321,"token":"tk","tokenExpiresAt":1,"authorCode":"a","userName":"G","purl":""})";
            cb(r);
        });
    });
    Script::Sdk::SDKInterface::login(std::nullopt);
    Frames(4);
    ASSERT_EQ(logins.Names(), (std::vector<std::string>{"LOGIN_SUCCESS"}));
    // The login also leaves its mark in the shared user info, where the id is a number again.
    EXPECT_EQ(Script::Sdk::SDKBaseInfo::UserInfo::userId, 321);
    EXPECT_EQ(logins.events[0].second["result"]["authorCode"], "a");

    platform::SetHttpTransport([](platform::HttpRequest, platform::HttpCallback cb) {
        engine::Engine::Get().Post([cb] {
            platform::HttpResponse r;
            // No status is set, just the error, as when no server answered.
            r.error = "connection refused";
            cb(r);
        });
    });
    Script::Sdk::SDKInterface::loginByToken("tk", std::nullopt);
    Frames(4);
    // The recorder was not cleared: the first event is the earlier success, the second this
    // failure.
    ASSERT_EQ(logins.events.size(), 2u);
    EXPECT_EQ(logins.events[1].first, "LOGIN_FAIL");
    EXPECT_EQ(logins.events[1].second["info"], "NETWORK_ERROR");
}

}  // namespace
