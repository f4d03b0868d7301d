/*
 * Builds the JSON payload of each analytics event and passes it on as text. The event methods fix
 * an id and the parameter names, then go through SendBiLogWithUserInfo, which steps the counter,
 * appends the common record and calls the SDK. SendOperatingLog and the two BIND methods go around
 * that step, so their payloads carry neither the record nor a counter. The source of the common
 * record is shared by all events and has to be set before the first one, or default values are
 * sent.
 */
#include "analytics/BIClientLog.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/Log.h"
#include "events/QoConst.h"
#include "platform/Attribution.h"
#include "sdk/SDKInterface.h"

namespace Script::BI {

using Script::Sdk::SDKInterface;

namespace {
constexpr auto kNowTime = "-1";
constexpr auto kPackageType = "English";

// The static is created on the first call, so the source can be set or read at any point of
// start-up without depending on the order in which globals are built.
std::function<BIClientLog::Common()>& CommonSource() {
    static std::function<BIClientLog::Common()> source;  // wiring made at start, not state
    return source;
}

// A key that is already there gets the new value, so where a caller's parameter has the same name
// as a field of the record, the record's value is the one sent.
void Put(BIClientLog::Info& info, const char* key, BIClientLog::Info value) {
    info[key] = std::move(value);  // an existing key keeps its place
}
}  // namespace

// A later call replaces the earlier source. The function is kept and run again for each event with
// the record, so whatever it captures must live as long as events are sent. An empty function
// brings back the default values.
void BIClientLog::SetCommonSource(std::function<Common()> source) {
    CommonSource() = std::move(source);
}

// info is taken by value, so the record is added to this method's own copy and a caller's object
// stays as it was.
void BIClientLog::SendBiLogWithUserInfo(int evtId, Info info) {
    // Stepped before use, so the number sent is already the new one. After 4294967294 comes 0.
    _BI_LOG_COUNTER = _BI_LOG_COUNTER == 4294967294u ? 0 : _BI_LOG_COUNTER + 1;
    // The source is called once per event, so the fields below all come from the same snapshot.
    const Common common = CommonSource() ? CommonSource()() : Common();
    // Anything but an object, such as null or an array, is dropped for an empty object, because
    // writing a string key into an array or a number throws in nlohmann json.
    if (!info.is_object()) info = Info::object();
    Put(info, "BI_LOG_COUNTER", std::to_string(_BI_LOG_COUNTER));
    // At level 0 both level keys are left out, and the record has 11 keys instead of 13.
    if (common.level != 0) {
        Put(info, "level", std::to_string(common.level));
        Put(info, "levelInfo", kNowTime);
    }
    Put(info, "redbag_index", std::to_string(common.redbagIndex));
    Put(info, "high_score", std::to_string(common.highscore));
    Put(info, "is_gaming", QoConst::IsGaming ? "1" : "0");
    // fmt writes a floating-point 12.5 as "12.5", where std::to_string would give "12.500000".
    Put(info, "amount_withdrawal", fmt::format("{}", common.amountWithdrawal));
    Put(info, "amount_total", fmt::format("{}", common.amountTotal));
    Put(info, "refresh_count", std::to_string(common.refreshCount));
    Put(info, "delete_count", std::to_string(common.deleteCount));
    Put(info, "sn", common.sn);
    Put(info, "version", QoConst::NowVersion);
    Put(info, "packageType", kPackageType);
    // The indent of -1 keeps the text on one line. The replace handler puts the Unicode
    // replacement character in place of invalid UTF-8, where the default would throw and lose the
    // event.
    SDKInterface::sendBiLog(evtId, info.dump(-1, ' ', false, Info::error_handler_t::replace));
}

// The values are named by position: "a" and "b" become param_0 and param_1. Inserting a value in
// the middle shifts the meaning of those after it, so new ones belong at the end. An empty list
// sends the record alone.
void BIClientLog::BI_COMMON(int eventId, const std::vector<std::string>& paramsValues) {
    Info info = Info::object();
    for (size_t i = 0; i < paramsValues.size(); ++i)
        info["param_" + std::to_string(i)] = paramsValues[i];
    SendBiLogWithUserInfo(eventId, std::move(info));
}

// Sends the same event to two receivers, with the values named by position as in BI_COMMON.
void BIClientLog::SendOperatingLog(const std::string& eventName,
                                   const std::vector<std::string>& paramsValues) {
    engine::Debug::Log("[BiClientLog]SendOperatingLog:" + eventName);
    Info values = Info::object();
    for (size_t i = 0; i < paramsValues.size(); ++i)
        values["param_" + std::to_string(i)] = paramsValues[i];
    // Without values the SDK gets no payload at all, while the attribution call below gets the
    // empty object "{}".
    SDKInterface::SendOperatingLog(eventName,
                                   paramsValues.empty() ? std::nullopt : std::optional(values.dump()));
    platform::Attribution::TrackEvent(eventName, values.dump());
}

void BIClientLog::GAME_ENTER_LEVEL() {
    NO_PARAM_LOG(204460009);
}

// IsGaming is read during the call, here for position and again for the record's is_gaming, so the
// event has to be sent before that flag is cleared for the quit to count as one during a game.
void BIClientLog::GAME_APPLICATION_QUIT() {
    SendBiLogWithUserInfo(204460006, {{"position", QoConst::IsGaming ? "1" : "0"}});
}

// The lists travel as comma-separated text: 1, 2 and 3 become "1,2,3", and an empty list becomes
// an empty string with its key still present.
void BIClientLog::HALL_LEVEL_STATUS(const std::vector<int>& slotx, const std::vector<int>& sloty, int score) {
    SendBiLogWithUserInfo(204462020, {{"score", std::to_string(score)},
                                      {"slotx", fmt::format("{}", fmt::join(slotx, ","))},
                                      {"sloty", fmt::format("{}", fmt::join(sloty, ","))}});
}

// Uses the same two keys as REWARD_AD_BUTTON_CLICK, so showings and clicks can be matched by
// window; only the id tells them apart.
void BIClientLog::REWARD_WINDOW_SHOW(const std::string& window, const std::string& canshowAd) {
    SendBiLogWithUserInfo(204460029, {{"WindowName", window}, {"canshow_ad", canshowAd}});
}
void BIClientLog::REWARD_AD_BUTTON_CLICK(const std::string& window, const std::string& canshowAd) {
    SendBiLogWithUserInfo(204460028, {{"WindowName", window}, {"canshow_ad", canshowAd}});
}
// An empty count leaves the key out instead of sending an empty value.
void BIClientLog::PLAY_AD_FAIL(const std::string& window, const std::string& count) {
    Info info = {{"playWindowName", window}};
    if (!count.empty()) info["count"] = count;
    SendBiLogWithUserInfo(204460020, std::move(info));
}
void BIClientLog::PLAY_AD_SUCCESS(const std::string& window, const std::string& count) {
    Info info = {{"playWindowName", window}};
    if (!count.empty()) info["count"] = count;
    SendBiLogWithUserInfo(204460019, std::move(info));
}
void BIClientLog::GOTO_PLAY_INSERT(const std::string& window) {
    SendBiLogWithUserInfo(204460056, {{"playWindowName", window}});
}
void BIClientLog::PLAY_INSERT_CLOSE(const std::string& window) {
    SendBiLogWithUserInfo(204460048, {{"playWindowName", window}});
}
// The analytics report lists this id as BI_GAME_LOAD_INFO_AD_SUCCESS and the one below as
// BI_GAME_LOAD_INFO_AD_FAIL, so look there for "LOAD" and not for the method's name.
void BIClientLog::PLAY_InfoAD_SUCCESS(const std::string& window) {
    SendBiLogWithUserInfo(204460050, {{"playInfoWindowName", window}});
}
void BIClientLog::PLAY_InfoAD_Fail(const std::string& window) {
    SendBiLogWithUserInfo(204460051, {{"playInfoWindowName", window}});
}

// position is what the caller passed, while the record's is_gaming is read at sending time, so the
// two can differ if the game state changed between the ad's start and this call.
void BIClientLog::PLAY_REWARD_AD_SUCCESS(const std::string& window, const std::string& isGaming,
                                         const std::string& fromName) {
    SendBiLogWithUserInfo(204460023,
                          {{"WindowName", window}, {"position", isGaming}, {"from_name", fromName}});
}
void BIClientLog::PLAY_REWARD_AD_FAIL(const std::string& window, const std::string& isGaming) {
    SendBiLogWithUserInfo(204460024, {{"WindowName", window}, {"position", isGaming}});
}
void BIClientLog::REWARD_AD_CLICK(const std::string& window) {
    SendBiLogWithUserInfo(204460025, {{"WindowName", window}});
}
void BIClientLog::REWARD_AD_CLOSE(const std::string& window) {
    SendBiLogWithUserInfo(204460026, {{"WindowName", window}});
}
// The detail comes second in the arguments but last in the payload. All three are strings, so the
// compiler does not notice two of them swapped in a call.
void BIClientLog::PLAY_REWARD_PLAY_FAIL_REASON(const std::string& errorMsg, const std::string& detail,
                                               const std::string& adSn) {
    SendBiLogWithUserInfo(204460076, {{"error", errorMsg}, {"ad_sn", adSn}, {"detail", detail}});
}
// Has the same keys as the rewarded-ad reason above, so the id alone says which kind of ad failed.
void BIClientLog::PLAY_INSERT_PLAY_FAIL(const std::string& errorMsg, const std::string& detail,
                                        const std::string& adSn) {
    SendBiLogWithUserInfo(204460055, {{"error", errorMsg}, {"ad_sn", adSn}, {"detail", detail}});
}
// The banner events write window_name, where others write WindowName or playWindowName. The
// spelling is part of the recorded data: changing it would split one parameter into two keys in
// the report.
void BIClientLog::SHOW_BANNER_AD(const std::string& window) {
    SendBiLogWithUserInfo(204460059, {{"window_name", window}});
}
void BIClientLog::HIDE_BANNER_AD(const std::string& window) {
    SendBiLogWithUserInfo(204460060, {{"window_name", window}});
}
void BIClientLog::CLICK_BANNER_AD(const std::string& window) {
    SendBiLogWithUserInfo(204460061, {{"window_name", window}});
}
void BIClientLog::Load_AD_Info(const std::string& slotId, const std::string& provider,
                               const std::string& adType) {
    SendBiLogWithUserInfo(204460049,
                          {{"ad_slotId", slotId}, {"ad_provider", provider}, {"ad_load_type", adType}});
}

// Changes info in place and sends nothing. An empty key is ignored, an existing key is
// overwritten, and an empty list is stored as an empty string.
void BIClientLog::AddExtraListInfo(Info& info, const std::string& key, const std::vector<int>& list) {
    if (key.empty()) return;
    info[key] = fmt::format("{}", fmt::join(list, ","));
}
// Writes one key per entry: with the prefix "item_", the map {1: 5, 3: 2} adds item_1 = "5" and
// item_3 = "2". An empty map adds nothing.
void BIClientLog::AddExtraDicInfo(Info& info, const std::string& prefix, const std::map<int, int>& intMap) {
    for (const auto& [key, value] : intMap)
        info[prefix + std::to_string(key)] = std::to_string(value);
}

// Shares its id with the overload without a reward, so both land in one row of the report. The
// empty prefix makes the reward keys bare numbers, {2: 3} becoming "2" = "3", which cannot clash
// with the named parameters.
void BIClientLog::PLAY_AD_SUCCESS(const std::string& window, const std::map<int, int>& reward,
                                  const std::string& count) {
    Info info = {{"playWindowName", window}};
    if (!count.empty()) info["count"] = count;
    AddExtraDicInfo(info, "", reward);
    SendBiLogWithUserInfo(204460019, std::move(info));
}
// ad_sn is separate from the sn that the common record adds, and both are in the payload.
void BIClientLog::GAME_AD_LAYER_CHANGE(const std::string& sn) {
    SendBiLogWithUserInfo(204460067, {{"ad_sn", sn}});
}

// Takes 13 strings in a row, so the order in the call is all that ties a value to its key.
// countLevel and levelCount are two different fields, sent as count_level and levelCount.
void BIClientLog::REDBAG_GET_INFO(const std::string& isOpen, const std::string& forcePopup,
                                  const std::string& isWithdrawOpen, const std::string& isWithdrawType,
                                  const std::string& countDay, const std::string& countLevel,
                                  const std::string& receiveLimitDay, const std::string& openLimitDay,
                                  const std::string& levelCount, const std::string& money,
                                  const std::string& amountWithdraw, const std::string& isNewUser,
                                  const std::string& requestSn) {
    SendBiLogWithUserInfo(204460046, {{"is_open", isOpen},
                                      {"force_popup", forcePopup},
                                      {"is_withdraw_open", isWithdrawOpen},
                                      {"is_withdraw_type", isWithdrawType},
                                      {"count_day", countDay},
                                      {"count_level", countLevel},
                                      {"redbag_receive_limit_day", receiveLimitDay},
                                      {"redbag_open_limit_day", openLimitDay},
                                      {"levelCount", levelCount},
                                      {"money", money},
                                      {"amountWithdraw", amountWithdraw},
                                      {"isNewUser", isNewUser},
                                      {"request_sn", requestSn}});
}
// The second value is sent under the key "state", not under the argument's name.
void BIClientLog::REDBAG_CLICK_BTN(const std::string& pos, const std::string& canReceive) {
    SendBiLogWithUserInfo(204460033, {{"position", pos}, {"state", canReceive}});
}
// amountTotal is the caller's figure and goes out beside the record's amount_total; the different
// spelling keeps both.
void BIClientLog::GAME_REDPAPER_OPEN_SUCCESS(const std::string& from, const std::string& amountThisTime,
                                             const std::string& amountTotal, const std::string& score) {
    SendBiLogWithUserInfo(
        204460036,
        {{"from", from}, {"amountThisTime", amountThisTime}, {"amountTotal", amountTotal}, {"score", score}});
}
void BIClientLog::HW_REDPAPER_OPEN_WINDOW_DATA_BACK(const std::string& amountTotal,
                                                    const std::string& amountThisTime,
                                                    const std::string& from) {
    SendBiLogWithUserInfo(
        204460052, {{"amount_total", amountTotal}, {"amount_thistime", amountThisTime}, {"from", from}});
}
void BIClientLog::HW_REDPAPER_CLICK_BTN(const std::string& window, const std::string& btn,
                                        const std::string& totalAmount) {
    SendBiLogWithUserInfo(204460053,
                          {{"window_name", window}, {"btn_name", btn}, {"amount_total", totalAmount}});
}
// Success and failure carry the same two keys and differ only in the id. They are spelled apart
// from the record's amount_withdrawal and amount_total, so neither pair replaces the other.
void BIClientLog::GAME_REDPAPER_WITHDRAW_SUCCESS(const std::string& amountWithdraw,
                                                 const std::string& amountTotal) {
    SendBiLogWithUserInfo(204460044, {{"amountWithdraw", amountWithdraw}, {"amountTotal", amountTotal}});
}
void BIClientLog::GAME_REDPAPER_WITHDRAW_FAIL(const std::string& amountWithdraw,
                                              const std::string& amountTotal) {
    SendBiLogWithUserInfo(204460045, {{"amountWithdraw", amountWithdraw}, {"amountTotal", amountTotal}});
}

void BIClientLog::GAME_SHELL_INIT() {
    NO_PARAM_LOG(204460011);
}
void BIClientLog::GAME_LOGIN_SUCCESS() {
    NO_PARAM_LOG(204460013);
}
// Success is sent as "True" or "False", unlike is_gaming in the record, which is "1" or "0";
// whoever reads the data has to handle both forms.
void BIClientLog::GAME_HELLO(bool success, int statusCode) {
    SendBiLogWithUserInfo(
        204460003, {{"success", success ? "True" : "False"}, {"statusCode", std::to_string(statusCode)}});
}
// The argument local is sent under the key "country".
void BIClientLog::GAME_BIND_USER(bool isNewUser, const std::string& local) {
    SendBiLogWithUserInfo(204460016, {{"isNewUser", isNewUser ? "True" : "False"}, {"country", local}});
}
// Goes straight to the SDK, so the counter does not move and the report shows this event without
// the common record.
void BIClientLog::BINDAFID(const std::string& afId) {
    SDKInterface::sendBiLog(4001, Info{{"af_device_id", afId}}.dump());
}
// The negative id is passed on like the others, and it puts this row ahead of the positive ids in
// the report.
void BIClientLog::BINDGAAFID(const std::string& afId) {
    SDKInterface::sendBiLog(-1, Info{{"af_device_id", afId}}.dump());
}

}  // namespace Script::BI
