#pragma once
// The process-wide shape table and the matrix operations that find where a shape fits on a grid.
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "gameplay/MatrixData.h"
#include "util/Singleton.h"

// A grid's occupied cells (those equal to 1) as one bit row per grid row, made once for all the
// shapes tested against the same grid. Grids wider than 64 columns are kept as they are.
class FitGrid {
  public:
    FitGrid() = default;
    explicit FitGrid(const IntGrid& m);
    // Made again from `m`, in the memory it has.
    void Assign(const IntGrid& m);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool wide() const { return cols_ > 64; }
    const uint64_t* bitRows() const { return bits_.data(); }
    const IntGrid& cells() const { return wideCells_; }

  private:
    int rows_ = 0, cols_ = 0;
    std::vector<uint64_t> bits_;
    IntGrid wideCells_;
};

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
    // The same over a grid's bit rows and a shape's own (MatrixData::bits): nothing is rebuilt.
    static std::optional<std::array<int, 2>> CanPutInWhere(const FitGrid& m, const ShapeBits& n, int r,
                                                           int c);
    static bool CanPutIn(const IntGrid& m, const IntGrid& n, int r, int c) {
        return CanPutInWhere(m, n, r, c).has_value();
    }

  private:
    std::vector<std::pair<MatrixType, MatrixData>> matrixMap_;
};
