#include "engine/sdl/SpriteCache.h"

#include <SDL.h>
#include <png.h>

#include <cstdint>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {

namespace {
struct PngFile {
    static constexpr const char* kExtensions[] = {".png"};
};

// Pictures larger than this on a side are refused rather than allocated.
constexpr png_uint_32 kMaxSide = 8192;

SDL_Texture* LoadPng(SDL_Renderer* renderer, const std::string& file, std::string& error) {
    SDL_Surface* surface = LoadPngSurface(file, error);
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture) error = SDL_GetError();
    return texture;
}
}  // namespace

// Through libpng, which the screenshots need anyway: SDL_image would load a dozen more libraries at
// start-up (JPEG, TIFF, WebP) for pictures the game does not have.
SDL_Surface* LoadPngSurface(const std::string& file, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = image.message;
        return nullptr;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        error = "picture too large";
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        png_image_free(&image);
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        error = image.message;
        png_image_free(&image);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

// Must run before the renderer is destroyed, since SDL frees a renderer's textures along with it.
SpriteCache::~SpriteCache() {
    for (auto& [file, texture] : textures_)
        if (texture) SDL_DestroyTexture(texture);
}

SDL_Texture* SpriteCache::Get(const std::string& path) {
    // Keyed by the file, so that a new assets folder does not show the old pictures.
    const auto file = Resources::Locate<PngFile>(path);
    const std::string key = file ? file->string() : Resources::Root().string() + "|" + path;
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    SDL_Texture* texture = nullptr;
    std::string error;
    if (!file) {
        Debug::LogError("sprite \"{}\": no {}.png under {}", path, path, Resources::Root().string());
    } else if (!(texture = LoadPng(renderer_, key, error))) {
        Debug::LogError("sprite \"{}\": cannot read {}: {}", path, key, error);
    } else {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    textures_[key] = texture;
    return texture;
}

}  // namespace engine
