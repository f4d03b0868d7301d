/*
 * Keeps a grid of view cells and an occupancy matrix in step while pieces are dragged, dropped and
 * cleared. A drag runs TestCellUnderSquares, which remembers where the piece would land; DropMove
 * turns that memory into a move for the rules core, and ShowPlacement and ShowPoints show the
 * core's outcome from the same memory, so no other drag test may come between them.
 * clearRowAndColLock stops drag tests and drops while lines clear or the game-over animation runs.
 * Row 0 is the bottom row.
 */
#include "gameplay/ChessBoard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analytics/BIClientLog.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/GraphicRaycaster.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "gameplay/BoardCell.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"
#include "gameplay/PieceColors.h"
#include "gameplay/Square.h"
#include "player/AccessSettings.h"
#include "player/MatrixData.h"
#include "player/MatrixHelper.h"
#include "util/Timer.h"

BP_REGISTER_COMPONENT(ChessBoard, engine::Component) {
    t.Field("boardRow", &ChessBoard::boardRow);
    t.Field("boardCol", &ChessBoard::boardCol);
    t.Field("boardCellPrefab", &ChessBoard::boardCellPrefab);
}

namespace {
std::string JoinInts(const std::vector<int>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? "," : "") + std::to_string(v[i]);
    return s + "]";
}

// Two arrays even when one is empty, the rows first, so a listener tells them apart by position.
Payload LinesPayload(const CompletedLines& lines) {
    Payload::Array rows, cols;
    for (int r : lines.rows)
        rows.emplace_back(r);
    for (int c : lines.cols)
        cols.emplace_back(c);
    return Payload(Payload::Array{Payload(std::move(rows)), Payload(std::move(cols))});
}

void Post(const char* event, const Payload& payload = {}) {
    EventManager::Instance().DispatchNotice(event, payload);
}
}  // namespace

// Builds the cells from one measured copy of the template. The grid is sized to the cells plus the
// gaps between them: 10 columns have 9 gaps, adding 27 to the width.
void ChessBoard::Awake() {
    grid = BindObject("grid");
    engine::GameObject* tpl = engine::Template::InstantiateOrThrow(boardCellPrefab, grid);
    cellSize = tpl->transform()->size();
    const float width =
        cellSize.x * static_cast<float>(boardCol) + kCellGap * static_cast<float>(boardCol - 1);
    const float height =
        cellSize.y * static_cast<float>(boardRow) + kCellGap * static_cast<float>(boardRow - 1);
    grid->transform()->SetSize({width, height});
    const int n = boardRow * boardCol;
    boardCells.assign(static_cast<size_t>(n), nullptr);
    boardCellsMatrix.assign(static_cast<size_t>(boardRow),
                            std::vector<BoardCell*>(static_cast<size_t>(boardCol)));
    boardMatrix = IntGrid(boardRow, boardCol);
    // The layout fills from the top-left corner, line by line.
    for (int i = 0; i < n; ++i) {
        engine::GameObject* g = engine::Instantiate(tpl, grid);
        g->name = "cell" + std::to_string(i);
        auto* cell = g->GetComponent<BoardCell>();
        if (!cell) throw engine::BindError(boardCellPrefab + ": the cell template has no BoardCell");
        // Cells are made from the top line down while rows count from the bottom: on a 10 x 10
        // board i = 0 gives row 9, column 0, and i = 99 gives row 0, column 9.
        const int r = (n - 1 - i) / boardCol;
        const int c = i % boardCol;
        cell->SetPosition(r, c);
        g->transform()->SetAnchors({0, 0});
        g->transform()->SetPivot({0.5f, 0.5f});
        g->transform()->SetAnchoredPosition(
            {cellSize.x * (c + 0.5f) + kCellGap * c, cellSize.y * (r + 0.5f) + kCellGap * r});
        boardCells[static_cast<size_t>(i)] = cell;
        _cellOfObject[g] = cell;
        boardCellsMatrix[static_cast<size_t>(r)][static_cast<size_t>(c)] = cell;
    }
    engine::DestroyImmediate(tpl);
}

// With no raycaster on the game canvas or a parent, GetOverUI finds no cell and every drag test
// misses.
void ChessBoard::Start() {
    engine::GameObject* canvas = GlobalHelper::Instance().gameCanvas.get();
    gr = canvas ? canvas->GetComponent<engine::GraphicRaycaster>() : nullptr;
    if (!gr) gr = GetComponentInParent<engine::GraphicRaycaster>();
}

