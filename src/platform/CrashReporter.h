#pragma once
// The crash reporter, as the game configures it at start-up. Calls go through the native layer, so
// they are recorded like every other native call.
#include <string>

#include "platform/NativeLayer.h"

namespace platform {

class CrashReporter {
  public:
    static void Configure(const std::string& channel, const std::string& version, const std::string& userId) {
        GetNativeLayer().Call("crash.configure", {channel, version, userId});
    }
    static void SetUserId(const std::string& userId) { GetNativeLayer().Call("crash.setUserId", {userId}); }
    // Reports of fatal signals start here; `appId` is the reporter's application id.
    static void Start(const std::string& appId) { GetNativeLayer().Call("crash.start", {appId}); }
    static void EnableExceptionCapture() { GetNativeLayer().Call("crash.enableExceptionCapture", {}); }
};

}  // namespace platform
