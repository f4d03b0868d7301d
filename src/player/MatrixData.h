#pragma once
// One shape record: its identifier and its cell matrix (1 = cell, 0 = empty).
#include <array>
#include <cstdint>
#include <vector>

#include "player/MatrixType.h"
#include "rules/Board.h"
#include "util/IntGrid.h"

// A shape's cells (those not 0) as one bit row per shape row, for the rules core's fit search.
// Shapes beyond its 32 x 32 are kept as they are.
struct ShapeBits {
    ShapeBits() = default;
    explicit ShapeBits(const IntGrid& shape);
    int rows = 0, cols = 0;
    bool wide = false;
    std::array<uint32_t, rules::kMaxSide> bitRows{};
    IntGrid wideCells;
};

class MatrixData {
  public:
    MatrixData(MatrixType id_, IntGrid matrix_);

    MatrixType id;
    IntGrid matrix;
    int count = 0;  // cells equal to 1
    int width = 0;
    int height = 0;
    ShapeBits bits;  // for the fit check, made from `matrix` with the record (records are read-only)

    // An independent deep copy.
    MatrixData Copy() const { return *this; }
};
