#pragma once
// Application-wide constants and flags: event names with their payloads, version, music tracks.
#include "engine/ProcessState.h"

struct QoConst {
    static constexpr auto NowVersion = "1.0.216";  // travels in every server request and analytics record
    static constexpr auto BACKGROUND_MUSIC = "music/map1";
    static constexpr auto GAMEPLAY_MUSIC = "music/gameplay1";

    static inline engine::ProcessWide<bool> IsGaming =
        false;  // the game scene is the target or current scene
    static inline engine::ProcessWide<bool> UpdateHighScore =
        false;  // the current game has set a new high score

    struct Event {
        // Application
        static constexpr auto NOTICE_ON_BINDUSER_FINISH = "NOTICE_ON_BINDUSER_FINISH";      // none
        static constexpr auto NOTICE_BACK_TO_HALL = "NOTICE_BACK_TO_HALL";                  // none
        static constexpr auto NOTICE_TODAY_TIME_CHANGE = "NOTICE_TODAY_TIME_CHANGE";        // none
        static constexpr auto NOTICE_LOADING_FINISH = "NOTICE_LOADING_FINISH";              // none
        static constexpr auto NOTICE_NEWBINDUSER_DATA = "NOTICE_NEWBINDUSER_DATA";          // none
        static constexpr auto NOTICE_CHANGE_USER = "NOTICE_CHANGE_USER";                    // none
        static constexpr auto NOTICE_CONNECTON_CLOSE = "NOTICE_CONNECTON_CLOSE";            // none
        static constexpr auto NOTICE_USERLAYER_CHANGE = "NOTICE_USERLAYER_CHANGE";          // none
        static constexpr auto NOTICE_PROP_EDBAG_UPDATE_UI = "NOTICE_PROP_EDBAG_UPDATE_UI";  // none
        static constexpr auto NOTICE_RED_PAPER_HW_WITHDRAW_SUCCESS =
            "NOTICE_RED_PAPER_HW_WITHDRAW_SUCCESS";                                             // bool
        static constexpr auto NOTICE_RED_PAPER_OPEN_SUCCESS = "NOTICE_RED_PAPER_OPEN_SUCCESS";  // none
        static constexpr auto NOTICE_RED_PAPER_WITHDRAW_SUCCESS =
            "NOTICE_RED_PAPER_WITHDRAW_SUCCESS";                      // none
        static constexpr auto NOTICE_APP_PAUSE = "NOTICE_APP_PAUSE";  // none
        // The server's verdict on an uploaded journal batch: its "verified" values, or the refusal
        // {"reason", "first_differing", ...}.
        static constexpr auto NOTICE_JOURNAL_VERIFIED = "NOTICE_JOURNAL_VERIFIED";  // Json
        static constexpr auto NOTICE_JOURNAL_REFUSED = "NOTICE_JOURNAL_REFUSED";    // Json
        static constexpr auto NOTICE_SOUND_EFFECT_SWITCH_CHANGE =
            "NOTICE_SOUND_EFFECT_SWITCH_CHANGE";  // none
        static constexpr auto NOTICE_ACCESS_CHANGE =
            "NOTICE_ACCESS_CHANGE";  // none: palette, motion or volumes

        // Ads. The reward close name keeps the lower-case "l" its peers use. Nothing posts
        // NOTICE_MOPEX_INTERSTITIAL_SUCCESS: an interstitial ends with NOTICE_MOPEX_INTERSTITIAL_CLOSE.
        static constexpr auto NOTICE_MOPEX_REWARD_SUCCESS = "NOTICE_MOPEX_REWARD_SUCCESS";  // none
        static constexpr auto NOTICE_MOPEX_REWARD_CLOSE = "NOTICE_MOPEX_REWARD_ClOSE";      // none
        static constexpr auto NOTICE_MOPEX_REWARD_FAIL = "NOTICE_MOPEX_REWARD_FAIL";        // MoPexErrorType
        static constexpr auto NOTICE_MOPEX_INTERSTITIAL_SUCCESS =
            "NOTICE_MOPEX_INTERSTITIAL_SUCCESS";                                                    // none
        static constexpr auto NOTICE_MOPEX_INTERSTITIAL_CLOSE = "NOTICE_MOPEX_INTERSTITIAL_CLOSE";  // none
        static constexpr auto NOTICE_MOPEX_INTERSTITIAL_FAIL =
            "NOTICE_MOPEX_INTERSTITIAL_FAIL";  // MoPexErrorType
        static constexpr auto NOTICE_MOPEX_INFOAD_LOAD_SUCCESS = "NOTICE_MOPEX_INFOAD_LOAD_SUCCESS";  // none
        static constexpr auto NOTICE_MOPEX_INFOAD_SUCCESS = "NOTICE_MOPEX_INFOAD_SUCCESS";            // none
        static constexpr auto NOTICE_MOPEX_INFOAD_FAIL = "NOTICE_MOPEX_INFOAD_FAIL";                  // none
        static constexpr auto NOTICE_MOPEX_LOAD_BANNER_SUCCESS = "NOTICE_MOPEX_LOAD_BANNER_SUCCESS";  // none

        // Server connection; replies arrive under names built from their command, with a JSON payload.
        static constexpr auto TCP_OPENED = "tcp_opened";  // none
        static constexpr auto TCP_CLOSE = "tcp_close";    // none
        static constexpr auto TCP_ERROR = "tcp_error";    // std::string error text
        static constexpr auto TCP_LOAD = "tcp_load";      // none: reconnect
    };

    // Ad position and switch names join here as nested structs of their own.
};
