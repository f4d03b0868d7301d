/*
 * Asks the search bot for a move on the current board and lights the hint image of the cells the
 * piece would cover. It keeps copies of the board and slots it searched, and Update clears the
 * hint once either differs.
 */
#include "gameplay/BestMoveHint.h"

#include "bots/Bot.h"
#include "gameplay/BoardCell.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/GameRules.h"
#include "player/PlayerDataModel.h"

void BestMoveHint::Toggle(ChessBoard* board, BoardUI* hud) {
    if (shown_) {
        Clear();
        return;
    }
    if (!board || !hud) return;
    const IntGrid& g = board->boardMatrix;
    if (!rules::Board::ValidSize(g.rows(), g.cols())) return;
    const std::vector<int> slots = hud->GetSlotBricks();
    const rules::State state = GameRules::State(PlayerDataModel::Instance().data(), g, slots);
    // Seeded alike every time: the same board and pieces always get the same hint.
    const std::optional<rules::Move> m =
        bots::MakeBot(bots::Tier::Search, 0)->Next(state, GameRules::Config(g.rows(), g.cols()));
    if (!m || m->kind != rules::Move::Kind::Place) return;
    const rules::ShapeId id = state.slots[static_cast<size_t>(m->slot)];
    if (id == rules::ShapeId::None) return;
    const rules::Shape& shape = rules::ShapeOf(id);
    // Bit l of rows[k] stands for the cell at (row + k, col + l): a row value of 5, binary 101,
    // lights columns col and col + 2.
    for (int k = 0; k < shape.height; ++k)
        for (int l = 0; l < shape.width; ++l)
            if ((shape.rows[static_cast<size_t>(k)] >> l) & 1)
                if (BoardCell* cell = board->CellAt(m->row + k, m->col + l)) {
                    cell->ShowHint(true);
                    cells_.emplace_back(cell);
                }
    // Set last, so the early returns above leave the hint off with no cell lit.
    shown_ = m;
    board_ = g;
    slots_ = slots;
}

void BestMoveHint::Update(ChessBoard* board, BoardUI* hud) {
    if (!shown_) return;
    if (!board || !hud || !(board->boardMatrix == board_) || hud->GetSlotBricks() != slots_) Clear();
}

void BestMoveHint::Clear() {
    for (auto& ref : cells_)
        if (BoardCell* cell = ref.get()) cell->ShowHint(false);
    cells_.clear();
    shown_.reset();
}
