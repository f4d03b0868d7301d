// F11 and Alt+Enter toggle the window's full screen in any scene, and the choice outlives the run.
#include "app/DesktopWindow.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "support/GameSceneFixture.h"

namespace {

class DesktopWindowTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override {
        StartGame();
        DesktopWindow::KeepFullscreenChoice();
    }
    void TearDown() override {
        engine::Application::SetFullscreenListener(nullptr);
        GameSceneTest::TearDown();
    }
    void Press(engine::Key k, bool alt = false) {
        eng->input().KeyDown(k, alt);
        eng->input().KeyUp(k);
        driver->step();
    }
    static int Stored() { return engine::PlayerPrefs::GetInt(DesktopWindow::kFullscreenKey, -1); }
};

TEST_F(DesktopWindowTest, TheFullscreenKeysToggleAndTheChoiceIsKept) {
    EXPECT_FALSE(engine::Application::IsFullscreen());
    EXPECT_FALSE(DesktopWindow::StartsFullscreen(false)) << "a first start is a window";
    EXPECT_TRUE(DesktopWindow::StartsFullscreen(true)) << "unless asked";
    const struct {
        engine::Key key;
        bool alt;
        bool fullscreen;  // after the press
    } presses[] = {
        {engine::Key::F11, false, true},   {engine::Key::F11, false, false},
        {engine::Key::Enter, true, true},  {engine::Key::Enter, false, true},  // Enter alone is the game's
        {engine::Key::Enter, true, false},
    };
    for (const auto& p : presses) {
        Press(p.key, p.alt);
        EXPECT_EQ(engine::Application::IsFullscreen(), p.fullscreen) << static_cast<int>(p.key) << p.alt;
        EXPECT_EQ(Stored(), p.fullscreen ? 1 : 0);
    }
    Press(engine::Key::F11);
    KillAndRestart();  // what reached the disk
    EXPECT_EQ(Stored(), 1);
    EXPECT_TRUE(DesktopWindow::StartsFullscreen(false)) << "starts as it was left";
}

// The window's own keys never reach the game: Alt+Enter does not also press what has the focus.
TEST_F(DesktopWindowTest, TheFullscreenKeysAreNotTheGames) {
    Press(engine::Key::F11);
    EXPECT_FALSE(eng->input().GetKey(engine::Key::F11));
    eng->input().KeyDown(engine::Key::Enter, true);
    driver->step();
    EXPECT_FALSE(eng->input().GetKeyDown(engine::Key::Enter));
}

}  // namespace
