#pragma once
// Who the game is to the server: the three identity keys of every request. The SDK's identity
// record installs its source once it exists; until then the game's fixed values and no user.
#include <functional>
#include <string>

struct NetIdentity {
    int appId = 20446;
    int userId = 0;
    std::string clientId = "Android_5.0_qoGuest,facebook.googleplay.0-hall20446.googleplay.Zumbar";

    static NetIdentity Current();
    // An empty function restores the default.
    static void SetSource(std::function<NetIdentity()> source);
};
