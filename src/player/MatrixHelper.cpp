/*
 * Holds the table of shape records and answers whether, and where, a shape fits on a grid. Grids
 * and shapes within the core's size are searched as bit rows; larger ones go cell by cell through
 * WhereByCells. A shape that is one of the table's own records is recognised by its address and
 * searched by its index, which needs no conversion of the shape. Bit rows of plain grids are kept
 * in a small cache per thread, while a FitGrid carries its own. Positions name the row of the
 * shape's top edge here and its bottom-left corner in the core, so they are converted on the way
 * in and out.
 */
#include "player/MatrixHelper.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "rules/Shape.h"

namespace {
// A table shape's matrix, bottom row first, from the core's bit rows.
IntGrid CellsOf(const rules::Shape& s) {
    // Bit l of a row is column l, so the lowest bit is the leftmost cell: a row of binary 011 at
    // width 3 becomes 1, 1, 0.
    IntGrid m(s.height, s.width);
    for (int k = 0; k < s.height; ++k)
        for (int l = 0; l < s.width; ++l)
            m(k, l) = static_cast<int>((s.rows[static_cast<size_t>(k)] >> l) & 1);
    return m;
}

// A grid of the core's size as its bit rows (cells equal to 1 are occupied), in place.
void Convert(const IntGrid& m, rules::Board& b) {
    // The caller must have checked the size: the row count indexes a fixed array, and the column
    // count is used as a shift on 32 bits.
    b.rows = static_cast<uint8_t>(m.rows());
    b.cols = static_cast<uint8_t>(m.cols());
    for (int row = 0; row < m.rows(); ++row) {
        uint32_t bits = 0;
        for (int col = 0; col < m.cols(); ++col)
            bits |= static_cast<uint32_t>(m(row, col) == 1) << col;
        b.bits[static_cast<size_t>(row)] = bits;
    }
    // The board is reused in place, so rows left from a taller grid have to be cleared.
    for (int row = m.rows(); row < rules::kMaxSide; ++row)
        b.bits[static_cast<size_t>(row)] = 0;
}

// Bit rows of the grids the fit check was last asked about, by the grids' stamps: the board asks
// for nineteen shapes (or three) between two changes, so its rows are made once per change.
struct BoardCache {
    static constexpr int kSize = 4;
    struct Entry {
        uint64_t stamp = 0;
        rules::Board board;
        rules::FitTable table;
    };
    std::array<Entry, kSize> entries{};
    // next is the slot the next miss overwrites; last is the slot used most recently, which is
    // tried first.
    int next = 0, last = 0;

    // Only the stamp is compared, so a grid must get a new stamp whenever its cells change. The
    // reference points into a slot that later misses overwrite, so it should not be kept.
    const Entry& Of(const IntGrid& m) {
        const uint64_t stamp = m.Stamp();
        if (entries[static_cast<size_t>(last)].stamp == stamp) return entries[static_cast<size_t>(last)];
        for (int i = 0; i < kSize; ++i)
            if (entries[static_cast<size_t>(i)].stamp == stamp) return entries[static_cast<size_t>(last = i)];
        // The slots are replaced in turn, whatever their use: with next at 3, this entry goes to
        // slot 3 and the following miss to slot 0.
        last = next;
        Entry& e = entries[static_cast<size_t>(next)];
        next = (next + 1) % kSize;
        e.stamp = stamp;
        Convert(m, e.board);
        // Built from the board, so it must follow the conversion.
        e.table.Assign(e.board);
        return e;
    }
};

BoardCache& Cache() {
    // One cache per thread, so lookups need no lock.
    thread_local BoardCache cache;
    return cache;
}

bool CoreSized(const IntGrid& m) {
    return rules::Board::ValidSize(m.rows(), m.cols());
}

// Top-anchored {row, col} (the shape's top row) to and from the core's bottom-left corner.
std::optional<rules::Pos> Skip(int r, int c, int height) {
    // Only a pair with both values negative means that no position is left out.
    if (r < 0 && c < 0) return std::nullopt;
    // For a shape 3 high, top row 4 becomes bottom row 2, and TopAnchored turns 2 back into 4.
    return rules::Pos{r - (height - 1), c};
}
std::optional<std::array<int, 2>> TopAnchored(std::optional<rules::Pos> at, int height) {
    if (!at) return std::nullopt;
    return std::array<int, 2>{at->row + height - 1, at->col};
}

// Cell by cell, for a grid or a shape beyond the core's size.
std::optional<std::array<int, 2>> WhereByCells(const IntGrid& m, const IntGrid& n, int r, int c) {
    const int M = m.rows(), C = m.cols(), H = n.rows(), W = n.cols();
    if (H == 0 || W == 0) return std::nullopt;
    // Starts at the highest row and goes down, left to right within a row, so the first hit is the
    // topmost and then the leftmost position.
    for (int row = M - 1; row >= 0; --row) {
        for (int col = 0; col < C; ++col) {
            bool fits = true;
            for (int k = H - 1; k >= 0 && fits; --k) {
                // The shape's last row is its top one and lies on row. With H = 3 and row = 5, k =
                // 2, 1, 0 fall on grid rows 5, 4 and 3.
                const int gr = row - (H - 1 - k);
                // The bounds are tested before the grid is read, and for the shape's empty cells
                // too, so the whole rectangle must lie on the grid. Only a grid cell equal to 1
                // blocks.
                for (int l = 0; l < W && fits; ++l)
                    fits = gr >= 0 && col + l < C && !(n(k, l) != 0 && m(gr, col + l) == 1);
            }
            // The position given by r and c is passed over even if it fits, so a caller can ask
            // for a place other than that one.
            if (fits && !(row == r && col == c)) return std::array<int, 2>{row, col};
        }
    }
    return std::nullopt;
}

IntGrid CellsOf(const uint32_t* bits, int rows, int cols) {
    IntGrid out(rows, cols);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            out(row, col) = static_cast<int>((bits[row] >> col) & 1);
    return out;
}
}  // namespace

