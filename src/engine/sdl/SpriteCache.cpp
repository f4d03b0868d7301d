/*
 * Finds a picture's file, loads it once as a texture and hands out the same pointer until the
 * cache, which owns it, is destroyed.
 */
#include "engine/sdl/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {

namespace {
struct PngFile {
    static constexpr const char* kExtensions[] = {".png"};
};
}  // namespace

// Must run before the renderer is destroyed, since SDL frees a renderer's textures along with it.
SpriteCache::~SpriteCache() {
    for (auto& [file, texture] : textures_)
        if (texture) SDL_DestroyTexture(texture);
}

SDL_Texture* SpriteCache::Get(const std::string& path) {
    // Keyed by the file, so that a new assets folder does not show the old pictures.
    const auto file = Resources::Locate<PngFile>(path);
    // A missing file is keyed by root and path, so another root gets a fresh try.
    const std::string key = file ? file->string() : Resources::Root().string() + "|" + path;
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    SDL_Texture* texture = nullptr;
    if (!file) {
        Debug::LogError("sprite \"{}\": no {}.png under {}", path, path, Resources::Root().string());
    } else if (!(texture = IMG_LoadTexture(renderer_, key.c_str()))) {
        Debug::LogError("sprite \"{}\": cannot read {}: {}", path, key, IMG_GetError());
    } else {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    // Stored even when null, so a failure is neither retried nor logged again.
    textures_[key] = texture;
    return texture;
}

}  // namespace engine
