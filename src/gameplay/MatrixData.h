#pragma once
// One shape record: its identifier and its cell matrix (1 = cell, 0 = empty).
#include <cstdint>
#include <vector>

#include "gameplay/MatrixType.h"
#include "util/IntGrid.h"

// A shape's cells (those not 0) as one bit row per shape row, made once with the shape. Shapes
// wider than 64 columns are kept as they are.
struct ShapeBits {
    ShapeBits() = default;
    explicit ShapeBits(const IntGrid& shape);
    int rows = 0, cols = 0;
    std::vector<uint64_t> bitRows;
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
