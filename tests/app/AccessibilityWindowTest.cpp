// The accessibility window from the settings, and the volumes it sets as the audio device gets them.
#include "app/AccessibilityWindow.h"

#include <gtest/gtest.h>

#include <map>

#include "app/SettingWindow.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/QoConst.h"
#include "player/AccessSettings.h"
#include "support/GameSceneFixture.h"
#include "ui/GameSetting.h"

namespace {

constexpr const char* kClick = "sounds/ui_click";

// What the engine asked of the sound device: the volume of every voice it started or changed.
class RecordingAudioDevice : public engine::AudioDevice {
  public:
    // Every start gets a new number, counting from 1, and numbers are never reused. The highest is
    // therefore the latest voice, and an unchanged last means that nothing was started.
    int Play(engine::AudioClip&, float volume, bool loop) override {
        volumes[++last] = volume;
        looped[last] = loop;
        playing[last] = true;
        return last;
    }
    // Keeps the voice's volume and loop flag, so a reader must check playing before it trusts a
    // recorded volume.
    void Stop(int voice) override { playing[voice] = false; }
    void SetVolume(int voice, float volume) override { volumes[voice] = volume; }
    bool IsPlaying(int voice) override { return playing[voice]; }

    int last = 0;
    std::map<int, float> volumes;
    std::map<int, bool> looped, playing;
};

// Runs the real game scene on the recording device, so the tests follow a volume from a click or a
// setting to the voice that plays.
class AccessibilityWindowTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override {
        // The root is set before the scene starts, so its music is found there. The device goes in
        // through the callback, early enough for the scene's first track to be recorded.
        engine::Resources::SetRoot(BP_BUILD_ASSETS);  // the synthesised sounds
        StartScene("classicgame", [this] { eng->audio().SetDevice(&device); });
    }
    // The engine goes before the device it plays on.
    void TearDown() override {
        GameSceneTest::TearDown();
        // The device is a member of this fixture and dies with it, so the engine must be stopped
        // while the device still exists.
        StopEngine();
    }
    // Goes the player's way, through the button in the settings, with time after each step for the
    // window to come up. The result is null if the button opened nothing.
    AccessibilityWindow* OpenFromTheSettings() {
        auto* settings = Open<SettingWindow>({Payload(true)});
        driver->stepSeconds(0.6);
        Click(settings, "content/btnAccess");
        driver->stepSeconds(0.6);
        return Shown<AccessibilityWindow>();
    }
    // The device's volume of the music that plays now.
    float MusicOnDevice() {
        // Searches from the newest voice back and takes the first that loops and still plays;
        // one-shot effects don't loop and are passed over. The -1 for no music can't be confused
        // with music at volume 0.
        for (auto it = device.volumes.rbegin(); it != device.volumes.rend(); ++it)
            if (device.looped[it->first] && device.playing[it->first]) return it->second;
        return -1;
    }
    AccessSettings& access() { return AccessSettings::Instance(); }
    RecordingAudioDevice device;
};

TEST_F(AccessibilityWindowTest, TheSettingsOpenItAndItsButtonsChangeTheStoredOptions) {
    AccessibilityWindow* w = OpenFromTheSettings();
    ASSERT_NE(w, nullptr) << "the settings' accessibility button opens it";
    EXPECT_TRUE(w->paletteOff->activeSelf());
    EXPECT_EQ(w->musicValue->text, "100%");

    Click(w, "content/btnPalette");
    Click(w, "content/btnMotion");
    // One click is a step of 10: music goes from 100 to 90 to 80, the effects from 100 to 90, back
    // to 100, and then stay there.
    Click(w, "content/music/minus");
    Click(w, "content/music/minus");
    Click(w, "content/effect/minus");
    Click(w, "content/effect/plus");
    Click(w, "content/effect/plus");  // no further than full
    EXPECT_TRUE(w->paletteOn->activeSelf());
    EXPECT_TRUE(w->motionOn->activeSelf());
    EXPECT_EQ(w->musicValue->text, "80%");
    EXPECT_EQ(w->effectValue->text, "100%");

    // Read from disk with no save in the test, so the clicks themselves must have stored the
    // options.
    const auto disk = StoreOnDisk();
    EXPECT_EQ(disk.GetInt(AccessSettings::PALETTE_KEY), 1);
    EXPECT_EQ(disk.GetInt(AccessSettings::REDUCED_MOTION_KEY), 1);
    EXPECT_EQ(disk.GetInt(AccessSettings::MUSIC_VOLUME_KEY), 80);
    EXPECT_EQ(disk.GetInt(AccessSettings::EFFECT_VOLUME_KEY), 100);
    EXPECT_FALSE(disk.HasKey(GameSetting::kSettingKey)) << "the settings record keeps its form";

    // The sample tiles show the chosen palette.
    EXPECT_EQ(w->swatches[0]->color().ToHex(),
              PieceColors::Of(0, AccessSettings::Palette::ColourSafe).ToHex());
    Click(w, "content/closeBtn");
    driver->stepSeconds(0.6);
    EXPECT_EQ(Shown<AccessibilityWindow>(), nullptr);
    EXPECT_NE(Shown<SettingWindow>(), nullptr) << "back to the settings";
}

TEST_F(AccessibilityWindowTest, TheVolumesReachTheSoundDeviceAndTheSoundSwitchStillSilencesBoth) {
    GameSetting& setting = GameSetting::Instance();
    ASSERT_FLOAT_EQ(MusicOnDevice(), setting.gameVolumeMax) << "the game track at full volume";
    // The choice is a percentage that scales the track's own maximum: 50 gives gameVolumeMax *
    // 0.5.
    access().SetMusicVolume(50);
    EXPECT_FLOAT_EQ(MusicOnDevice(), setting.gameVolumeMax * 0.5f) << "the playing music follows at once";
    access().SetEffectVolume(30);
    // The effect starts a voice of its own, so device.last now points to it and no longer to the
    // music.
    ASSERT_NE(setting.PlayEffect(kClick, false), nullptr);
    EXPECT_FLOAT_EQ(device.volumes[device.last], 0.3f) << "an effect at the effect volume";

    // The hall track has a different maximum, so this shows that the 50 percent is applied anew to
    // each track.
    setting.replaceClip(QoConst::BACKGROUND_MUSIC);
    EXPECT_FLOAT_EQ(MusicOnDevice(), setting.hallVolumeMax * 0.5f) << "another track keeps the choice";

    // The single switch: both off, whatever the volumes.
    auto* settings = Open<SettingWindow>({Payload(false)});
    driver->stepSeconds(0.6);
    Click(settings, "content/btnSound");
    driver->stepSeconds(0.5);
    EXPECT_EQ(MusicOnDevice(), -1) << "no music plays";
    // Remembered so that a refused effect can be told from one that played: a null result alone
    // would not show whether the device had been asked.
    const int voices = device.last;
    EXPECT_EQ(setting.PlayEffect(kClick, false), nullptr);
    EXPECT_EQ(device.last, voices) << "no effect started";
    // The same button turns the sound on again. The 50 percent was not touched while it was off,
    // so the music returns at half of the hall maximum.
    Click(settings, "content/btnSound");
    EXPECT_FLOAT_EQ(MusicOnDevice(), setting.hallVolumeMax * 0.5f) << "back on at the chosen volume";
}

}  // namespace
