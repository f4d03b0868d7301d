#include "engine/sdl/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/sdl/SpriteCache.h"
#include "engine/sdl/TextCache.h"

namespace engine {

namespace {

// Clamping comes before the cast, so out-of-range colours saturate instead of wrapping: 0.5 gives
// 128, 1.2 gives 306 and then 255, and a negative value gives 0.
uint8_t Byte(float f) {
    return static_cast<uint8_t>(std::clamp(std::lround(f * 255.0f), 0L, 255L));
}

// Design space (y up) to the letterboxed pixels of the output (y down).
Affine2D DesignToPixels(const Letterbox& box) {
    // The negative d flips y, and ty puts the top of the view at offsetY. With scale 2, no offsets
    // and a view from y 0 to 100, ty is 200: y 100 lands on pixel 0 and y 0 on pixel 200.
    Affine2D m;
    m.a = box.scale();
    m.d = -box.scale();
    m.tx = box.offsetX() - box.view().x * box.scale();
    m.ty = box.offsetY() + (box.view().y + box.view().height) * box.scale();
    return m;
}

float AxisLength(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Neither rotated nor sheared on the way to the output, and not mirrored: a rectangle stays one.
bool Upright(const Affine2D& toPixel) {
    return toPixel.b == 0 && toPixel.c == 0 && toPixel.a > 0 && toPixel.d < 0;
}

bool WholeFill(const DrawCommand& cmd) {
    return cmd.fillMethod == FillMethod::None || cmd.fillAmount >= 1;
}

// An upright rounded rectangle or pill filled whole with one colour (shaded or not), whatever its
// outline: its inside can be filled row by row.
bool RoundedBody(const DrawCommand& cmd, const Affine2D& toPixel) {
    return Upright(toPixel) && WholeFill(cmd) && cmd.gradient.empty() && cmd.color.a > 0 &&
           cmd.rect.width > 0 && cmd.rect.height > 0;
}

// A shape that is nothing but an upright rectangle of one colour: no corners to round, no outline,
// shade or gradient, and no partial fill.
bool PlainRect(const DrawCommand& cmd, const Affine2D& toPixel) {
    if (!Upright(toPixel) || !WholeFill(cmd) || cmd.shade || !cmd.gradient.empty()) return false;
    if (cmd.outlineWidth > 0 && cmd.outlineColor.a > 0) return false;
    if (cmd.cornerRadius > 0 &&
        Tessellator::CornerSegments(cmd.cornerRadius * std::sqrt(std::fabs(toPixel.Determinant()))) > 0)
        return false;
    return cmd.rect.width > 0 && cmd.rect.height > 0;
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer)
    : renderer_(renderer),
      text_(std::make_unique<TextCache>(renderer)),
      sprites_(std::make_unique<SpriteCache>(renderer)) {
    SDL_RendererInfo info;
    // If the renderer cannot be queried, positions stay unrounded, as for an accelerated one.
    snap_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Defined here, where TextCache and SpriteCache are complete types, as the unique_ptr members
// need.
Painter::~Painter() = default;

void Painter::SetFontFile(const std::string& file) {
    text_->SetFontFile(file);
}

bool Painter::HasFont() {
    return text_->HasFont();
}

// The upper left pixel corner comes from y + height, because design y points up. Edges are
// rounded, not the size, so rectangles sharing an edge also share its pixel: edges at 10.4 and
// 20.6 give 10 and 21, a width of 11, where rounding the width of 10.2 would leave a gap.
Painter::ClipRect Painter::ToPixels(const Rect& design, const Letterbox& box) const {
    Vector2 a = box.DesignToPixel({design.x, design.y + design.height});
    Vector2 b = box.DesignToPixel({design.x + design.width, design.y});
    int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    int x1 = static_cast<int>(std::lround(b.x)), y1 = static_cast<int>(std::lround(b.y));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// SDL keeps its own copy of the rectangle, so this has to follow each push or pop. The stack must
// not be empty.
void Painter::ApplyClip() {
    const ClipRect& c = clips_.back();
    SDL_Rect r{c.x, c.y, c.w, c.h};
    SDL_RenderSetClipRect(renderer_, &r);
}

void Painter::Submit(const Mesh& mesh, SDL_Texture* texture) {
    if (mesh.empty() || ClipEmpty()) return;
    vertices_.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        float x = v.x, y = v.y;
        // Halves go up on both sides of zero (10.5 to 11, -0.5 to 0), so a shape crossing the edge
        // of the output is not distorted as it would be by rounding away from zero.
        if (snap_) {
            x = std::floor(x + 0.5f);
            y = std::floor(y + 0.5f);
        }
        vertices_[i] = SDL_Vertex{{x, y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}};
    }
    const int count = static_cast<int>(vertices_.size());
    // The draw blend mode chosen per run below affects untextured geometry only; a texture brings
    // its own, so textured meshes go out in one call.
    if (!snap_ || texture) {
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), count, mesh.indices.data(),
                           static_cast<int>(mesh.indices.size()));
        return;
    }
    // The software rasteriser blends each triangle through a scratch surface of its own; opaque
    // triangles (the bodies of shapes) skip that. Runs keep the drawing order.
    const size_t n = mesh.indices.size();
    auto opaque = [&](size_t t) {
        for (size_t k = 0; k < 3; ++k)
            if (vertices_[static_cast<size_t>(mesh.indices[t + k])].color.a != 255) return false;
        return true;
    };
    // Groups neighbouring triangles of the same kind. Opaque, opaque, blended, opaque becomes
    // three calls of 6, 3 and 3 indices. The index count has to be a multiple of three, or
    // opaque() would read past the end.
    for (size_t start = 0; start < n;) {
        const bool solid = opaque(start);
        size_t end = start + 3;
        while (end < n && opaque(end) == solid)
            end += 3;
        SDL_SetRenderDrawBlendMode(renderer_, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        // Indices count from the start of the mesh, so each run passes the whole vertex array.
        SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), count, mesh.indices.data() + start,
                           static_cast<int>(end - start));
        start = end;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_FRect Painter::PixelRect(const Rect& r, const Affine2D& toPixel) const {
    Vector2 a = toPixel.Apply({r.x, r.y + r.height});  // upper left on the output
    Vector2 b = toPixel.Apply({r.x + r.width, r.y});
    if (snap_) {
        // Where the triangles' corners were snapped to, so edges stay where they were drawn.
        a = {std::floor(a.x + 0.5f), std::floor(a.y + 0.5f)};
        b = {std::floor(b.x + 0.5f), std::floor(b.y + 0.5f)};
    }
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

void Painter::FillRect(const DrawCommand& cmd, const Affine2D& toPixel) {
    if (ClipEmpty() || !(cmd.color.a > 0)) return;
    const SDL_FRect dst = PixelRect(cmd.rect, toPixel);
    if (!(dst.w > 0) || !(dst.h > 0)) return;
    const uint8_t alpha = Byte(cmd.color.a);
    SDL_SetRenderDrawBlendMode(renderer_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b), alpha);
    SDL_RenderFillRectF(renderer_, &dst);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Painter::FillRoundedBody(const DrawCommand& cmd, const Affine2D& toPixel) {
    if (ClipEmpty()) return;
    // The body the triangles fill: the rounded rectangle half a pixel in (the rim covers that half
    // pixel either side of the edge), its corners snapped to whole pixels as theirs are.
    const Rect& r = cmd.rect;
    const float radius = std::clamp(cmd.cornerRadius, 0.0f, std::min(r.width, r.height) / 2 * 0.999f);
    const float scale = std::sqrt(std::fabs(toPixel.Determinant()));
    const int segs = Tessellator::CornerSegments(radius * scale);
    // Pixel space, y down: corners and radius in pixels, inset by the half pixel of the rim, and
    // only then snapped, as the triangles' corners are.
    const Vector2 ul = toPixel.Apply({r.x, r.y + r.height}), lr = toPixel.Apply({r.x + r.width, r.y});
    const Rect inner{ul.x + 0.5f, ul.y + 0.5f, lr.x - ul.x - 1, lr.y - ul.y - 1};
    if (!(inner.width > 0) || !(inner.height > 0)) return;
    const float rp = std::max(radius * scale - 0.5f, 0.0f);
    std::vector<Vector2>& poly = spanPoly_;
    poly.clear();
    for (const PolyPoint& q :
         Tessellator::RoundedRect(inner, std::min(rp, std::min(inner.width, inner.height) / 2), segs))
        poly.push_back({std::floor(q.p.x + 0.5f), std::floor(q.p.y + 0.5f)});
    float top = poly[0].y, bottom = poly[0].y;
    for (const Vector2& q : poly) {
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
    }
    const Color base = cmd.color;
    const uint8_t alpha = Byte(base.a);
    SDL_SetRenderDrawBlendMode(renderer_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Byte(base.r), Byte(base.g), Byte(base.b), alpha);
    spans_.clear();
    Color last = base;
    auto flush = [&] {
        if (spans_.empty()) return;
        SDL_RenderFillRects(renderer_, spans_.data(), static_cast<int>(spans_.size()));
        spans_.clear();
    };
    const int y0 = static_cast<int>(std::ceil(top - 0.5f)), y1 = static_cast<int>(std::floor(bottom - 0.5f));
    const size_t n = poly.size();
    for (int y = y0; y <= y1; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        float xl = 1e30f, xr = -1e30f;
        for (size_t i = 0; i < n; ++i) {
            const Vector2 a = poly[i], b = poly[(i + 1) % n];
            if ((a.y <= cy) == (b.y <= cy)) continue;
            const float x = a.x + (b.x - a.x) * (cy - a.y) / (b.y - a.y);
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        const int x0 = static_cast<int>(std::ceil(xl - 0.5f)), x1 = static_cast<int>(std::floor(xr - 0.5f));
        if (x1 < x0) continue;
        if (cmd.shade) {
            // The tile shade depends on the height alone: one colour a row.
            const float localY = (cy - toPixel.ty) / toPixel.d;
            const Color c = Tessellator::ShadeAt(base, (localY - r.y) / r.height);
            if (Byte(c.r) != Byte(last.r) || Byte(c.g) != Byte(last.g) || Byte(c.b) != Byte(last.b)) {
                flush();
                SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), alpha);
                last = c;
            }
        }
        spans_.push_back({x0, y, x1 - x0 + 1, 1});
    }
    flush();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// The batch is cleared even when Submit skips it for an empty clip; otherwise the hidden triangles
// would show up under the next clip.
void Painter::Flush() {
    Submit(batch_, nullptr);
    batch_.Clear();
}

void Painter::Draw(const DrawList& list, const Letterbox& box) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    clips_.assign(1, ToPixels(box.view(), box));
    const ClipRect& area = clips_.back();
    SDL_Rect fill{area.x, area.y, area.w, area.h};
    const Color& bg = list.clearColor;
    SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
    SDL_RenderFillRect(renderer_, &fill);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Nothing reaches the bars.
    ApplyClip();

    const Affine2D toPixels = DesignToPixels(box);
    for (const DrawCommand& cmd : list.commands) {
        const Affine2D local = toPixels * cmd.transform;
        switch (cmd.kind) {
            case DrawCommand::Kind::Shape:
                // A rectangle call instead of triangles: the rasteriser's triangle path is far slower.
                if (!trianglesOnly_ && PlainRect(cmd, local)) {
                    Flush();
                    FillRect(cmd, local);
                    break;
                }
                if (!trianglesOnly_ && snap_ && RoundedBody(cmd, local)) {
                    // The inside as rows of pixels, only the rims and the outline as triangles.
                    Flush();
                    FillRoundedBody(cmd, local);
                    Tessellator(local, true, false).AddShape(cmd, batch_);
                    break;
                }
                Tessellator(local, true).AddShape(cmd, batch_);
                break;
            case DrawCommand::Kind::Sprite:
                if (SDL_Texture* texture = sprites_->Get(cmd.sprite)) {
                    Flush();
                    DrawSprite(cmd, local, texture);
                } else {
                    Tessellator(local, true).AddShape(cmd, batch_);  // the shape stands in
                }
                break;
            case DrawCommand::Kind::Text:
                Flush();
                DrawText(cmd, local);
                break;
            case DrawCommand::Kind::PushClip: {
                Flush();
                ClipRect next = ToPixels(cmd.clip, box);
                const ClipRect& top = clips_.back();
                int x0 = std::max(next.x, top.x), y0 = std::max(next.y, top.y);
                int x1 = std::min(next.x + next.w, top.x + top.w),
                    y1 = std::min(next.y + next.h, top.y + top.h);
                clips_.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
                ApplyClip();
                break;
            }
            case DrawCommand::Kind::PopClip:
                Flush();
                if (clips_.size() > 1) clips_.pop_back();  // an unbalanced pop never lifts the bars' clip
                ApplyClip();
                break;
        }
    }
    Flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Painter::DrawSprite(const DrawCommand& cmd, const Affine2D& toPixel, SDL_Texture* texture) {
    if (!trianglesOnly_ && Upright(toPixel) && WholeFill(cmd)) {
        // The whole picture into an upright rectangle: a (scaled) copy, not two textured triangles.
        if (ClipEmpty() || !(cmd.rect.width > 0) || !(cmd.rect.height > 0)) return;
        const SDL_FRect dst = PixelRect(cmd.rect, toPixel);
        if (!(dst.w > 0) || !(dst.h > 0)) return;
        SDL_SetTextureColorMod(texture, Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b));
        SDL_SetTextureAlphaMod(texture, Byte(cmd.color.a));
        SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
        return;
    }
    scratch_.Clear();
    Tessellator(toPixel, false).AddTexturedRect(cmd, scratch_);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    Submit(scratch_, texture);
}

void Painter::DrawText(const DrawCommand& cmd, const Affine2D& toPixel) {
    // Pixels per local unit along each local axis.
    const float ax = AxisLength(toPixel.a, toPixel.c), ay = AxisLength(toPixel.b, toPixel.d);
    // A collapsed axis shows nothing and would make the divisions below fail.
    if (ax <= 0 || ay <= 0) return;
    // The font is rendered at its final height on the output: size 40 at 1.5 pixels per unit asks
    // for 60 pixels.
    const int pixelSize = static_cast<int>(std::lround(cmd.fontSize * ay));
    if (pixelSize < 2 || pixelSize > 1024) return;
    // A label without a width does not wrap (one character a line would help nobody).
    const int wrap = cmd.rect.width > 0 ? std::max(1, static_cast<int>(std::lround(cmd.rect.width * ax))) : 0;
    const TextCache::Block* block = text_->Get(cmd.text, pixelSize, cmd.bold, wrap);
    if (!block || block->lines.empty()) return;

    const Rect& r = cmd.rect;
    const float kx = 1 / ax, ky = 1 / ay;  // local units per pixel
    const float blockHeight = static_cast<float>(block->height()) * ky;
    const int anchor = static_cast<int>(cmd.alignment);
    // The alignment values run row by row: 5 gives column 2 and row 1, the right edge at middle
    // height.
    const int column = anchor % 3, row = anchor / 3;  // 0 upper / left ... 2 lower / right
    // Top edge of the block, with y up. In a rectangle from 0 to 100, a block 40 high centred gets
    // top 70 and reaches down to 30.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + blockHeight) / 2 : r.y + blockHeight;
    // Neither rotated, skewed nor mirrored; d is negative because pixel y runs downwards.
    const bool upright = toPixel.b == 0 && toPixel.c == 0 && toPixel.a > 0 && toPixel.d < 0;
    const SDL_Color tint{Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b), Byte(cmd.color.a)};

    for (size_t i = 0; i < block->lines.size(); ++i) {
        const TextCache::Line& line = block->lines[i];
        const float lineTop = top - static_cast<float>(block->lineSkip) * ky * static_cast<float>(i);
        // A line without a texture still takes up its space, since lineTop depends on the index
        // alone.
        if (!line.texture) continue;
        const float w = static_cast<float>(line.width) * kx, h = static_cast<float>(line.height) * ky;
        const float left = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
        if (upright) {
            // Whole pixels and the texture's own size: glyphs stay as crisp as they were rendered.
            Vector2 p = toPixel.Apply({left, lineTop});
            SDL_Rect dst{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), line.width,
                         line.height};
            // The direct copy bypasses Submit and its check for an empty clip.
            if (ClipEmpty()) continue;
            SDL_SetTextureColorMod(line.texture, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(line.texture, tint.a);
            SDL_RenderCopy(renderer_, line.texture, nullptr, &dst);
            continue;
        }
        // Here the tint travels in the vertices, so the modulation is set back to neutral.
        SDL_SetTextureColorMod(line.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(line.texture, 255);
        const Vector2 corners[4] = {
            {left, lineTop}, {left + w, lineTop}, {left + w, lineTop - h}, {left, lineTop - h}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        scratch_.Clear();
        for (int k = 0; k < 4; ++k) {
            Vector2 p = toPixel.Apply(corners[k]);
            scratch_.vertices.push_back({p.x, p.y, tint.r, tint.g, tint.b, tint.a, uv[k][0], uv[k][1]});
        }
        scratch_.indices = {0, 1, 2, 0, 2, 3};
        Submit(scratch_, line.texture);
    }
}

}  // namespace engine
