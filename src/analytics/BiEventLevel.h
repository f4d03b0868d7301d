#pragma once
// Business-analytics event ids of the level and game screens.

namespace sdkMediaInterface {

struct BiEventLevel {
    static constexpr int BI_LEVEL_PASS_LEVEL = 204462005;      // [level reached]
    static constexpr int BI_REVIVE_WINDOW_SHOW = 204462045;    // [current score]
    static constexpr int BI_FINISH_WINDOW_SHOW = 204462046;    // [score, still needed, progress, level size]
    static constexpr int BI_SETTING_WINDOW_SHOW = 204462047;   // []
    static constexpr int BI_GAME_ITEM_BTN_CLICK = 204462048;   // ["prop_refresh" | "prop_delete"]
    static constexpr int BI_USE_ITEM_SUCCESS = 204462049;      // ["prop_refresh" | "prop_delete"]
    static constexpr int BI_COMMON_BTN_CLICK = 204462050;      // [place, button]
    static constexpr int BI_REWARD_AD_ICON_CLICK = 204462053;  // ["inside_refresh" | "inside_delete"]
    static constexpr int BI_LOAD_LOADING_START = 204462051;    // []: the loading overlay is being made
    static constexpr int BI_LOAD_LOADING_SUCCESS = 204462052;  // []: it is made
    static constexpr int BI_RATE_WINDOW_SHOW = 204462054;      // []
    static constexpr int BI_START_LEVEL = 204462055;           // [level]: a level starts or is reached
};

// Cash-reward ids sent without caller keys of their own.
struct BiEventGame {
    static constexpr int BI_GAME_REDPAPER_HW_REQUEST = 204460068;           // NO_PARAM_LOG
    static constexpr int BI_GAME_REDPAPER_HW_RECEIVE = 204460069;           // []
    static constexpr int BI_GAME_REDPAPER_HW_OPEN_WINDOW_SHOW = 204460070;  // ["local" | "server"]
};

struct BiEventHall {
    static constexpr int BI_GET_GOOGLE_ID_SUCCESS = 202491174;   // [advertising id]
    static constexpr int BI_SEND_GOOGLE_ID_SUCCESS = 202491175;  // [advertising id], once the server has it
};

}  // namespace sdkMediaInterface
