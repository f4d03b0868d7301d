#include "analytics/BIClientLog.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/Log.h"
#include "events/QoConst.h"

namespace Script::BI {

namespace {
void Report(int eventId, const char* name, const std::vector<std::string>& params) {
    engine::Debug::Log("BI {} {} {}", eventId, name, params);
}
}  // namespace

void BIClientLog::BI_COMMON(int eventId, const std::vector<std::string>& paramsValues) {
    engine::Debug::Log("BI {} {}", eventId, paramsValues);
}

void BIClientLog::SendOperatingLog(const std::string& eventName) {
    engine::Debug::Log("BI operating {}", eventName);
}

void BIClientLog::GAME_ENTER_LEVEL() {
    Report(204460009, "BI_GAME_ENTER_LEVEL", {});
}

void BIClientLog::GAME_APPLICATION_QUIT() {
    Report(204460006, "BI_GAME_APPLICATION_QUIT", {QoConst::IsGaming ? "1" : "0"});
}

void BIClientLog::HALL_LEVEL_STATUS(const std::vector<int>& slotx, const std::vector<int>& sloty, int score) {
    Report(204462020, "BI_LEVEL_STATUS",
           {std::to_string(score), fmt::format("{}", fmt::join(slotx, ",")),
            fmt::format("{}", fmt::join(sloty, ","))});
}

void BIClientLog::REWARD_WINDOW_SHOW(const std::string& window, const std::string& canshowAd) {
    Report(204460029, "BI_GAME_REWARD_WINDOW_SHOW", {window, canshowAd});
}
void BIClientLog::REWARD_AD_BUTTON_CLICK(const std::string& window, const std::string& canshowAd) {
    Report(204460028, "BI_GAME_REWARD_AD_BUTTON_CLICK", {window, canshowAd});
}
void BIClientLog::PLAY_AD_FAIL(const std::string& window, const std::string& reason) {
    Report(204460020, "BI_GAME_PLAY_AD_FAIL", {window, reason});
}
void BIClientLog::PLAY_AD_SUCCESS(const std::string& window, const std::string& reason) {
    Report(204460019, "BI_GAME_PLAY_AD_SUCCESS", {window, reason});
}
void BIClientLog::GOTO_PLAY_INSERT(const std::string& window) {
    Report(204460056, "BI_GAME_GOTO_PLAY_INSERT", {window});
}
void BIClientLog::PLAY_INSERT_CLOSE(const std::string& window) {
    Report(204460048, "BI_GAME_PLAY_INSERT_CLOSE", {window});
}
void BIClientLog::PLAY_InfoAD_SUCCESS(const std::string& window) {
    Report(204460050, "BI_GAME_LOAD_INFO_AD_SUCCESS", {window});
}
void BIClientLog::PLAY_InfoAD_Fail(const std::string& window) {
    Report(204460051, "BI_GAME_LOAD_INFO_AD_FAIL", {window});
}

}  // namespace Script::BI
