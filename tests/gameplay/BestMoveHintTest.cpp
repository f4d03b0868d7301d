// The hint key: H shows the search tier's best placement for the pieces as a ghost on the board, H
// again hides it, and it goes by itself once the board or the pieces change.
#include "gameplay/BestMoveHint.h"

#include <gtest/gtest.h>

#include "app/AutoPlayer.h"
#include "bots/Bot.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/Image.h"
#include "gameplay/BoardCell.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GameRules.h"
#include "gameplay/KeyBindings.h"
#include "gameplay/KeyboardPlay.h"
#include "gameplay/Square.h"
#include "support/GameSceneFixture.h"

namespace {

using engine::Key;

class BestMoveHintTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
    void Press(Key k) {
        eng->input().KeyDown(k);
        eng->input().KeyUp(k);
        driver->step();
    }
    const BestMoveHint& hint() const { return hud()->gameObject()->GetComponent<KeyboardPlay>()->hint(); }
    int GhostCells() const {
        int n = 0;
        for (int r = 0; r < board()->boardRow; ++r)
            for (int c = 0; c < board()->boardCol; ++c)
                n += board()->CellAt(r, c)->imgHint->gameObject()->activeSelf();
        return n;
    }
};

TEST_F(BestMoveHintTest, HShowsTheSearchTiersPlacementAndHidesItAgain) {
    // A board part played, where the search tier and the single best placement part ways.
    auto* player = engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
    player->glideFrames = 1;
    player->pauseFrames = 0;
    player->UseBot(bots::Tier::Random, 3);
    std::optional<rules::Move> best;
    rules::State state;
    for (int i = 0; i < 3000 && !best; ++i) {
        driver->step();
        const IntGrid& g = board()->boardMatrix;
        if (player->movesMade() < 4 || board()->clearRowAndColLock || controller()->currentBrick) continue;
        state = GameRules::State(Player().data(), g, hud()->GetSlotBricks());
        const rules::Config config = GameRules::Config(g.rows(), g.cols());
        const auto search = bots::MakeBot(bots::Tier::Search, 0)->Next(state, config);
        if (search && search != bots::MakeBot(bots::Tier::Greedy, 0)->Next(state, config)) best = search;
    }
    ASSERT_TRUE(best) << "no board where the tiers differ";
    engine::Destroy(player->gameObject());
    eng->input().PointerUp(AutoPlayer::kPointer, {0, 0});  // a piece it had just lifted goes back
    driver->stepSeconds(1);
    ASSERT_EQ(state, GameRules::State(Player().data(), board()->boardMatrix, hud()->GetSlotBricks()));
    ASSERT_EQ(GhostCells(), 0);
    Press(Key::H);
    ASSERT_TRUE(hint().shown());
    EXPECT_EQ(*hint().shown(), *best);
    const rules::Shape& shape = rules::ShapeOf(state.slots[static_cast<size_t>(best->slot)]);
    EXPECT_EQ(GhostCells(), shape.count);
    for (int k = 0; k < shape.height; ++k)
        for (int l = 0; l < shape.width; ++l)
            if ((shape.rows[static_cast<size_t>(k)] >> l) & 1)
                EXPECT_TRUE(
                    board()->CellAt(best->row + k, best->col + l)->imgHint->gameObject()->activeSelf());
    Press(Key::H);
    EXPECT_FALSE(hint().shown());
    EXPECT_EQ(GhostCells(), 0);
}

TEST_F(BestMoveHintTest, TheGhostGoesOnceThePiecesChange) {
    Press(Key::H);
    ASSERT_TRUE(hint().shown());
    const rules::Move m = *hint().shown();
    // The hinted move, by finger: the first square of the piece on the first cell of its box row.
    const CombinedSquares* piece = Slot(m.slot);
    ASSERT_NE(piece, nullptr);
    Drop(m.slot, m.row + piece->squares.front()->row, m.col + piece->squares.front()->col);
    driver->step();
    EXPECT_FALSE(hint().shown());
    Settle(1);
    EXPECT_EQ(GhostCells(), 0);
}

// The hint is an action of the key table: the pad's Back shows it, and a key the player gives it
// takes over from H.
TEST_F(BestMoveHintTest, ThePadsBackAndTheKeyThePlayerChoseToggleIt) {
    eng->input().PadDown(engine::PadButton::Back);
    eng->input().PadUp(engine::PadButton::Back);
    driver->step();
    ASSERT_TRUE(hint().shown());
    ASSERT_TRUE(KeyBindings::Instance().Bind(PlayAction::Hint, Key::G));
    Press(Key::H);
    EXPECT_TRUE(hint().shown()) << "H is no longer the hint's key";
    Press(Key::G);
    EXPECT_FALSE(hint().shown());
}

}  // namespace
