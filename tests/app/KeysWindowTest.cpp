// Changing the board's keys in the settings: a row waits for a key, a taken key is swapped, Escape
// cancels without leaving the game, the key that answers is not also the window's, defaults come
// back, and the help page lists the defaults from the same table.
#include "app/KeysWindow.h"

#include <gtest/gtest.h>

#include "app/SettingWindow.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "gameplay/KeyBindings.h"
#include "gameplay/KeyboardPlay.h"
#include "hall/HelpWindow.h"
#include "support/GameSceneFixture.h"
#include "ui/WindowKeys.h"

namespace {

using engine::Key;

class KeysWindowTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
    std::string Row(KeysWindow* w, PlayAction a) const {
        return Part(w, std::string("content/row_") + KeyBindings::Info(a).id + "/keys")
            ->GetComponent<engine::Text>()
            ->text;
    }
    KeysWindow* OpenFromTheSettings() {
        PressKey(Key::S);
        SettingWindow* s = Shown<SettingWindow>();
        EXPECT_NE(s, nullptr);
        driver->stepSeconds(0.6);
        Click(s, "content/btnKeys");
        driver->stepSeconds(0.6);
        return Shown<KeysWindow>();
    }
};

TEST_F(KeysWindowTest, ARowTakesTheNextKeyAndATakenKeyIsSwapped) {
    KeysWindow* w = OpenFromTheSettings();
    ASSERT_NE(w, nullptr) << "the settings' Keys entry opens it";
    EXPECT_EQ(Row(w, PlayAction::Place), "Enter / Space");
    EXPECT_EQ(Part(w, "content/row_Place/label")->GetComponent<engine::Text>()->text, "Place  (A)");
    Click(w, "content/row_Refresh");
    EXPECT_EQ(w->waiting(), static_cast<int>(PlayAction::Refresh));
    EXPECT_EQ(Row(w, PlayAction::Refresh), "...");
    PressKey(Key::D);
    EXPECT_EQ(w->waiting(), -1);
    EXPECT_EQ(Row(w, PlayAction::Refresh), "D");
    EXPECT_EQ(Row(w, PlayAction::Delete), "R") << "swapped";

    // Escape while waiting cancels and is not the way out of the game.
    Click(w, "content/row_Up");
    EXPECT_TRUE(engine::Application::EscapeHeld());
    PressKey(Key::Escape);
    EXPECT_EQ(w->waiting(), -1);
    EXPECT_EQ(Row(w, PlayAction::Up), "Up");
    EXPECT_FALSE(engine::Application::EscapeHeld());
    EXPECT_NE(Shown<KeysWindow>(), nullptr);

    // By keys alone: Enter on the focused row waits; the Enter that answers binds and presses nothing.
    for (int i = 0;
         i < 30 && (!WindowKeys::focused() || WindowKeys::focused()->gameObject()->name != "row_Settings");
         ++i)
        PressKey(Key::Tab);
    ASSERT_EQ(WindowKeys::focused()->gameObject()->name, "row_Settings");
    PressKey(Key::Enter);
    EXPECT_EQ(w->waiting(), static_cast<int>(PlayAction::Settings));
    PressKey(Key::Enter);
    EXPECT_EQ(w->waiting(), -1) << "answered, not waiting again";
    EXPECT_EQ(Row(w, PlayAction::Settings), "Enter");
    EXPECT_EQ(Row(w, PlayAction::Place), "Space");
    // With the focus on a row and another one waiting, the answer neither presses nor moves it.
    PressKey(Key::Tab);
    engine::Button* focused = WindowKeys::focused();
    ASSERT_NE(focused, nullptr);
    Click(w, "content/row_Down");
    PressKey(Key::Space);
    EXPECT_EQ(w->waiting(), -1);
    EXPECT_EQ(Row(w, PlayAction::Down), "Space");
    EXPECT_EQ(WindowKeys::focused(), focused) << "Space pressed nothing";
    Click(w, "content/row_Left");
    PressKey(Key::Tab);
    EXPECT_EQ(Row(w, PlayAction::Left), "Tab");
    EXPECT_EQ(WindowKeys::focused(), focused) << "Tab moved nothing";

    w->OnClickCloseBtn();
    driver->stepSeconds(0.6);
    Shown<SettingWindow>()->OnClickCloseBtn();
    driver->stepSeconds(0.6);
    PressKey(Key::Enter);
    EXPECT_NE(Shown<SettingWindow>(), nullptr) << "the board's settings key is Enter now";
}

TEST_F(KeysWindowTest, DefaultsComeBackAndTheHelpListsThem) {
    KeyBindings::Instance().Bind(PlayAction::Place, Key::P);
    KeysWindow* w = Open<KeysWindow>();
    ASSERT_NE(w, nullptr);
    driver->stepSeconds(0.6);
    EXPECT_EQ(Row(w, PlayAction::Place), "P");
    Click(w, "content/defaultsBtn");
    EXPECT_EQ(Row(w, PlayAction::Place), "Enter / Space");
    EXPECT_EQ(KeyBindings::Instance().KeysOf(PlayAction::Place), (std::vector<Key>{Key::Enter, Key::Space}));
    w->Close();

    KeyBindings::Instance().Bind(PlayAction::Place, Key::P);
    HelpWindow* help = Open<HelpWindow>();
    ASSERT_NE(help, nullptr);
    const std::string text = Part(help, "content/keys")->GetComponent<engine::Text>()->text;
    for (const char* entry :
         {"First piece: 1", "Next piece: Tab (RB)", "Piece before: LB", "Place: Enter / Space (A)",
          "Put back: Escape (B)", "New pieces: R (X)", "Settings: S (Start)"})
        EXPECT_NE(text.find(entry), std::string::npos) << entry << " in " << text;
}

}  // namespace
