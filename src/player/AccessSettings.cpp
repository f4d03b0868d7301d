/*
 * Loads the player's palette, motion and volume choices from the preferences and writes changes
 * back. Each setter updates its member first and then goes through Store, which saves the value
 * before sending the notice, so a listener that reads the settings in response sees the new value.
 */
#include "player/AccessSettings.h"

#include <algorithm>

#include "engine/Motion.h"
#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/QoConst.h"

namespace {
// Bounds stored and newly set values alike: 130 becomes 100 and -5 becomes 0.
int Volume(int stored) {
    return std::clamp(stored, 0, AccessSettings::kFullVolume);
}
}  // namespace

AccessSettings::AccessSettings() {
    using engine::PlayerPrefs;
    // Anything but the one known value reads as the default: a damaged key never hides the pieces.
    _palette = PlayerPrefs::GetInt(PALETTE_KEY) == 1 ? Palette::ColourSafe : Palette::Standard;
    _reducedMotion = PlayerPrefs::GetInt(REDUCED_MOTION_KEY) == 1;
    _musicVolume = Volume(PlayerPrefs::GetInt(MUSIC_VOLUME_KEY, kFullVolume));
    _effectVolume = Volume(PlayerPrefs::GetInt(EFFECT_VOLUME_KEY, kFullVolume));
    // Hands the loaded choice to the engine at once, so it applies without waiting for a call to
    // SetReducedMotion.
    engine::Motion::SetReduced(_reducedMotion);
}

void AccessSettings::SetPalette(Palette p) {
    _palette = p;
    Store(PALETTE_KEY, static_cast<int>(p));
}

void AccessSettings::SetReducedMotion(bool on) {
    _reducedMotion = on;
    engine::Motion::SetReduced(on);
    Store(REDUCED_MOTION_KEY, on ? 1 : 0);
}

void AccessSettings::SetMusicVolume(int percent) {
    _musicVolume = Volume(percent);
    Store(MUSIC_VOLUME_KEY, _musicVolume);
}

void AccessSettings::SetEffectVolume(int percent) {
    _effectVolume = Volume(percent);
    Store(EFFECT_VOLUME_KEY, _effectVolume);
}

void AccessSettings::Store(const char* key, int value) {
    engine::PlayerPrefs::SetInt(key, value);
    engine::PlayerPrefs::Save();
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_ACCESS_CHANGE);
}
