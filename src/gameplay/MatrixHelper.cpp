#include "gameplay/MatrixHelper.h"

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

int BitIndex(int64_t value) {
    if (value <= 0 || value > (1 << 18) || (value & (value - 1)) != 0) return -1;
    int i = 0;
    while ((int64_t{1} << i) != value)
        ++i;
    return i;
}
}  // namespace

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

std::optional<MatrixType> MatrixTypeFromValue(int64_t value) {
    if (BitIndex(value) < 0) return std::nullopt;
    return static_cast<MatrixType>(value);
}

MatrixData::MatrixData(MatrixType id_, IntGrid matrix_) : id(id_), matrix(std::move(matrix_)) {
    width = matrix.cols();
    height = matrix.rows();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (matrix(r, c) == 1) ++count;
}

MatrixHelper::MatrixHelper() {
    for (auto& s : Shapes())
        matrixMap_.emplace_back(s.id, MatrixData(s.id, s.cells));
}

const MatrixData* MatrixHelper::FindMatrix(int64_t value) const {
    for (auto& [id, data] : matrixMap_)
        if (static_cast<int64_t>(id) == value) return &data;
    return nullptr;
}

const MatrixData& MatrixHelper::GetMatrix(MatrixType type) const {
    if (const MatrixData* d = FindMatrix(static_cast<int64_t>(type))) return *d;
    throw std::out_of_range("MatrixHelper: no shape " + std::to_string(static_cast<int>(type)));
}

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
    const int M = m.rows(), C = m.cols(), H = n.rows(), W = n.cols();
    if (H == 0 || W == 0) return std::nullopt;
    if (C <= 64 && W <= 64) {
        // Bit rows: a candidate fits when no shape row overlaps the grid row it lands on.
        uint64_t gridRows[128];
        std::vector<uint64_t> big;
        uint64_t* g = M <= 128 ? gridRows : (big.resize(static_cast<size_t>(M)), big.data());
        for (int row = 0; row < M; ++row) {
            uint64_t bits = 0;
            for (int col = 0; col < C; ++col)
                if (m(row, col) == 1) bits |= uint64_t{1} << col;
            g[row] = bits;
        }
        uint64_t shapeRows[64];
        std::vector<uint64_t> bigShape;
        uint64_t* s = H <= 64 ? shapeRows : (bigShape.resize(static_cast<size_t>(H)), bigShape.data());
        for (int k = 0; k < H; ++k) {
            uint64_t bits = 0;
            for (int l = 0; l < W; ++l)
                if (n(k, l) != 0) bits |= uint64_t{1} << l;
            s[k] = bits;
        }
        for (int row = M - 1; row >= H - 1; --row) {
            for (int col = 0; col + W <= C; ++col) {
                bool fits = true;
                for (int k = H - 1; k >= 0 && fits; --k)
                    fits = (g[row - (H - 1 - k)] & (s[k] << col)) == 0;
                if (fits && !(row == r && col == c)) return std::array<int, 2>{row, col};
            }
        }
        return std::nullopt;
    }
    for (int row = M - 1; row >= 0; --row) {
        for (int col = 0; col < C; ++col) {
            bool fits = true;
            for (int k = H - 1; k >= 0 && fits; --k) {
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
            if (fits && !(row == r && col == c)) return std::array<int, 2>{row, col};
        }
    }
    return std::nullopt;
}
