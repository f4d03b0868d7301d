#pragma once
// One shape record: its identifier and its cell matrix (1 = cell, 0 = empty).
#include "gameplay/MatrixType.h"
#include "util/IntGrid.h"

class MatrixData {
  public:
    MatrixData(MatrixType id_, IntGrid matrix_);

    MatrixType id;
    IntGrid matrix;
    int count = 0;  // cells equal to 1
    int width = 0;
    int height = 0;

    // An independent deep copy.
    MatrixData Copy() const { return *this; }
};
