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
#include "player/MatrixData.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(KeyboardPlay, engine::Component) {}

using engine::Key;

namespace {
// Where the piece's centre goes for its lower left square to sit on cell (r, c).
std::optional<engine::Vector3> CentreOver(const ChessBoard& board, const CombinedSquares& piece, int r,
                                          int c) {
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

void KeyboardPlay::OnDisable() {
    if (CombinedSquares* p = held_.get()) p->Cancel();
    held_.reset();
    engine::Application::HoldEscape(false);
}

void KeyboardPlay::Update() {
    const engine::Input& in = engine::Engine::Get().input();
    // A placed piece is gone from its slot; a piece let go by other means is no longer held.
    if (CombinedSquares* p = held_.get(); p && !p->inDrag) held_.reset();
    BoardUI* hud = Hud();
    hint_.Update(Board(), hud);
    if (!hud || Blocked()) {
        engine::Application::HoldEscape(held_ || (hud && hud->trashMask->gameObject()->activeSelf()));
        return;
    }
    const Key slots[] = {Key::Num1, Key::Num2, Key::Num3};
    const bool choosingToDelete = hud->trashMask->gameObject()->activeSelf();
    if (choosingToDelete) {
        for (int i = 0; i < 3; ++i)
            if (in.GetKeyDown(slots[i]) && hud->SlotBrick(i)) hud->OnSlotSelectClick(i);
        if (in.GetKeyDown(Key::Escape)) hud->OnSlotMaskClick();
    } else if (CombinedSquares* p = held_.get()) {
        if (in.GetKeyDown(Key::Left)) Move(0, -1);
        if (in.GetKeyDown(Key::Right)) Move(0, 1);
        if (in.GetKeyDown(Key::Up)) Move(1, 0);
        if (in.GetKeyDown(Key::Down)) Move(-1, 0);
        if (in.GetKeyDown(Key::Enter) || in.GetKeyDown(Key::Space)) {
            Place();
        } else if (in.GetKeyDown(Key::Escape)) {
            p->Cancel();
            held_.reset();
        } else {
            for (int i = 0; i < 3; ++i)
                if (in.GetKeyDown(slots[i]) && i != slot_) Pick(i);
            if (in.GetKeyDown(Key::Tab)) PickNext();
        }
    } else {
        ClassicGameController* c = GlobalHelper::Instance().classicGameController.get();
        const bool fingerHolds = c && c->currentBrick;  // the pointer path stays as it is
        if (!fingerHolds) {
            for (int i = 0; i < 3; ++i)
                if (in.GetKeyDown(slots[i])) Pick(i);
            if (in.GetKeyDown(Key::Tab)) PickNext();
            if (in.GetKeyDown(Key::R)) hud->OnBtnGetChangeClick();
            if (in.GetKeyDown(Key::D)) hud->OnBtnGetTrashBinClick();
            if (in.GetKeyDown(Key::S)) hud->OnClickSettingBtn();
            if (in.GetKeyDown(Key::H)) hint_.Toggle(Board(), hud);
        }
    }
    engine::Application::HoldEscape(held_ || hud->trashMask->gameObject()->activeSelf());
}

void KeyboardPlay::Pick(int slot) {
    BoardUI* hud = Hud();
    ChessBoard* board = Board();
    CombinedSquares* piece = hud ? hud->SlotBrick(slot) : nullptr;
    if (!piece || !board || !piece->touchEnabled) return;
    if (CombinedSquares* old = held_.get()) old->Cancel();
    held_.reset();
    // Where it was last, or the middle of the board, kept on the board.
    if (slot_ < 0) {
        row_ = (board->boardRow - piece->matrix->height) / 2;
        col_ = (board->boardCol - piece->matrix->width) / 2;
    }
    row_ = std::clamp(row_, 0, board->boardRow - piece->matrix->height);
    col_ = std::clamp(col_, 0, board->boardCol - piece->matrix->width);
    const std::optional<engine::Vector3> centre = CentreOver(*board, *piece, row_, col_);
    if (!centre || !piece->PickUpByKeys(*centre)) return;
    held_ = piece;
    slot_ = slot;
}

void KeyboardPlay::PickNext() {
    BoardUI* hud = Hud();
    if (!hud) return;
    for (int step = 1; step <= 3; ++step) {
        const int i = ((slot_ < 0 ? -1 : slot_) + step) % 3;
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
    row_ = std::clamp(row_ + dr, 0, board->boardRow - piece->matrix->height);
    col_ = std::clamp(col_ + dc, 0, board->boardCol - piece->matrix->width);
    if (const auto centre = CentreOver(*board, *piece, row_, col_)) piece->MoveHeldTo(*centre);
}

void KeyboardPlay::Place() {
    CombinedSquares* piece = held_.get();
    held_.reset();
    if (piece) piece->Release();
}
