/*
 * Holds the shape table and finds where a shape fits on a grid. The static definitions are copied
 * once into MatrixData records, each carrying its shape's cells as bit rows. FitGrid does the same
 * for a grid, with column c at bit c, so that CanPutInWhere can test a whole anchor row with
 * shifts and masks. Grids or shapes wider than 64 columns go through a cell-by-cell scan with the
 * same search order. Row 0 is the bottom row throughout.
 */
#include "gameplay/MatrixHelper.h"

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {
struct ShapeDef {
    MatrixType id;
    const char* name;
    IntGrid cells;
};

// Bottom row first. L5RB is listed before L5RU: the table keeps this order everywhere it is walked.
const std::vector<ShapeDef>& Shapes() {
    // Built on the first call, so the list is ready whichever code asks first, and it lives until
    // the program ends. To read an entry, flip it: L3LU, {{1, 1}, {0, 1}}, has two cells at the
    // bottom and one above the right-hand cell.
    static const std::vector<ShapeDef> shapes = {
        {MatrixType::R1, "R1", {{1}}},
        {MatrixType::H2, "H2", {{1, 1}}},
        {MatrixType::V2, "V2", {{1}, {1}}},
        {MatrixType::H3, "H3", {{1, 1, 1}}},
        {MatrixType::V3, "V3", {{1}, {1}, {1}}},
        {MatrixType::L3LU, "L3LU", {{1, 1}, {0, 1}}},
        {MatrixType::L3LB, "L3LB", {{0, 1}, {1, 1}}},
        {MatrixType::L3RU, "L3RU", {{1, 1}, {1, 0}}},
        {MatrixType::L3RB, "L3RB", {{1, 0}, {1, 1}}},
        {MatrixType::H4, "H4", {{1, 1, 1, 1}}},
        {MatrixType::V4, "V4", {{1}, {1}, {1}, {1}}},
        {MatrixType::R4, "R4", {{1, 1}, {1, 1}}},
        {MatrixType::H5, "H5", {{1, 1, 1, 1, 1}}},
        {MatrixType::V5, "V5", {{1}, {1}, {1}, {1}, {1}}},
        {MatrixType::L5LU, "L5LU", {{0, 0, 1}, {0, 0, 1}, {1, 1, 1}}},
        {MatrixType::L5LB, "L5LB", {{1, 1, 1}, {0, 0, 1}, {0, 0, 1}}},
        {MatrixType::L5RB, "L5RB", {{1, 0, 0}, {1, 0, 0}, {1, 1, 1}}},
        {MatrixType::L5RU, "L5RU", {{1, 1, 1}, {1, 0, 0}, {1, 0, 0}}},
        {MatrixType::R9, "R9", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    };
    return shapes;
}

// Position of the single set bit, or -1 for zero, negatives, values above 1 << 18 (R9) and values
// with several bits. 32 & 31 is 0, so 32 gives 5; 3 & 2 is 2, so 3 gives -1.
int BitIndex(int64_t value) {
    if (value <= 0 || value > (1 << 18) || (value & (value - 1)) != 0) return -1;
    int i = 0;
    // Ends because value is known to be a power of two by now.
    while ((int64_t{1} << i) != value)
        ++i;
    return i;
}
}  // namespace

// The view points at a string literal, so it stays valid. Callers use the empty result as the test
// for "no shape".
std::string_view MatrixTypeName(MatrixType type) {
    for (auto& s : Shapes())
        if (s.id == type) return s.name;
    return "";
}

std::optional<MatrixType> MatrixTypeFromName(std::string_view name) {
    for (auto& s : Shapes())
        if (name == s.name) return s.id;
    return std::nullopt;
}

// The bit test is enough for the cast, because each bit from 0 to 18 belongs to a shape.
std::optional<MatrixType> MatrixTypeFromValue(int64_t value) {
    if (BitIndex(value) < 0) return std::nullopt;
    return static_cast<MatrixType>(value);
}

// L3LU becomes the rows 0b11 and 0b10. A shape over 64 columns keeps its cells and leaves bitRows
// empty, since a shift by 64 or more is undefined.
ShapeBits::ShapeBits(const IntGrid& shape) : rows(shape.rows()), cols(shape.cols()) {
    if (cols > 64) {
        wideCells = shape;
        return;
    }
    // New words start at 0, so the loop only has to set bits.
    bitRows.resize(static_cast<size_t>(rows));
    for (int k = 0; k < rows; ++k)
        for (int l = 0; l < cols; ++l)
            if (shape(k, l) != 0) bitRows[static_cast<size_t>(k)] |= uint64_t{1} << l;
}

FitGrid::FitGrid(const IntGrid& m) {
    Assign(m);
}

void FitGrid::Assign(const IntGrid& m) {
    rows_ = m.rows();
    cols_ = m.cols();
    if (wide()) {
        // The form not in use is emptied in both branches, so no cells of an earlier grid remain
        // in it.
        bits_.clear();
        wideCells_ = m;
        return;
    }
    wideCells_ = IntGrid();
    bits_.resize(static_cast<size_t>(rows_));  // keeps its memory when the grid keeps its size
    for (int row = 0; row < rows_; ++row) {
        // Collected from 0 and then stored, because resize leaves the old words in place. Only a 1
        // sets a bit: the row {1, 0, 2} becomes 0b001.
        uint64_t bits = 0;
        for (int col = 0; col < cols_; ++col)
            bits |= static_cast<uint64_t>(m(row, col) == 1) << col;
        bits_[static_cast<size_t>(row)] = bits;
    }
}

// bits is built from the member matrix, since the parameter has been moved from by then. This
// relies on matrix being declared before bits in the class.
MatrixData::MatrixData(MatrixType id_, IntGrid matrix_) : id(id_), matrix(std::move(matrix_)), bits(matrix) {
    width = matrix.cols();
    height = matrix.rows();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (matrix(r, c) == 1) ++count;
}

// Growing the vector may move its records, so pointers to them hold only once this constructor is
// done.
MatrixHelper::MatrixHelper() {
    for (auto& s : Shapes())
        matrixMap_.emplace_back(s.id, MatrixData(s.id, s.cells));
}

// Compares in 64 bits, so a large stored value isn't cut down to something that looks like a
// shape.
const MatrixData* MatrixHelper::FindMatrix(int64_t value) const {
    for (auto& [id, data] : matrixMap_)
        if (static_cast<int64_t>(id) == value) return &data;
    return nullptr;
}

const MatrixData& MatrixHelper::GetMatrix(MatrixType type) const {
    if (const MatrixData* d = FindMatrix(static_cast<int64_t>(type))) return *d;
    throw std::out_of_range("MatrixHelper: no shape " + std::to_string(static_cast<int>(type)));
}

// The rectangle isn't clipped to m, so a non-empty one must lie inside it. With lr = 2 and rr = 4
// the result has two rows, and its row 0 is row 2 of m.
IntGrid MatrixHelper::GetSubMatrix(const IntGrid& m, int lr, int lc, int rr, int rc) {
    int rows = rr > lr ? rr - lr : 0;
    int cols = rc > lc ? rc - lc : 0;
    IntGrid out(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            out(r, c) = m(lr + r, lc + c);
    return out;
}

bool MatrixHelper::IsMatrixEqual(const IntGrid& m, const IntGrid& n) {
    return m == n;
}

std::optional<std::array<int, 2>> MatrixHelper::CanPutInWhere(const IntGrid& m, const IntGrid& n, int r,
                                                              int c) {
    // Builds both bit forms on each call. To test many shapes against one grid, make the FitGrid
    // once and use the other overload, as GetFitMatrixs does.
    return CanPutInWhere(FitGrid(m), ShapeBits(n), r, c);
}

namespace {
// Cell by cell, for a grid or a shape too wide for bit rows.
std::optional<std::array<int, 2>> WhereByCells(const IntGrid& m, const IntGrid& n, int r, int c) {
    const int M = m.rows(), C = m.cols(), H = n.rows(), W = n.cols();
    for (int row = M - 1; row >= 0; --row) {
        for (int col = 0; col < C; ++col) {
            bool fits = true;
            for (int k = H - 1; k >= 0 && fits; --k) {
                // The anchor is the shape's top row, so lower shape rows land below it: with H = 3
                // and row = 5, k = 0 lands on grid row 3.
                int gr = row - (H - 1 - k);
                if (gr < 0) {
                    fits = false;
                    break;
                }
                for (int l = 0; l < W; ++l) {
                    if (col + l >= C) {
                        fits = false;
                        break;
                    }
                    if (n(k, l) != 0 && m(gr, col + l) == 1) {
                        fits = false;
                        break;
                    }
                }
            }
            // The excluded position is passed over even when the shape fits, and the scan goes on
            // to the next column.
            if (fits && !(row == r && col == c)) return std::array<int, 2>{row, col};
        }
    }
    return std::nullopt;
}
}  // namespace

std::optional<std::array<int, 2>> MatrixHelper::CanPutInWhere(const FitGrid& m, const ShapeBits& n, int r,
                                                              int c) {
    const int M = m.rows(), C = m.cols(), H = n.rows, W = n.cols;
    // An empty shape would block nothing and so fit everywhere; it is answered as no fit.
    if (H == 0 || W == 0) return std::nullopt;
    if (m.wide() || W > 64) {
        // Rare enough to turn the narrow side back into cells.
        auto cells = [](const uint64_t* bits, int rows, int cols) {
            IntGrid out(rows, cols);
            for (int row = 0; row < rows; ++row)
                for (int col = 0; col < cols; ++col)
                    out(row, col) = static_cast<int>((bits[row] >> col) & 1);
            return out;
        };
        return WhereByCells(m.wide() ? m.cells() : cells(m.bitRows(), M, C),
                            W > 64 ? n.wideCells : cells(n.bitRows.data(), H, W), r, c);
    }
    // Keeps spots at 1 or more, which the mask below needs.
    if (W > C) return std::nullopt;
    // Per anchor row, every column at once: a shape cell at column j of its row rules out the
    // columns where it would land on an occupied cell, that is the grid row shifted right by j.
    // The first column left is the leftmost fit. Anchor rows from the top down.
    const uint64_t* g = m.bitRows();
    const uint64_t* s = n.bitRows.data();
    const int spots = C - W + 1;
    // One bit per possible left column: C = 8 and W = 3 give 6 spots and 0b111111. A 64-column
    // grid with a one-column shape gives 64 spots, and shifting by 64 is undefined, so that mask
    // is written out.
    const uint64_t columns = spots >= 64 ? ~uint64_t{0} : (uint64_t{1} << spots) - 1;
    // Stopping at H - 1 keeps the shape's bottom row on the grid, so the row index below can't go
    // negative.
    for (int row = M - 1; row >= H - 1; --row) {
        uint64_t blocked = 0;
        for (int k = H - 1; k >= 0 && (blocked & columns) != columns; --k) {
            const uint64_t grid = g[row - (H - 1 - k)];
            // cells &= cells - 1 clears the lowest set bit, so each shape cell is handled once.
            // For the grid row 0b0011 with C = 4 and the shape H2, the shifts by 0 and 1 block
            // 0b0011; of the columns 0b111 only 0b100 is left, so the fit is column 2.
            for (uint64_t cells = s[k]; cells; cells &= cells - 1)
                blocked |= grid >> std::countr_zero(cells);
        }
        uint64_t free = ~blocked & columns;
        // Takes the excluded position out of the free columns. The range test on c avoids an
        // undefined shift; a position off the grid excludes nothing.
        if (row == r && c >= 0 && c < 64) free &= ~(uint64_t{1} << c);
        if (free) return std::array<int, 2>{row, std::countr_zero(free)};
    }
    return std::nullopt;
}
