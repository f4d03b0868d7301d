// The game played with a game controller alone, through the pad events the window's back end
// delivers: pick, move with the landing preview, place, put back, both items, the windows.
#include <gtest/gtest.h>

#include <string>

#include "app/SettingWindow.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "gameplay/BoardCell.h"
#include "gameplay/KeyboardPlay.h"
#include "player/MatrixData.h"
#include "rewards/GameFinishWindow.h"
#include "rewards/GameReviveWindow.h"
#include "support/GameSceneFixture.h"
#include "ui/WindowKeys.h"

namespace {

using engine::PadButton;

// Drives the running scene with PressPad and reads the outcome back from the board, the slots, the
// HUD and the player's item counts. The same buttons serve the board, the delete choice and the
// windows, so B puts a piece back, cancels a choice or closes a window, depending on what is in
// front. Each test starts from a fresh game, then builds on its own earlier presses: the held
// piece, its row and column and the delete choice carry over from step to step, so presses cannot
// be reordered freely.
class GamepadPlayTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
    KeyboardPlay* play() const { return hud()->gameObject()->GetComponent<KeyboardPlay>(); }
    // Presses first and looks afterwards, so a button that already has the focus counts only when
    // the focus comes round to it again. The name must match whole, the button's stored calls only
    // in part; 20 presses without a match give false.
    bool FocusBy(PadButton b, const std::string& name) {
        for (int i = 0; i < 20; ++i) {
            PressPad(b);
            const engine::Button* f = WindowKeys::focused();
            if (f && (f->gameObject()->name == name ||
                      f->persistentCalls().dump().find(name) != std::string::npos))
                return true;
        }
        return false;
    }
};

TEST_F(GamepadPlayTest, TheDpadMovesThePieceWithThePreviewAndAPlacesIt) {
    PressPad(PadButton::A);
    CombinedSquares* piece = play()->held();
    ASSERT_EQ(piece, Slot(0)) << "A with nothing held picks the first piece";
    EXPECT_EQ(controller()->currentBrick.get(), piece);
    PressPad(PadButton::RightShoulder);
    EXPECT_EQ(play()->held(), Slot(1)) << "the shoulders go through the pieces";
    // From slot 1 the first press goes to slot 0 and the second wraps round to slot 2.
    PressPad(PadButton::LeftShoulder, 2);
    EXPECT_EQ(play()->held(), Slot(2)) << "round the ends";
    piece = play()->held();
    // Twelve presses are more than the ten columns or rows, so the piece ends in the corner
    // wherever it started, and the surplus checks that it stops at the edge.
    PressPad(PadButton::DpadLeft, 12);
    PressPad(PadButton::DpadDown, 12);
    EXPECT_EQ(play()->row(), 0);
    EXPECT_EQ(play()->col(), 0);
    PressPad(PadButton::DpadRight);
    PressPad(PadButton::DpadUp);
    EXPECT_EQ(play()->row(), 1);
    EXPECT_EQ(play()->col(), 1);
    // The piece's filled cells moved by its place at row 1, column 1: a filled (0, 2) in its
    // matrix is board cell (1, 3). The list is kept because the same cells are checked again after
    // B and after the placing.
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < piece->matrix->height; ++r)
        for (int c = 0; c < piece->matrix->width; ++c)
            if (piece->matrix->matrix(r, c) == 1) cells.push_back({1 + r, 1 + c});
    for (auto [r, c] : cells)
        EXPECT_EQ(board()->CellAt(r, c)->state, BoardCellState::BoardHalo) << r << "," << c;
    PressPad(PadButton::B);
    EXPECT_EQ(play()->held(), nullptr) << "B puts it back";
    EXPECT_FALSE(eng->quitRequested());
    driver->step(5);
    for (auto [r, c] : cells)
        EXPECT_EQ(board()->CellAt(r, c)->state, BoardCellState::Board) << "no preview left";
    PressPad(PadButton::A);
    EXPECT_EQ(play()->held(), Slot(0)) << "A picks the piece after the last one";
    // Back from slot 0 round to slot 2. The piece has been put back and another one held since it
    // was moved, yet the next A must place it at row 1, column 1.
    PressPad(PadButton::LeftShoulder);
    ASSERT_EQ(play()->held(), piece);
    PressPad(PadButton::A);
    for (auto [r, c] : cells)
        EXPECT_EQ(board()->boardMatrix(r, c), 1) << r << "," << c << " placed where it was left";
    EXPECT_EQ(Slot(2), nullptr);
}

