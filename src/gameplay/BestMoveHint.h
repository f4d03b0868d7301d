#pragma once
// The hint key's ghost: the search tier's best placement for the pieces in the slots (src/bots),
// shown on the board's cells until the board or the pieces change. The board's own hint (a piece
// held that fits in one place only) is apart from it and stays as it is.
#include <optional>
#include <vector>

#include "engine/Object.h"
#include "rules/Game.h"
#include "util/IntGrid.h"

class BoardCell;
class BoardUI;
class ChessBoard;

class BestMoveHint {
  public:
    // Shows the ghost, or takes it away when it shows. Nothing shows when no piece fits.
    void Toggle(ChessBoard* board, BoardUI* hud);
    // Takes the ghost away once the board or the pieces are not those it was found for.
    void Update(ChessBoard* board, BoardUI* hud);
    void Clear();

    // The placement shown (the core's bottom-left corner of the piece's box), or none.
    const std::optional<rules::Move>& shown() const { return shown_; }

  private:
    std::optional<rules::Move> shown_;
    std::vector<engine::Ref<BoardCell>> cells_;
    IntGrid board_;
    std::vector<int> slots_;
};
