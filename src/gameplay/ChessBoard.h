#pragma once
// The 10 x 10 board: the occupancy matrix beside one view cell per square. It answers, while a piece is
// dragged, where the piece would land and which lines it would complete; it shows the placements the
// rules core makes (the piece's cells, the cleared lines cell by cell, the points) and plays the
// game-over animation. It talks to the cells only through the two preview events.
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "gameplay/BoardCellState.h"
#include "player/MatrixHelper.h"
#include "rules/Game.h"
#include "util/IntGrid.h"

class BoardCell;
class CombinedSquares;
class MatrixData;
class Square;

namespace engine {
class GameObject;
class GraphicRaycaster;
}  // namespace engine

// Completed lines: full rows and full columns, each in ascending order.
struct CompletedLines {
    std::vector<int> rows;
    std::vector<int> cols;
};

class ChessBoard : public engine::Component {
    BP_TYPE(ChessBoard)
  public:
    static constexpr float kClearRippleSeconds = 0.05f;  // between neighbouring cells of a clearing line
    // The last placement shown: the grid row of the piece's top row, its left column, and what it
    // scored.
    struct Move {
        int row = 0, col = 0, cells = 0, lines = 0, points = 0;
    };
    Move lastMove;
    static constexpr float kCellGap = 3;

    int boardRow = 10;
    int boardCol = 10;
    std::string boardCellPrefab = "prefabs/game/board_cell";
    engine::GameObject* grid = nullptr;
    engine::Vector2 cellSize;
    std::vector<BoardCell*> boardCells;                     // layout order: top-left first, line by line
    std::vector<std::vector<BoardCell*>> boardCellsMatrix;  // [row][col]
    IntGrid boardMatrix;
    engine::Ref<engine::GraphicRaycaster> gr;
    bool clearRowAndColLock = false;

    // False, changing nothing, for a matrix that is not the board's size.
    bool SetBoard(const IntGrid& matrix);
    // The tile colour of every occupied cell, [row][col], none elsewhere.
    std::vector<std::vector<std::optional<engine::Color>>> CellColors() const;
    // Paints the occupied cells in their given colours; a cell without one takes a single colour.
    void SetCellColors(const std::vector<std::vector<std::optional<engine::Color>>>& colors);
    void ClearBoard(bool clearView);
    void SetCell(int r, int c, BoardCellState state);
    bool IsEmptyBoard() const;
    bool CanPlace(const MatrixData& mdata) const;
    // The board's bit rows for the fit check, made again only when the board has changed.
    const FitGrid& FitBits() const;
    bool TestCellUnderSquares(CombinedSquares* cs);
    void EliminateTest();
    // The rules core's placement of the piece where the last drag test put it; none while locked,
    // when that test did not find room for this piece, or on a board beyond the core's size.
    std::optional<rules::Move> DropMove(const CombinedSquares* cs) const;
    // Shows a placement the core made: the piece's cells set, the cleared lines running their
    // animation, the matrix the core's board after the move.
    void ShowPlacement(const CombinedSquares* cs, const rules::Outcome& outcome, const rules::Board& after);
    // The move's points flying off the piece, and its analytics record.
    void ShowPoints(const CombinedSquares* cs, const rules::Outcome& outcome);
    // The lines the matrix completes, for the preview of a drag.
    std::optional<CompletedLines> CheckBoardState() const;
    void ClearRowsAndCols(const CompletedLines& lines, std::function<void()> callback);
    void ClearLine(int type, int index);
    void ShowCanPlaceOne(const IntGrid& shape);
    void ClearCanPlaceOne();
    void GameOverAnimation();
    void GrayCell(int ii, int jj, float dt);
    BoardCell* GetOverUI(engine::Vector2 position) const;
    BoardCell* CellAt(int r, int c) const;

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    engine::Ref<BoardCell> _prehitted;
    engine::Ref<Square> _precaster;  // a Ref: a new square may reuse a destroyed one's address
    bool _precanplace = false;
    std::vector<std::array<int, 3>> _preresult;  // {row, col, preview state}
    std::function<void()> clearDoneCallback;
    std::deque<int> qClear;
    std::vector<BoardCell*> _canplacehint;
    // The cell on each cell object: the per-frame raycasts look hits up here.
    std::unordered_map<const engine::GameObject*, BoardCell*> _cellOfObject;
    mutable FitGrid _fitBits;
    mutable uint64_t _fitStamp = 0;
};
