#pragma once
// Reads what the game handed to the native layer, and sends it callbacks the way the phone does.
#include <string>
#include <vector>

#include "engine/Json.h"
#include "platform/Codec.h"
#include "platform/NativeLayer.h"
#include "sdk/SDKNotificationCenter.h"

namespace testsupport {

inline std::vector<platform::NativeCall> CallsOf(const std::string& method) {
    std::vector<platform::NativeCall> out;
    for (auto& c : platform::GetNativeLayer().Calls())
        if (c.method == method) out.push_back(c);
    return out;
}

inline std::vector<std::string> CallNames() {
    std::vector<std::string> out;
    for (auto& c : platform::GetNativeLayer().Calls())
        out.push_back(c.method);
    return out;
}

// The payloads of "sendBiLog" calls with this event id (null when the call passed none).
inline std::vector<Json> BiLogs(int evtId) {
    std::vector<Json> out;
    for (auto& c : CallsOf("sendBiLog")) {
        if (c.args.empty() || !std::holds_alternative<int>(c.args[0]) || std::get<int>(c.args[0]) != evtId)
            continue;
        out.push_back(c.IsNull(1) ? Json(nullptr) : Json::parse(c.Str(1)));
    }
    return out;
}

// Attribution events tracked, as (name, values).
inline std::vector<std::pair<std::string, Json>> TrackedEvents() {
    std::vector<std::pair<std::string, Json>> out;
    for (auto& c : CallsOf("af.trackEvent"))
        out.emplace_back(c.Str(0), Json::parse(c.Str(1)));
    return out;
}

// A callback as the native layer encodes it: JSON, URL-encoded, then Base64.
inline std::string EncodeCallback(const std::string& json) {
    return platform::Base64Encode(platform::UrlEncode(json));
}

// Records every dispatch of the given event names on the native-callback registry.
class SdkEventRecorder {
  public:
    explicit SdkEventRecorder(std::vector<std::string> names) : names_(std::move(names)) {
        for (const auto& n : names_)
            Script::Sdk::SDKNotificationCenter::defaultCenter().addEventLisener(
                n, this,
                Script::Sdk::SDKNotificationDelegate::From([this](const Script::Sdk::SDKNotification& e) {
                    events.push_back({e.Message, Json::parse(e.UserInfo)});
                }));
    }
    ~SdkEventRecorder() {
        for (const auto& n : names_)
            Script::Sdk::SDKNotificationCenter::defaultCenter().removeEventLisener(n, this);
    }
    SdkEventRecorder(const SdkEventRecorder&) = delete;
    SdkEventRecorder& operator=(const SdkEventRecorder&) = delete;

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& e : events)
            out.push_back(e.first);
        return out;
    }
    std::vector<std::pair<std::string, Json>> events;

  private:
    std::vector<std::string> names_;
};

}  // namespace testsupport
