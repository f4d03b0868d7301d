/*
 * Places shapes on a bit-row board, finds where they fit, and detects and clears full lines,
 * handling a row of cells as one 32-bit word. There are two searches: one over raw bit rows, and
 * FindFitPacked over a FitTable whose free runs Assign works out beforehand. Both go from the
 * highest bottom row down and take the lowest free bit, so they give the same place. A table is a
 * snapshot: once the board changes, it must be assigned again before the next search. A turn runs
 * Fits, Place, FullLines and Clear in that order.
 */
#include "rules/Board.h"

#include <stdexcept>

namespace rules {

Board Board::Empty(int rows, int cols) {
    if (!ValidSize(rows, cols)) throw std::invalid_argument("rules::Board: size out of range");
    Board b;
    b.rows = static_cast<uint8_t>(rows);
    b.cols = static_cast<uint8_t>(cols);
    return b;
}

void Board::Set(int r, int c, bool on) {
    // Neither index is checked: c must be 0 to 31, as a wider shift is undefined. A bit set at or
    // beyond cols would also keep the row from equalling FullRow, so FullLines would miss it.
    const uint32_t bit = uint32_t{1} << c;
    uint32_t& row = bits[static_cast<size_t>(r)];
    row = on ? (row | bit) : (row & ~bit);
}

bool Board::IsEmpty() const {
    for (int r = 0; r < rows; ++r)
        if (bits[static_cast<size_t>(r)]) return false;
    return true;
}

int Board::Count() const {
    int n = 0;
    for (int r = 0; r < rows; ++r)
        n += std::popcount(bits[static_cast<size_t>(r)]);
    return n;
}

bool Fits(const Board& board, const Shape& shape, Pos at) {
    // Bounds come first: the shift by at.col and the row index below rely on them.
    if (at.row < 0 || at.col < 0 || at.row + shape.height > board.rows || at.col + shape.width > board.cols)
        return false;
    for (int k = 0; k < shape.height; ++k)
        if (board.bits[static_cast<size_t>(at.row + k)] & (shape.rows[static_cast<size_t>(k)] << at.col))
            return false;
    return true;
}

std::optional<Pos> FindFit(const uint32_t* grid, int gridRows, int gridCols, const uint32_t* shape, int h,
                           int w, std::optional<Pos> skip) {
    if (h <= 0 || w <= 0 || h > gridRows || w > gridCols) return std::nullopt;
    // Per bottom row, every column at once: a shape cell at column j rules out the columns where it
    // would land on an occupied cell, that is the grid row shifted right by j. The first column left
    // is the leftmost fit.
    const int spots = gridCols - w + 1;
    // One bit per column the box can start in: 10 columns and width 3 leave 8 spots, mask 0xFF. 32
    // spots are handled apart because shifting a 32-bit value by 32 is undefined.
    const uint32_t columns = spots >= 32 ? ~uint32_t{0} : (uint32_t{1} << spots) - 1;
    for (int bottom = gridRows - h; bottom >= 0; --bottom) {
        uint32_t blocked = 0;
        for (int k = h - 1; k >= 0 && (blocked & columns) != columns; --k) {
            const uint32_t row = grid[bottom + k];
            if (!row) continue;
            for (uint32_t cells = shape[k]; cells; cells &= cells - 1)
                blocked |= row >> std::countr_zero(cells);
        }
        uint32_t free = ~blocked & columns;
        if (skip && skip->row == bottom && skip->col >= 0 && skip->col < 32)
            free &= ~(uint32_t{1} << skip->col);
        if (free) return Pos{bottom, std::countr_zero(free)};
    }
    return std::nullopt;
}

std::optional<Pos> FindFit(const Board& board, const Shape& shape, std::optional<Pos> skip) {
    return FindFit(board.bits.data(), board.rows, board.cols, shape.rows.data(), shape.height, shape.width,
                   skip);
}

namespace {
constexpr int PatternOf(uint32_t row) {
    switch (row) {
        case 0b1:
            return 0;
        case 0b11:
            return 1;
        case 0b111:
            return 2;
        case 0b1111:
            return 3;
        case 0b11111:
            return 4;
        case 0b10:
            return 5;
        case 0b100:
            return 6;
        default:
            return -1;
    }
}

// Per table shape, the pattern of each of its rows.
constexpr std::array<std::array<int8_t, 5>, kShapeCount> kPatternRows = [] {
    std::array<std::array<int8_t, 5>, kShapeCount> out{};
    for (int i = 0; i < kShapeCount; ++i)
        for (int k = 0; k < kShapes[static_cast<size_t>(i)].height; ++k)
            out[static_cast<size_t>(i)][static_cast<size_t>(k)] =
                static_cast<int8_t>(PatternOf(kShapes[static_cast<size_t>(i)].rows[static_cast<size_t>(k)]));
    return out;
}();
// A row outside the known patterns gets -1, which FindFitPacked would use as an array index, so
// such a shape must fail the build here.
static_assert(
    [] {
        for (int i = 0; i < kShapeCount; ++i)
            for (int k = 0; k < kShapes[static_cast<size_t>(i)].height; ++k)
                if (kPatternRows[static_cast<size_t>(i)][static_cast<size_t>(k)] < 0) return false;
        return true;
    }(),
    "every shape row is one of the table's patterns");
}  // namespace

void FitTable::Assign(const Board& board) {
    rows = board.rows;
    cols = board.cols;
    for (int r = 0; r < rows; ++r) {
        // Cells beyond cols count as not free, so no run can reach over the right edge.
        const uint32_t f1 = ~board.bits[static_cast<size_t>(r)] & board.FullRow();
        // Each run length builds on the shorter one: free cells 0b0111 give f2 = 0b0011 and f3 =
        // 0b0001, the columns where two and three free cells start.
        const uint32_t f2 = f1 & (f1 >> 1), f3 = f2 & (f1 >> 2), f4 = f3 & (f1 >> 3), f5 = f4 & (f1 >> 4);
        // The order must match PatternOf's results. The last two are patterns 10 and 100, whose
        // only cell lies one or two columns right of the start, hence the shifts.
        const uint32_t patterns[kPatterns] = {f1, f2, f3, f4, f5, f1 >> 1, f1 >> 2};
        for (int p = 0; p < kPatterns; ++p)
            free[static_cast<size_t>(p)][static_cast<size_t>(r)] = patterns[p];
    }
}

int FindFitPacked(const FitTable& table, int shapeIndex, Pos skip) {
    const Shape& shape = kShapes[static_cast<size_t>(shapeIndex)];
    const auto& patterns = kPatternRows[static_cast<size_t>(shapeIndex)];
    // A column outside 0 to 31 gives an empty mask, so kNoSkip excludes nothing.
    const uint32_t skipBit = skip.col >= 0 && skip.col < 32 ? uint32_t{1} << skip.col : 0;
    // A shape's box is tight, so its rows' runs keep it inside the board's columns.
    for (int bottom = table.rows - shape.height; bottom >= 0; --bottom) {
        uint32_t free = table.free[static_cast<size_t>(patterns[0])][static_cast<size_t>(bottom)];
        for (int k = 1; k < shape.height && free; ++k)
            free &= table.free[static_cast<size_t>(patterns[static_cast<size_t>(k)])]
                              [static_cast<size_t>(bottom + k)];
        if (bottom == skip.row) free &= ~skipBit;
        // Row 7, column 3 packs to 227; FindFit takes it apart again with / 32 and % 32.
        if (free) return bottom * 32 + std::countr_zero(free);
    }
    return -1;
}

std::optional<Pos> FindFit(const FitTable& table, int shapeIndex, std::optional<Pos> skip) {
    const int at = FindFitPacked(table, shapeIndex, skip.value_or(kNoSkip));
    if (at < 0) return std::nullopt;
    return Pos{at / 32, at % 32};
}

int Place(Board& board, const Shape& shape, Pos at) {
    for (int k = 0; k < shape.height; ++k)
        board.bits[static_cast<size_t>(at.row + k)] |= shape.rows[static_cast<size_t>(k)] << at.col;
    return shape.count;
}

Lines FullLines(const Board& board) {
    Lines lines;
    const uint32_t full = board.FullRow();
    uint32_t all = full;  // columns full in every row so far
    for (int r = 0; r < board.rows; ++r) {
        const uint32_t row = board.bits[static_cast<size_t>(r)];
        if (row == full) lines.rows |= uint32_t{1} << r;
        all &= row;
    }
    lines.cols = all;
    return lines;
}

void Clear(Board& board, Lines lines) {
    for (int r = 0; r < board.rows; ++r) {
        uint32_t& row = board.bits[static_cast<size_t>(r)];
        // Cells above a cleared row stay where they are; nothing falls.
        row = (lines.rows >> r) & 1 ? 0 : row & ~lines.cols;
    }
}

}  // namespace rules
