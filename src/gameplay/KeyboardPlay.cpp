/*
 * Lets the player pick, move, place and delete pieces with keys or a pad. Update runs one of three
 * modes per frame: choosing a piece to delete while the trash mask is up, steering the held piece,
 * or waiting with nothing held. Pick, Move and Place share held_, slot_ and the cell row_, col_
 * under the piece's lower left square. The HUD, board and controller are looked up through
 * GlobalHelper when needed and may be null.
 */
#include "gameplay/KeyboardPlay.h"

#include <algorithm>
#include <optional>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "gameplay/BoardCell.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"
#include "gameplay/KeyBindings.h"
#include "player/MatrixData.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(KeyboardPlay, engine::Component) {}

namespace {
// Where the piece's centre goes for its lower left square to sit on cell (r, c).
std::optional<engine::Vector3> CentreOver(const ChessBoard& board, const CombinedSquares& piece, int r,
                                          int c) {
    // The centre is halfway between two opposite corner cells: a piece 2 high and 3 wide at (4, 5)
    // spans (4, 5) to (5, 7). If either corner is off the board there is no position.
    BoardCell* low = board.CellAt(r, c);
    BoardCell* high = board.CellAt(r + piece.matrix->height - 1, c + piece.matrix->width - 1);
    if (!low || !high) return std::nullopt;
    return (low->transform()->position() + high->transform()->position()) * 0.5f;
}
}  // namespace

BoardUI* KeyboardPlay::Hud() const {
    ClassicGameController* c = GlobalHelper::Instance().classicGameController.get();
    return c ? c->boardui : nullptr;
}

ChessBoard* KeyboardPlay::Board() const {
    ClassicGameController* c = GlobalHelper::Instance().classicGameController.get();
    return c ? c->chessBoard : nullptr;
}

// A window over the board takes the keys (its own buttons answer them); a passing tip does not.
bool KeyboardPlay::Blocked() const {
    return ViewHelper::Instance().AnyWindowTakesInput();
}

// Update no longer runs after this, so the held piece, the enlarged frame and the hold on Escape
// must all be given up here.
void KeyboardPlay::OnDisable() {
    if (CombinedSquares* p = held_.get()) p->Cancel();
    held_.reset();
    ShowDeleteChoice(-1);
    engine::Application::HoldEscape(false);
}

