// Any input as a native callback, in three shapes chosen by the first byte: the raw string, valid
// Base64 of arbitrary text, and the phone's encoding of arbitrary JSON (with a known callback name
// when the JSON is an object without one). Decoding never crashes; whatever is dispatched is a JSON
// object whose "responseCmd" is a string, and the login token never reaches the analytics copy.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Codec.h"
#include "platform/NativeLayer.h"
#include "sdk/SDKEventType.h"
#include "sdk/SDKNotificationCenter.h"
#include "sdk/androidSDKInterface.h"

namespace {

using Json = nlohmann::ordered_json;
using Script::Sdk::SDKNotification;
using Script::Sdk::SDKNotificationCenter;
using Script::Sdk::SDKNotificationDelegate;

void Check(bool ok, const char* invariant) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", invariant);
    std::abort();
}

const char* const kNames[] = {
    "login_success",       "login_fail", "mopex_reward_closed", "mopex_init_success", "get_googleId_success",
    "bind_account_cancel", "foo"};
const char* const kEvents[] = {"LOGIN_SUCCESS",      "LOGIN_FAIL",          "MOPEX_REWARD_CLOSED",
                               "MOPEX_INIT_SUCCESS", "Get_GOOLEID_SUCCESS", "BIND_ACCOUNT_CANCEL"};
int gTarget = 0;

void Install() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* e : kEvents)
        SDKNotificationCenter::defaultCenter().addEventLisener(
            e, &gTarget, SDKNotificationDelegate::From([](const SDKNotification& n) {
                Json j = Json::parse(n.UserInfo, nullptr, false);
                Check(j.is_object(), "a dispatched payload is an object");
                Check(j["responseCmd"].is_string(), "a dispatched callback has a name");
            }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Install();
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string message;
    switch (data[0] % 3) {
        case 0:
            message = text;
            break;
        case 1:
            message = platform::Base64Encode(text);
            break;
        default: {
            Json j = Json::parse(text, nullptr, false);
            if (j.is_object() && !j.contains("responseCmd") && !j.contains("cmd"))
                j["responseCmd"] = kNames[(data[0] / 3) % std::size(kNames)];
            message = platform::Base64Encode(platform::UrlEncode(
                j.is_discarded() ? text : j.dump(-1, ' ', false, Json::error_handler_t::replace)));
        }
    }
    sdkMediaInterface::androidSDKInterface::HandleResponse(message);
    for (const auto& call : platform::GetNativeLayer().Calls())
        Check(call.method == "sendBiLog" && call.IsNull(1), "a callback records only its bare analytics id");
    platform::GetNativeLayer().ClearCalls();
    return 0;
}