std::string_view MatrixTypeName(MatrixType type) {
    const int i = rules::ShapeIndex(static_cast<int64_t>(type));
    // An empty name means that the value is no shape; SetGenerateSequence relies on this.
    return i < 0 ? std::string_view() : rules::kShapes[static_cast<size_t>(i)].name;
}

std::optional<MatrixType> MatrixTypeFromName(std::string_view name) {
    for (const rules::Shape& s : rules::kShapes)
        if (name == s.name) return static_cast<MatrixType>(s.id);
    return std::nullopt;
}

std::optional<MatrixType> MatrixTypeFromValue(int64_t value) {
    if (!rules::IsShape(value)) return std::nullopt;
    return static_cast<MatrixType>(value);
}

ShapeBits::ShapeBits(const IntGrid& shape) : rows(shape.rows()), cols(shape.cols()) {
    wide = !rules::Board::ValidSize(rows, cols);
    if (wide) {
        // bitRows stays all zero for a wide shape, so wide must be tested before the rows are
        // used.
        wideCells = shape;
        return;
    }
    // Each cell that is not 0 counts as part of the shape, whereas on a grid only cells equal to 1
    // are occupied.
    for (int k = 0; k < rows; ++k)
        for (int l = 0; l < cols; ++l)
            if (shape(k, l) != 0) bitRows[static_cast<size_t>(k)] |= uint32_t{1} << l;
}

FitGrid::FitGrid(const IntGrid& m) {
    Assign(m);
}

void FitGrid::Assign(const IntGrid& m) {
    rows_ = m.rows();
    cols_ = m.cols();
    // In the wide case board_ and table_ keep what an earlier grid left in them, so they must not
    // be read while wide() is true.
    if (wide()) {
        wideCells_ = m;
        return;
    }
    // Frees the cells of an earlier wide grid, which are not needed once the bit rows are in use.
    if (!wideCells_.empty()) wideCells_ = IntGrid();
    Convert(m, board_);
    table_.Assign(board_);
}

// bits reads the member, not the parameter, which has already been moved from. This works because
// matrix is declared before bits and is therefore initialised first.
MatrixData::MatrixData(MatrixType id_, IntGrid matrix_) : id(id_), matrix(std::move(matrix_)), bits(matrix) {
    width = matrix.cols();
    height = matrix.rows();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (matrix(r, c) == 1) ++count;
}

namespace {
// The shared records' range, while the table exists: the fit check asks it for every shape.
const std::pair<MatrixType, MatrixData>* g_records = nullptr;
size_t g_recordCount = 0;

// Gives the index of the record whose chosen member lies at address p, or -1. A copy of a record
// lies outside the range and gets -1 even if its cells are equal; callers then take the general
// search.
template <class Member>
int IndexIn(const void* p, Member member) {
    // Compared as integers, because p may point to an unrelated object and ordering such pointers
    // is not defined. Without a table the range is empty and each address gives -1.
    const auto at = reinterpret_cast<uintptr_t>(p);
    const auto begin = reinterpret_cast<uintptr_t>(g_records);
    if (at < begin || at >= begin + g_recordCount * sizeof(*g_records)) return -1;
    const size_t i = (at - begin) / sizeof(*g_records);
    // An address can fall inside a record without being the member asked for, so the exact match
    // is needed.
    return member(g_records[i]) == p ? static_cast<int>(i) : -1;
}
}  // namespace

// In the core's table order (L5RB before L5RU), which every walk of the table keeps.
MatrixHelper::MatrixHelper() {
    for (const rules::Shape& s : rules::kShapes)
        matrixMap_.emplace_back(static_cast<MatrixType>(s.id),
                                MatrixData(static_cast<MatrixType>(s.id), CellsOf(s)));
    // Taken after the last insertion, because a growing vector moves its records. Nothing may be
    // added to the table later, or this range and the pointers handed out would dangle.
    g_records = matrixMap_.data();
    g_recordCount = matrixMap_.size();
}

