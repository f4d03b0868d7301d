#pragma once
#include <cstdint>

// State of one board cell's view. Free states have the value 2 bit masked off equal to 0.
enum class BoardCellState : int32_t {
    Board = 0,       // empty
    Square = 1,      // occupied
    BoardHalo = 2,   // empty, under the dragged piece
    SquareHalo = 3,  // occupied, under the dragged piece (blocked)
    Gray = 4,        // occupied, greyed by the game-over animation
};

inline bool IsFreeState(BoardCellState s) {
    return (static_cast<int32_t>(s) & ~2) == 0;
}
