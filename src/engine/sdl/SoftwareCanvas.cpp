/*
 * Paints draw lists into a block of 32-bit pixels and reads that same memory back, as single
 * pixels, a packed copy or a PNG. Surface, renderer and painter are built in that order, each on
 * the one before, and torn down in reverse. Render first refits the letterbox to the running
 * engine's view, then draws and flushes; the reading methods look straight at the surface, so they
 * show what the last Render left there. DesignPixelAt also relies on the letterbox which that
 * Render stored.
 */
#include "engine/sdl/SoftwareCanvas.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/sdl/Letterbox.h"
#include "engine/sdl/Painter.h"
#include "engine/sdl/SdlRuntime.h"
#include "engine/sdl/TextCache.h"

namespace engine {

struct SoftwareCanvas::Impl {
    SdlRuntime runtime;  // first in, last out
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
    Letterbox box;

    ~Impl() {
        painter.reset();  // its textures belong to the renderer
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

// Sizes below 1 are raised to 1. When a later step throws, impl_ is already a complete member, so
// its destructor frees whatever was made up to then.
SoftwareCanvas::SoftwareCanvas(int width, int height) : impl_(std::make_unique<Impl>()) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!impl_->surface) throw std::runtime_error(std::string("software canvas: ") + SDL_GetError());
    impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    if (!impl_->renderer) throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
    impl_->painter = std::make_unique<Painter>(impl_->renderer);
    impl_->box = Letterbox::Fit(width, height);
}

SoftwareCanvas::~SoftwareCanvas() = default;

void SoftwareCanvas::SetTrianglesOnly(bool on) {
    impl_->painter->SetTrianglesOnly(on);
}

void SoftwareCanvas::SetFontFile(const std::string& file) {
    impl_->painter->SetFontFile(file);
}

bool SoftwareCanvas::HasFont() {
    return impl_->painter->HasFont();
}

void SoftwareCanvas::Render(const DrawList& list) {
    // The running engine's view (of this canvas's shape when the canvas is its output).
    if (Engine::Current()) impl_->box = Letterbox::Fit(width(), height(), Screen::view());
    impl_->painter->Draw(list, impl_->box);
    // SDL may queue drawing commands; without the flush the readers could see the surface before
    // they were carried out.
    SDL_RenderFlush(impl_->renderer);
}

int SoftwareCanvas::width() const {
    return impl_->surface->w;
}

int SoftwareCanvas::height() const {
    return impl_->surface->h;
}

Rgba SoftwareCanvas::PixelAt(int x, int y) const {
    const SDL_Surface* s = impl_->surface;
    // A point outside the picture reads as all zeros, which is also what a fully transparent black
    // pixel gives.
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {};
    // Rows are pitch bytes apart, which may be more than four times the width. RGBA32 keeps the
    // bytes in R, G, B, A order on any machine.
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Rgba SoftwareCanvas::DesignPixelAt(Vector2 design) const {
    // A p.y of exactly 10 gives row 9 and 10.3 gives row 10, whereas a p.x of exactly 10 gives
    // column 10.
    Vector2 p = impl_->box.DesignToPixel(design);
    // Pixel rows grow downwards: the row holding design height y ends at p.y.
    return PixelAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::ceil(p.y)) - 1);
}

std::vector<uint8_t> SoftwareCanvas::Pixels() const {
    const SDL_Surface* s = impl_->surface;
    std::vector<uint8_t> out(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
    // Copying row by row leaves out any padding at the row ends, so the result is packed at width
    // * 4 bytes a row.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * static_cast<size_t>(s->w) * 4,
                    static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    return out;
}

size_t SoftwareCanvas::cachedTextCount() const {
    return impl_->painter->text().entryCount();
}

bool SoftwareCanvas::SavePng(const std::filesystem::path& file, std::string* error) const {
    // libpng's fast mode: a few times quicker than IMG_SavePNG's default compression, which alone
    // took a third of a screenshot run, for files a third larger.
    const SDL_Surface* s = impl_->surface;
    // libpng wants every field it is not told about to be zero, its own opaque pointer included.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(s->w);
    image.height = static_cast<png_uint_32>(s->h);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    if (png_image_write_to_file(&image, file.c_str(), 0, s->pixels, s->pitch, nullptr)) return true;
    if (error) *error = image.message[0] ? image.message : "cannot write the file";
    png_image_free(&image);
    return false;
}

}  // namespace engine
