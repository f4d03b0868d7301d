/*
 * Turns draw commands into triangles in pixel space, with smooth edges made of thin strips that
 * fade to transparent. A shape starts as a convex polygon in design space, is clipped to the
 * regions its fill amount leaves visible, and is cut again into slabs where its colour bends.
 * EmitConvex then maps each piece to pixels and appends it to the mesh. Each polygon point carries
 * a flag for the edge that leaves it: soft edges are real borders and get a fading rim, hard ones
 * are inner cuts where neighbouring pieces must meet exactly. Outlines of whole shapes go through
 * EmitRing instead.
 */
#include "engine/sdl/Tessellator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr float kFeather = 0.5f;     // half the rim: the rim straddles the exact edge
constexpr float kMiterLimit = 2.0f;  // pixels; sharp tips are shortened instead of spiking

// The tile shade: (height, amount) with negative amounts darkening and positive ones lightening.
// A darker foot, a flat middle and a lighter top band read as a polished tile.
constexpr std::array<std::array<float, 2>, 6> kShade{{
    {0.00f, -0.24f},
    {0.10f, -0.14f},
    {0.20f, 0.00f},
    {0.72f, 0.00f},
    {0.84f, 0.10f},
    {1.00f, 0.17f},
}};

// How EmitConvex picks a vertex colour. A sprite command is Textured even if it has a gradient,
// and a gradient goes before the tile shade.
enum class Paint { Flat, Shaded, Textured, Gradient };

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}
float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

// Rounds and then clamps, so 0.5 becomes 128 and an overbright 1.2 becomes 255 instead of wrapping
// round.
uint8_t Byte(float f) {
    return static_cast<uint8_t>(std::clamp(std::lround(f * 255.0f), 0L, 255L));
}

// The colour of a gradient at s, between the stops that enclose it.
Color GradientAt(const DrawCommand& cmd, float s) {
    // There must be at least one stop, and the search relies on their positions rising.
    const auto& stops = cmd.gradient;
    if (s <= stops.front().at) return stops.front().color;
    for (size_t k = 1; k < stops.size(); ++k) {
        if (s > stops[k].at) continue;
        const float span = stops[k].at - stops[k - 1].at;
        // With stops at 0.2 and 0.6, s = 0.3 gives t = 0.25, a quarter of the way to the second
        // colour.
        const float t = span > 0 ? (s - stops[k - 1].at) / span : 1;
        const Color& a = stops[k - 1].color;
        const Color& b = stops[k].color;
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    return stops.back().color;
}

MeshVertex MakeVertex(Vector2 p, Color c, float alphaScale = 1) {
    MeshVertex v;
    v.x = p.x;
    v.y = p.y;
    v.r = Byte(c.r);
    v.g = Byte(c.g);
    v.b = Byte(c.b);
    v.a = Byte(c.a * alphaScale);
    return v;
}

// The shoelace sum. Its sign tells the winding, which the mapping to pixels can reverse; callers
// use it to find which side of an edge is outside.
float SignedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += Cross(p[i], p[(i + 1) % p.size()]);
    return a / 2;
}

// Outward unit normals of a closed contour's edges. A zero-length edge borrows its predecessor's,
// so that repeated points (a corner of radius zero) do not break the offsets.
std::vector<Vector2> OutwardNormals(const std::vector<Vector2>& p, float orientation) {
    const size_t n = p.size();
    std::vector<Vector2> normals(n);
    std::vector<bool> valid(n, false);
    for (size_t i = 0; i < n; ++i) {
        Vector2 e = p[(i + 1) % n] - p[i];
        float len = e.Length();
        if (len > 1e-6f) {
            // For an anticlockwise contour with y up, orientation is 1 and a bottom edge running
            // along (1, 0) gets the normal (0, -1).
            normals[i] = Vector2{e.y, -e.x} * (orientation / len);
            valid[i] = true;
        }
    }
    size_t firstValid = n;
    for (size_t i = 0; i < n; ++i)
        if (valid[i]) {
            firstValid = i;
            break;
        }
    // All points coincide, so no edge has a direction. Callers must check for the empty result
    // before indexing it.
    if (firstValid == n) return {};
    // Starting just after a valid edge and going once round means the predecessor is already
    // filled in, even across a run of several zero-length edges.
    for (size_t k = 1; k <= n; ++k) {
        size_t i = (firstValid + k) % n;
        if (!valid[i]) normals[i] = normals[(i + n - 1) % n];
    }
    return normals;
}

