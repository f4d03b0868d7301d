#pragma once
// The desktop window's own choices that outlive a run: whether it fills the screen. Kept under a key
// of its own in the preference store, so the settings record keeps its form.
namespace DesktopWindow {

constexpr const char* kFullscreenKey = "Desktop_Fullscreen";  // int: 1 fills the screen, 0 a window

// Whether the window starts filling the screen: asked on the command line, or left so last time.
bool StartsFullscreen(bool asked);
// From now on every change (F11, Alt+Enter) is stored at once.
void KeepFullscreenChoice();

}  // namespace DesktopWindow
