#pragma once
// The colour of each piece shape, so that the player tells shapes apart at a glance.
#include "engine/Math.h"
#include "gameplay/MatrixType.h"

class PieceColors {
  public:
    static engine::Color ForShape(MatrixType type);
    // Cells restored from a save do not know their piece: a colour from the same palette by place.
    static engine::Color ForCell(int row, int col);
};
