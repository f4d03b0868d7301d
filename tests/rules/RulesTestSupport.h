#pragma once
// Boards drawn as text for the rules' tests: one string per row, top row first, 'X' = occupied.
#include <string>
#include <vector>

#include "rules/Board.h"

namespace rulestest {

inline rules::Board Drawn(const std::vector<std::string>& topFirst) {
    const int rows = static_cast<int>(topFirst.size());
    const int cols = rows ? static_cast<int>(topFirst[0].size()) : 0;
    rules::Board b = rules::Board::Empty(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c)
            b.Set(rows - 1 - i, c, topFirst[static_cast<size_t>(i)][static_cast<size_t>(c)] == 'X');
    return b;
}

// A board of the size with every cell occupied but the listed {row, col} ones.
inline rules::Board FullBut(int rows, int cols, const std::vector<std::pair<int, int>>& holes) {
    rules::Board b = rules::Board::Empty(rows, cols);
    for (int r = 0; r < rows; ++r)
        b.bits[static_cast<size_t>(r)] = b.FullRow();
    for (auto [r, c] : holes)
        b.Set(r, c, false);
    return b;
}

}  // namespace rulestest
