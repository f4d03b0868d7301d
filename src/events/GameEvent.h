#pragma once
// Gameplay event names, each with the payload its listeners read back.

struct GameEvent {
    static constexpr auto CLASSIC_BOARDCELL_STATE = "CLASSIC_BOARDCELL_STATE";  // int[][] preview, or none
    static constexpr auto CLASSIC_BOARDCELL_ETEST = "CLASSIC_BOARDCELL_ETEST";  // int[][] lines, or none
    static constexpr auto CLASSIC_ELIMINATE = "CLASSIC_ELIMINATE";        // [Vector3 centre, int points]
    static constexpr auto CLASSIC_SCORE_CHANGE = "CLASSIC_SCORE_CHANGE";  // int points added
    static constexpr auto CLASSIC_HIGHSCORE_CHANGE = "CLASSIC_HIGHSCORE_CHANGE";            // int high score
    static constexpr auto CLASSIC_LEVEL_CHANGE = "CLASSIC_LEVEL_CHANGE";                    // none
    static constexpr auto CLASSIC_GAME_OVER = "CLASSIC_GAME_OVER";                          // none
    static constexpr auto CLASSIC_GAME_RESTART = "CLASSIC_GAME_RESTART";                    // none
    static constexpr auto CLASSIC_GAME_RESPAWN = "CLASSIC_GAME_RESPAWN";                    // none
    static constexpr auto CLASSIC_BRICK_PICKUP = "CLASSIC_BRICK_PICKUP";                    // bool: picked up
    static constexpr auto CLASSIC_ITEM_COUNT_CHANGE = "CLASSIC_ITEM_COUNT_CHANGE";          // none
    static constexpr auto CLASSIC_OPEN_REDBAG = "CLASSIC_OPEN_REDBAG";                      // none
    static constexpr auto CLASSIC_SET_PROGRESS_SEQUENCE = "CLASSIC_SET_PROGRESS_SEQUENCE";  // bool: pause
    static constexpr auto CLASSIC_INFO_WINDOW_SHOW = "CLASSIC_INFO_WINDOW_SHOW";            // none
    static constexpr auto CLASSIC_INFO_WINDOW_CLOSE = "CLASSIC_INFO_WINDOW_CLOSE";          // none
};
