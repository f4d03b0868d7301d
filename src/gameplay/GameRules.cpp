/*
 * Translates the player's record, the config models and the live board into the plain structs the
 * rules core works on. Config and State together give the core a game to play on; ChestsAhead
 * fills just enough of both to preview box contents. The record is only read, and the generator's
 * random states are fetched without being written back. All values are taken at the moment of the
 * call, so a result does not follow later changes.
 */
#include "gameplay/GameRules.h"

#include <cmath>
#include <utility>

#include "player/ChestConfigModel.h"
#include "player/ClassicGameData.h"
#include "player/LevelScoreModel.h"
#include "player/MatrixGenerator.h"
#include "player/Money.h"
#include "player/MoveRewards.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"

namespace GameRules {

rules::Config Config(int rows, int cols, int refillAttempts) {
    rules::Config c;
    c.rows = rows;
    c.cols = cols;
    const GameConfig& game = PlayerDataModel::Instance().config();
    c.weights = game.RulesWeights();
    c.lineBonus = game.LineBonus();
    c.levels = LevelScoreModel::Instance().Table();
    c.gifts = ChestConfigModel::Instance().RulesGifts();
    c.cash = RedPaperConfigModel::Instance().CashRules();
    c.refill = {true, refillAttempts};
    return c;
}

namespace {
// Packs the box states into a mask, bit i for box i: states {1, 0, 1} give binary 101, which is 5.
// The stop at 32 keeps the shift within the width of uint32_t; a record without states gives 0.
uint32_t GiftOpened(const ClassicGameData& record) {
    uint32_t opened = 0;
    if (record.giftStates)
        for (size_t i = 0; i < record.giftStates->size() && i < 32; ++i)
            if ((*record.giftStates)[i] == 1) opened |= uint32_t{1} << i;
    return opened;
}
}  // namespace

rules::State State(const ClassicGameData& record, const IntGrid& board, const std::vector<int>& slots) {
    rules::State s;
    s.board = rules::Board::Empty(board.rows(), board.cols());
    for (int r = 0; r < board.rows(); ++r)
        for (int c = 0; c < board.cols(); ++c)
            s.board.Set(r, c, board(r, c) == 1);
    for (size_t i = 0; i < s.slots.size() && i < slots.size(); ++i)
        s.slots[i] = rules::IsShape(slots[i]) ? static_cast<rules::ShapeId>(slots[i]) : rules::ShapeId::None;
    s.score = record.score;
    s.best = record.highscore;
    s.total = record.totalscore;
    s.level = record.currentLevel;
    s.giftOpened = GiftOpened(record);
    // Index 0 is the change item and 1 the trash bin; a type the record does not hold keeps the
    // default count.
    for (auto [type, i] : {std::pair{GameItemType::ChangeItem, 0}, std::pair{GameItemType::TrashBin, 1}})
        if (auto held = record.items.itemcount.find(type); held != record.items.itemcount.end())
            s.items[static_cast<size_t>(i)] = held->second;
    // A balance of -1 was never set.
    s.cashCents = std::fabs(record.amountTotal + 1) < 0.1f ? 0 : Money::FromFloat(record.amountTotal);
    s.packetsOpened = record.LocalMoneyTimes;
    s.pieces = MatrixGenerator::Instance().GetRandomState();
    s.chests = MatrixGenerator::Instance().GetChestRandomState();
    // Comes last because it is worked out from the state filled in above.
    s.over = !rules::AnyPieceFits(s);
    return s;
}

std::vector<std::vector<ItemInfo>> ChestsAhead(const ClassicGameData& record) {
    rules::State s;
    s.level = record.currentLevel;
    s.giftOpened = GiftOpened(record);
    s.chests = MatrixGenerator::Instance().GetChestRandomState();
    rules::Config c;
    // Just the gifts and cash rules are filled in; a preview that needs other settings must get
    // them here too.
    c.gifts = ChestConfigModel::Instance().RulesGifts();
    c.cash = RedPaperConfigModel::Instance().CashRules();
    std::vector<std::vector<ItemInfo>> items;
    for (const auto& grants : rules::ChestsAhead(s, c))
        items.push_back(MoveRewards::Items(grants));
    return items;
}

}  // namespace GameRules
