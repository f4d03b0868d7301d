#pragma once
// Constants of the native side. The two SDK keys come from the settings (their defaults are the
// game's own), so another build never needs a code change.
#include <string>

#include "platform/Settings.h"

namespace Script::Sdk {

class AndroidSDKClass {
  public:
    static constexpr const char* UniqueID = "com.zumbar.blockpuzzle";
    static constexpr const char* UnityPlayerClass = "com.zumbar.engine.PlayerActivity";
    static std::string AttributionDevKey() { return platform::GetSettings().attributionDevKey; }
    static std::string CrashReportAppId() { return platform::GetSettings().crashReportAppId; }
};

}  // namespace Script::Sdk
