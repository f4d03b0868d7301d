#pragma once
// Pictures by resource path ("sprites/icon" -> <assets>/sprites/icon.png) as textures of one
// renderer, loaded on first use and kept. A missing picture is reported once.
#include <map>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// An RGBA picture from a PNG file (at most 8192 pixels a side), or null with the reason in `error`.
SDL_Surface* LoadPngSurface(const std::string& file, std::string& error);

class SpriteCache {
  public:
    explicit SpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // Null when the picture is missing or unreadable.
    SDL_Texture* Get(const std::string& path);

  private:
    SDL_Renderer* renderer_;
    std::map<std::string, SDL_Texture*> textures_;  // by file; null remembers a failure
};

}  // namespace engine
