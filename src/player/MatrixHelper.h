#pragma once
// The process-wide shape table and the matrix operations that find where a shape fits on a grid.
// The shapes and the fit search are the rules core's (rules/Shape.h, rules/Board.h).
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "player/MatrixData.h"
#include "rules/Board.h"
#include "util/Singleton.h"

// A grid's occupied cells (those equal to 1) as the rules core's bit rows, made once for all the
// shapes tested against the same grid. Grids beyond 32 x 32 are kept as they are.
class FitGrid {
  public:
    FitGrid() = default;
    explicit FitGrid(const IntGrid& m);
    // Made again from `m`.
    void Assign(const IntGrid& m);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool wide() const { return !rules::Board::ValidSize(rows_, cols_); }
    const rules::Board& board() const { return board_; }
    const rules::FitTable& table() const { return table_; }
    const IntGrid& cells() const { return wideCells_; }

  private:
    int rows_ = 0, cols_ = 0;
    rules::Board board_;
    rules::FitTable table_;
    IntGrid wideCells_;
};

class MatrixHelper : public Singleton<MatrixHelper> {
  public:
    MatrixHelper();
    ~MatrixHelper();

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
    // column of its left column. Grid cells count as occupied only when they equal 1. The grid's bit
    // rows are made once per change of the grid, a table shape's are the core's constants: nothing
    // is allocated per call.
    static std::optional<std::array<int, 2>> CanPutInWhere(const IntGrid& m, const IntGrid& n, int r, int c);
    // The same over a grid's bit rows and a shape's own (MatrixData::bits).
    static std::optional<std::array<int, 2>> CanPutInWhere(const FitGrid& m, const ShapeBits& n, int r,
                                                           int c);
    static bool CanPutIn(const IntGrid& m, const IntGrid& n, int r, int c);

    // The table index (the rules core's) of a shared record, or of a shared record's matrix; -1 for
    // anything else, a copy included.
    int TableIndex(const MatrixData& d) const;
    int TableIndex(const IntGrid& n) const;
    // Whether the shared record fits the grid's bit rows anywhere; any other shape by its bits.
    static bool CanPlace(const FitGrid& m, const MatrixData& d);

  private:
    std::vector<std::pair<MatrixType, MatrixData>> matrixMap_;
};
