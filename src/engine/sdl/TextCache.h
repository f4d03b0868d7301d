#pragma once
// Laid-out, rendered labels for one renderer: each entry is the lines of one text at one pixel size,
// as white glyph-run textures that draws tint with colour and alpha modulation. Bounded: the least
// recently used entries go when there are too many or their textures take too much memory.
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/sdl/FontLocator.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class TextCache {
  public:
    struct Line {
        SDL_Texture* texture = nullptr;  // null for an empty line
        int width = 0, height = 0;       // texture pixels
    };
    struct Block {
        std::vector<Line> lines;
        int lineSkip = 0;  // pixels from one line's top to the next
        int height() const { return lineSkip * static_cast<int>(lines.size()); }
    };

    static constexpr size_t kMaxEntries = 512;
    static constexpr size_t kMaxBytes = 48u << 20;

    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // A font file to use instead of the system's DejaVu Sans (empty: back to the default lookup).
    void SetFontFile(const std::string& file);
    // Whether text can be drawn; the first call looks the font up.
    bool HasFont();
    // The text laid out to `wrapWidth` pixels (<= 0: no wrapping) at `pixelSize`; null when there is
    // no font. Valid until the next Get.
    const Block* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth);

    size_t entryCount() const { return entries_.size(); }
    size_t textureBytes() const { return bytes_; }

  private:
    using Key = std::tuple<std::string, int, bool, int>;
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        Block block;
        size_t bytes = 0;
    };
    TTF_Font* Font(int pixelSize, bool bold);
    void Evict();
    void Free(Entry& e);
    void CloseFonts();

    SDL_Renderer* renderer_;
    std::string overrideFile_;
    bool looked_ = false;
    FontFiles files_;
    bool reportedMissing_ = false;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    size_t bytes_ = 0;
    // Open faces by (pixel size, bold), few: labels use a handful of sizes.
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::list<std::pair<int, bool>> fontOrder_;
};

}  // namespace engine
