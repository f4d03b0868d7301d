#pragma once
// The player's accessibility and volume choices, each under a preference key of its own, so the
// settings record "KEY_GAME_SETTING" keeps its exact form. Read when first used; every change is
// stored and flushed at once and posted as "NOTICE_ACCESS_CHANGE", which the views on screen follow.
#include "util/Singleton.h"

class AccessSettings : public Singleton<AccessSettings> {
  public:
    enum class Palette : int { Standard = 0, ColourSafe = 1 };

    static constexpr auto PALETTE_KEY = "Access_Palette";               // int: 0 standard, 1 colour-safe
    static constexpr auto REDUCED_MOTION_KEY = "Access_ReducedMotion";  // int: 1 on, 0 off
    static constexpr auto MUSIC_VOLUME_KEY = "Audio_MusicVolume";       // int: 0..100 %
    static constexpr auto EFFECT_VOLUME_KEY = "Audio_EffectVolume";     // int: 0..100 %
    static constexpr int kFullVolume = 100;
    static constexpr int kVolumeStep = 10;  // what one press of a window's - or + changes
    // Under reduced motion an animation runs this share of its time, without its spin or shake.
    static constexpr float kReducedMotionShare = 0.25f;

    AccessSettings();

    Palette palette() const { return _palette; }
    bool colourSafe() const { return _palette == Palette::ColourSafe; }
    bool reducedMotion() const { return _reducedMotion; }
    int musicVolume() const { return _musicVolume; }
    int effectVolume() const { return _effectVolume; }
    // The volumes as factors of what the game would play at full volume.
    float MusicGain() const { return static_cast<float>(_musicVolume) / kFullVolume; }
    float EffectGain() const { return static_cast<float>(_effectVolume) / kFullVolume; }
    // How long an animation of `seconds` runs under the player's choice.
    float MotionTime(float seconds) const { return _reducedMotion ? seconds * kReducedMotionShare : seconds; }

    void SetPalette(Palette p);
    void SetReducedMotion(bool on);
    void SetMusicVolume(int percent);  // clamped to 0..100
    void SetEffectVolume(int percent);

  private:
    Palette _palette = Palette::Standard;
    bool _reducedMotion = false;
    int _musicVolume = kFullVolume;
    int _effectVolume = kFullVolume;

    void Store(const char* key, int value);
};
