#pragma once
// The business-analytics reporter. Every event leaves through the native bridge: business events as
// one flat JSON object of strings (the caller's keys, then the common record of the player's state)
// through "sendBiLog", operating events by name through "SendOperatingLog" and the attribution SDK.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "engine/ProcessState.h"

namespace Script::BI {

class BIClientLog {
  public:
    using Info = nlohmann::ordered_json;  // caller keys → text (null allowed)

    // The player's state every business event carries. The models above read it; they hand the
    // reader down once at start (SetCommonSource), so analytics never includes them.
    struct Common {
        int level = 0;  // 0 leaves "level" and "levelInfo" out
        Info sn = nullptr;
        int highscore = 0;
        int redbagIndex = 0;
        float amountWithdrawal = 0.0f;
        float amountTotal = 0.0f;
        int refreshCount = 0;
        int deleteCount = 0;
    };
    // Without a source every event carries the defaults above.
    static void SetCommonSource(std::function<Common()> source);

    // Adds the common record to `info` (replacing caller keys of the same name in place) and sends it.
    static void SendBiLogWithUserInfo(int evtId, Info info = Info::object());
    static void NO_PARAM_LOG(int eventId) { SendBiLogWithUserInfo(eventId); }
    // An event whose parameters are "param_0", "param_1", ... in order.
    static void BI_COMMON(int eventId, const std::vector<std::string>& paramsValues);
    // An operating event: a name with positional parameters (none: a null JSON).
    static void SendOperatingLog(const std::string& eventName,
                                 const std::vector<std::string>& paramsValues = {});

    static void GAME_ENTER_LEVEL();
    static void GAME_APPLICATION_QUIT();
    static void HALL_LEVEL_STATUS(const std::vector<int>& slotx, const std::vector<int>& sloty, int score);
    static void REWARD_WINDOW_SHOW(const std::string& window, const std::string& canshowAd);
    static void REWARD_AD_BUTTON_CLICK(const std::string& window, const std::string& canshowAd);
    static void PLAY_AD_FAIL(const std::string& window, const std::string& count);
    static void PLAY_AD_SUCCESS(const std::string& window, const std::string& count);
    static void GOTO_PLAY_INSERT(const std::string& window);
    static void PLAY_INSERT_CLOSE(const std::string& window);
    static void PLAY_InfoAD_SUCCESS(const std::string& window);
    static void PLAY_InfoAD_Fail(const std::string& window);

    // The ad funnel. `adSn` is the ad rules' layer id the failure happened under.
    static void LOAD_REWARD_AD_SUCCESS() { NO_PARAM_LOG(204460021); }
    static void LOAD_REWARD_AD_FAIL() { NO_PARAM_LOG(204460022); }
    static void PLAY_REWARD_AD_SUCCESS(const std::string& window, const std::string& isGaming,
                                       const std::string& fromName);
    static void PLAY_REWARD_AD_FAIL(const std::string& window, const std::string& isGaming);
    static void REWARD_AD_CLICK(const std::string& window);
    static void REWARD_AD_CLOSE(const std::string& window);
    static void PLAY_REWARD_PLAY_FAIL_REASON(const std::string& errorMsg, const std::string& detail,
                                             const std::string& adSn);
    static void PLAY_INSERT_LOAD_FAIL() { NO_PARAM_LOG(204460054); }
    static void PLAY_INSERT_PLAY_FAIL(const std::string& errorMsg, const std::string& detail,
                                      const std::string& adSn);
    static void LOAD_BANNER_AD_SUCCESS() { NO_PARAM_LOG(204460057); }
    static void LOAD_BANNER_AD_FAIL() { NO_PARAM_LOG(204460058); }
    static void SHOW_BANNER_AD(const std::string& window);
    static void HIDE_BANNER_AD(const std::string& window);
    static void CLICK_BANNER_AD(const std::string& window);
    static void LOAD_NATIVEFEED_AD_SUCCESS() { NO_PARAM_LOG(204460063); }
    static void LOAD_NATIVEFEED_AD_FAIL() { NO_PARAM_LOG(204460064); }
    static void SHOW_NATIVEFEED_AD() { NO_PARAM_LOG(204460065); }
    static void HIDE_NATIVEFEED_AD() { NO_PARAM_LOG(204460066); }
    static void Load_AD_Info(const std::string& slotId, const std::string& provider,
                             const std::string& adType);

    // The login flow's steps.
    static void GAME_SHELL_INIT();
    static void GAME_LOGIN_SUCCESS();
    static void GAME_HELLO(bool success, int statusCode);
    static void GAME_BIND_USER(bool isNewUser, const std::string& local);
    // The attribution SDK's device id, bound to the user: no common record.
    static void BINDAFID(const std::string& afId);
    static void BINDGAAFID(const std::string& afId);

    // Sets `key` to the ints joined by "," (nothing for an empty key).
    static void AddExtraListInfo(Info& info, const std::string& key, const std::vector<int>& list);
    // Sets prefix + key to the value, both decimal, for each pair.
    static void AddExtraDicInfo(Info& info, const std::string& prefix, const std::map<int, int>& intMap);

    static void GAME_ENTER_HALL() { NO_PARAM_LOG(204460005); }
    static void PLAY_INSERT_SUCCESS() { NO_PARAM_LOG(204460047); }
    // `reward`: item id → amount, one key per entry after "count".
    static void PLAY_AD_SUCCESS(const std::string& window, const std::map<int, int>& reward,
                                const std::string& count);
    static void GAME_AD_LAYER_CHANGE(const std::string& sn);

    // The cash reward. Amounts are passed as the record shows them (two decimals).
    static void REDBAG_GET_INFO(const std::string& isOpen, const std::string& forcePopup,
                                const std::string& isWithdrawOpen, const std::string& isWithdrawType,
                                const std::string& countDay, const std::string& countLevel,
                                const std::string& receiveLimitDay, const std::string& openLimitDay,
                                const std::string& levelCount, const std::string& money,
                                const std::string& amountWithdraw, const std::string& isNewUser,
                                const std::string& requestSn);
    static void REDBAG_CLICK_BTN(const std::string& pos, const std::string& canReceive);
    static void GAME_REDPAPER_OPEN_SUCCESS(const std::string& from, const std::string& amountThisTime,
                                           const std::string& amountTotal, const std::string& score);
    static void HW_REDPAPER_OPEN_WINDOW_DATA_BACK(const std::string& amountTotal,
                                                  const std::string& amountThisTime, const std::string& from);
    static void HW_REDPAPER_CLICK_BTN(const std::string& window, const std::string& btn,
                                      const std::string& totalAmount);
    static void GAME_REDPAPER_CLICK_RECORD_BTN() { NO_PARAM_LOG(204460039); }
    static void GAME_REDPAPER_WITHDRAW_SUCCESS(const std::string& amountWithdraw,
                                               const std::string& amountTotal);
    static void GAME_REDPAPER_WITHDRAW_FAIL(const std::string& amountWithdraw,
                                            const std::string& amountTotal);

    // Events sent in this process; the sequence skips 4294967295.
    static inline engine::ProcessWide<uint32_t> _BI_LOG_COUNTER = 0;
};

}  // namespace Script::BI
