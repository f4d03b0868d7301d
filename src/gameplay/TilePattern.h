#pragma once
// Marks drawn over a tile so that colour is never the only thing that tells tiles apart: the glyph
// of each colour of the colour-safe palette, and the hatching of a piece that cannot fit (in every
// palette). Drawn by a shader program over the tile's own image, so a tile that scales, spins or
// fades takes its mark with it.
#include <memory>

#include "engine/render/DrawList.h"

namespace engine {
class Material;
}

class TilePattern {
  public:
    static constexpr const char* kShader = "Tile/Pattern";
    static constexpr int kGlyphs = 8;
    static constexpr int kHatch = 100;  // the "cannot fit" mark

    // The material that draws `pattern` (a glyph 0..kGlyphs-1 or kHatch); one shared per pattern.
    static std::shared_ptr<engine::Material> For(int pattern);
    // The pattern a material draws, or -1 for none (no material, or another shader's).
    static int Of(const engine::Material* material);
    // The marks of `pattern` over a tile drawn by `base`, in the ink below.
    static void Emit(int pattern, const engine::DrawCommand& base, engine::DrawList& out);
    static engine::Color Ink() { return {0.05f, 0.07f, 0.16f, 0.55f}; }
};