void KeyboardPlay::Update() {
    const engine::Input& in = engine::Engine::Get().input();
    const KeyBindings& keys = KeyBindings::Instance();
    auto down = [&](PlayAction a) { return keys.Down(in, a); };
    // A placed piece is gone from its slot; a piece let go by other means is no longer held.
    if (CombinedSquares* p = held_.get(); p && !p->inDrag) held_.reset();
    BoardUI* hud = Hud();
    // Comes before the blocked test, so the hint is still updated under a window, and with a null
    // HUD or board when there is none.
    hint_.Update(Board(), hud);
    if (!hud || Blocked()) {
        // Only ever raised here: a window over the board may hold Escape for itself.
        if (held_ || (hud && hud->trashMask->gameObject()->activeSelf()))
            engine::Application::HoldEscape(true);
        return;
    }
    const PlayAction slots[] = {PlayAction::Piece1, PlayAction::Piece2, PlayAction::Piece3};
    // The mask itself is the mode flag. When it goes away by any other path, the next line drops
    // the choice left behind.
    const bool choosingToDelete = hud->trashMask->gameObject()->activeSelf();
    if (!choosingToDelete) ShowDeleteChoice(-1);
    if (choosingToDelete) {
        // Nothing is chosen yet, or the chosen slot has been emptied: start from the first filled
        // slot.
        if (deleteChoice_ < 0 || !hud->SlotBrick(deleteChoice_)) ShowDeleteChoice(NextFilledSlot(-1, 1));
        if (down(PlayAction::Left) || down(PlayAction::PreviousPiece))
            ShowDeleteChoice(NextFilledSlot(deleteChoice_, -1));
        if (down(PlayAction::Right) || down(PlayAction::NextPiece))
            ShowDeleteChoice(NextFilledSlot(deleteChoice_, 1));
        // A piece key deletes its slot at once, without moving the choice there first; Place
        // confirms the highlighted slot only when no piece key chose one.
        int chosen = -1;
        for (int i = 0; i < 3; ++i)
            if (down(slots[i]) && hud->SlotBrick(i)) chosen = i;
        if (chosen < 0 && down(PlayAction::Place) && deleteChoice_ >= 0) chosen = deleteChoice_;
        if (chosen >= 0) {
            ShowDeleteChoice(-1);
            hud->OnSlotSelectClick(chosen);
        } else if (down(PlayAction::PutBack)) {
            ShowDeleteChoice(-1);
            hud->OnSlotMaskClick();
        }
    } else if (CombinedSquares* p = held_.get()) {
        // The directions are tested separately, so two pressed in one frame move the piece
        // diagonally, and a Place in that frame acts on the new cell. Rows count upwards, hence Up
        // adds one.
        if (down(PlayAction::Left)) Move(0, -1);
        if (down(PlayAction::Right)) Move(0, 1);
        if (down(PlayAction::Up)) Move(1, 0);
        if (down(PlayAction::Down)) Move(-1, 0);
        if (down(PlayAction::Place)) {
            Place();
        } else if (down(PlayAction::PutBack)) {
            p->Cancel();
            held_.reset();
        } else {
            // The held piece's own key does nothing; another slot's key swaps pieces through Pick,
            // which cancels the old one.
            for (int i = 0; i < 3; ++i)
                if (down(slots[i]) && i != slot_) Pick(i);
            if (down(PlayAction::NextPiece)) PickNext(1);
            if (down(PlayAction::PreviousPiece)) PickNext(-1);
        }
    } else {
        ClassicGameController* c = GlobalHelper::Instance().classicGameController.get();
        const bool fingerHolds = c && c->currentBrick;  // the pointer path stays as it is
        if (!fingerHolds) {
            for (int i = 0; i < 3; ++i)
                if (down(slots[i])) Pick(i);
            // With nothing held, placing picks: a pad's A is enough to start.
            if (down(PlayAction::NextPiece) || down(PlayAction::Place)) PickNext(1);
            if (down(PlayAction::PreviousPiece)) PickNext(-1);
            if (down(PlayAction::Refresh)) hud->OnBtnGetChangeClick();
            if (down(PlayAction::Delete)) {
                hud->OnBtnGetTrashBinClick();
                // The click need not raise the mask, so it is checked before a slot is
                // highlighted.
                if (hud->trashMask->gameObject()->activeSelf()) ShowDeleteChoice(NextFilledSlot(-1, 1));
            }
            if (down(PlayAction::Settings)) hud->OnClickSettingBtn();
            if (down(PlayAction::Hint)) hint_.Toggle(Board(), hud);
        }
    }
    // Read afresh because the calls above may have changed both: Escape is held only while there
    // is a piece or a delete choice to back out of.
    engine::Application::HoldEscape(held_ || hud->trashMask->gameObject()->activeSelf());
}

// The next slot holding a piece from `from` in direction `step` (round the ends), or -1.
int KeyboardPlay::NextFilledSlot(int from, int step) const {
    // Adding 6 keeps the sum positive before the remainder: from 0 going back, 0 - 1 + 6 = 5 gives
    // slot 2. With no start, -1 going forward reaches slot 0 first, while going back it counts as
    // 0 so that slot 2 comes first. The third step returns to the start, so a lone piece is found
    // again.
    BoardUI* hud = Hud();
    if (!hud) return -1;
    for (int n = 1; n <= 3; ++n) {
        const int i = (((from < 0 && step < 0) ? 0 : from) + step * n + 6) % 3;
        if (hud->SlotBrick(i)) return i;
    }
    return -1;
}