// Y opens the delete choice: the d-pad moves it over the pieces there are, A takes it, B cancels.
TEST_F(GamepadPlayTest, TheItemsByXAndYWithTheDeleteChoiceOnTheDpad) {
    Player().AddItem(GameItemType::ChangeItem, 1);
    // Two bins, so the counts tell the cases apart: 2 after the cancel, 1 after a piece is really
    // deleted.
    Player().AddItem(GameItemType::TrashBin, 2);
    PressPad(PadButton::X);
    EXPECT_EQ(Player().GetItemCount(GameItemType::ChangeItem), 0) << "new pieces by X";
    PressPad(PadButton::Y);
    ASSERT_TRUE(hud()->trashMask->gameObject()->activeSelf());
    EXPECT_EQ(play()->deleteChoice(), 0);
    EXPECT_FLOAT_EQ(hud()->_slotHighlight[0]->transform()->localScale().x, KeyboardPlay::kChoiceScale);
    PressPad(PadButton::B);
    EXPECT_FALSE(hud()->trashMask->gameObject()->activeSelf()) << "B cancels";
    EXPECT_EQ(Player().GetItemCount(GameItemType::TrashBin), 2);
    EXPECT_FLOAT_EQ(hud()->_slotHighlight[0]->transform()->localScale().x, 1) << "the choice is let go";
    PressPad(PadButton::Y);
    PressPad(PadButton::DpadRight);
    EXPECT_EQ(play()->deleteChoice(), 1);
    EXPECT_FLOAT_EQ(hud()->_slotHighlight[0]->transform()->localScale().x, 1);
    // From 1 the choice goes to 0, then wraps to 2.
    PressPad(PadButton::DpadLeft, 2);
    EXPECT_EQ(play()->deleteChoice(), 2) << "round the ends";
    PressPad(PadButton::A);
    EXPECT_FALSE(hud()->trashMask->gameObject()->activeSelf());
    EXPECT_EQ(Player().GetItemCount(GameItemType::TrashBin), 1);
    EXPECT_EQ(Slot(2), nullptr);
    EXPECT_NE(Slot(0), nullptr) << "only the chosen one";
    EXPECT_NE(Slot(1), nullptr);
}

// A whole game by pad: every set placed where the board takes it, until no piece fits; then the
// revive window is left by B and the result's retry pressed by the d-pad and A.
TEST_F(GamepadPlayTest, AWholeGameByPadAlone) {
    Player().AddItem(GameItemType::ChangeItem, 1);
    PressPad(PadButton::X);
    EXPECT_EQ(Player().GetItemCount(GameItemType::ChangeItem), 0);
    PressPad(PadButton::Start);
    ASSERT_NE(Shown<SettingWindow>(), nullptr) << "Start opens the settings";
    // Lets the window finish opening before it gets a press.
    driver->stepSeconds(0.6);
    PressPad(PadButton::A);  // shows the focus first
    ASSERT_NE(WindowKeys::focused(), nullptr);
    PressPad(PadButton::B);
    driver->stepSeconds(0.6);
    ASSERT_EQ(Shown<SettingWindow>(), nullptr) << "B is the close button";

    int placed = 0;
    // The guard bounds the loop: a game that never ends fails at the revive window's check below
    // instead of hanging the run.
    for (int guard = 0; guard < 400 && !Shown<GameReviveWindow>(); ++guard) {
        bool moved = false;
        // One try for each of the three slots. A picks a piece only on the first try with empty
        // hands; later tries hold a piece that fitted nowhere, and the shoulder changes it for the
        // next.
        for (int tries = 0; tries < 3 && !moved; ++tries) {
            PressPad(tries == 0 && !play()->held() ? PadButton::A : PadButton::RightShoulder);
            CombinedSquares* p = play()->held();
            if (!p) break;
            PressPad(PadButton::DpadLeft, 10);
            PressPad(PadButton::DpadDown, 10);
            // The search runs in a snake, right on even rows and left on odd ones, so after Up the
            // piece goes on from the side it is already at and needs no trip back to column 0.
            for (int r = 0; r < 10 && !moved; ++r) {
                for (int c = 0; c < 10 && !moved; ++c) {
                    // Asked before every press, so A is pressed only where the piece lands.
                    // Setting moved then ends all three search loops through their conditions.
                    if (p->CanPlaceDown()) {
                        PressPad(PadButton::A);
                        moved = true;
                        ++placed;
                    } else {
                        PressPad(r % 2 == 0 ? PadButton::DpadRight : PadButton::DpadLeft);
                    }
                }
                if (!moved) PressPad(PadButton::DpadUp);
            }
        }
        // Nothing fitted, so the last piece tried goes back and the next round starts with empty
        // hands, picking by A again.
        if (!moved && play()->held()) PressPad(PadButton::B);
        // The loop looks for the revive window only at its top, so the time stepped here must be
        // enough for it to appear; a round without a placing gets longer.
        driver->stepSeconds(moved ? 1.0 : 3.0);
    }
    // At least six pieces, which takes two full sets of three, so the slots were refilled during
    // play.
    EXPECT_GT(placed, 5);
    ASSERT_NE(Shown<GameReviveWindow>(), nullptr) << "the game ended";
    PressPad(PadButton::B);
    driver->stepSeconds(0.6);
    EXPECT_EQ(Shown<GameReviveWindow>(), nullptr);
    ASSERT_NE(Shown<GameFinishWindow>(), nullptr);
    // Must hold before A is pressed, as A would otherwise press whichever button has the focus.
    ASSERT_TRUE(FocusBy(PadButton::DpadRight, "GameFinishWindow.OnClickRetryBtn"));
    PressPad(PadButton::A);
    driver->stepSeconds(1);
    EXPECT_EQ(Shown<GameFinishWindow>(), nullptr);
    EXPECT_EQ(Player().data().score, 0) << "a new game";
    PressPad(PadButton::A);
    EXPECT_NE(play()->held(), nullptr) << "and the pad plays it";
}

}  // namespace
