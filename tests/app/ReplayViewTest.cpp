// The playback in the window: it moves on at its pace, Space pauses, Right and N take one move, + and
// - change the pace, and a move that differs stops it at that move's line.
#include "app/ReplayView.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "support/GameSceneFixture.h"
#include "support/JournalFromCore.h"

namespace {

using engine::Key;

// Plays a game on the rules core, then writes its journal and reads it back, so the view is given
// a document that has been through the export format, not the entries themselves.
class ReplayViewTest : public testsupport::GameSceneTest {
  protected:
    // Builds its own engine and driver instead of starting the game scene. `config` is a member
    // with an initializer, so it is ready when this body uses it.
    ReplayViewTest() {
        eng = std::make_unique<engine::Engine>(nullptr);
        eng->rethrowExceptions = true;
        driver = std::make_unique<testsupport::Driver>(*eng);
        game = testsupport::PlayOnCore(config, 21, 12);
    }
    ReplayView* Show(const std::vector<MoveJournal::Entry>& entries) {
        std::ostringstream out;
        JournalExport::Write(out, entries, &game.record);
        std::istringstream in(out.str());
        JournalExport::Error error;
        auto doc = JournalExport::Read(in, error);
        EXPECT_TRUE(doc);
        auto* view = engine::GameObject::Create("ReplayView")->AddComponent<ReplayView>();
        // The view gets the same config the game was played with, since it plays the moves again
        // under those rules.
        view->Load(std::move(*doc), config);
        driver->step();
        return view;
    }
    // The key goes down and up before the step, so one frame sees a whole press.
    void Press(Key k) {
        eng->input().KeyDown(k);
        eng->input().KeyUp(k);
        driver->step();
    }
    rules::Config config = testsupport::QuickConfig();
    testsupport::CoreGame game;
};

TEST_F(ReplayViewTest, ItPlaysAtItsPaceToTheEnd) {
    ReplayView* view = Show(game.entries);
    EXPECT_EQ(view->moves(), 0) << "the first state shows first";
    EXPECT_TRUE(view->state().board.IsEmpty());
    driver->step(view->framesPerMove());
    EXPECT_EQ(view->moves(), 1);
    // Time for twenty moves with eleven left: the surplus must not carry the view past the end.
    driver->step(view->framesPerMove() * 20);
    EXPECT_TRUE(view->done());
    EXPECT_EQ(view->moves(), 12);
    EXPECT_TRUE(view->problem().empty()) << view->problem();
    EXPECT_EQ(view->state().board, game.end.board);
}

TEST_F(ReplayViewTest, SpacePausesRightAndNStepAndThePaceChanges) {
    ReplayView* view = Show(game.entries);
    Press(Key::Space);
    ASSERT_TRUE(view->paused());
    // kPaces[0] is the slowest pace, so twice its frames would be enough for a move at any pace.
    driver->step(ReplayView::kPaces[0] * 2);
    EXPECT_EQ(view->moves(), 0) << "paused, nothing moves";
    Press(Key::Right);
    EXPECT_EQ(view->moves(), 1);
    Press(Key::N);
    EXPECT_EQ(view->moves(), 2);
    const int pace = view->framesPerMove();
    Press(Key::Plus);
    EXPECT_LT(view->framesPerMove(), pace) << "faster: fewer frames a move";
    // The first Minus undoes the Plus, the second goes below the starting pace.
    Press(Key::Minus);
    Press(Key::Minus);
    EXPECT_GT(view->framesPerMove(), pace);
    for (int i = 0; i < 10; ++i)
        Press(Key::Minus);
    EXPECT_EQ(view->framesPerMove(), ReplayView::kPaces[0]) << "no slower than the slowest";
    Press(Key::Space);
    driver->step(view->framesPerMove());
    EXPECT_EQ(view->moves(), 3) << "playing again";
}

TEST_F(ReplayViewTest, AMoveThatDiffersStopsThePlaybackAtItsLine) {
    std::vector<MoveJournal::Entry> edited = game.entries;
    size_t place = 0, seen = 0;
    // `seen` grows on 'P' entries alone, because && skips the increment for other kinds. The loop
    // stops with `place` at the zero-based index of the third one, hence the line number place + 1
    // below.
    for (; place < edited.size(); ++place)
        if (edited[place].kind == 'P' && ++seen == 3) break;
    edited[place].f[5] += 1;  // the third placement's points
    ReplayView* view = Show(edited);
    driver->step(view->framesPerMove() * 20);
    EXPECT_TRUE(view->done());
    EXPECT_EQ(view->line(), place + 1);
    EXPECT_NE(view->problem().find("line " + std::to_string(place + 1)), std::string::npos)
        << view->problem();
    EXPECT_EQ(view->moves(), 2) << "it stops at the move that differs";
}

}  // namespace
