#include "sdk/PlatformHelper.h"

#include "platform/NativeLayer.h"

namespace Script::Utils {

void PlatformHelper::Init() {
    // The helper object of the phone is the layer itself here: nothing to create.
    isInit = true;
}

std::string PlatformHelper::GetIMEI() {
    Init();
    return platform::GetNativeLayer().Call("getIMEI", {}).value_or("");
}

std::string PlatformHelper::GetAndroidId() {
    Init();
    return platform::GetNativeLayer().Call("getAndroidId", {}).value_or("");
}

void PlatformHelper::CheckNotificationAuth() {
    Init();
    platform::GetNativeLayer().Call("showNotificationAlert", {});
}

void PlatformHelper::ShowPolicyAlert() {
    Init();
    platform::GetNativeLayer().Call("showPolicyAlert", {});
}

}  // namespace Script::Utils
