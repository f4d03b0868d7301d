#pragma once
// The process-wide shape table and the matrix operations that find where a shape fits on a grid.
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "gameplay/MatrixData.h"
#include "util/Singleton.h"

class MatrixHelper : public Singleton<MatrixHelper> {
  public:
    MatrixHelper();

    // Every shape in table order; the records are shared and read-only.
    const std::vector<std::pair<MatrixType, MatrixData>>& matrixMap() const { return matrixMap_; }

    // The shared record. A value that is no shape is a programming error: std::out_of_range.
    const MatrixData& GetMatrix(MatrixType type) const;
    // The record of a stored value, or null when the value is no shape (a damaged save).
    const MatrixData* FindMatrix(int64_t value) const;
    MatrixData GetMatrixCopy(MatrixType type) const { return GetMatrix(type).Copy(); }

    // m[lr..rr-1, lc..rc-1]; an empty dimension when an upper bound is not above its lower one.
    static IntGrid GetSubMatrix(const IntGrid& m, int lr, int lc, int rr, int rc);
    static bool IsMatrixEqual(const IntGrid& m, const IntGrid& n);
    // The first position where shape `n` fits into grid `m`, skipping (r, c): anchor rows from the
    // top down, columns left to right. {row, col}: row = grid row of the shape's top row, col = grid
    // column of its left column. Grid cells count as occupied only when they equal 1.
    static std::optional<std::array<int, 2>> CanPutInWhere(const IntGrid& m, const IntGrid& n, int r, int c);
    static bool CanPutIn(const IntGrid& m, const IntGrid& n, int r, int c) {
        return CanPutInWhere(m, n, r, c).has_value();
    }

  private:
    std::vector<std::pair<MatrixType, MatrixData>> matrixMap_;
};
