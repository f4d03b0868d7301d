// The game played by keys alone, through the key events the window's back end delivers: pick, move
// with the landing preview, place, put back, the items, and the window at the end.
#include "gameplay/KeyboardPlay.h"

#include <gtest/gtest.h>

#include <string>

#include "app/SettingWindow.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "events/GameEvent.h"
#include "gameplay/BoardCell.h"
#include "gameplay/Square.h"
#include "player/MatrixData.h"
#include "rewards/GameFinishWindow.h"
#include "rewards/GameReviveWindow.h"
#include "support/EventWatcher.h"
#include "support/GameSceneFixture.h"
#include "ui/WindowKeys.h"

namespace {

using engine::Key;

class KeyboardPlayTest : public testsupport::GameSceneTest {
  protected:
    void SetUp() override { StartGame(); }
    void Press(Key k) {
        eng->input().KeyDown(k);
        eng->input().KeyUp(k);
        driver->step();
    }
    void Press(Key k, int times) {
        for (int i = 0; i < times; ++i)
            Press(k);
    }
    KeyboardPlay* keys() const { return hud()->gameObject()->GetComponent<KeyboardPlay>(); }
    // Presses `k` until the focused button is named `name` or calls it; false after a round.
    bool FocusBy(Key k, const std::string& name) {
        for (int i = 0; i < 20; ++i) {
            Press(k);
            const engine::Button* b = WindowKeys::focused();
            if (b && (b->gameObject()->name == name ||
                      b->persistentCalls().dump().find(name) != std::string::npos))
                return true;
        }
        return false;
    }
    // The held piece's cells on the board, as the keys put it.
    std::vector<std::pair<int, int>> Under() const {
        std::vector<std::pair<int, int>> out;
        const CombinedSquares* p = keys()->held();
        for (int r = 0; r < p->matrix->height; ++r)
            for (int c = 0; c < p->matrix->width; ++c)
                if (p->matrix->matrix(r, c) == 1) out.push_back({keys()->row() + r, keys()->col() + c});
        return out;
    }
};

TEST_F(KeyboardPlayTest, APieceIsPickedMovedCellByCellWithThePreviewAndPlaced) {
    ASSERT_NE(keys(), nullptr);
    testsupport::EventWatcher events{GameEvent::CLASSIC_BRICK_PICKUP};
    CombinedSquares* piece = Slot(0);
    Press(Key::Num1);
    ASSERT_EQ(keys()->held(), piece);
    EXPECT_TRUE(piece->inDrag);
    EXPECT_EQ(controller()->currentBrick.get(), piece) << "the same hold as a finger's";
    driver->step(5);
    // Down and left as far as the board goes: it stops at the edge.
    Press(Key::Left, 12);
    Press(Key::Down, 12);
    EXPECT_EQ(keys()->row(), 0);
    EXPECT_EQ(keys()->col(), 0);
    for (auto [r, c] : Under()) {
        EXPECT_EQ(board()->CellAt(r, c)->state, BoardCellState::BoardHalo) << r << "," << c << " previewed";
    }
    for (Square* s : piece->squares)
        EXPECT_GE(s->boardRow, 0) << "every square over a cell";
    Press(Key::Right);
    EXPECT_EQ(keys()->col(), 1);
    const auto cells = Under();
    Press(Key::Enter);
    EXPECT_EQ(keys()->held(), nullptr);
    for (auto [r, c] : cells)
        EXPECT_EQ(board()->boardMatrix(r, c), 1) << r << "," << c << " placed";
    EXPECT_EQ(Slot(0), nullptr) << "its slot is empty";
    EXPECT_EQ(events.Count(GameEvent::CLASSIC_BRICK_PICKUP), 2);
}

TEST_F(KeyboardPlayTest, EscapePutsThePieceBackAndOnlyThenIsTheWayOut) {
    EXPECT_FALSE(engine::Application::EscapeHeld()) << "nothing held: Escape quits the window";
    Press(Key::Tab);
    ASSERT_NE(keys()->held(), nullptr);
    CombinedSquares* piece = keys()->held();
    EXPECT_TRUE(engine::Application::EscapeHeld());
    Press(Key::Escape);
    EXPECT_EQ(keys()->held(), nullptr);
    EXPECT_FALSE(piece->inDrag);
    EXPECT_FALSE(eng->quitRequested());
    EXPECT_FALSE(engine::Application::EscapeHeld());
    driver->step(5);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(board()->CellAt(r, c)->state, BoardCellState::Board) << "no preview left";
    EXPECT_EQ(Slot(0), piece) << "back in its slot";
    // Tab goes on to the piece after the last one; a digit to that slot's.
    Press(Key::Tab);
    EXPECT_EQ(keys()->held(), Slot(1));
    Press(Key::Num3);
    EXPECT_EQ(keys()->held(), Slot(2));
    EXPECT_FALSE(Slot(1)->inDrag) << "the other one went back";
}

// A whole game by keys: every set placed where the board takes it, both items used, until no piece
// fits and the revive window answers.
TEST_F(KeyboardPlayTest, AWholeGameByKeysAlone) {
    Player().AddItem(GameItemType::ChangeItem, 1);
    Player().AddItem(GameItemType::TrashBin, 1);
    Press(Key::R);
    EXPECT_EQ(Player().GetItemCount(GameItemType::ChangeItem), 0) << "new pieces by R";
    Press(Key::D);
    ASSERT_TRUE(hud()->trashMask->gameObject()->activeSelf()) << "choosing the piece to delete";
    Press(Key::Num2);
    EXPECT_FALSE(hud()->trashMask->gameObject()->activeSelf());
    EXPECT_EQ(Player().GetItemCount(GameItemType::TrashBin), 0);
    driver->stepSeconds(0.5);

    int placed = 0;
    for (int guard = 0; guard < 400 && !Shown<GameReviveWindow>(); ++guard) {
        bool moved = false;
        for (int slot = 0; slot < 3 && !moved; ++slot) {
            CombinedSquares* p = Slot(slot);
            if (!p || !p->touchEnabled) continue;
            const Key digit[] = {Key::Num1, Key::Num2, Key::Num3};
            Press(digit[slot]);
            if (keys()->held() != p) continue;
            Press(Key::Left, 10);
            Press(Key::Down, 10);
            // Row by row, cell by cell, until the preview says it lands.
            for (int r = 0; r < 10 && !moved; ++r) {
                for (int c = 0; c < 10 && !moved; ++c) {
                    if (p->CanPlaceDown()) {
                        Press(Key::Space);
                        moved = true;
                        ++placed;
                    } else {
                        Press(r % 2 == 0 ? Key::Right : Key::Left);
                    }
                }
                if (!moved) Press(Key::Up);
            }
            if (!moved) Press(Key::Escape);
        }
        driver->stepSeconds(moved ? 1.0 : 3.0);
    }
    EXPECT_GT(placed, 5);
    ASSERT_NE(Shown<GameReviveWindow>(), nullptr) << "the game ended";

    // The windows answer keys: no revive (its close button), then a new game from the result.
    ASSERT_TRUE(FocusBy(Key::Tab, "closeBtn"));
    Press(Key::Enter);
    driver->stepSeconds(0.6);
    EXPECT_EQ(Shown<GameReviveWindow>(), nullptr);
    ASSERT_NE(Shown<GameFinishWindow>(), nullptr);
    ASSERT_TRUE(FocusBy(Key::Right, "GameFinishWindow.OnClickRetryBtn"));
    Press(Key::Space);
    driver->stepSeconds(1);
    EXPECT_EQ(Shown<GameFinishWindow>(), nullptr);
    EXPECT_EQ(Player().data().score, 0) << "a new game";
    Press(Key::Num1);
    EXPECT_NE(keys()->held(), nullptr) << "and the keys play it";
}

// Up and Left go back, Tab, Down and Right forward, round the ends; the focused button stands out
// and Enter presses it once.
TEST_F(KeyboardPlayTest, AWindowsButtonsAreReachedByKeysInReadingOrder) {
    Press(Key::S);
    SettingWindow* w = Shown<SettingWindow>();
    ASSERT_NE(w, nullptr) << "S opens the settings";
    driver->stepSeconds(0.6);
    EXPECT_EQ(WindowKeys::focused(), nullptr);
    Press(Key::Tab);
    ASSERT_NE(WindowKeys::focused(), nullptr) << "the first key shows the focus";
    engine::Button* first = WindowKeys::focused();
    EXPECT_EQ(first->gameObject()->name, "closeBtn") << "the top row first";
    EXPECT_FLOAT_EQ(first->transform()->localScale().x, WindowKeys::kFocusScale);
    Press(Key::Down);
    EXPECT_NE(WindowKeys::focused(), first);
    EXPECT_FLOAT_EQ(first->transform()->localScale().x, 1) << "back to its size";
    Press(Key::Up);
    EXPECT_EQ(WindowKeys::focused(), first);
    Press(Key::Up);
    EXPECT_NE(WindowKeys::focused(), first) << "round to the last";
    Press(Key::Tab);
    EXPECT_EQ(WindowKeys::focused(), first);
    Press(Key::Enter);
    driver->stepSeconds(0.6);
    EXPECT_EQ(Shown<SettingWindow>(), nullptr) << "the close button, pressed by Enter";
    Press(Key::Num1);
    EXPECT_NE(keys()->held(), nullptr) << "the board has the keys again";
}

}  // namespace