void ChessBoard::Update() {
    // A testers' shortcut; players could end their game by accident, so only with the debug log on.
    if (engine::Debug::IsEnabled() && engine::Engine::Get().input().GetKeyDown(engine::Key::Space))
        GameOverAnimation();
}

// Null outside the board, which the drag test relies on for squares hanging over an edge. Callers
// that use the result unchecked must pass indexes in range.
BoardCell* ChessBoard::CellAt(int r, int c) const {
    if (r < 0 || c < 0 || r >= boardRow || c >= boardCol) return nullptr;
    return boardCellsMatrix[static_cast<size_t>(r)][static_cast<size_t>(c)];
}

// The matrix carries no colours, so filled cells get the unknown one. SetCellColors can repaint
// them, but only after this call, as it goes by the matrix set here.
bool ChessBoard::SetBoard(const IntGrid& matrix) {
    if (matrix.rows() != boardRow || matrix.cols() != boardCol) {
        engine::Debug::LogWarning("[SetBoard]棋盘尺寸错误");
        return false;
    }
    for (int r = 0; r < boardRow; ++r) {
        for (int c = 0; c < boardCol; ++c) {
            const bool filled = matrix(r, c) == 1;
            SetCell(r, c, filled ? BoardCellState::Square : BoardCellState::Board);
            if (filled) CellAt(r, c)->SetSquareColor(PieceColors::Unknown());
            boardMatrix(r, c) = matrix(r, c);
        }
    }
    return true;
}

std::vector<std::vector<std::optional<engine::Color>>> ChessBoard::CellColors() const {
    std::vector<std::vector<std::optional<engine::Color>>> colors(static_cast<size_t>(boardRow));
    for (int r = 0; r < boardRow; ++r)
        for (int c = 0; c < boardCol; ++c)
            colors[static_cast<size_t>(r)].push_back(
                boardMatrix(r, c) == 1 ? std::optional(CellAt(r, c)->squareColour().Stored()) : std::nullopt);
    return colors;
}

void ChessBoard::SetCellColors(const std::vector<std::vector<std::optional<engine::Color>>>& colors) {
    for (int r = 0; r < boardRow; ++r) {
        for (int c = 0; c < boardCol; ++c) {
            if (boardMatrix(r, c) != 1) continue;
            const auto ur = static_cast<size_t>(r), uc = static_cast<size_t>(c);
            const bool known = ur < colors.size() && uc < colors[ur].size() && colors[ur][uc];
            CellAt(r, c)->SetSquareColor(known ? *colors[ur][uc] : PieceColors::Unknown());
        }
    }
}

void ChessBoard::ClearBoard(bool clearView) {
    boardMatrix.Fill(0);
    if (!clearView) return;
    for (BoardCell* cell : boardCells)
        cell->SetState(BoardCellState::Board);
}

// Sets view and matrix together. Board and BoardHalo count as empty, every other state as
// occupied; code that must change only the look calls SetState on the cell instead.
void ChessBoard::SetCell(int r, int c, BoardCellState state) {
    CellAt(r, c)->SetState(state);
    boardMatrix(r, c) = (state == BoardCellState::Board || state == BoardCellState::BoardHalo) ? 0 : 1;
}

bool ChessBoard::IsEmptyBoard() const {
    for (int r = 0; r < boardMatrix.rows(); ++r)
        for (int c = 0; c < boardMatrix.cols(); ++c)
            if (boardMatrix(r, c) == 1) return false;
    return true;
}

bool ChessBoard::CanPlace(const MatrixData& mdata) const {
    return MatrixHelper::CanPlace(FitBits(), mdata);
}

// Returns a reference to the cache, so a later call after a board change overwrites what the
// caller holds.
const FitGrid& ChessBoard::FitBits() const {
    if (_fitStamp != boardMatrix.Stamp()) {
        _fitBits.Assign(boardMatrix);
        _fitStamp = boardMatrix.Stamp();
    }
    return _fitBits;
}

// The filter passes only the objects registered in Awake, so the dragged piece is not taken for
// the hit and at() finds its entry.
BoardCell* ChessBoard::GetOverUI(engine::Vector2 position) const {
    engine::GraphicRaycaster* raycaster = gr.get();
    if (!raycaster) return nullptr;
    engine::GameObject* hit = raycaster->RaycastFirst(
        position, [this](engine::GameObject* g) { return _cellOfObject.count(g) > 0; });
    return hit ? _cellOfObject.at(hit) : nullptr;
}

