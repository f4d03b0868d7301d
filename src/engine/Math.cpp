/*
 * Converts colours to and from hex text, and builds, combines and inverts 2D affine matrices. No
 * state is shared between calls. TryParse and Inverse return false on failure and write out only
 * on success.
 */
#include "engine/Math.h"

#include <cstdio>

namespace engine {

namespace {
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
}  // namespace

bool Color::TryParse(std::string_view text, Color& out) {
    if (text.empty() || text[0] != '#') return false;
    text.remove_prefix(1);
    // The last two digits default to ff, so six-digit text comes out opaque. The short form
    // doubles each digit: "#f80" reads as ff, 88, 00.
    int v[8] = {0, 0, 0, 0, 0, 0, 15, 15};
    if (text.size() != 3 && text.size() != 6 && text.size() != 8) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        v[i] = HexDigit(text[i]);
        if (v[i] < 0) return false;
    }
    auto channel = [&](int hi, int lo) { return static_cast<float>(hi * 16 + lo) / 255.0f; };
    if (text.size() == 3) {
        out = Color(channel(v[0], v[0]), channel(v[1], v[1]), channel(v[2], v[2]), 1);
    } else {
        out = Color(channel(v[0], v[1]), channel(v[2], v[3]), channel(v[4], v[5]), channel(v[6], v[7]));
    }
    return true;
}

std::string Color::ToHex() const {
    // Out-of-range channels are clamped; 0.5 gives 127.5, which rounds to 128, or 80 in hex.
    auto byte = [](float f) {
        int i = static_cast<int>(std::lround(f * 255.0f));
        return i < 0 ? 0 : (i > 255 ? 255 : i);
    };
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(r), byte(g), byte(b), byte(a));
    return buf;
}

// Scales first, then rotates, then moves. A zero angle skips the trigonometry, and b and c keep
// their default 0.
Affine2D Affine2D::TRS(Vector2 t, float degrees, Vector2 s) {
    Affine2D m;
    if (degrees == 0.0f) {
        m.a = s.x;
        m.d = s.y;
    } else {
        float rad = degrees * kDeg2Rad;
        float cs = std::cos(rad), sn = std::sin(rad);
        m.a = cs * s.x;
        m.b = -sn * s.y;
        m.c = sn * s.x;
        m.d = cs * s.y;
    }
    m.tx = t.x;
    m.ty = t.y;
    return m;
}

// The product applies o first, then this transform.
Affine2D Affine2D::operator*(const Affine2D& o) const {
    Affine2D m;
    m.a = a * o.a + b * o.c;
    m.b = a * o.b + b * o.d;
    m.tx = a * o.tx + b * o.ty + tx;
    m.c = c * o.a + d * o.c;
    m.d = c * o.b + d * o.d;
    m.ty = c * o.tx + d * o.ty + ty;
    return m;
}

// out must be a different matrix, as its fields are written while a and tx are still being read. A
// scale of 2 with tx 10 inverts to 0.5 and -5.
bool Affine2D::Inverse(Affine2D& out) const {
    float det = Determinant();
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.b * ty);
    out.ty = -(out.c * tx + out.d * ty);
    return true;
}

}  // namespace engine
