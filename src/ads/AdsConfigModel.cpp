#include "ads/AdsConfigModel.h"

int AdsConfigModel::GetRewardCountByADPos(const std::string&) const {
    return 0;
}
void AdsConfigModel::ResetRewardCount(const std::string&) {}
void AdsConfigModel::AddIncentiveUseTime(const std::string&) {}
void AdsConfigModel::AddInfoUseTime(const std::string&) {}
void InsertAdConfigModel::AfterPlayProcessData(const std::string&) {}
void InsertAdConfigModel::Save() {}
void AdsConfigModel::OnConfigDataBack(const Json&) {}
void AdsConfigModel::UpdateRewardData(const Json&) {}
void InsertAdConfigModel::UpdateServeConfig(const Json&) {}
