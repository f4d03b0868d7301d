// Hands the analytics reporter, which sits below the models, the reader of the common record: the
// player's record and the cash model, each made (and so loaded from the store) when none exists
// yet. An event sent while either is being made makes neither: each reads the other.
#include "analytics/BIClientLog.h"
#include "player/GameItemType.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"

namespace {
using Script::BI::BIClientLog;

template <class Model>
Model* Existing() {
    if (Model::HasInstance()) return &Model::Instance();
    const bool making = PlayerDataModel::Creating() || RedPaperConfigModel::Creating();
    return making ? nullptr : &Model::Instance();
}

BIClientLog::Common Read() {
    BIClientLog::Common common;
    if (PlayerDataModel* model = Existing<PlayerDataModel>()) {
        const ClassicGameData& player = model->data();
        common.level = player.currentLevel;
        common.sn = player.abSN;
        common.highscore = player.highscore;
        common.refreshCount = model->GetItemCount(GameItemType::ChangeItem);
        common.deleteCount = model->GetItemCount(GameItemType::TrashBin);
    }
    if (const RedPaperConfigModel* cash = Existing<RedPaperConfigModel>()) {
        common.redbagIndex = cash->LocalMoneyTime();
        common.amountWithdrawal = cash->AmountMax();
        common.amountTotal = cash->AmountTotal();
    }
    return common;
}

[[maybe_unused]] const bool installed = (BIClientLog::SetCommonSource(Read), true);
}  // namespace
