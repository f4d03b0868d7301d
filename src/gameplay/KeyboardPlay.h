#pragma once
// Play without a pointer, by keys or a game controller (KeyBindings says which key or button does
// what): by default 1, 2, 3 or Tab (the shoulder buttons) pick a piece, the arrow keys (the d-pad)
// move it over the board one cell at a time with the same landing preview and line highlight as a
// drag, Enter or Space (A) place it and Escape (B) puts it back (and only then quits, as before).
// R, D and S (X, Y and Start) are the refresh and delete items and the settings; H (Back) shows or
// hides the best placement for the pieces as a ghost on the board. While choosing a
// piece to delete, 1, 2, 3 choose, or left and right move the choice and Enter (A) takes it; Escape
// (B) cancels. Keys and buttons are the board's only while no window is open over it. Sits on the
// HUD's object beside BoardUI.
#include "engine/Component.h"
#include "engine/Object.h"
#include "gameplay/BestMoveHint.h"

class BoardUI;
class ChessBoard;
class CombinedSquares;

class KeyboardPlay : public engine::Component {
    BP_TYPE(KeyboardPlay)
  public:
    void Update() override;
    void OnDisable() override;

    // The piece held by keys, or null.
    CombinedSquares* held() const { return held_.get(); }
    // The board cell under the held piece's lower left square.
    int row() const { return row_; }
    int col() const { return col_; }
    const BestMoveHint& hint() const { return hint_; }
    // The slot chosen for deletion while the delete item waits, or -1.
    int deleteChoice() const { return deleteChoice_; }
    static constexpr float kChoiceScale = 1.08f;

  private:
    void Pick(int slot);
    void PickNext(int step);
    int NextFilledSlot(int from, int step) const;
    void ShowDeleteChoice(int slot);
    void Move(int dr, int dc);
    void Place();
    bool Blocked() const;
    BoardUI* Hud() const;
    ChessBoard* Board() const;

    engine::Ref<CombinedSquares> held_;
    int slot_ = -1;  // the slot of the held piece, or the last one picked
    int row_ = 0, col_ = 0;
    BestMoveHint hint_;
    int deleteChoice_ = -1;
};
