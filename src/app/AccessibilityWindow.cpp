/*
 * Shows the stored accessibility settings and changes them from button presses. The window keeps
 * no copy of a setting: each handler reads the current value from the shared AccessSettings,
 * writes the new one back, then calls Refresh to redraw from what is stored. Awake has to bind the
 * controls before the first Refresh, which uses them without null checks.
 */
#include "app/AccessibilityWindow.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/PieceColors.h"
#include "player/AccessSettings.h"
#include "ui/ViewFactory.h"

BP_REGISTER_COMPONENT(AccessibilityWindow, BaseWindow) {
    // The text names are what a button's template calls, so renaming one here means changing the
    // template too.
    t.Method("OnClickPaletteBtn", &AccessibilityWindow::OnClickPaletteBtn);
    t.Method("OnClickMotionBtn", &AccessibilityWindow::OnClickMotionBtn);
    t.Method("OnClickMusicDown", &AccessibilityWindow::OnClickMusicDown);
    t.Method("OnClickMusicUp", &AccessibilityWindow::OnClickMusicUp);
    t.Method("OnClickEffectDown", &AccessibilityWindow::OnClickEffectDown);
    t.Method("OnClickEffectUp", &AccessibilityWindow::OnClickEffectUp);
    t.Method("OnClickCloseBtn", &AccessibilityWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(AccessibilityWindow);

namespace {
AccessSettings& Access() {
    return AccessSettings::Instance();
}
}  // namespace

void AccessibilityWindow::Awake() {
    BaseWindow::Awake();
    paletteOn = BindObject("content/btnPalette/on");
    paletteOff = BindObject("content/btnPalette/off");
    motionOn = BindObject("content/btnMotion/on");
    motionOff = BindObject("content/btnMotion/off");
    musicValue = Bind<engine::Text>("content/music/value");
    effectValue = Bind<engine::Text>("content/effect/value");
    // The array's size sets the count: 8 entries look up swatch0 to swatch7, so a longer array
    // needs more children in the template.
    for (size_t i = 0; i < swatches.size(); ++i)
        swatches[i] = Bind<engine::Image>("content/swatches/swatch" + std::to_string(i));
}

// Opened over the settings window, which keeps the banner hidden until it closes itself.
void AccessibilityWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    // Awake only binds; this fills the controls in, again on each show, since the settings may
    // have changed in between.
    Refresh();
}

void AccessibilityWindow::Refresh() {
    const auto& a = Access();
    // Each on/off pair gets opposite states, so exactly one of the two is active.
    paletteOn->SetActive(a.colourSafe());
    paletteOff->SetActive(!a.colourSafe());
    motionOn->SetActive(a.reducedMotion());
    motionOff->SetActive(!a.reducedMotion());
    musicValue->text = std::to_string(a.musicVolume()) + "%";
    effectValue->text = std::to_string(a.effectVolume()) + "%";
    for (size_t i = 0; i < swatches.size(); ++i) {
        TileColour tile;
        // The swatch's position is its colour index, 0 to 7. Painting again on each refresh lets a
        // palette switch show in the sample.
        tile.index = static_cast<int>(i);
        tile.ApplyTo(*swatches[i]);
    }
}

void AccessibilityWindow::OnClickPaletteBtn() {
    Access().SetPalette(Access().colourSafe() ? AccessSettings::Palette::Standard
                                              : AccessSettings::Palette::ColourSafe);
    Refresh();
}

void AccessibilityWindow::OnClickMotionBtn() {
    Access().SetReducedMotion(!Access().reducedMotion());
    Refresh();
}

void AccessibilityWindow::OnClickMusicDown() {
    // No limit is applied here: at 0 with a step of 10 the setter receives -10, and the label then
    // shows whatever the getter returns.
    Access().SetMusicVolume(Access().musicVolume() - AccessSettings::kVolumeStep);
    Refresh();
}

void AccessibilityWindow::OnClickMusicUp() {
    Access().SetMusicVolume(Access().musicVolume() + AccessSettings::kVolumeStep);
    Refresh();
}

void AccessibilityWindow::OnClickEffectDown() {
    Access().SetEffectVolume(Access().effectVolume() - AccessSettings::kVolumeStep);
    Refresh();
}

void AccessibilityWindow::OnClickEffectUp() {
    // Likewise upwards: 100 asks for 110.
    Access().SetEffectVolume(Access().effectVolume() + AccessSettings::kVolumeStep);
    Refresh();
}
