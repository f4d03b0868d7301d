#pragma once
// An integer matrix indexed (row, col), row-major in memory; row 0 is the bottom row.
#include <atomic>
#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class IntGrid {
  public:
    IntGrid() = default;
    IntGrid(int rows, int cols, int fill = 0) : rows_(rows < 0 ? 0 : rows), cols_(cols < 0 ? 0 : cols) {
        cells_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), fill);
    }
    IntGrid(const IntGrid&) = default;
    IntGrid& operator=(const IntGrid&) = default;
    // What is moved out leaves the source empty, and so with contents of its own.
    IntGrid(IntGrid&& o) noexcept
        : rows_(o.rows_), cols_(o.cols_), cells_(std::move(o.cells_)), stamp_(std::exchange(o.stamp_, 0)) {
        o.rows_ = o.cols_ = 0;
        o.cells_.clear();
    }
    IntGrid& operator=(IntGrid&& o) noexcept {
        if (this != &o) {
            rows_ = std::exchange(o.rows_, 0);
            cols_ = std::exchange(o.cols_, 0);
            cells_ = std::move(o.cells_);
            o.cells_.clear();
            stamp_ = std::exchange(o.stamp_, 0);
        }
        return *this;
    }
    // Rows listed bottom first: {{row 0}, {row 1}, ...}.
    IntGrid(std::initializer_list<std::initializer_list<int>> rowsBottomFirst) {
        rows_ = static_cast<int>(rowsBottomFirst.size());
        cols_ = rows_ ? static_cast<int>(rowsBottomFirst.begin()->size()) : 0;
        cells_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), 0);
        int r = 0;
        for (auto& row : rowsBottomFirst) {
            int c = 0;
            for (int v : row) {
                if (c < cols_) at(r, c) = v;
                ++c;
            }
            ++r;
        }
    }

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool empty() const { return cells_.empty(); }
    bool Contains(int r, int c) const { return r >= 0 && c >= 0 && r < rows_ && c < cols_; }

    int& at(int r, int c) {
        assert(Contains(r, c));
        stamp_ = 0;
        return cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c)];
    }
    int at(int r, int c) const {
        assert(Contains(r, c));
        return cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c)];
    }
    int& operator()(int r, int c) { return at(r, c); }
    int operator()(int r, int c) const { return at(r, c); }

    void Fill(int v) {
        stamp_ = 0;
        cells_.assign(cells_.size(), v);
    }
    bool operator==(const IntGrid& o) const {
        return rows_ == o.rows_ && cols_ == o.cols_ && cells_ == o.cells_;
    }

    // A name for the current contents, so that what is derived from them can be kept: equal stamps
    // mean equal contents (a copy shares its source's). Writable access gives the grid a new one.
    uint64_t Stamp() const {
        if (stamp_ == 0) stamp_ = NextStamp();
        return stamp_;
    }

    // As nested rows (outer index = row, 0 = bottom), the form the saved record uses.
    std::vector<std::vector<int>> ToRows() const {
        std::vector<std::vector<int>> out(static_cast<size_t>(rows_));
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c)
                out[static_cast<size_t>(r)].push_back(at(r, c));
        return out;
    }
    // False when the rows are ragged.
    static bool FromRows(const std::vector<std::vector<int>>& rowsIn, IntGrid& out) {
        int rows = static_cast<int>(rowsIn.size());
        int cols = rows ? static_cast<int>(rowsIn[0].size()) : 0;
        for (auto& r : rowsIn)
            if (static_cast<int>(r.size()) != cols) return false;
        out = IntGrid(rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                out.at(r, c) = rowsIn[static_cast<size_t>(r)][static_cast<size_t>(c)];
        return true;
    }

  private:
    static uint64_t NextStamp() {
        static std::atomic<uint64_t> next{0};
        return next.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    int rows_ = 0;
    int cols_ = 0;
    std::vector<int> cells_;
    mutable uint64_t stamp_ = 0;  // 0 = none given yet
};
