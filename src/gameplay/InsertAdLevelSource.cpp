// Hands the interstitial rules, which sit below the game board, the level at the start of the
// board's progress bar: the level their pacing counts while a game is open.
#include "ads/InsertAdConfigModel.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"

namespace {
int BoardBarLevel() {
    const ClassicGameController* game = GlobalHelper::Instance().classicGameController.get();
    return game && game->boardui ? game->boardui->getCurrentSlider() : -1;
}

[[maybe_unused]] const bool installed = (InsertAdConfigModel::SetBoardLevelSource(BoardBarLevel), true);
}  // namespace
