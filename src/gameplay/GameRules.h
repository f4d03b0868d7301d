#pragma once
// The game as the rules core sees it: its configuration, read from the models, and the state of the
// game in the player's record and on the board. A journal, a replay or the server starts from these.
#include <vector>

#include "player/ItemInfo.h"
#include "rules/Game.h"
#include "util/IntGrid.h"

class ClassicGameData;

namespace GameRules {

// The generator weights and bonus table, the level list, the chests, the red-packet rules and the
// refill, for a board of rows x cols (which must be within the core's 32 x 32).
rules::Config Config(int rows = 10, int cols = 10, int refillAttempts = 200);

// The record's game on this board with these slots, with the generator's random streams. Cells count
// as occupied when they hold 1; slot values that are no shape are empty slots.
rules::State State(const ClassicGameData& record, const IntGrid& board, const std::vector<int>& slots);

// The items each box of the record's current level will grant when a move opens it: the draws the
// rules will make from the chests' stream (rules::ChestsAhead); empty for a box already open.
std::vector<std::vector<ItemInfo>> ChestsAhead(const ClassicGameData& record);

}  // namespace GameRules
