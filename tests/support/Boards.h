#pragma once
// Records prepared for scene tests.
#include "player/MatrixType.h"
#include "player/PlayerDataModel.h"
#include "util/IntGrid.h"

namespace testsupport {

// Two holes in every row and column that no line can close: only single squares fit.
inline IntGrid RiddledBoard() {
    IntGrid g(10, 10, 1);
    for (int i = 0; i < 10; ++i)
        g(i, i) = g(i, (i + 5) % 10) = 0;
    return g;
}

// A record whose next drop ends the game: one single square fits, then nothing.
inline void SaveARecordAboutToEnd() {
    auto& player = PlayerDataModel::Instance();
    player.data().chessboard = RiddledBoard();
    player.data().slotbricks = {static_cast<int>(MatrixType::R1), static_cast<int>(MatrixType::R9),
                                static_cast<int>(MatrixType::H2)};
    player.Save();
}

}  // namespace testsupport