// The displacement of a corner whose two edges move outward by d1 and d2.
Vector2 CornerOffset(Vector2 n1, float d1, Vector2 n2, float d2) {
    // Solves n1 . delta = d1 and n2 . delta = d2 together. For normals (1, 0) and (0, 1), both
    // moving 0.5, det is 1 and the corner moves by (0.5, 0.5).
    float det = n1.x * n2.y - n1.y * n2.x;
    Vector2 delta;
    // Parallel edges would make the division blow up. One normal is enough then; the second edge's
    // is used unless that edge stays put.
    if (std::fabs(det) < 1e-3f) {
        delta = d2 != 0 ? n2 * d2 : n1 * d1;  // (nearly) one straight line
    } else {
        delta = {(d1 * n2.y - n1.y * d2) / det, (n1.x * d2 - d1 * n2.x) / det};
    }
    float len = delta.Length();
    // With both distances at 0.5 this cap takes hold for corners sharper than about 29 degrees.
    if (len > kMiterLimit) delta = delta * (kMiterLimit / len);
    return delta;
}

// Moves the contour outward by d, or inward when d is negative. normals[i] belongs to the edge
// from point i to i + 1, so the corner at i lies between normals i - 1 and i.
std::vector<Vector2> OffsetContour(const std::vector<Vector2>& p, const std::vector<Vector2>& normals,
                                   float d) {
    const size_t n = p.size();
    std::vector<Vector2> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = p[i] + CornerOffset(normals[(i + n - 1) % n], d, normals[i], d);
    return out;
}

// Joins two closed contours of n vertices each, starting at indices a and b, with two triangles
// per edge. Both must list matching points in the same order.
void Strip(Mesh& out, int a, int b, int n) {
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        out.indices.insert(out.indices.end(), {a + i, a + j, b + j, a + i, b + j, b + i});
    }
}

}  // namespace

Color Tessellator::ShadeAt(Color base, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float amount = kShade.back()[1];
    for (size_t i = 1; i < kShade.size(); ++i) {
        if (t <= kShade[i][0]) {
            float t0 = kShade[i - 1][0], t1 = kShade[i][0];
            // At t = 0.05, halfway between the first two entries, k is 0.5 and the amount -0.19, a
            // 19 percent blend towards black.
            float k = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
            amount = kShade[i - 1][1] + (kShade[i][1] - kShade[i - 1][1]) * k;
            break;
        }
    }
    Color towards = amount < 0 ? Color::black() : Color::white();
    Color c = Color::Lerp(base, towards.WithAlpha(base.a), std::fabs(amount));
    c.a = base.a;
    return c;
}

int Tessellator::CornerSegments(float radiusPixels) {
    if (radiusPixels <= 0.5f) return 0;
    // The count grows with the square root of the radius, which holds the gap between chord and
    // true arc to about 0.08 pixel until the cap. A radius of 9 pixels gives 6 segments, and 100
    // or more gives 20.
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(radiusPixels) * 2.0f)), 2, 20);
}

// Lists the points anticlockwise (y up) from the lower left corner. With segs above zero there are
// 4 * (segs + 1) of them whatever the radius: a radius of zero just repeats the corner points.
// AddShape needs this to pair an outline's outer and inner contours point by point.
Polygon Tessellator::RoundedRect(const Rect& r, float radius, int segs) {
    Polygon poly;
    if (segs <= 0) {
        poly = {
            {{r.x, r.y}}, {{r.x + r.width, r.y}}, {{r.x + r.width, r.y + r.height}}, {{r.x, r.y + r.height}}};
        return poly;
    }
    radius = std::max(radius, 0.0f);
    const Vector2 centres[4] = {{r.x + radius, r.y + radius},
                                {r.x + r.width - radius, r.y + radius},
                                {r.x + r.width - radius, r.y + r.height - radius},
                                {r.x + radius, r.y + r.height - radius}};
    poly.reserve(static_cast<size_t>(4 * (segs + 1)));
    for (int corner = 0; corner < 4; ++corner) {
        const float start = (180.0f + 90.0f * static_cast<float>(corner)) * kDeg2Rad;
        for (int k = 0; k <= segs; ++k) {
            float a = start + (90.0f * kDeg2Rad) * static_cast<float>(k) / static_cast<float>(segs);
            poly.push_back({centres[corner] + Vector2{std::cos(a), std::sin(a)} * radius});
        }
    }
    return poly;
}

