/*
 * Turns logins, registrations and passed levels into attribution events, each carrying one small
 * JSON object whose number is written as a string, such as {"uid":"42"}.
 */
#include "analytics/AFClientLog.h"

#include <nlohmann/json.hpp>

#include "platform/Attribution.h"

namespace Script::BI {

namespace {
std::string Values(const char* key, int value) {
    nlohmann::ordered_json j;
    j[key] = std::to_string(value);
    return j.dump();
}

// Tests run from the highest threshold down, so the first match is the level's band: 60 gives
// af_level_50. Every level in a band returns the same name, so 61 sends af_level_50 again.
const char* Milestone(int level) {
    if (level >= 100) return "af_level_100";
    if (level >= 75) return "af_level_75";
    if (level >= 50) return "af_level_50";
    if (level >= 35) return "af_level_35";
    if (level >= 20) return "af_level_20";
    if (level >= 15) return "af_level_15";
    return nullptr;
}
}  // namespace

void AFClientLog::AF_LOGIN(int uid) {
    platform::Attribution::TrackEvent("af_login", Values("uid", uid));
}

void AFClientLog::AF_REGISTRATION(int uid) {
    platform::Attribution::TrackEvent("af_registration", Values("uid", uid));
    platform::Attribution::SetCustomerUserId(std::to_string(uid));
}

void AFClientLog::AF_LEVEL_ACHIEVED(int level) {
    const std::string values = Values("af_curlevel", level);
    platform::Attribution::TrackEvent("af_level", values);
    if (const char* milestone = Milestone(level)) platform::Attribution::TrackEvent(milestone, values);
}

}  // namespace Script::BI
