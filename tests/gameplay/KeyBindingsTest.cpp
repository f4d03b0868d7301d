// Changeable keys: the table's defaults, a swap when a key is taken, what is kept across a restart,
// a damaged store, and the board answering the new key instead of the old one.
#include "gameplay/KeyBindings.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "gameplay/KeyboardPlay.h"
#include "support/GameSceneFixture.h"

namespace {

using engine::Key;

// Changes keys through the KeyBindings singleton, then checks the table itself, its stored form
// and the board that obeys it. A binding goes from Bind into PlayerPrefs as JSON and is read again
// at the next start, so the tests restart the game on what Bind stored or on text they wrote
// themselves. One rule runs through the checks: a key belongs to one action at most, whether it
// came from the defaults, from Bind or from a damaged store.
class KeyBindingsTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
    static KeyBindings& Keys() { return KeyBindings::Instance(); }
    KeyboardPlay* play() const { return hud()->gameObject()->GetComponent<KeyboardPlay>(); }
    // Gives the expected list a type and keeps its commas inside parentheses; a bare braced list
    // would be split into several arguments by the EXPECT_EQ macro.
    static std::vector<Key> V(std::initializer_list<Key> k) { return k; }
};

TEST_F(KeyBindingsTest, DefaultsAreTheDocumentedKeysAndEachKeyDoesOneThing) {
    EXPECT_EQ(Keys().KeysOf(PlayAction::Place), V({Key::Enter, Key::Space}));
    EXPECT_EQ(Keys().KeysOf(PlayAction::PutBack), V({Key::Escape}));
    EXPECT_EQ(Keys().KeysText(PlayAction::Place), "Enter / Space");
    EXPECT_EQ(Keys().KeysText(PlayAction::PreviousPiece), "-") << "a pad's shoulder button only";
    EXPECT_EQ(KeyBindings::Info(PlayAction::Place).pad, engine::PadButton::A);
    // insert reports false for a key already in the set, so a key shared by two actions fails at
    // its second appearance.
    std::set<Key> seen;
    for (const PlayActionInfo& a : KeyBindings::Actions())
        for (Key k : Keys().KeysOf(a.action))
            EXPECT_TRUE(seen.insert(k).second) << engine::KeyName(k) << " twice";
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(KeyBindings::kPrefsKey)) << "nothing stored until changed";
}

// A taken key moves; the action that loses its only key gets the old one, one with two keeps the other.
TEST_F(KeyBindingsTest, BindingATakenKeySwapsAndIsKeptAcrossARestart) {
    // The rows run in order on the same table, each starting from what the last one left. Row two
    // takes Space from Place and leaves S free; row four takes it back, and Settings, having no
    // other key, gets Place's Enter in exchange. Bind replaces the whole list, so Place ends with
    // Space alone.
    const struct {
        PlayAction action;
        Key key;
        std::vector<Key> mine, other;
        PlayAction otherAction;
    } cases[] = {
        {PlayAction::Refresh, Key::D, {Key::D}, {Key::R}, PlayAction::Delete},              // a swap
        {PlayAction::Settings, Key::Space, {Key::Space}, {Key::Enter}, PlayAction::Place},  // keeps Enter
        {PlayAction::Left, Key::A, {Key::A}, {}, PlayAction::PreviousPiece},                // a free key
        {PlayAction::Place, Key::Space, {Key::Space}, {Key::Enter}, PlayAction::Settings},  // back
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Keys().Bind(c.action, c.key));
        EXPECT_EQ(Keys().KeysOf(c.action), c.mine) << KeyBindings::Info(c.action).id;
        EXPECT_EQ(Keys().KeysOf(c.otherAction), c.other) << KeyBindings::Info(c.otherAction).id;
    }
    // A refused key returns false and leaves the action's present key in place.
    EXPECT_FALSE(Keys().Bind(PlayAction::Up, Key::Escape)) << "Escape leaves the keys window";
    EXPECT_FALSE(Keys().Bind(PlayAction::Up, Key::F11)) << "the window's";
    EXPECT_EQ(Keys().KeysOf(PlayAction::Up), V({Key::Up}));

    // What comes back must be the state after all four rows, not that of any single one.
    KillAndRestart();
    EXPECT_EQ(Keys().KeysOf(PlayAction::Refresh), V({Key::D}));
    EXPECT_EQ(Keys().KeysOf(PlayAction::Delete), V({Key::R}));
    EXPECT_EQ(Keys().KeysOf(PlayAction::Left), V({Key::A}));
    EXPECT_EQ(Keys().KeysOf(PlayAction::Place), V({Key::Space}));
    EXPECT_EQ(Keys().KeysOf(PlayAction::Settings), V({Key::Enter}));
    EXPECT_EQ(Keys().ActionOf(Key::S), nullptr) << "S is free now";
    const Json stored = Json::parse(engine::PlayerPrefs::GetString(KeyBindings::kPrefsKey));
    EXPECT_EQ(stored["Left"], Json::array({"A"})) << "stored by name";

    Keys().ResetToDefaults();
    EXPECT_EQ(Keys().KeysOf(PlayAction::Place), V({Key::Enter, Key::Space}));
    EXPECT_EQ(Keys().KeysOf(PlayAction::Left), V({Key::Left}));
}