const MatrixData* MatrixHelper::FindMatrix(int64_t value) const {
    // The core's index also serves for matrixMap_, since the constructor fills it in the same
    // order.
    const int i = rules::ShapeIndex(value);
    return i < 0 ? nullptr : &matrixMap_[static_cast<size_t>(i)].second;
}

const MatrixData& MatrixHelper::GetMatrix(MatrixType type) const {
    if (const MatrixData* d = FindMatrix(static_cast<int64_t>(type))) return *d;
    throw std::out_of_range("MatrixHelper: no shape " + std::to_string(static_cast<int>(type)));
}

MatrixHelper::~MatrixHelper() {
    // Clears the range only if it is still this table's; another helper may have set its own
    // since.
    if (g_records == matrixMap_.data()) {
        g_records = nullptr;
        g_recordCount = 0;
    }
}

// The records lie in one vector, in the core's order: an address inside it names its element.
int MatrixHelper::TableIndex(const MatrixData& d) const {
    return IndexIn(&d, [](const auto& e) -> const void* { return &e.second; });
}

int MatrixHelper::TableIndex(const IntGrid& n) const {
    return IndexIn(&n, [](const auto& e) -> const void* { return &e.second.matrix; });
}

bool MatrixHelper::CanPlace(const FitGrid& m, const MatrixData& d) {
    // The index is good only with the packed table, which a wide grid does not have, so such a
    // grid skips the lookup.
    const int index = m.wide() ? -1 : IndexIn(&d, [](const auto& e) -> const void* { return &e.second; });
    if (index >= 0) return rules::FindFitPacked(m.table(), index) >= 0;
    return CanPutInWhere(m, d.bits, -1, -1).has_value();
}

// The upper bounds are excluded: lr = 1 and rr = 4 copy rows 1, 2 and 3. Bounds in the wrong order
// give zero rows or columns. The caller must keep the rectangle inside m, since it is not checked
// here.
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

bool MatrixHelper::CanPutIn(const IntGrid& m, const IntGrid& n, int r, int c) {
    // The common question (is there room for a table shape) without building a position.
    if (CoreSized(m) && rules::Board::ValidSize(n.rows(), n.cols())) {
        const int index = IndexIn(&n, [](const auto& e) -> const void* { return &e.second.matrix; });
        if (index >= 0) {
            // The same conversion as in Skip, except that this search takes kNoSkip as the sign
            // for leaving nothing out.
            const rules::Pos skip = r < 0 && c < 0 ? rules::kNoSkip : rules::Pos{r - (n.rows() - 1), c};
            return rules::FindFitPacked(Cache().Of(m).table, index, skip) >= 0;
        }
    }
    return CanPutInWhere(m, n, r, c).has_value();
}

std::optional<std::array<int, 2>> MatrixHelper::CanPutInWhere(const IntGrid& m, const IntGrid& n, int r,
                                                              int c) {
    const int H = n.rows(), W = n.cols();
    // This test must come before the cache, whose conversion has room only for grids of the core's
    // size.
    if (!CoreSized(m) || !rules::Board::ValidSize(H, W)) return WhereByCells(m, n, r, c);
    const BoardCache::Entry& grid = Cache().Of(m);
    const int index = IndexIn(&n, [](const auto& e) -> const void* { return &e.second.matrix; });
    if (index >= 0) return TopAnchored(rules::FindFit(grid.table, index, Skip(r, c, H)), H);
    // A shape from outside the table has no index, so its bit rows are made anew for each call,
    // and the grid's bit rows are searched instead of its packed table.
    std::array<uint32_t, rules::kMaxSide> shape{};
    for (int k = 0; k < H; ++k)
        for (int l = 0; l < W; ++l)
            if (n(k, l) != 0) shape[static_cast<size_t>(k)] |= uint32_t{1} << l;
    return TopAnchored(rules::FindFit(grid.board.bits.data(), grid.board.rows, grid.board.cols, shape.data(),
                                      H, W, Skip(r, c, H)),
                       H);
}

std::optional<std::array<int, 2>> MatrixHelper::CanPutInWhere(const FitGrid& m, const ShapeBits& n, int r,
                                                              int c) {
    // An empty shape fits nowhere, the same answer WhereByCells gives.
    if (n.rows == 0 || n.cols == 0) return std::nullopt;
    if (m.wide() || n.wide) {
        // Rare enough to turn the narrow side back into cells.
        return WhereByCells(m.wide() ? m.cells() : CellsOf(m.board().bits.data(), m.rows(), m.cols()),
                            n.wide ? n.wideCells : CellsOf(n.bitRows.data(), n.rows, n.cols), r, c);
    }
    // Both sides already hold their bit rows, so this form needs neither the cache nor a
    // conversion.
    return TopAnchored(rules::FindFit(m.board().bits.data(), m.rows(), m.cols(), n.bitRows.data(), n.rows,
                                      n.cols, Skip(r, c, n.rows)),
                       n.rows);
}
