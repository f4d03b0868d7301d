#pragma once
// Draws a draw list through an SDL renderer: the window's accelerated one or the software one of a
// screenshot, with the very same code. Owns the textures it makes for that renderer.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/sdl/Letterbox.h"
#include "engine/sdl/Tessellator.h"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class TextCache;
class SpriteCache;

class Painter {
  public:
    explicit Painter(SDL_Renderer* renderer);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void SetFontFile(const std::string& file);
    bool HasFont();
    // Every rectangle and picture as triangles, as before they had calls of their own: the picture
    // those calls are held to.
    void SetTrianglesOnly(bool on) { trianglesOnly_ = on; }
    // Clears the whole output (bars black, the view in the list's clear colour) and draws.
    void Draw(const DrawList& list, const Letterbox& box);

    TextCache& text() { return *text_; }

  private:
    struct ClipRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    void DrawText(const DrawCommand& cmd, const Affine2D& toPixel);
    void DrawSprite(const DrawCommand& cmd, const Affine2D& toPixel, SDL_Texture* texture);
    // Upright rectangles and whole pictures go through SDL's rectangle and copy calls.
    void FillRect(const DrawCommand& cmd, const Affine2D& toPixel);
    void FillRoundedBody(const DrawCommand& cmd, const Affine2D& toPixel);
    SDL_FRect PixelRect(const Rect& r, const Affine2D& toPixel) const;
    void Flush();
    void Submit(const Mesh& mesh, SDL_Texture* texture);
    void ApplyClip();
    // SDL takes an empty clip rectangle for "no clipping"; an empty clip draws nothing instead.
    bool ClipEmpty() const { return clips_.back().w <= 0 || clips_.back().h <= 0; }
    ClipRect ToPixels(const Rect& design, const Letterbox& box) const;

    SDL_Renderer* renderer_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<SpriteCache> sprites_;
    Mesh batch_;  // untextured triangles waiting for one draw call
    Mesh scratch_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<Vector2> spanPoly_;
    std::vector<SDL_Rect> spans_;
    std::vector<ClipRect> clips_;
    // SDL's software rasteriser truncates positions to whole pixels (and turns quads into rectangles
    // one row short). Rounding them first keeps edges where they belong and pieces joined.
    bool snap_ = false;
    bool trianglesOnly_ = false;
};

}  // namespace engine
