/*
 * Gives each shape a fixed tile colour by way of an index into an eight-entry palette. Turned
 * forms of one shape share an entry, so H3 and V3 look alike.
 */
#include "gameplay/PieceColors.h"

#include <array>

namespace {
// Bright, clearly distinct tiles that read well on the dark board.
constexpr std::array<engine::Color, 8> kPalette = {{
    {0.99f, 0.36f, 0.40f, 1},  // coral
    {1.00f, 0.66f, 0.20f, 1},  // orange
    {1.00f, 0.85f, 0.24f, 1},  // yellow
    {0.40f, 0.85f, 0.42f, 1},  // green
    {0.22f, 0.80f, 0.86f, 1},  // cyan
    {0.32f, 0.56f, 0.98f, 1},  // blue
    {0.66f, 0.45f, 0.96f, 1},  // violet
    {0.96f, 0.46f, 0.78f, 1},  // pink
}};

// Results must stay within 0 to 7, because ForShape indexes the palette without a check. R9 shares
// green with H2 and V2.
int ShapeIndex(MatrixType type) {
    switch (type) {
        case MatrixType::R1:
            return 2;
        case MatrixType::H2:
        case MatrixType::V2:
            return 3;
        case MatrixType::H3:
        case MatrixType::V3:
            return 4;
        case MatrixType::L3LU:
        case MatrixType::L3LB:
        case MatrixType::L3RU:
        case MatrixType::L3RB:
            return 7;
        case MatrixType::H4:
        case MatrixType::V4:
            return 5;
        case MatrixType::R4:
            return 1;
        case MatrixType::H5:
        case MatrixType::V5:
            return 0;
        case MatrixType::L5LU:
        case MatrixType::L5LB:
        case MatrixType::L5RU:
        case MatrixType::L5RB:
            return 6;
        case MatrixType::R9:
            return 3;
    }
    // Reached by values outside the enum, such as a 0 cast to MatrixType; they get the same blue
    // as Unknown.
    return 5;
}
}  // namespace

engine::Color PieceColors::ForShape(MatrixType type) {
    return kPalette[static_cast<size_t>(ShapeIndex(type))];
}

// Also the colour of H4 and V4, so blue alone doesn't mark a cell as restored.
engine::Color PieceColors::Unknown() {
    return kPalette[5];
}
