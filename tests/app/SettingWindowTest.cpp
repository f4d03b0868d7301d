#include "app/SettingWindow.h"

#include <gtest/gtest.h>

#include "app/GameSetting.h"
#include "engine/audio/Audio.h"
#include "events/GameEvent.h"
#include "player/PlayerDataModel.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"

namespace {

class SettingWindowTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override {
        engine::Resources::SetRoot(BP_BUILD_ASSETS);  // with the music
        StartGame();
    }
    SettingWindow* OpenFromTheGame() {
        driver->click("Canvas/hud/uinode/top/settingBtn");
        SettingWindow* w = Shown<SettingWindow>();
        if (w) driver->stepSeconds(0.5);
        return w;
    }
    std::string StoredSetting() const { return StoreOnDisk().GetString(GameSetting::kSettingKey); }
};

TEST_F(SettingWindowTest, TheHudButtonOpensItInGameModeWithRestart) {
    testsupport::EventWatcher events{GameEvent::CLASSIC_INFO_WINDOW_SHOW};
    SettingWindow* w = OpenFromTheGame();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isGaming);
    EXPECT_TRUE(w->btnRetry->activeSelf());
    EXPECT_TRUE(w->iconSound->activeSelf());
    EXPECT_FALSE(w->iconNoSound->activeSelf());
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_INFO_WINDOW_SHOW), 1);
    w->Close();
    SettingWindow* hall = Open<SettingWindow>({Payload(false)});
    EXPECT_FALSE(hall->btnRetry->activeSelf()) << "no restart outside a game";
}

TEST_F(SettingWindowTest, TheSoundSwitchTurnsMusicAndEffectsOffAndOnAndPersists) {
    SettingWindow* w = OpenFromTheGame();
    engine::AudioSource* music = GameSetting::Instance().musicChannel();
    ASSERT_TRUE(music && music->isPlaying());

    Click(w, "content/btnSound");
    EXPECT_FALSE(GameSetting::Instance().isMusic);
    EXPECT_FALSE(GameSetting::Instance().isEffect);
    EXPECT_TRUE(w->iconNoSound->activeSelf());
    EXPECT_FALSE(w->iconSound->activeSelf());
    EXPECT_EQ(StoredSetting(), R"({"timeDiff":0,"isMusic":0,"isEffect":0,"isChat":1})");
    driver->stepSeconds(0.3);
    EXPECT_FALSE(music->isPlaying()) << "faded out";
    EXPECT_EQ(GameSetting::Instance().PlayEffect("sounds/ui_click", false), nullptr) << "clicks are silent";

    Click(w, "content/btnSound");
    EXPECT_EQ(StoredSetting(), R"({"timeDiff":0,"isMusic":1,"isEffect":1,"isChat":1})");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 0.7f) << "the game track's volume";
    EXPECT_TRUE(w->iconSound->activeSelf());

    // Off again, then the next start reads the switch.
    Click(w, "content/btnSound");
    Kill();
    StartGame();
    EXPECT_FALSE(GameSetting::Instance().isMusic);
    EXPECT_FALSE(GameSetting::Instance().musicChannel()->isPlaying());
    EXPECT_TRUE(OpenFromTheGame()->iconNoSound->activeSelf());
}

TEST_F(SettingWindowTest, SwitchingBackOnDuringTheFadeKeepsTheMusic) {
    SettingWindow* w = OpenFromTheGame();
    w->OnClickSoundBtn();
    w->OnClickSoundBtn();
    driver->stepSeconds(0.5);
    EXPECT_TRUE(GameSetting::Instance().musicChannel()->isPlaying());
}

TEST_F(SettingWindowTest, RestartWithoutAnInterstitialStartsANewGameAtOnceAndCloses) {
    SettingWindow* w = OpenFromTheGame();
    PlayerDataModel::Instance().data().score = 77;
    testsupport::EventWatcher events{GameEvent::CLASSIC_GAME_RESTART, GameEvent::CLASSIC_INFO_WINDOW_CLOSE};
    Click(w, "content/btnRetry");
    EXPECT_EQ(events.Names(), (std::vector<std::string>{GameEvent::CLASSIC_GAME_RESTART,
                                                        GameEvent::CLASSIC_INFO_WINDOW_CLOSE}));
    EXPECT_EQ(PlayerDataModel::Instance().data().score, 0);
    EXPECT_EQ(Shown<SettingWindow>(), nullptr);
}

// Shot to <build>/screenshots for people to look at; a few pixels are checked.
class SettingWindowTestLooks : public SettingWindowTest {
  public:
    SettingWindowTestLooks() { withCamera = true; }
};

TEST_F(SettingWindowTestLooks, LooksRight) {
    SettingWindow* w = OpenFromTheGame();
    engine::SoftwareCanvas& shot = Shoot("setting_window");
    const engine::Vector2 knob = testsupport::Driver::centerOf(Part(w, "content/btnSound/iconSound/knob"));
    EXPECT_TRUE(Near(shot.DesignPixelAt(knob), "#ffffff", 40)) << "the switch's knob, on the right";
    EXPECT_TRUE(Near(shot.DesignPixelAt(knob + engine::Vector2{-52, 0}), "#4ddc8c", 40)) << "green: on";
}

}  // namespace