// The piece about to be deleted stands out by its selection frame, as a focused button does.
void KeyboardPlay::ShowDeleteChoice(int slot) {
    // Update calls this every frame, so an unchanged choice returns early. Otherwise the old frame
    // shrinks back before the new one grows; -1 means none.
    if (slot == deleteChoice_) return;
    BoardUI* hud = Hud();
    if (hud && deleteChoice_ >= 0)
        if (engine::GameObject* f = hud->_slotHighlight[static_cast<size_t>(deleteChoice_)])
            f->transform()->SetLocalScale(engine::Vector3{1, 1, 1});
    deleteChoice_ = slot;
    if (hud && slot >= 0)
        if (engine::GameObject* f = hud->_slotHighlight[static_cast<size_t>(slot)])
            f->transform()->SetLocalScale(engine::Vector3{kChoiceScale, kChoiceScale, 1});
}

void KeyboardPlay::Pick(int slot) {
    BoardUI* hud = Hud();
    ChessBoard* board = Board();
    CombinedSquares* piece = hud ? hud->SlotBrick(slot) : nullptr;
    if (!piece || !board || !piece->touchEnabled) return;
    // Only after the checks above, so a key for an empty or locked slot leaves the held piece
    // alone.
    if (CombinedSquares* old = held_.get()) old->Cancel();
    held_.reset();
    // Where it was last, or the middle of the board, kept on the board.
    if (slot_ < 0) {
        // Reached only before the first pick: on 10 rows a piece 3 high starts at (10 - 3) / 2 =
        // 3. Later picks reuse the last cell, as slot_ is kept when a piece goes.
        row_ = (board->boardRow - piece->matrix->height) / 2;
        col_ = (board->boardCol - piece->matrix->width) / 2;
    }
    // The new piece may be larger than the last: column 9 of 10 becomes 7 for a piece 3 wide. The
    // piece must not exceed the board, or the clamp's limits would cross.
    row_ = std::clamp(row_, 0, board->boardRow - piece->matrix->height);
    col_ = std::clamp(col_, 0, board->boardCol - piece->matrix->width);
    const std::optional<engine::Vector3> centre = CentreOver(*board, *piece, row_, col_);
    if (!centre || !piece->PickUpByKeys(*centre)) return;
    held_ = piece;
    slot_ = slot;
}

void KeyboardPlay::PickNext(int step) {
    BoardUI* hud = Hud();
    if (!hud) return;
    for (int n = 1; n <= 3; ++n) {
        // Counts on from the last picked slot, even if its piece is gone: from slot 2 forward, 2 +
        // 1 + 6 = 9 gives slot 0. Before any pick, forward begins at slot 0 and back at slot 2.
        const int i = ((slot_ < 0 ? (step > 0 ? -1 : 0) : slot_) + step * n + 6) % 3;
        CombinedSquares* p = hud->SlotBrick(i);
        if (p && p->touchEnabled && p != held_.get()) {
            Pick(i);
            return;
        }
    }
}

void KeyboardPlay::Move(int dr, int dc) {
    CombinedSquares* piece = held_.get();
    ChessBoard* board = Board();
    if (!piece || !board) return;
    // Only the board's edges stop the piece; it passes over occupied cells.
    row_ = std::clamp(row_ + dr, 0, board->boardRow - piece->matrix->height);
    col_ = std::clamp(col_ + dc, 0, board->boardCol - piece->matrix->width);
    if (const auto centre = CentreOver(*board, *piece, row_, col_)) piece->MoveHeldTo(*centre);
}

void KeyboardPlay::Place() {
    CombinedSquares* piece = held_.get();
    // Cleared before the release, so nothing that the release sets off still finds this piece
    // held.
    held_.reset();
    if (piece) piece->Release();
}
