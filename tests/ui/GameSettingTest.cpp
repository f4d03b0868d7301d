/*
 * Checks the sound settings: three switches stored as one JSON record, one music channel that
 * changes tracks, and effects taken from a pool. The record is read when the game starts, so tests
 * about it stop the game and start it again. Fades, the end of an effect and its return to the
 * pool take frames, which the tests step themselves. The channel and the pool outlive a scene
 * change, and some tests change scenes to prove it.
 */
#include "ui/GameSetting.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ObjectPool.h"
#include "engine/audio/Audio.h"
#include "events/QoConst.h"
#include "support/GameSceneFixture.h"
#include "ui/SoundItem.h"
#include "ui/ViewFactory.h"

namespace {

constexpr const char* kClick = "sounds/ui_click";

// The game scene with the synthesised sounds; its start has put the game track on.
class GameSettingTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override {
        // The asset root must be set before the game starts, because the start already looks up
        // and plays the game track.
        engine::Resources::SetRoot(BP_BUILD_ASSETS);
        StartGame();
    }
    GameSetting& setting() { return GameSetting::Instance(); }
    engine::AudioSource* music() { return setting().musicChannel(); }
    // This reads the stored copy and not the running settings, so it shows only what has been
    // saved. A missing record reads as empty text.
    std::string Stored() const { return StoreOnDisk().GetString(GameSetting::kSettingKey); }
    int Free() const { return engine::ObjectPool::AvailableCount(GameSetting::Instance().soundPrefabPath); }
    // The music's volume after each frame until it stops (at most `frames`).
    std::vector<float> FadeFrames(int frames = 30) {
        std::vector<float> out;
        for (int i = 0; i < frames && music()->isPlaying(); ++i) {
            driver->step();
            out.push_back(music()->isPlaying() ? music()->volume() : 0);
        }
        return out;
    }
};

TEST_F(GameSettingTest, AFirstStartHasEverythingOnAndTheFirstSaveWritesTheDefaultRecord) {
    EXPECT_TRUE(setting().isMusic && setting().isEffect && setting().isChat);
    EXPECT_EQ(Stored(), "") << "nothing written until a switch changes";
    setting().isEffect = false;
    setting().save();
    // The comparison is with the exact text, so the order of the keys and the use of 1 and 0 for
    // the switches are part of what is checked.
    EXPECT_EQ(Stored(), R"({"timeDiff":0,"isMusic":1,"isEffect":0,"isChat":1})");
    KillAndRestart();
    EXPECT_TRUE(setting().isMusic);
    EXPECT_FALSE(setting().isEffect);
    // With effects off, the call gives no source at all, even though the clip exists.
    EXPECT_EQ(setting().PlayEffect(kClick, false), nullptr);
}

struct StoredCase {
    const char* text;
    bool music, effect, chat;
};
class StoredSettingTest : public GameSettingTest, public ::testing::WithParamInterface<StoredCase> {};
std::string StoredCaseName(const ::testing::TestParamInfo<StoredCase>& info) {
    // The names are picked by index, so they must stay in the order of the records listed below,
    // with one name for each record.
    static const char* const kNames[] = {"AsWritten", "NumbersAsText", "SingleQuotes", "NotJson"};
    return kNames[info.index];
}

TEST_P(StoredSettingTest, TheStoredRecordIsReadOnceWithTolerantIntegers) {
    const StoredCase c = GetParam();
    Kill();
    // The record is replaced between Kill and StartGame because a running game has already read
    // it.
    engine::PlayerPrefs::SetString(GameSetting::kSettingKey, c.text);
    engine::PlayerPrefs::Save();
    StartGame();
    EXPECT_EQ(setting().isMusic, c.music);
    EXPECT_EQ(setting().isEffect, c.effect);
    EXPECT_EQ(setting().isChat, c.chat);
    EXPECT_EQ(music()->isPlaying(), c.music) << "the game track plays only with music on";
}

