#pragma once
// The nineteen piece shapes. Values are single bits so that sets of shapes can be masks; the value is
// what the saved record stores for a piece in a slot, and 0 means "no piece".
#include <cstdint>
#include <optional>
#include <string_view>

enum class MatrixType : int32_t {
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

// The shape's name ("L3LU"), or "" for a value that is no shape.
std::string_view MatrixTypeName(MatrixType type);
// A shape from its name or its numeric value; none for anything else.
std::optional<MatrixType> MatrixTypeFromName(std::string_view name);
std::optional<MatrixType> MatrixTypeFromValue(int64_t value);
