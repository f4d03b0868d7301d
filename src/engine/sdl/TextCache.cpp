/*
 * Renders a label once and hands out its line textures until they are pushed out. A request passes
 * the font check, then the index; on a miss the text is wrapped with the open face as its measure,
 * each line with text is rendered to a texture, and the entry goes to the front of the list before
 * eviction trims the back. The index holds iterators into that list, so the two must change
 * together. The byte total follows the textures the entries hold.
 */
#include "engine/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <functional>

#include "engine/Log.h"
#include "engine/Utf8.h"
#include "engine/sdl/SdlRuntime.h"
#include "engine/sdl/TextLayout.h"

namespace engine {

namespace {
constexpr size_t kMaxFonts = 12;
}

size_t TextCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>()(std::get<0>(k));
    // Size and weight share one number: 20 regular gives 40, 20 bold gives 41.
    h ^= std::hash<int>()(std::get<1>(k) * 2 + (std::get<2>(k) ? 1 : 0)) + 0x9e3779b97f4a7c15ull + (h << 6) +
         (h >> 2);
    h ^= std::hash<int>()(std::get<3>(k)) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextCache::~TextCache() {
    // The cache must go before its renderer, since SDL_DestroyRenderer frees that renderer's
    // textures itself, and before TTF_Quit, since faces are closed here.
    for (Entry& e : entries_)
        Free(e);
    CloseFonts();
}

void TextCache::Free(Entry& e) {
    for (Line& l : e.block.lines)
        if (l.texture) SDL_DestroyTexture(l.texture);
    e.block.lines.clear();
    // Taking off at most the current total keeps the unsigned counter from wrapping.
    bytes_ -= std::min(bytes_, e.bytes);
}

void TextCache::CloseFonts() {
    for (auto& [key, font] : fonts_)
        TTF_CloseFont(font);
    fonts_.clear();
    fontOrder_.clear();
}

void TextCache::SetFontFile(const std::string& file) {
    // Naming the same file again after a lookup keeps the cached textures, and does not retry a
    // face that failed to open.
    if (looked_ && file == overrideFile_) return;
    overrideFile_ = file;
    looked_ = false;
    reportedMissing_ = false;
    // Keys do not name the font file, so labels drawn with the old one would still be found.
    for (Entry& e : entries_)
        Free(e);
    entries_.clear();
    index_.clear();
    CloseFonts();
}

bool TextCache::HasFont() {
    if (!looked_) {
        looked_ = true;
        files_ = FontLocator::Find(overrideFile_);
        if (files_.regular.empty() && !reportedMissing_) {
            reportedMissing_ = true;
            Debug::LogError("text: no font found (install fonts-dejavu-core, or set BP_FONT to a .ttf file)");
        }
    }
    return !files_.regular.empty() && SdlRuntime::textReady();
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    const std::pair<int, bool> key{pixelSize, bold};
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        fontOrder_.remove(key);
        fontOrder_.push_front(key);
        return it->second;
    }
    const bool ownBold = bold && !files_.bold.empty();
    TTF_Font* font = TTF_OpenFont((ownBold ? files_.bold : files_.regular).c_str(), pixelSize);
    if (!font) {
        if (!reportedMissing_) {
            reportedMissing_ = true;
            Debug::LogError("text: cannot open font {}: {}", files_.regular, TTF_GetError());
        }
        // HasFont now answers false, which stops cached labels too, until SetFontFile causes a new
        // lookup.
        files_.regular.clear();  // no text rather than an error every frame
        return nullptr;
    }
    if (bold && !ownBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // Room is made before the new face goes in, so the one returned is never the one closed here.
    while (fonts_.size() >= kMaxFonts) {
        auto oldest = fontOrder_.back();
        fontOrder_.pop_back();
        TTF_CloseFont(fonts_[oldest]);
        fonts_.erase(oldest);
    }
    fonts_[key] = font;
    fontOrder_.push_front(key);
    return font;
}

const TextCache::Block* TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth) {
    if (!HasFont() || pixelSize <= 0) return nullptr;
    Key key{text, pixelSize, bold, wrapWidth};
    if (auto it = index_.find(key); it != index_.end()) {
        // splice moves the node without copying it, so the iterator in the index stays valid.
        entries_.splice(entries_.begin(), entries_, it->second);
        return &entries_.front().block;
    }
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return nullptr;

    // Only the drawn text is repaired; the key keeps the text as given, so the same request hits
    // next time.
    const std::string clean = utf8::IsValid(text) ? text : utf8::Encode(utf8::Decode(text));
    auto measure = [font](std::string_view run) {
        int w = 0, h = 0;
        std::string s(run);
        // A run that cannot be measured counts as 0 wide and therefore fits.
        if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
        return w;
    };
    Entry entry;
    entry.key = key;
    entry.block.lineSkip = std::max(TTF_FontLineSkip(font), 1);
    const SDL_Color white{255, 255, 255, 255};
    for (const TextLine& line : TextLayout::Wrap(clean, wrapWidth, measure)) {
        Line out;
        if (!line.text.empty()) {
            if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.text.c_str(), white)) {
                out.texture = SDL_CreateTextureFromSurface(renderer_, surface);
                out.width = surface->w;
                out.height = surface->h;
                SDL_FreeSurface(surface);
                if (out.texture) {
                    SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
                    // Four bytes a pixel: a line of 100 by 20 counts as 8000.
                    entry.bytes += static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4;
                }
            }
        }
        // Lines without a texture are kept too, so those below them stay in place.
        entry.block.lines.push_back(out);
    }
    bytes_ += entry.bytes;
    entries_.push_front(std::move(entry));
    index_[key] = entries_.begin();
    Evict();
    return &entries_.front().block;
}

void TextCache::Evict() {
    // Never the newest: it is what the caller is about to draw.
    while (entries_.size() > 1 && (entries_.size() > kMaxEntries || bytes_ > kMaxBytes)) {
        Entry& old = entries_.back();
        // The key lives in the entry, so the index must let go of it before pop_back destroys it.
        index_.erase(old.key);
        Free(old);
        entries_.pop_back();
    }
}

}  // namespace engine
