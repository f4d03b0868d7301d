#pragma once
// What the command line sets for the platform layer: where the game server is, and whether to stay
// off the network. Read on the main thread; set once at start (tests set their own).
#include <string>

namespace platform {

struct Settings {
    // The game server's HTTP base; the game-info, account, collector and download paths hang off it.
    std::string serverUrl = "http://127.0.0.1:8765";
    // A CA bundle for wss:// and https://; empty uses the system's store.
    std::string caFile;
    // Keeps every socket closed and reports the network as unreachable.
    bool offline = false;
    // Keys of the attribution SDK and the crash reporter. Settings rather than constants, so a build
    // for another account never needs a code change; the defaults are the game's own.
    std::string attributionDevKey = "Hq4TnWz8LcVb2YmPs6KdRx";
    std::string crashReportAppId = "a91c4d27be";
    // The two policy pages the consent panel and the settings window open in the browser. The
    // publisher's own pages belong here; the defaults are placeholders on a reserved domain.
    std::string termsOfServiceUrl = "https://example.com/en/Terms_Service.html";
    std::string privacyPolicyUrl = "https://example.com/en/Privacy_Policy.html";

    // The app store that carries the game's page.
    std::string storeUrl = "https://play.google.com";

    std::string HelloUrl() const { return serverUrl + "/game_info"; }
    std::string LoginUrl() const { return serverUrl + "/account"; }
    std::string CollectorUrl() const { return serverUrl + "/collect"; }
    std::string StorePageUrl(const std::string& packageId) const {
        return storeUrl + "/store/apps/details?id=" + packageId;
    }
};

const Settings& GetSettings();
void SetSettings(Settings settings);

}  // namespace platform