// Keeps the part of a convex polygon where n . p <= c, walking its edges and adding a point
// wherever one crosses the line.
Polygon Tessellator::Clip(const Polygon& in, const HalfPlane& h) {
    Polygon out;
    const size_t n = in.size();
    if (n == 0) return out;
    out.reserve(n + 2);
    for (size_t i = 0; i < n; ++i) {
        const PolyPoint& a = in[i];
        const PolyPoint& b = in[(i + 1) % n];
        float da = Dot(h.n, a.p) - h.c, db = Dot(h.n, b.p) - h.c;
        bool aIn = da <= 0, bIn = db <= 0;
        if (aIn) out.push_back(a);
        if (aIn != bIn) {
            // One end is inside and the other outside, so da - db cannot be zero. Distances of -1
            // and 3 put the cut a quarter of the way from a to b.
            Vector2 cut = a.p + (b.p - a.p) * (da / (da - db));
            // Leaving: the edge from the cut runs along the clip line. Entering: along a -> b.
            out.push_back({cut, aIn ? h.soft : a.soft});
        }
    }
    // One or two points left over enclose no area; clearing them lets callers test for empty
    // alone.
    if (out.size() < 3) out.clear();
    return out;
}

// A region is the overlap of its half planes, so one with none leaves the polygon whole.
Polygon Tessellator::Clip(Polygon poly, const ConvexRegion& region) {
    for (const HalfPlane& h : region) {
        if (poly.empty()) break;
        poly = Clip(poly, h);
    }
    return poly;
}

std::vector<ConvexRegion> Tessellator::FillRegions(const Rect& r, FillMethod method, float amount, int origin,
                                                   bool clockwise) {
    // An empty region stands for the whole rectangle, while an empty list means nothing is to be
    // drawn. With FillMethod::None the amount is ignored, even at 0.
    if (method == FillMethod::None || amount >= 1) return {ConvexRegion{}};
    // Written as a negation so that a NaN amount also draws nothing.
    if (!(amount > 0)) return {};
    switch (method) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the far side. For x = 10, width 100 and amount 0.25 it keeps x
            // >= 85, written as -x <= -85; the other origins keep x <= 35.
            if (origin == 1) return {{{{-1, 0}, -(r.x + r.width * (1 - amount)), true}}};
            return {{{{1, 0}, r.x + r.width * amount, true}}};
        case FillMethod::Vertical:
            if (origin == 1) return {{{{0, -1}, -(r.y + r.height * (1 - amount)), true}}};
            return {{{{0, 1}, r.y + r.height * amount, true}}};
        case FillMethod::Radial360: {
            // Angles are taken in the rectangle's own proportions, so a quarter fills a quadrant.
            const Vector2 c = r.center();
            const float hw = r.width / 2, hh = r.height / 2;
            // Origins 0 to 3 start at the bottom, right, top and left. The double modulo brings
            // negative values into range, so -1 counts as 3.
            const float start = 90.0f * static_cast<float>(((origin % 4) + 4) % 4) - 90.0f;
            const float sweep = 360.0f * amount * (clockwise ? -1.0f : 1.0f);
            // Two half planes can only bound a wedge narrower than a half turn, hence pieces of at
            // most about 90 degrees. An amount of 0.3 is 108 degrees and makes two pieces of 54;
            // the small subtraction stops rounding from splitting an exact quarter in two.
            const int pieces = std::max(1, static_cast<int>(std::ceil(360.0f * amount / 90.0f - 1e-4f)));
            auto direction = [&](float deg) {
                return Vector2{std::cos(deg * kDeg2Rad) * hw, std::sin(deg * kDeg2Rad) * hh};
            };
            std::vector<ConvexRegion> regions;
            for (int i = 0; i < pieces; ++i) {
                float a0 = start + sweep * static_cast<float>(i) / static_cast<float>(pieces);
                float a1 = start + sweep * static_cast<float>(i + 1) / static_cast<float>(pieces);
                // Only the sweep's first and last lines are borders; the lines between pieces are cuts.
                bool soft0 = i == 0, soft1 = i == pieces - 1;
                float lo = a0, hi = a1;
                bool softLo = soft0, softHi = soft1;
                // A clockwise sweep runs through falling angles. The normals below expect lo
                // first, and each soft flag must travel with its own line.
                if (lo > hi) {
                    std::swap(lo, hi);
                    std::swap(softLo, softHi);
                }
                Vector2 dLo = direction(lo), dHi = direction(hi);
                // Each direction is turned a quarter away from the wedge, so both normals point
                // out of it. They are not of unit length, which Clip tolerates because it uses
                // just the sign and ratio of its distances.
                Vector2 nLo{dLo.y, -dLo.x}, nHi{-dHi.y, dHi.x};
                regions.push_back({{nLo, Dot(nLo, c), softLo}, {nHi, Dot(nHi, c), softHi}});
            }
            return regions;
        }
        case FillMethod::None:
            break;
    }
    return {ConvexRegion{}};
}

