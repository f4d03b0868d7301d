/*
 * Defines small structs for points, colours, transforms and rectangles that are copied freely and
 * own nothing. Their operators return new values and leave the operands unchanged. Equality, where
 * defined, compares fields exactly, so computed results that differ by rounding are unequal.
 * Affine2D carries Vector2 points from one space to another, and Inverse gives the way back.
 */
#pragma once
// Small value types of the 2D engine: vectors, colours and the 2D affine matrix.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Zero is not checked for: with IEEE floats the result is infinite or NaN.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    // t is not clamped: from 0 to 10, t = 1.5 gives 15.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // z keeps its default 0, so a Vector2 can be passed where a Vector3 is taken.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y) {}  // NOLINT: implicit as in the engines we mirror
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr Vector2 xy() const { return {x, y}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // "#rgb", "#rrggbb" or "#rrggbbaa"; false for anything else.
    static bool TryParse(std::string_view text, Color& out);
    // Gives eight lowercase digits, alpha included, which TryParse reads back; each channel is
    // rounded to one of 256 steps.
    std::string ToHex() const;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// Row-major 2D affine transform: | a b tx |
//                                | c d ty |
struct Affine2D {
    // The defaults form the identity. Fields are declared row by row, so brace initialisation
    // takes a, b, tx, c, d, ty.
    float a = 1, b = 0, tx = 0;
    float c = 0, d = 1, ty = 0;

    static Affine2D TRS(Vector2 t, float degrees, Vector2 s);
    Affine2D operator*(const Affine2D& o) const;
    Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // Leaves out the translation, for directions and offsets: with tx = 10 a zero vector stays
    // zero, while Apply moves it to x = 10.
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
    // False when the transform is singular (a zero scale); out is then left alone.
    bool Inverse(Affine2D& out) const;
    // Signed area factor: a scale of (2, 3) gives 6, and a mirroring transform gives a negative
    // value.
    float Determinant() const { return a * d - b * c; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // (x, y) is the lower-left corner
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // All four edges count as inside, so rectangles that share an edge both contain its points.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;

}  // namespace engine
