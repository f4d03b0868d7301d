// The start scene: the privacy consent comes before anything that talks to the outside.
#include "app/Splash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/PrivacyPanel.h"
#include "engine/Engine.h"
#include "net/TCP.h"
#include "platform/DesktopLayer.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "sdk/PlatformHelper.h"
#include "sdk/SDKNotificationCenter.h"
#include "support/GameSceneFixture.h"
#include "support/HttpRecorder.h"
#include "support/NativeRecord.h"
#include "ui/GameLoadingScene.h"

namespace {

// Runs the start scene with a reachable network, a desktop native layer writing into the test's
// data folder, and recorders for requests and opened pages. A test calls StartSplash() first,
// since the panel helpers need the scene's objects to exist.
class SplashTest : public testsupport::GameSceneTest {
  protected:
    // Network and opener are set in the constructor, so they are in place before the splash scene
    // starts.
    SplashTest() {
        platform::SetReachabilitySource([] { return true; });
        engine::Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~SplashTest() override { engine::Application::SetUrlOpener(nullptr); }

    // A start of the game as the executable makes it: the desktop layer, then the splash.
    void StartSplash() {
        StartScene(Splash::kSceneName, [this] {
            platform::SetNativeLayer(
                platform::MakeDesktopLayer({.ads = {.loadMs = 0}, .dataDir = data.path(), .seed = 3}));
        });
    }
    // The process ends where it stands, with everything it registered; the next start knows the disk.
    void KillAndRestartSplash() {
        // The order matters: the layer is flushed while it still exists, so what it has buffered
        // reaches the data folder; the receiver and the layer go only after the run has ended, and
        // StartSplash() then installs a new layer.
        platform::GetNativeLayer().Flush();
        TCP::Shutdown();
        Kill();
        platform::SetNativeMessageReceiver(nullptr);
        platform::SetNativeLayer(nullptr);
        StartSplash();
    }
    // An empty path gives the panel itself; "_adEnterRoot/_aduserObj" looks up
    // "privacyPanel/panel/_adEnterRoot/_aduserObj".
    engine::GameObject* Panel(const std::string& path = "") {
        return eng->scenes().Find("privacyPanel/panel" + (path.empty() ? "" : "/" + path));
    }
    // The question counts as open only while both the panel and its consent button are active.
    bool Asked() {
        return Panel()->activeInHierarchy() && Panel("_adEnterRoot/_adenterObj")->activeInHierarchy();
    }
    bool AtTheHall() {
        // The scene's name alone is not enough: the loading screen may still cover the hall.
        return eng->scenes().activeSceneName() == "hall" &&
               !GameLoadingScene::Instance().gameObject()->activeSelf();
    }
    // Gives 0 both when the key was never written and when 0 is stored.
    int ConsentOnDisk() { return StoreOnDisk().GetInt(PrivacyPanel::_PlayerPrefs_Key, 0); }
    // Lines the analytics and attribution sinks wrote to the data folder.
    size_t AnalyticsBytes() {
        platform::GetNativeLayer().Flush();
        size_t n = 0;
        std::error_code ec;
        // Errors in walking the folder go to ec instead of being thrown, so a data folder without
        // analytics ends the loop at once and counts 0 bytes.
        for (auto it = std::filesystem::recursive_directory_iterator(data.path() / "analytics", ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file()) n += it->file_size();
        return n;
    }

    testsupport::HttpRecorder http;
    std::vector<std::string> opened;
};

TEST_F(SplashTest, NothingLeavesTheGameUntilTheConsentAndItIsAskedOnceAcrossRestarts) {
    StartSplash();
    ASSERT_TRUE(Asked());
    driver->stepSeconds(10);
    EXPECT_EQ(eng->scenes().activeSceneName(), "splash") << "the game waits for the answer";
    EXPECT_TRUE(testsupport::CallNames().empty()) << "the native layer was asked for nothing";
    EXPECT_TRUE(http.urls.empty()) << "no request left";
    EXPECT_EQ(AnalyticsBytes(), 0u);

    // Killed on the consent screen: the question is still open, not answered.
    KillAndRestartSplash();
    EXPECT_EQ(ConsentOnDisk(), 0);
    ASSERT_TRUE(Asked());
    EXPECT_TRUE(testsupport::CallNames().empty());

    driver->click(Panel("_adEnterRoot/_adenterObj"));
    EXPECT_FALSE(Panel()->activeInHierarchy());
    // Checked before the hall is reached: the answer must be stored at the click, not at a later
    // save.
    EXPECT_EQ(ConsentOnDisk(), 1);
    ASSERT_TRUE(driver->stepUntil([&] { return AtTheHall(); }, 600));
    // The login chain and the analytics begin only now.
    EXPECT_FALSE(testsupport::CallsOf("callSDKFunction").empty());
    EXPECT_FALSE(testsupport::CallsOf("sendBiLog").empty());
    EXPECT_FALSE(http.urls.empty());
    EXPECT_GT(AnalyticsBytes(), 0u);

    // Every later start goes straight on.
    KillAndRestartSplash();
    EXPECT_FALSE(Asked());
    EXPECT_TRUE(driver->stepUntil([&] { return AtTheHall(); }, 600));
}

TEST_F(SplashTest, TheTwoLinksOpenThePagesOfTheSettingsInTheBrowserAndAnswerNothing) {
    platform::Settings s;
    s.termsOfServiceUrl = "https://publisher.test/en/Terms_Service.html";
    s.privacyPolicyUrl = "https://publisher.test/en/Privacy_Policy.html";
    platform::SetSettings(s);
    StartSplash();
    driver->click(Panel("_adEnterRoot/_adprivacyObj"));
    driver->click(Panel("_adEnterRoot/_aduserObj"));
    // The expected order shows which link is which: _adprivacyObj opens the terms and _aduserObj
    // the privacy policy.
    EXPECT_EQ(opened, (std::vector<std::string>{s.termsOfServiceUrl, s.privacyPolicyUrl}));
    EXPECT_TRUE(Asked()) << "reading the pages is no answer";
    EXPECT_EQ(ConsentOnDisk(), 0);
    EXPECT_TRUE(testsupport::CallNames().empty());
    EXPECT_TRUE(http.urls.empty());

    // The panel is still the same one, so the click must use the address valid at that moment, not
    // one kept from when the panel was built.
    platform::SetSettings({});
    driver->click(Panel("_adEnterRoot/_adprivacyObj"));
    EXPECT_EQ(opened.back(), "https://example.com/en/Terms_Service.html") << "the default page";
}

}  // namespace
