#pragma once
// The player's statistics: games played, scores, moves, lines and days, counted from the day they
// were first kept. An earlier version kept none: its record still knows the best score and the
// level, and the rest is counted from the first move of this version on ("fromSave").
//
// Stored form, a key of its own (the record is never touched):
//   "STATS"  JSON {"v":1,"since":"YYYY-MM-DD","fromSave":bool,"games":n,"scoreSum":n,"bestScore":n,
//                  "moves":n,"lines":n,"bestClear":n,"days":n,"lastDay":<local day number>,
//                  "gameMoves":<moves of the game being played>}
// Every call changes the preference store only; the caller's PlayerDataModel::Save() commits it with
// the move. Text that cannot be read is kept aside and counting starts again.
#include <cstdint>
#include <string>

class Statistics {
  public:
    static constexpr const char* KEY = "STATS";

    struct Figures {
        std::string since;      // local date counting began, "YYYY-MM-DD"
        bool fromSave = false;  // begun on a save of an earlier version
        std::int64_t games = 0, scoreSum = 0, bestScore = 0, moves = 0, lines = 0;
        int bestClear = 0;  // most lines cleared by one move
        std::int64_t days = 0, lastDay = -1, gameMoves = 0;

        // Finished games only; 0 before the first.
        std::int64_t AverageScore() const { return games > 0 ? scoreSum / games : 0; }
    };

    // Counting begins now unless it has (saved at once): called when a game scene starts, before its
    // first move.
    static void Start();
    // What is stored, or what counting would begin with today (nothing is written).
    static Figures Read();
    // A placement that cleared `lines` lines.
    static void Move(int lines);
    // The game being played ends with `score`; a game without a move is no game.
    static void GameEnded(int score);
};