float Tessellator::PixelScale() const {
    // The square root of the area scale: a mapping that doubles both axes has determinant 4 and
    // gives 2.
    return std::sqrt(std::fabs(toPixel_.Determinant()));
}

// Maps a convex polygon to pixels and appends it as a triangle fan plus, along soft edges, a rim
// fading outwards. The fan is right for convex input only, which is why partial fills arrive
// already cut into convex pieces.
void Tessellator::EmitConvex(const Polygon& poly, const DrawCommand& cmd, bool shaded, Color color,
                             Mesh& out) const {
    const Paint paint = cmd.kind == DrawCommand::Kind::Sprite ? Paint::Textured
                        : !cmd.gradient.empty()               ? Paint::Gradient
                        : shaded                              ? Paint::Shaded
                                                              : Paint::Flat;
    // Into pixels, dropping points that coincide with their successor (their edge has no length).
    std::vector<Vector2> p, local;
    std::vector<bool> soft;
    p.reserve(poly.size());
    for (const PolyPoint& q : poly) {
        Vector2 px = toPixel_.Apply(q.p);
        if (!p.empty() && (px - p.back()).Length() < 1e-3f) {
            p.back() = px;
            local.back() = q.p;
            soft.back() = q.soft;
            continue;
        }
        p.push_back(px);
        local.push_back(q.p);
        soft.push_back(q.soft && antialias_ && paint != Paint::Textured);
    }
    // The loop above compares each point with the one before it, so the closing pair, last and
    // first, still has to be checked.
    while (p.size() > 1 && (p.front() - p.back()).Length() < 1e-3f) {
        p.pop_back();
        local.pop_back();
        soft.pop_back();
    }
    const int n = static_cast<int>(p.size());
    if (n < 3) return;
    const float area = SignedArea(p);
    if (std::fabs(area) < 1e-4f) return;

    const Rect& r = cmd.rect;
    // Colours come from the design-space point before any feathering, so the inner and outer rim
    // vertices of a corner share one colour and differ in alpha alone.
    auto colorOf = [&](int i) -> Color {
        Vector2 q = local[static_cast<size_t>(i)];
        if (paint == Paint::Shaded) return ShadeAt(color, (q.y - r.y) / r.height);
        if (paint == Paint::Gradient) return GradientAt(cmd, Dot(cmd.gradientAxis, q) + cmd.gradientOffset);
        return color;
    };
    auto vertex = [&](int i, Vector2 at, float alphaScale) {
        MeshVertex v = MakeVertex(at, colorOf(i), alphaScale);
        if (paint == Paint::Textured) {
            Vector2 q = local[static_cast<size_t>(i)];
            v.u = (q.x - r.x) / r.width;
            // Design y grows upwards but picture rows grow downwards, so the top of the rectangle
            // gets v = 0.
            v.v = 1 - (q.y - r.y) / r.height;
        }
        return v;
    };

    const bool anySoft = std::find(soft.begin(), soft.end(), true) != soft.end();
    const size_t count = p.size();
    std::vector<Vector2> inner = p, outer;
    if (anySoft) {
        std::vector<Vector2> normals = OutwardNormals(p, area > 0 ? 1.0f : -1.0f);
        if (normals.empty()) return;
        outer.resize(count);
        for (size_t i = 0; i < count; ++i) {
            size_t prev = (i + count - 1) % count;
            // Hard edges move by zero, so pieces on either side of a cut share the same line,
            // without a gap or a doubled rim.
            float dPrev = soft[prev] ? kFeather : 0, dCur = soft[i] ? kFeather : 0;
            inner[i] = p[i] + CornerOffset(normals[prev], -dPrev, normals[i], -dCur);
            outer[i] = p[i] + CornerOffset(normals[prev], dPrev, normals[i], dCur);
        }
        // Thinner than the rim: the inset turns inside out. Draw it plain instead.
        float innerArea = SignedArea(inner);
        // A 10 x 0.8 pixel piece insets to 9 x -0.2 and its area changes sign. At 0.8 x 0.8 both
        // sides flip and the area is positive again, 0.04, which the second test catches.
        if (innerArea * area <= 0 || std::fabs(innerArea) < 0.25f) {
            inner = p;
            outer.clear();
        }
    }

    // Indices are absolute within the mesh, so everything appended here is offset by the vertices
    // already in it.
    const int base = static_cast<int>(out.vertices.size());
    for (int i = 0; i < n; ++i)
        out.vertices.push_back(vertex(i, inner[static_cast<size_t>(i)], 1));
    // The inner vertices are added even when bodies are off, because the rim's triangles refer to
    // them.
    if (bodies_) {
        for (int i = 1; i + 1 < n; ++i)
            out.indices.insert(out.indices.end(), {base, base + i, base + i + 1});
    }
    if (outer.empty()) return;
    // Outer vertex i lands at base + n + i, directly paired with inner vertex i.
    for (int i = 0; i < n; ++i)
        out.vertices.push_back(vertex(i, outer[static_cast<size_t>(i)], 0));
    for (int i = 0; i < n; ++i) {
        if (!soft[static_cast<size_t>(i)]) continue;
        int j = (i + 1) % n;
        out.indices.insert(out.indices.end(),
                           {base + i, base + j, base + n + j, base + i, base + n + j, base + n + i});
    }
}

