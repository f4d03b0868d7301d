#pragma once
// The nineteen piece shapes as bit rows. Ids are the game's single-bit shape values (what a saved
// slot holds; 0 = no piece); the table keeps the game's order, L5RB before L5RU.
#include <array>
#include <cstdint>
#include <string_view>

namespace rules {

enum class ShapeId : int32_t {
    None = 0,
    R1 = 1,
    H2 = 2,
    V2 = 4,
    H3 = 8,
    V3 = 16,
    L3LU = 32,
    L3LB = 64,
    L3RU = 128,
    L3RB = 256,
    H4 = 512,
    V4 = 1024,
    R4 = 2048,
    H5 = 4096,
    V5 = 8192,
    L5LU = 16384,
    L5LB = 32768,
    L5RU = 65536,
    L5RB = 131072,
    R9 = 262144,
};

// A shape's cells: bit c of rows[k] is column c of shape row k, row 0 at the bottom.
struct Shape {
    ShapeId id;
    std::string_view name;
    int height, width, count;
    std::array<uint32_t, 5> rows;
};

inline constexpr int kShapeCount = 19;

// Bottom row first; bit 0 is the left column.
inline constexpr std::array<Shape, kShapeCount> kShapes = {{
    {ShapeId::R1, "R1", 1, 1, 1, {0b1}},
    {ShapeId::H2, "H2", 1, 2, 2, {0b11}},
    {ShapeId::V2, "V2", 2, 1, 2, {0b1, 0b1}},
    {ShapeId::H3, "H3", 1, 3, 3, {0b111}},
    {ShapeId::V3, "V3", 3, 1, 3, {0b1, 0b1, 0b1}},
    {ShapeId::L3LU, "L3LU", 2, 2, 3, {0b11, 0b10}},
    {ShapeId::L3LB, "L3LB", 2, 2, 3, {0b10, 0b11}},
    {ShapeId::L3RU, "L3RU", 2, 2, 3, {0b11, 0b01}},
    {ShapeId::L3RB, "L3RB", 2, 2, 3, {0b01, 0b11}},
    {ShapeId::H4, "H4", 1, 4, 4, {0b1111}},
    {ShapeId::V4, "V4", 4, 1, 4, {0b1, 0b1, 0b1, 0b1}},
    {ShapeId::R4, "R4", 2, 2, 4, {0b11, 0b11}},
    {ShapeId::H5, "H5", 1, 5, 5, {0b11111}},
    {ShapeId::V5, "V5", 5, 1, 5, {0b1, 0b1, 0b1, 0b1, 0b1}},
    {ShapeId::L5LU, "L5LU", 3, 3, 5, {0b100, 0b100, 0b111}},
    {ShapeId::L5LB, "L5LB", 3, 3, 5, {0b111, 0b100, 0b100}},
    {ShapeId::L5RB, "L5RB", 3, 3, 5, {0b001, 0b001, 0b111}},
    {ShapeId::L5RU, "L5RU", 3, 3, 5, {0b111, 0b001, 0b001}},
    {ShapeId::R9, "R9", 3, 3, 9, {0b111, 0b111, 0b111}},
}};

// The table index of a shape value, -1 for a value that is no shape.
constexpr int ShapeIndex(int64_t value) {
    for (int i = 0; i < kShapeCount; ++i)
        if (static_cast<int64_t>(kShapes[static_cast<size_t>(i)].id) == value) return i;
    return -1;
}
constexpr int ShapeIndex(ShapeId id) {
    return ShapeIndex(static_cast<int64_t>(id));
}
// The shape of a value; a value that is no shape is a programming error (checked by the callers).
constexpr const Shape& ShapeOf(ShapeId id) {
    return kShapes[static_cast<size_t>(ShapeIndex(id))];
}
constexpr bool IsShape(int64_t value) {
    return ShapeIndex(value) >= 0;
}

}  // namespace rules