// What a hand or a crash may leave: not JSON, wrong types, unknown names, one key twice.
TEST_F(KeyBindingsTest, ADamagedStoreFallsBackWithoutAKeyDoingTwoThings) {
    // Each action falls back by itself. A value that is not a list keeps the defaults, while a
    // list with no usable name leaves the action without keys. With S stored for both, Place gets
    // it and Settings ends empty, F11 being refused. A stored key also beats a default: Enter
    // stored for Settings leaves Place only Space.
    const struct {
        const char* text;
        std::vector<Key> place, settings;
    } cases[] = {
        {"not json", {Key::Enter, Key::Space}, {Key::S}},
        {R"({"Place": "Enter", "Settings": [7]})", {Key::Enter, Key::Space}, {}},
        {R"({"Place": ["Hyper", "Q"]})", {Key::Q}, {Key::S}},
        {R"({"Place": ["S"], "Settings": ["S", "F11"]})", {Key::S}, {}},
        {R"({"Settings": ["Enter"]})", {Key::Space}, {Key::Enter}},
        {R"([1, 2])", {Key::Enter, Key::Space}, {Key::S}},
    };
    for (const auto& c : cases) {
        // The game is ended before the text is written, so the StartGame below is what reads it.
        Kill();
        engine::PlayerPrefs::SetString(KeyBindings::kPrefsKey, c.text);
        engine::PlayerPrefs::Save();
        StartGame();
        EXPECT_EQ(Keys().KeysOf(PlayAction::Place), c.place) << c.text;
        EXPECT_EQ(Keys().KeysOf(PlayAction::Settings), c.settings) << c.text;
    }
}

TEST_F(KeyBindingsTest, TheBoardAnswersTheNewKeyAndNotTheOld) {
    ASSERT_TRUE(Keys().Bind(PlayAction::Piece1, Key::Q));
    PressKey(Key::Num1);
    EXPECT_EQ(play()->held(), nullptr) << "1 does nothing now";
    PressKey(Key::Q);
    ASSERT_EQ(play()->held(), Slot(0));
    // Bound while a piece is held: the change must count from the very next press, without picking
    // the piece again.
    ASSERT_TRUE(Keys().Bind(PlayAction::Left, Key::J));
    // Kept to show that the old key leaves the column alone and the new one moves it by exactly
    // one.
    const int col = play()->col();
    PressKey(Key::Left);
    EXPECT_EQ(play()->col(), col);
    PressKey(Key::J);
    EXPECT_EQ(play()->col(), col - 1);
}

}  // namespace
