/*
 * Fills the static identity fields from fixed ids and the settings, and gives the network layer a
 * callback that reads them.
 */
#include "sdk/SDKBaseInfo.h"

#include "net/NetIdentity.h"
#include "platform/Settings.h"

namespace Script::Sdk {

SDKBaseInfo::SDKBaseInfo() {
    const auto& settings = platform::GetSettings();
    SystemInfo::clientId = "Android_5.0_qoGuest,facebook.googleplay.0-hall20446.googleplay.Zumbar";
    SystemInfo::cloudId = 82;
    SystemInfo::appId = 20446;
    SystemInfo::gameId = 20446;
    SystemInfo::loginUrl = settings.LoginUrl();
    SystemInfo::biJsonLogServer = settings.CollectorUrl();
    SystemInfo::hello = settings.HelloUrl();
    // Every server request names the logged-in user from here on.
    NetIdentity::SetSource([] {
        // The fields are read whenever the callback runs, so a userId set later is picked up
        // without registering again; until then it is 0.
        return NetIdentity{SystemInfo::appId, UserInfo::userId, SystemInfo::clientId};
    });
}

SDKBaseInfo::~SDKBaseInfo() {
    // Only the user is cleared; SystemInfo keeps its values.
    NetIdentity::SetSource(nullptr);
    UserInfo::userId = 0;
    UserInfo::userName.reset();
    UserInfo::userPicUrl.clear();
    UserInfo::authorCode.clear();
    UserInfo::sourceRet.reset();
}

}  // namespace Script::Sdk