// Anchors the piece on one square: the scan goes from the highest row down, left to right, and the
// first square lying over a cell becomes the caster. The others are placed by their offset from
// it, so the piece snaps as a whole.
bool ChessBoard::TestCellUnderSquares(CombinedSquares* cs) {
    if (clearRowAndColLock) return false;
    const MatrixData& m = *cs->matrix;
    BoardCell* hit = nullptr;
    Square* caster = nullptr;
    for (int r = m.height - 1; r >= 0 && !hit; --r) {
        for (int c = 0; c < m.width; ++c) {
            Square* sq = cs->SquareAt(r, c);
            if (!sq) continue;
            if (BoardCell* cell = GetOverUI(sq->transform()->position().xy())) {
                hit = cell;
                caster = sq;
                break;
            }
        }
    }
    if (!hit) {
        _preresult.clear();
        _precanplace = false;
        _prehitted.reset();
        _precaster.reset();
        Post(GameEvent::CLASSIC_BOARDCELL_STATE);
        Post(GameEvent::CLASSIC_BOARDCELL_ETEST);
        return false;
    }
    // The same square over the same cell gives the same landing place, so the stored answer stands
    // and no events are sent again.
    if (_prehitted.get() == hit && _precaster.get() == caster) return _precanplace;

    std::vector<std::array<int, 3>> result;
    bool fits = true;
    for (int r = 0; r < m.height; ++r) {
        for (int c = 0; c < m.width; ++c) {
            Square* sq = cs->SquareAt(r, c);
            if (!sq) continue;
            // With the caster at (1, 0) over cell (4, 5), the square at (0, 2) lands on (3, 7).
            const int br = hit->row + r - caster->row;
            const int bc = hit->col + c - caster->col;
            BoardCell* cell = CellAt(br, bc);
            if (!cell) {
                fits = false;
                continue;
            }
            if (IsFreeState(cell->state)) {
                result.push_back({br, bc, static_cast<int>(BoardCellState::BoardHalo)});
            } else {
                result.push_back({br, bc, static_cast<int>(BoardCellState::SquareHalo)});
                fits = false;
            }
            sq->SetBoardPosition(br, bc);
        }
    }
    _preresult = std::move(result);
    _prehitted = hit;
    _precaster = caster;
    _precanplace = fits;
    Payload::Array preview;
    preview.reserve(_preresult.size());
    for (auto& e : _preresult)
        preview.emplace_back(Payload::Array{e[0], e[1], e[2]});
    Post(GameEvent::CLASSIC_BOARDCELL_STATE, Payload(std::move(preview)));
    if (fits) {
        EliminateTest();
        return true;
    }
    Post(GameEvent::CLASSIC_BOARDCELL_ETEST);
    return false;
}

// Fills in the previewed cells, looks for full lines and takes the cells out again, so the matrix
// ends without the piece. With 8 cells of a row filled, a piece covering the other 2 brings the
// sum to 10 and the row is previewed.
void ChessBoard::EliminateTest() {
    if (clearRowAndColLock || _preresult.empty()) {
        Post(GameEvent::CLASSIC_BOARDCELL_ETEST);
        return;
    }
    // The matrix is read back from the cells, which is only right while unlocked: during a clear
    // it is already empty where cells may still show squares, and this would bring them back.
    for (int r = 0; r < boardRow; ++r) {
        for (int c = 0; c < boardCol; ++c) {
            BoardCellState s = CellAt(r, c)->state;
            boardMatrix(r, c) = (s == BoardCellState::Square || s == BoardCellState::SquareHalo) ? 1 : 0;
        }
    }
    std::vector<std::array<int, 2>> added;
    for (auto& e : _preresult) {
        if (e[2] == static_cast<int>(BoardCellState::BoardHalo)) {
            boardMatrix(e[0], e[1]) = 1;
            added.push_back({e[0], e[1]});
        }
    }
    auto lines = CheckBoardState();
    for (auto& a : added)
        boardMatrix(a[0], a[1]) = 0;
    Post(GameEvent::CLASSIC_BOARDCELL_ETEST, lines ? LinesPayload(*lines) : Payload());
}