// Draws the band between two contours of equal length whose points correspond by index; a mismatch
// draws nothing.
void Tessellator::EmitRing(const Polygon& outerPoly, const Polygon& innerPoly, Color color, Mesh& out) const {
    const size_t n = outerPoly.size();
    if (n < 3 || innerPoly.size() != n) return;
    std::vector<Vector2> o(n), in(n);
    for (size_t i = 0; i < n; ++i) {
        o[i] = toPixel_.Apply(outerPoly[i].p);
        in[i] = toPixel_.Apply(innerPoly[i].p);
    }
    const float area = SignedArea(o);
    if (std::fabs(area) < 1e-4f) return;
    const int base = static_cast<int>(out.vertices.size());
    const int count = static_cast<int>(n);
    if (!antialias_) {
        for (auto& q : o)
            out.vertices.push_back(MakeVertex(q, color));
        for (auto& q : in)
            out.vertices.push_back(MakeVertex(q, color));
        Strip(out, base, base + count, count);
        return;
    }
    const float orientation = area > 0 ? 1.0f : -1.0f;
    std::vector<Vector2> on = OutwardNormals(o, orientation), inn = OutwardNormals(in, orientation);
    if (on.empty()) return;
    // An inner contour shrunk to a single point has no normals of its own, so the outer ones stand
    // in.
    if (inn.empty()) inn = on;
    // The stroke's own width bounds its inner feathers, so a hairline keeps a solid core.
    float width = 0;
    for (size_t i = 0; i < n; ++i)
        width = std::max(width, (o[i] - in[i]).Length());
    // A widest gap of 0.6 pixels gives 0.3, and a gap of 1 or more gives the full 0.5.
    const float f = std::min(kFeather, width / 2);
    // From outside to inside: clear, solid, solid, clear. The inner contour's outward normals
    // point into the stroke, so +f moves it into the stroke and -kFeather into the hole.
    const std::vector<Vector2> contours[4] = {OffsetContour(o, on, kFeather), OffsetContour(o, on, -f),
                                              OffsetContour(in, inn, f), OffsetContour(in, inn, -kFeather)};
    const float alphas[4] = {0, 1, 1, 0};
    for (int c = 0; c < 4; ++c)
        for (auto& q : contours[c])
            out.vertices.push_back(MakeVertex(q, color, alphas[c]));
    for (int c = 0; c < 3; ++c)
        Strip(out, base + c * count, base + (c + 1) * count, count);
}

