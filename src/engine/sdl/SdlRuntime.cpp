#include "engine/sdl/SdlRuntime.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/Log.h"

namespace engine {

namespace {
int holders = 0;
bool ttfReady = false;
}  // namespace

SdlRuntime::SdlRuntime() {
    if (holders++ > 0) return;
    // No subsystem here: software rendering, fonts and pictures need none. The window and the sound
    // device start theirs.
    if (SDL_Init(0) != 0) Debug::LogError("SDL_Init: {}", SDL_GetError());
    ttfReady = TTF_Init() == 0;
    if (!ttfReady) Debug::LogError("TTF_Init: {}", TTF_GetError());
}

SdlRuntime::~SdlRuntime() {
    if (--holders > 0) return;
    if (ttfReady) TTF_Quit();
    ttfReady = false;
    SDL_Quit();
}

bool SdlRuntime::textReady() {
    return ttfReady;
}

}  // namespace engine
