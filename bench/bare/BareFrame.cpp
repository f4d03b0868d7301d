// The yardstick for the game's first drawn frame: a bare SDL2 program that does what any such frame
// needs and nothing else. It finds the font through fontconfig, draws 130 filled tiles and a line of
// text into a 720 x 1280 software renderer and writes the picture as a PNG, the way the game's
// screenshot does (libpng's fast mode).
//
//   bare_frame OUT.png
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string FindFont() {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pat, &result)) {
        FcChar8* f = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f)
            file = reinterpret_cast<const char*>(f);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    FcConfigDestroy(config);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_frame OUT.png\n");
        return 1;
    }
    if (SDL_Init(0) != 0 || TTF_Init() != 0) return 1;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 40, 44, 90, 255);
    SDL_RenderClear(renderer);
    // A 10 x 10 board and three pieces of ten tiles each.
    for (int i = 0; i < 130; ++i) {
        SDL_Rect r;
        if (i < 100) {
            r = {60 + (i % 10) * 61, 300 + (i / 10) * 61, 58, 58};
        } else {
            const int k = i - 100;
            r = {60 + (k / 10) * 210 + (k % 5) * 38, 1000 + ((k % 10) / 5) * 38, 35, 35};
        }
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(80 + i), 120, static_cast<Uint8>(200 - i), 255);
        SDL_RenderFillRect(renderer, &r);
    }
    const std::string font = FindFont();
    TTF_Font* f = font.empty() ? nullptr : TTF_OpenFont(font.c_str(), 40);
    if (f) {
        SDL_Surface* text = TTF_RenderUTF8_Blended(f, "Highest score: 2557", {255, 255, 255, 255});
        if (text) {
            SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, text);
            SDL_Rect dst{200, 120, text->w, text->h};
            SDL_RenderCopy(renderer, tex, nullptr, &dst);
            SDL_DestroyTexture(tex);
            SDL_FreeSurface(text);
        }
        TTF_CloseFont(f);
    }
    SDL_RenderFlush(renderer);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface->w);
    image.height = static_cast<png_uint_32>(surface->h);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    const bool ok =
        png_image_write_to_file(&image, argv[1], 0, surface->pixels, surface->pitch, nullptr) != 0;
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    TTF_Quit();
    SDL_Quit();
    return ok && f ? 0 : 1;
}