// Comparing a sum with the length relies on the matrix holding only 0 and 1. Rows and columns are
// counted separately, so a cell where two full lines cross counts for both.
std::optional<CompletedLines> ChessBoard::CheckBoardState() const {
    CompletedLines lines;
    for (int r = 0; r < boardRow; ++r) {
        int sum = 0;
        for (int c = 0; c < boardCol; ++c)
            sum += boardMatrix(r, c);
        if (sum == boardCol) lines.rows.push_back(r);
    }
    for (int c = 0; c < boardCol; ++c) {
        int sum = 0;
        for (int r = 0; r < boardRow; ++r)
            sum += boardMatrix(r, c);
        if (sum == boardRow) lines.cols.push_back(c);
    }
    if (lines.rows.empty() && lines.cols.empty()) return std::nullopt;
    return lines;
}

std::optional<rules::Move> ChessBoard::DropMove(const CombinedSquares* cs) const {
    if (clearRowAndColLock) return std::nullopt;
    // Only where the last drag test found room for this very piece: anything else would score a
    // move that placed nothing.
    if (!_precanplace || _preresult.empty() || !cs || !cs->matrix || cs->slot < 0 || cs->slot > 2 ||
        _preresult.size() != static_cast<size_t>(cs->matrix->count) || !_precaster ||
        std::find(cs->squares.begin(), cs->squares.end(), _precaster.get()) == cs->squares.end())
        return std::nullopt;
    if (!rules::Board::ValidSize(boardRow, boardCol)) {
        engine::Debug::LogError("a {} x {} board is beyond the rules; the piece goes back", boardRow,
                                boardCol);
        return std::nullopt;
    }
    // Both start past the last index, so the first cell replaces them. Landing cells (4, 2), (4,
    // 3) and (5, 2) give bottom 4 and left 2, the lower-left corner of the piece's box, whether or
    // not a square lies there.
    int bottom = boardRow, left = boardCol;
    for (const auto& e : _preresult) {
        bottom = std::min(bottom, e[0]);
        left = std::min(left, e[1]);
    }
    return rules::Move::Place(cs->slot, bottom, left);
}

void ChessBoard::ShowPlacement(const CombinedSquares* cs, const rules::Outcome& o,
                               const rules::Board& after) {
    ClearCanPlaceOne();
    const engine::Color color = PieceColors::ForShape(cs->matrix->id);
    int top = 0, left = boardCol;
    for (const auto& e : _preresult) {
        SetCell(e[0], e[1], BoardCellState::Square);
        CellAt(e[0], e[1])->SetSquareColor(color);
        top = std::max(top, e[0]);
        left = std::min(left, e[1]);
    }
    Post(GameEvent::CLASSIC_BOARDCELL_STATE);
    Post(GameEvent::CLASSIC_BOARDCELL_ETEST);
    if (!o.lines.Empty()) {
        CompletedLines lines;
        // The core gives the lines as bit masks, bit r for row r: a value of 5 (binary 101) means
        // rows 0 and 2.
        for (int r = 0; r < boardRow; ++r)
            if (o.lines.rows >> r & 1) lines.rows.push_back(r);
        for (int c = 0; c < boardCol; ++c)
            if (o.lines.cols >> c & 1) lines.cols.push_back(c);
        engine::Debug::Log("行:{0},列{1} 需要消除", JoinInts(lines.rows), JoinInts(lines.cols));
        // Locked before the clearing starts, so that no report can release the lock ahead of it.
        clearRowAndColLock = true;
        ClearRowsAndCols(lines, [this, lines] {
            engine::Debug::Log("行:{0},列{1} 已消除", JoinInts(lines.rows), JoinInts(lines.cols));
            clearRowAndColLock = false;
        });
    } else {
        engine::Debug::Log("没有行列需要消除");
    }
    // The core's board is the board; the cells above only show it.
    for (int r = 0; r < boardRow; ++r)
        for (int c = 0; c < boardCol; ++c)
            boardMatrix(r, c) = after.Get(r, c) ? 1 : 0;
    // The row kept here is the highest one the piece covers, while DropMove hands the core the
    // lowest.
    lastMove = {top, left, o.cells, o.lines.Count(), o.points};
}

// Must run before another drag test replaces the remembered cells. The two lists run in parallel,
// one entry per cell: two squares side by side in row 4 give the rows 4, 4.
void ChessBoard::ShowPoints(const CombinedSquares* cs, const rules::Outcome& o) {
    Post(GameEvent::CLASSIC_ELIMINATE, Payload(Payload::Array{Payload(cs->GetCenter()), Payload(o.points)}));
    std::vector<int> placedRows, placedCols;
    for (const auto& e : _preresult) {
        placedRows.push_back(e[0]);
        placedCols.push_back(e[1]);
    }
    Script::BI::BIClientLog::HALL_LEVEL_STATUS(placedRows, placedCols, o.lines.Count() + o.cells);
}

