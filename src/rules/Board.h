#pragma once
// The board as bit rows: bit c of bits[r] is the cell at row r, column c; row 0 is the bottom row,
// column 0 the left one. Any size from 1 x 1 to kMaxSide x kMaxSide; cells outside the size stay 0.
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "rules/Shape.h"

namespace rules {

inline constexpr int kMaxSide = 32;

// Where a shape lies: the board cell under the bottom-left corner of its bounding box.
struct Pos {
    int row = 0, col = 0;
    bool operator==(const Pos&) const = default;
};

// Completed lines as masks: bit r of `rows` = row r is full, bit c of `cols` = column c is full.
struct Lines {
    uint32_t rows = 0, cols = 0;
    int Count() const { return std::popcount(rows) + std::popcount(cols); }
    bool Empty() const { return rows == 0 && cols == 0; }
    bool operator==(const Lines&) const = default;
};

struct Board {
    uint8_t rows = 10, cols = 10;
    std::array<uint32_t, kMaxSide> bits{};

    static constexpr bool ValidSize(int r, int c) {
        return r >= 1 && c >= 1 && r <= kMaxSide && c <= kMaxSide;
    }
    // An empty board; the size must be valid (std::invalid_argument otherwise).
    static Board Empty(int rows, int cols);

    uint32_t FullRow() const { return cols >= 32 ? ~uint32_t{0} : (uint32_t{1} << cols) - 1; }
    bool Get(int r, int c) const { return (bits[static_cast<size_t>(r)] >> c) & 1; }
    void Set(int r, int c, bool on);
    bool IsEmpty() const;
    int Count() const;  // occupied cells
    bool operator==(const Board&) const = default;
};

// Whether every cell of the shape at `at` is on the board and free.
bool Fits(const Board& board, const Shape& shape, Pos at);
// The first place the shape fits, skipping `skip`: the shape's top row from the board's top row down,
// and on each row the leftmost column.
std::optional<Pos> FindFit(const Board& board, const Shape& shape, std::optional<Pos> skip = std::nullopt);
// The same over any bit rows: a grid of gridRows x gridCols and a shape of h x w (both at most 32 wide).
std::optional<Pos> FindFit(const uint32_t* grid, int gridRows, int gridCols, const uint32_t* shape, int h,
                           int w, std::optional<Pos> skip = std::nullopt);
inline bool FitsAnywhere(const Board& board, const Shape& shape) {
    return FindFit(board, shape).has_value();
}

// A board's free runs for the row patterns of the nineteen shapes, made once per board so that all
// the shapes are checked against it cheaply: bit c of free[p][r] = pattern p laid on row r from
// column c covers only free cells on the board.
struct FitTable {
    static constexpr int kPatterns = 7;  // 1, 11, 111, 1111, 11111, 10, 100 (bit 0 = left)
    uint8_t rows = 0, cols = 0;
    std::array<std::array<uint32_t, kMaxSide>, kPatterns> free{};

    FitTable() = default;
    explicit FitTable(const Board& board) { Assign(board); }
    // Made again for another board, in place (only its rows are written).
    void Assign(const Board& board);
};
// FindFit for the table shape of that index (rules::kShapes), from the board's table.
std::optional<Pos> FindFit(const FitTable& table, int shapeIndex, std::optional<Pos> skip = std::nullopt);
// The same for hot loops, in plain integers: row * 32 + col, or -1 when it fits nowhere.
inline constexpr Pos kNoSkip{-1 << 20, -1 << 20};
int FindFitPacked(const FitTable& table, int shapeIndex, Pos skip = kNoSkip);

// Marks the shape's cells (which must fit); returns how many.
int Place(Board& board, const Shape& shape, Pos at);
// The full rows and columns, and their clearing.
Lines FullLines(const Board& board);
void Clear(Board& board, Lines lines);

}  // namespace rules
