#pragma once
// The commands the game server answers, and the bus names under which replies are announced.

struct ProtocolCmd {
    static constexpr auto heart_beat = "heart_beat";  // sent by the connection itself, never parked
    static constexpr auto bind_user = "bind_user";
    static constexpr auto profile_save_uuid = "profile_save_uuid";
    static constexpr auto profile_get_game_info = "profile_get_game_info";
    static constexpr auto profile_sync = "profile_sync";
    static constexpr auto level_set_level = "level_set_level";
    static constexpr auto profile_rule = "profile_rule";
    static constexpr auto profile_setup = "profile_setup";
    static constexpr auto tool_save_ad_info = "tool_save_ad_info";
    static constexpr auto tool_ad_count = "tool_ad_count";
    static constexpr auto redenvelope_get_config = "redenvelope_get_config";
    static constexpr auto redenvelope_status = "redenvelope_status";
    static constexpr auto redenvelope_withdraw_log = "redenvelope_withdraw_log";
    static constexpr auto redenvelope_balance = "redenvelope_balance";
    static constexpr auto redenvelope_sync = "redenvelope_sync";
    static constexpr auto redenvelope_open = "redenvelope_open";
    static constexpr auto redenvelope_withdraw = "redenvelope_withdraw";
    static constexpr auto game_seed = "game_seed";
    static constexpr auto journal_upload = "journal_upload";

    // A reply's "result" object is posted under "Notice_" + its command; these have listeners.
    struct Notice {
        static constexpr auto profile_get_game_info = "Notice_profile_get_game_info";  // Json result
        static constexpr auto profile_rule = "Notice_profile_rule";                    // Json result
        static constexpr auto profile_setup = "Notice_profile_setup";                  // Json result
        static constexpr auto redenvelope_balance = "Notice_redenvelope_balance";      // Json result
        static constexpr auto redenvelope_open = "Notice_redenvelope_open";            // Json result
        static constexpr auto game_seed = "Notice_game_seed";                          // Json result
    };
};
