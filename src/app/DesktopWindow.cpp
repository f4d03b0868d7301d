/*
 * Reads the stored fullscreen choice at start-up and writes it back from a listener called with
 * each new state.
 */
#include "app/DesktopWindow.h"

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"

namespace DesktopWindow {

bool StartsFullscreen(bool asked) {
    return asked || engine::PlayerPrefs::GetInt(kFullscreenKey, 0) == 1;
}

void KeepFullscreenChoice() {
    engine::Application::SetFullscreenListener([](bool on) {
        engine::PlayerPrefs::SetInt(kFullscreenKey, on ? 1 : 0);
        engine::PlayerPrefs::Save();
    });
}

}  // namespace DesktopWindow
