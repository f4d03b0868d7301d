// The accessibility options: their keys of their own, tolerant reading, and the motion switch the
// layers below the game follow.
#include "player/AccessSettings.h"

#include <gtest/gtest.h>

#include "engine/Motion.h"
#include "events/QoConst.h"
#include "support/EventWatcher.h"
#include "support/ModelFixture.h"

namespace {

// The fixture adds no state of its own. Tests write through the setters or straight into
// PlayerPrefs, then read back through the accessors.
class AccessSettingsTest : public testsupport::ModelTest {
  protected:
    // Looks the instance up at every call, so the checks after Restart() do not lean on a
    // reference taken before it.
    AccessSettings& access() { return AccessSettings::Instance(); }
};

TEST_F(AccessSettingsTest, AFirstStartHasTheStandardLookFullMotionAndFullVolumes) {
    EXPECT_EQ(access().palette(), AccessSettings::Palette::Standard);
    EXPECT_FALSE(access().reducedMotion());
    EXPECT_FALSE(engine::Motion::Reduced());
    EXPECT_EQ(access().musicVolume(), 100);
    EXPECT_EQ(access().effectVolume(), 100);
    EXPECT_FLOAT_EQ(access().MotionTime(0.6f), 0.6f);
}

TEST_F(AccessSettingsTest, EveryChangeIsOnDiskUnderItsOwnKeyAndPostedAndTheNextStartReadsIt) {
    testsupport::EventWatcher events{QoConst::Event::NOTICE_ACCESS_CHANGE};
    access().SetPalette(AccessSettings::Palette::ColourSafe);
    access().SetReducedMotion(true);
    access().SetMusicVolume(40);
    access().SetEffectVolume(130);  // past the top
    // Four setters, four notices: the volume that had to be cut from 130 to 100 is posted like the
    // others.
    EXPECT_EQ(events.Count(QoConst::Event::NOTICE_ACCESS_CHANGE), 4);
    EXPECT_TRUE(engine::Motion::Reduced()) << "the shake below the game follows";
    EXPECT_FLOAT_EQ(access().MotionTime(0.6f), 0.6f * AccessSettings::kReducedMotionShare);

    // No save call comes between the setters and this read, so each setter must have written its
    // value through by itself.
    const auto disk = StoreOnDisk();
    EXPECT_EQ(disk.GetInt(AccessSettings::PALETTE_KEY), 1);
    EXPECT_EQ(disk.GetInt(AccessSettings::REDUCED_MOTION_KEY), 1);
    EXPECT_EQ(disk.GetInt(AccessSettings::MUSIC_VOLUME_KEY), 40);
    EXPECT_EQ(disk.GetInt(AccessSettings::EFFECT_VOLUME_KEY), 100);
    EXPECT_FALSE(disk.HasKey("KEY_GAME_SETTING")) << "the settings record is not touched";

    Restart();
    // This check has to come before the next access() call, because using the settings again is
    // what carries the stored choice over to Motion.
    EXPECT_FALSE(engine::Motion::Reduced()) << "a new process starts still";
    EXPECT_TRUE(access().colourSafe());
    EXPECT_TRUE(access().reducedMotion());
    EXPECT_TRUE(engine::Motion::Reduced()) << "and reads the choice back";
    EXPECT_EQ(access().musicVolume(), 40);
    EXPECT_EQ(access().effectVolume(), 100);
}

// The first four members are raw integers as they lie in the store; the want members are what the
// accessors must answer for them.
struct StoredCase {
    int palette, motion, music, effect;
    AccessSettings::Palette wantPalette;
    bool wantMotion;
    int wantMusic, wantEffect;
};
class StoredAccessTest : public AccessSettingsTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredAccessTest, StoredValuesOutsideTheirRangeReadAsTheNearestSensibleOne) {
    const StoredCase c = GetParam();
    // The values go into the store before the test first calls access(), so the settings find them
    // when they read.
    engine::PlayerPrefs::SetInt(AccessSettings::PALETTE_KEY, c.palette);
    engine::PlayerPrefs::SetInt(AccessSettings::REDUCED_MOTION_KEY, c.motion);
    engine::PlayerPrefs::SetInt(AccessSettings::MUSIC_VOLUME_KEY, c.music);
    engine::PlayerPrefs::SetInt(AccessSettings::EFFECT_VOLUME_KEY, c.effect);
    EXPECT_EQ(access().palette(), c.wantPalette);
    EXPECT_EQ(access().reducedMotion(), c.wantMotion);
    EXPECT_EQ(access().musicVolume(), c.wantMusic);
    EXPECT_EQ(access().effectVolume(), c.wantEffect);
}

// The middle row shows two kinds of repair. Volumes are clamped, -5 to 0 and 500 to 100, while
// palette 7 and motion 2 fall back to Standard and false instead of the nearest valid number.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredAccessTest,
    ::testing::Values(StoredCase{1, 1, 0, 55, AccessSettings::Palette::ColourSafe, true, 0, 55},
                      StoredCase{7, 2, -5, 500, AccessSettings::Palette::Standard, false, 0, 100},
                      StoredCase{0, 0, 100, 100, AccessSettings::Palette::Standard, false, 100, 100}));

}  // namespace