// Only the value 1 means on. In the second record the effect value 2 reads as off, and so does the
// chat key that is not there. Text that cannot be parsed is different: it leaves all three
// switches on.
INSTANTIATE_TEST_SUITE_P(
    Records, StoredSettingTest,
    ::testing::Values(StoredCase{R"({"timeDiff":0,"isMusic":0,"isEffect":1,"isChat":0})", false, true, false},
                      StoredCase{R"({"isMusic":"1","isEffect":2})", true, false, false},  // text "1" is 1
                      StoredCase{"{'isMusic':1,'isEffect':0,'isChat':1}", true, false, true},
                      StoredCase{"not json at all", true, true, true}),  // unreadable: the defaults
    StoredCaseName);

TEST_F(GameSettingTest, OneChannelCarriesTheHallAndGameTracksAtTheirVolumesAcrossSceneChanges) {
    engine::Ref<engine::AudioSource> channel(music());
    ASSERT_TRUE(channel && channel->isPlaying());
    EXPECT_FLOAT_EQ(channel->volume(), 0.7f);
    EXPECT_FALSE(setting().isHallBg);

    // Changing the clip keeps the same source and sets the volume that belongs to the track, 0.3
    // for the hall and 0.7 for the game.
    setting().replaceClip(QoConst::BACKGROUND_MUSIC);
    EXPECT_EQ(music(), channel.get());
    EXPECT_FLOAT_EQ(channel->volume(), 0.3f);
    EXPECT_TRUE(setting().isHallBg);
    EXPECT_TRUE(channel->loop);
    EXPECT_TRUE(channel->isPlaying());

    setting().replaceClip("music/none_such");  // no clip: silence, and still the hall's track
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_TRUE(setting().isHallBg);

    // The game scene is loaded only after the empty one, so the channel has to survive two
    // changes.
    ViewFactory::Instance().RunToEmptyScene([] { ViewFactory::Instance().LoadScene("classicgame"); });
    driver->step(10);
    EXPECT_TRUE(channel) << "the channel survives the scene change";
    EXPECT_EQ(channel->gameObject()->name, "background_music");
    EXPECT_TRUE(channel->isPlaying()) << "the new game scene put its track on";
    EXPECT_FLOAT_EQ(channel->volume(), 0.7f);
}

TEST_F(GameSettingTest, TheFadeOutStepsDownInTenthsFrameByFrameAndStopsWithinItsTime) {
    for (const char* track : {QoConst::GAMEPLAY_MUSIC, QoConst::BACKGROUND_MUSIC}) {
        setting().replaceClip(track);
        const float max = setting().currentMusicVolume();
        setting().fadeOutClip();
        const std::vector<float> volumes = FadeFrames();
        ASSERT_FALSE(music()->isPlaying()) << track;
        // 0.2 s is 12 frames at 60 per second, and one more starts the timer.
        EXPECT_LE(volumes.size(), 13u) << "0.2 s and the frame that starts the timer";
        float last = max;
        for (float v : volumes) {
            EXPECT_LE(v, last + 1e-6f);
            // From 0.7 the permitted values are 0.6, 0.5, 0.4, 0.3, 0.2 and then 0. The hall track
            // at 0.3 has only 0.2 and 0 left, so the lower limit on frames below is for the game
            // track alone.
            EXPECT_NEAR(v * 10, std::round(v * 10), 1e-4) << "tenths";
            EXPECT_TRUE(v == 0 || v > 0.1f) << "0.1 or less goes straight to silence";
            last = v;
        }
        EXPECT_EQ(volumes.back(), 0);
        if (max > 0.5f) EXPECT_GE(volumes.size(), 5u) << "the game track fades over several frames";
    }
}

