#pragma once
// The business-analytics reporter. Until the native analytics sink exists, every event goes only to
// the debug log, with its id and parameters.
#include <string>
#include <vector>

namespace Script::BI {

class BIClientLog {
  public:
    // An event whose parameters are "param_0", "param_1", ... in order.
    static void BI_COMMON(int eventId, const std::vector<std::string>& paramsValues);
    // An operating event: a name without parameters.
    static void SendOperatingLog(const std::string& eventName);

    static void GAME_ENTER_LEVEL();
    static void GAME_APPLICATION_QUIT();
    static void HALL_LEVEL_STATUS(const std::vector<int>& slotx, const std::vector<int>& sloty, int score);
    static void REWARD_WINDOW_SHOW(const std::string& window, const std::string& canshowAd);
    static void REWARD_AD_BUTTON_CLICK(const std::string& window, const std::string& canshowAd);
    static void PLAY_AD_FAIL(const std::string& window, const std::string& reason);
    static void PLAY_AD_SUCCESS(const std::string& window, const std::string& reason);
    static void GOTO_PLAY_INSERT(const std::string& window);
    static void PLAY_INSERT_CLOSE(const std::string& window);
    static void PLAY_InfoAD_SUCCESS(const std::string& window);
    static void PLAY_InfoAD_Fail(const std::string& window);
};

}  // namespace Script::BI
