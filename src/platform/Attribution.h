#pragma once
// The attribution SDK. Calls go through the native layer, so they are recorded like every other
// native call; the desktop layer writes them as JSON lines beside the analytics.
#include <string>

#include "platform/NativeLayer.h"

namespace platform {

class Attribution {
  public:
    static void Init(const std::string& devKey) { GetNativeLayer().Call("af.init", {devKey}); }
    static void SetImei(const std::string& imei) { GetNativeLayer().Call("af.setImei", {imei}); }
    static void SetAndroidId(const std::string& id) { GetNativeLayer().Call("af.setAndroidId", {id}); }
    // `valuesJson`: one flat JSON object of strings.
    static void TrackEvent(const std::string& name, const std::string& valuesJson) {
        GetNativeLayer().Call("af.trackEvent", {name, valuesJson});
    }
    static void SetCustomerUserId(const std::string& id) {
        GetNativeLayer().Call("af.setCustomerUserId", {id});
    }
    // The SDK's own device id ("" when it has none).
    static std::string GetDeviceId() { return GetNativeLayer().Call("af.getDeviceId", {}).value_or(""); }
};

}  // namespace platform