void Tessellator::AddShape(const DrawCommand& cmd, Mesh& out) const {
    const Rect& r = cmd.rect;
    // Negated tests also reject NaN, and the shade and texture coordinates later divide by these
    // sizes.
    if (!(r.width > 0) || !(r.height > 0)) return;
    const auto regions = FillRegions(r, cmd.fillMethod, cmd.fillAmount, cmd.fillOrigin, cmd.fillClockwise);
    if (regions.empty()) return;
    // A single region without half planes is how FillRegions reports an uncut shape.
    const bool whole = regions.size() == 1 && regions[0].empty();
    const float half = std::min(r.width, r.height) / 2;
    // Just short of a half keeps a sliver of straight edge, so a pill's edges never vanish.
    const float radius = std::clamp(cmd.cornerRadius, 0.0f, half * 0.999f);
    const int segs = radius > 0 ? CornerSegments(radius * PixelScale()) : 0;
    const Polygon shape = RoundedRect(r, radius, segs);

    // A gradient replaces the plain body and ends the command here, so its outline is not drawn.
    if (!cmd.gradient.empty()) {
        AddGradientBody(shape, regions, cmd, out);
        return;
    }
    if (cmd.color.a > 0) {
        for (const ConvexRegion& region : regions) {
            Polygon piece = Clip(shape, region);
            if (!cmd.shade) {
                EmitConvex(piece, cmd, false, cmd.color, out);
                continue;
            }
            // Slabs along the shade's bends, so that the vertex colours interpolate it exactly.
            for (size_t s = 0; s + 1 < kShade.size(); ++s) {
                float y0 = r.y + r.height * kShade[s][0], y1 = r.y + r.height * kShade[s + 1][0];
                // Slab borders are hard, leaving the rim to the shape's real edges. On a tile 100
                // high the cuts fall at 10, 20, 72 and 84.
                ConvexRegion slab{{{0, -1}, -y0, false}, {{0, 1}, y1, false}};
                EmitConvex(Clip(piece, slab), cmd, true, cmd.color, out);
            }
        }
    }

    // Capping at half the shorter side keeps the inner rectangle from getting a negative size.
    const float width = std::clamp(cmd.outlineWidth, 0.0f, half);
    if (width <= 0 || cmd.outlineColor.a <= 0) return;
    const Rect innerRect{r.x + width, r.y + width, r.width - 2 * width, r.height - 2 * width};
    // The same segs as the outer shape gives the same number of points, which both ways of drawing
    // the stroke depend on.
    Polygon inner = RoundedRect(innerRect, std::max(radius - width, 0.0f), segs);
    if (whole) {
        EmitRing(shape, inner, cmd.outlineColor, out);
        return;
    }
    // A partial fill cuts the stroke too: it goes piece by piece through the same clip.
    const size_t n = shape.size();
    for (size_t k = 0; k < n; ++k) {
        size_t j = (k + 1) % n;
        // One quad per outline edge. Its outer and inner sides are soft, while the two joints to
        // neighbouring quads are hard so that no seam shows between them.
        Polygon quad{{shape[k].p, true}, {shape[j].p, false}, {inner[j].p, true}, {inner[k].p, false}};
        for (const ConvexRegion& region : regions)
            EmitConvex(Clip(quad, region), cmd, false, cmd.outlineColor, out);
    }
}

void Tessellator::AddTexturedRect(const DrawCommand& cmd, Mesh& out) const {
    const Rect& r = cmd.rect;
    if (!(r.width > 0) || !(r.height > 0)) return;
    // A picture is a plain four-point rectangle; the command's corner radius plays no part here.
    const Polygon quad = RoundedRect(r, 0, 0);
    for (const ConvexRegion& region :
         FillRegions(r, cmd.fillMethod, cmd.fillAmount, cmd.fillOrigin, cmd.fillClockwise))
        EmitConvex(Clip(quad, region), cmd, false, cmd.color, out);
}

void Tessellator::AddGradientBody(const Polygon& shape, const std::vector<ConvexRegion>& regions,
                                  const DrawCommand& cmd, Mesh& out) const {
    // Slabs between neighbouring stops: inside each the colour is linear, so vertex colours carry it.
    const Vector2 n = cmd.gradientAxis;
    // Parts of the shape before the first stop or beyond the last fall in no slab and are not
    // filled, so the stops must span whatever is to be covered.
    for (size_t k = 0; k + 1 < cmd.gradient.size(); ++k) {
        const DrawCommand::GradientStop& a = cmd.gradient[k];
        const DrawCommand::GradientStop& b = cmd.gradient[k + 1];
        // Skips stops that enclose no width and stretches that are fully transparent at both ends.
        if (!(b.at > a.at) || (a.color.a <= 0 && b.color.a <= 0)) continue;
        // A point's gradient position is n . p + gradientOffset. Requiring it to be at least a.at
        // and at most b.at, solved for n . p, gives these two half planes.
        const ConvexRegion slab{{{-n.x, -n.y}, cmd.gradientOffset - a.at, false},
                                {{n.x, n.y}, b.at - cmd.gradientOffset, false}};
        for (const ConvexRegion& region : regions)
            EmitConvex(Clip(Clip(shape, region), slab), cmd, false, a.color, out);
    }
}

}  // namespace engine