TEST_F(GameSettingTest, SwitchingMusicOnPlaysAtTheCurrentTracksVolumeAndAVideoPausesIt) {
    setting().replaceClip(QoConst::BACKGROUND_MUSIC);
    setting().SetMusicState(false);
    // Switching the music off may fade it first, so frames are stepped until the channel is
    // silent.
    FadeFrames();
    EXPECT_FALSE(music()->isPlaying());
    setting().VideoChangeMusic(false);
    EXPECT_FALSE(music()->isPlaying()) << "a video's end never starts music that is off";

    setting().SetMusicState(true);
    EXPECT_TRUE(music()->isPlaying());
    // The volume must be set again when music comes back, as a fade takes it down to 0.
    EXPECT_FLOAT_EQ(music()->volume(), 0.3f);
    setting().VideoChangeMusic(true);
    EXPECT_FALSE(music()->isPlaying());
    setting().VideoChangeMusic(false);
    EXPECT_TRUE(music()->isPlaying());
    setting().stopMusic();
    EXPECT_FALSE(music()->isPlaying());
}

TEST_F(GameSettingTest, EffectsComeFromAPoolOfFiftyAndGoBackWhenTheyEnd) {
    engine::AudioSource* first = setting().PlayEffect(kClick, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine::ObjectPool::TotalCount(setting().soundPrefabPath), 50);
    // The count is taken with the first effect already out. One less means that the second is out
    // too, and one more means that both are back.
    const int free = Free();
    engine::AudioSource* second = setting().PlayEffect(kClick, false);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Free(), free - 1);
    EXPECT_EQ(setting().PlayingSound(kClick)->_audioSource, second) << "the last one started";

    // Stopping by file name reaches only the source started last, so the first one plays on.
    setting().StopSound(kClick);
    EXPECT_FALSE(second->isPlaying());
    EXPECT_TRUE(first->isPlaying());

    driver->stepSeconds(0.2);  // the click is 45 ms long
    EXPECT_EQ(Free(), free + 1);
    EXPECT_EQ(setting().PlayingSound(kClick), nullptr);
    EXPECT_EQ(first->clip, nullptr) << "back in the pool without its clip";
    EXPECT_EQ(setting().PlayEffect("sounds/none_such", false), nullptr);
    // A clip that cannot be found must not cost the pool an object.
    EXPECT_EQ(Free(), free + 1);
}

TEST_F(GameSettingTest, TheFirstOfTwoEndingForgetsTheFileWhileTheSecondStillPlays) {
    setting().PlayEffect(kClick, false);
    driver->stepSeconds(0.03);
    engine::AudioSource* second = setting().PlayEffect(kClick, false);
    // The click lasts 45 ms. At 60 ms the first has ended, while the second, started at 30 ms,
    // runs until 75 ms. The entry for the file is already gone, although it last named the second
    // source.
    driver->stepSeconds(0.03);
    EXPECT_TRUE(second->isPlaying());
    EXPECT_EQ(setting().PlayingSound(kClick), nullptr);
}

TEST_F(GameSettingTest, AnEffectCutByASceneChangeStillReturnsToThePool) {
    // The comma makes the effect start before the count, so the object in use is not included in
    // it.
    const int before = (setting().PlayEffect(kClick, false), Free());
    ViewFactory::Instance().RunToEmptyScene();
    driver->stepSeconds(0.3);
    EXPECT_EQ(Free(), before + 1);
    // The total is still 50, so the object came back and was not replaced by a new one.
    EXPECT_EQ(engine::ObjectPool::TotalCount(setting().soundPrefabPath), 50);
}

TEST_F(GameSettingTest, ALoopedEffectPlaysUntilStopped) {
    engine::AudioSource* loop = setting().PlayEffect(kClick, true);
    ASSERT_NE(loop, nullptr);
    // Half a second is about eleven lengths of the click, so only looping can keep it playing.
    driver->stepSeconds(0.5);
    EXPECT_TRUE(loop->isPlaying());
    setting().StopSound(kClick);
    EXPECT_FALSE(loop->isPlaying());
}

}  // namespace