// One callback serves all the lines together, and a second call replaces it. With no lines nothing
// would call it, so ShowPlacement, whose lock depends on it, comes here only when there are some.
void ChessBoard::ClearRowsAndCols(const CompletedLines& lines, std::function<void()> callback) {
    clearDoneCallback = std::move(callback);
    for (int r : lines.rows)
        ClearLine(0, r);
    for (int c : lines.cols)
        ClearLine(1, c);
}

// Type 0 clears a row, any other a column. qClear holds one entry per line still running and only
// its length matters: with two lines it goes 2, 1, 0, and the report that empties it calls the
// callback.
void ChessBoard::ClearLine(int type, int index) {
    qClear.push_back(static_cast<int>(qClear.size()));
    const int length = type == 0 ? boardCol : boardRow;
    auto countdown = std::make_shared<int>(length);
    // A Ref, because the board may be gone by the time a cell reports.
    engine::Ref<ChessBoard> self(this);
    const float step = AccessSettings::Instance().MotionTime(kClearRippleSeconds);
    for (int i = 0; i < length; ++i) {
        const int r = type == 0 ? index : i;
        const int c = type == 0 ? i : index;
        CellAt(r, c)->Eliminate(static_cast<float>(i) * step, [self, countdown] {
            ChessBoard* board = self.get();
            if (!board) return;
            if (--*countdown == 0 && !board->qClear.empty()) board->qClear.pop_front();
            if (board->qClear.empty() && board->clearDoneCallback) board->clearDoneCallback();
        });
        boardMatrix(r, c) = 0;
    }
}

// Hints only when a single place is left: the second search goes on from the first find, and
// another fit means no hint. The find names the shape's top row, so a three-row shape found at row
// 7 covers rows 5 to 7.
void ChessBoard::ShowCanPlaceOne(const IntGrid& shape) {
    const ShapeBits bits(shape);
    auto first = MatrixHelper::CanPutInWhere(FitBits(), bits, -1, -1);
    if (!first) return;
    if (MatrixHelper::CanPutInWhere(FitBits(), bits, (*first)[0], (*first)[1])) return;
    for (int i = 0; i < shape.rows(); ++i) {
        for (int j = 0; j < shape.cols(); ++j) {
            if (shape(i, j) == 0) continue;
            if (BoardCell* cell = CellAt((*first)[0] + i - shape.rows() + 1, (*first)[1] + j)) {
                cell->ShowHint(true);
                _canplacehint.push_back(cell);
            }
        }
    }
}

void ChessBoard::ClearCanPlaceOne() {
    for (BoardCell* cell : _canplacehint)
        cell->ShowHint(false);
    _canplacehint.clear();
}

void ChessBoard::GameOverAnimation() {
    clearRowAndColLock = true;
    const int pattern = engine::Random::Range(0, 2);
    // A snapshot for restoring the cells' look, since the matrix may change before the timer ends.
    IntGrid copy = boardMatrix;
    for (int r = 0; r < boardRow; ++r) {
        for (int c = 0; c < boardCol; ++c) {
            if (boardMatrix(r, c) != 1) continue;
            // Tenths of a second, scaled in GrayCell. Pattern 0 spreads from the centre: on a 10 x
            // 10 board cell (4, 4) gets 0.5 + 0.5 = 1 and a corner 4.5 + 4.5 = 9, so 0.1 and 0.9
            // seconds. The random delays reach about one second, so both patterns end before the
            // two-second timer.
            float dt = pattern == 0
                           ? std::fabs(r - (boardRow - 1) * 0.5f) + std::fabs(c - (boardCol - 1) * 0.5f)
                           : static_cast<float>(engine::Random::Range(0, 100)) * 0.1f;
            GrayCell(r, c, dt);
        }
    }
    Timer::RegisterOnComplete(
        2.0f,
        [this, copy] {
            clearRowAndColLock = false;
            Post(GameEvent::CLASSIC_GAME_OVER);
            for (int r = 0; r < boardRow; ++r)
                for (int c = 0; c < boardCol; ++c)
                    CellAt(r, c)->SetState(copy(r, c) == 1 ? BoardCellState::Square : BoardCellState::Board);
        },
        this);
}

// Changes only the look; the matrix still counts the cell as occupied.
void ChessBoard::GrayCell(int ii, int jj, float dt) {
    Timer::RegisterOnComplete(
        dt * 0.1f, [this, ii, jj] { CellAt(ii, jj)->SetState(BoardCellState::Gray); }, this);
}
