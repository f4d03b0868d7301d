#pragma once
// Play without a pointer: 1, 2, 3 or Tab pick a piece, the arrow keys move it over the board one cell
// at a time with the same landing preview and line highlight as a drag, Enter or Space place it and
// Escape puts it back (and only then quits, as before). R, D and S are the refresh and delete items and
// the settings; H shows (or hides) the best placement for the pieces as a ghost on the board. While choosing
// a piece to delete, 1, 2, 3 choose and Escape cancels. Keys are the board's only while no window is open
// over it. Sits on the HUD's object beside BoardUI.
#include "engine/Component.h"
#include "engine/Input.h"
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

  private:
    void Pick(int slot);
    void PickNext();
    void Move(int dr, int dc);
    void Place();
    bool Blocked() const;
    BoardUI* Hud() const;
    ChessBoard* Board() const;

    engine::Ref<CombinedSquares> held_;
    int slot_ = -1;  // the slot of the held piece, or the last one picked
    int row_ = 0, col_ = 0;
    BestMoveHint hint_;
};
