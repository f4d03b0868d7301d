#include "rewards/RedPaperConfigModel.h"

#include "player/PlayerDataModel.h"

RedPaperConfigModel::RedPaperConfigModel() {
    const auto& record = PlayerDataModel::Instance().data();
    _amountTotal = record.amountTotal;
    _localMoneyTime = record.LocalMoneyTimes;
}

float RedPaperConfigModel::AmountTotal() const {
    return PlayerDataModel::Instance().data().amountTotal;
}

void RedPaperConfigModel::AmountTotal(float value) {
    _amountTotal = value;
    auto& player = PlayerDataModel::Instance();
    player.data().amountTotal = value;
    player.Save();
}

void RedPaperConfigModel::LocalMoneyTime(int value) {
    _localMoneyTime = value;
    auto& player = PlayerDataModel::Instance();
    player.data().LocalMoneyTimes = value;
    player.Save();
    player.SyncLocalDataToServer();
}

bool RedPaperConfigModel::CheckLevelHallCanShowRedPaper(int level) const {
    (void)level;
    return false;
}

int RedPaperConfigModel::FindNextRedPaperLevel(int currentLevel) const {
    (void)currentLevel;
    return 9999;
}

int RedPaperConfigModel::FindPrevRedPaperLevel(int currentLevel) const {
    (void)currentLevel;
    return -1;
}

void RedPaperConfigModel::UpdateConfig(const Json&) {}
