#pragma once
// Turns the shapes of a draw list into triangles: rounded rectangles with outline and shade, clipped
// exactly to their fill, with a one-pixel feathered rim for anti-aliasing. Pure geometry, no SDL, so
// the window and the software canvas draw the very same triangles.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

struct MeshVertex {
    float x = 0, y = 0;  // pixels
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;  // texture coordinates, when textured
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
};

// A convex polygon in local space. `soft` marks the edge from this point to the next as a real
// border that gets the feathered rim; cut edges (shared with a neighbouring piece) stay hard so that
// pieces join without seams.
struct PolyPoint {
    Vector2 p;
    bool soft = true;
};
using Polygon = std::vector<PolyPoint>;

// The inside is dot(n, p) <= c. `soft`: the new edge along this line is a real border.
struct HalfPlane {
    Vector2 n;
    float c = 0;
    bool soft = false;
};
using ConvexRegion = std::vector<HalfPlane>;

class Tessellator {
  public:
    // `localToPixel` maps the command's local space to output pixels (design transform then
    // letterbox). `antialias` adds the feathered rims.
    // `bodies` false leaves out the insides of shapes, for a caller that fills them itself: only
    // their rims and outlines are made.
    Tessellator(const Affine2D& localToPixel, bool antialias, bool bodies = true)
        : toPixel_(localToPixel), antialias_(antialias), bodies_(bodies) {}

    // The whole shape command: body (shaded when asked), outline, clipped to the fill.
    void AddShape(const DrawCommand& cmd, Mesh& out) const;
    // The pieces of `rect` a textured quad covers after its fill, with texture coordinates
    // (u right, v down from the rect's top). No rim: a picture brings its own edges.
    void AddTexturedRect(const DrawCommand& cmd, Mesh& out) const;

    // --- building blocks, public for tests ---
    static Polygon RoundedRect(const Rect& r, float radius, int segmentsPerCorner);
    static Polygon Clip(const Polygon& in, const HalfPlane& h);
    static Polygon Clip(Polygon poly, const ConvexRegion& region);
    // The convex pieces that together make the filled part of `r`; one empty region = all of it,
    // no region at all = nothing.
    static std::vector<ConvexRegion> FillRegions(const Rect& r, FillMethod method, float amount, int origin,
                                                 bool clockwise);
    // Corner segments for a radius of `radiusPixels` on screen: smooth, never wasteful.
    static int CornerSegments(float radiusPixels);
    // Multiplier of the tile shade at height t (0 bottom, 1 top): below 1 darkens, above lightens.
    static Color ShadeAt(Color base, float t);

  private:
    void AddGradientBody(const Polygon& shape, const std::vector<ConvexRegion>& regions,
                         const DrawCommand& cmd, Mesh& out) const;
    void EmitConvex(const Polygon& poly, const DrawCommand& cmd, bool shaded, Color color, Mesh& out) const;
    void EmitRing(const Polygon& outer, const Polygon& inner, Color color, Mesh& out) const;
    float PixelScale() const;

    Affine2D toPixel_;
    bool antialias_;
    bool bodies_;
};

}  // namespace engine
