#pragma once
// The colour of each piece shape, so that the player tells shapes apart at a glance.
#include "engine/Math.h"
#include "player/MatrixType.h"

class PieceColors {
  public:
    static engine::Color ForShape(MatrixType type);
    // A restored cell whose colour was not kept.
    static engine::Color Unknown();
};
