#pragma once
// The packaged game scene with the ad SDK started as the login start-up starts it, on the desktop
// layer's test-ad network: full-screen ads are an overlay with a close button, so a test watches a
// video to its end or closes it early as a player would. The ad rules are the packaged ones.
#include <chrono>
#include <functional>
#include <string>

#include "ads/AdsConfigModel.h"
#include "ads/MopexController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "net/LoopbackServer.h"
#include "net/TCP.h"
#include "platform/DesktopLayer.h"
#include "platform/NativeLayer.h"
#include "platform/Reachability.h"
#include "sdk/SDKInterface.h"
#include "sdk/SDKNotificationCenter.h"
#include "support/AdRules.h"
#include "support/GameSceneFixture.h"
#include "support/NativeRecord.h"
#include "support/RunUntil.h"
#include "ui/HallTipWindow.h"

namespace adtest {

// Every load fills at once; a video runs one second before it counts as watched.
inline constexpr platform::AdOptions kReady{.fill = 1, .loadMs = 0, .watchSeconds = 1};

class AdSceneTest : public testsupport::GameSceneTest {
  protected:
    ~AdSceneTest() override {
        platform::SetNativeLayer(nullptr);
        TCP::Shutdown();
    }

    void StartWithAds(platform::AdOptions ads = kReady) {
        platform::SetReachabilitySource([this] { return online; });
        StartGame();
        Script::Sdk::SDKInterface::init();
        platform::SetNativeLayer(platform::MakeDesktopLayer({.ads = ads, .seed = 5}));
        auto& c = MopexController::Instance();
        c.SetSources(Rules());
        c.MopexRegister();
        c.LoadAd();
        driver->step(4);  // the SDK starts, then every format loads
        hud()->SetBtnShow();
    }
    // The process dies, ad SDK and all; the next start knows only the disk.
    void KillWithAds() {
        platform::SetNativeLayer(nullptr);
        TCP::Shutdown();
        Kill();
    }

    // What the controller asks of the ad rules: the models themselves, and interstitial rules of
    // the test's choosing.
    MopexController::Sources Rules() {
        MopexController::Sources s =
            testsupport::EveryInterstitial([this](const std::string& pos) { insertPlays.push_back(pos); });
        s.insertRules = [this](const std::string&, double) {
            return MopexController::CheckResult{insertSwitch ? MopexController::MoPexErrorType::None
                                                             : MopexController::MoPexErrorType::switch_close};
        };
        return s;
    }

    // The game server's connection, to a loopback stand-in that answers nothing. Connecting takes
    // no game time: frames of zero length until the socket is open, so the ad SDK's timers stand
    // still however many frames the machine spins meanwhile.
    void Connect() {
        server = std::make_unique<nettest::LoopbackServer>();
        server->onFrame = [](const std::string&) { return std::vector<std::string>{}; };
        TCP::Connect(server->WsUrl());
        ASSERT_TRUE(testsupport::RunUntil([] { return TCP::IsConnected(); }, [this] { eng->Frame(0); }));
        hud()->SetBtnShow();
    }
    bool RunUntil(const std::function<bool()>& done) {
        return testsupport::RunUntil(done, [this] { driver->step(); });
    }

    // The test ad on screen, or null.
    static engine::GameObject* AdOverlay() { return testsupport::TestAdOnScreen(); }
    // Watches the video on screen for `seconds`, then closes it and lets its callbacks arrive.
    void Watch(double seconds) {
        ASSERT_NE(AdOverlay(), nullptr) << "no ad on screen";
        driver->stepSeconds(seconds);
        engine::GameObject* overlay = AdOverlay();
        ASSERT_NE(overlay, nullptr);
        overlay->Find("close")->GetComponent<engine::Button>()->Press();
        driver->step(3);
    }
    std::string TipText() const {
        HallTipWindow* tip = Shown<HallTipWindow>();
        return tip ? tip->tip->text : "(no tip)";
    }
    static int Count(GameItemType t) { return PlayerDataModel::Instance().GetItemCount(t); }
    static std::pair<int, int> Counts() {
        return {Count(GameItemType::ChangeItem), Count(GameItemType::TrashBin)};
    }
    // The item counts of the record that reached the disk.
    std::pair<int, int> CountsOnDisk() const {
        auto saved = ClassicGameData::Parse(StoreOnDisk().GetString(PlayerDataModel::GUEST_INFO_KEY));
        if (!saved) return {-1, -1};
        return {saved->items.itemcount[GameItemType::ChangeItem],
                saved->items.itemcount[GameItemType::TrashBin]};
    }

    bool online = true;
    int insertSwitch = 1;
    std::vector<std::string> insertPlays;
    std::unique_ptr<nettest::LoopbackServer> server;
};

}  // namespace adtest
