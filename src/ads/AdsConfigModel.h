#pragma once
// Per-position ad rules and play counters. Until the ad configuration exists no position offers a
// reward, so amounts are 0 and counting does nothing.
#include <string>

#include "util/Singleton.h"

class AdsConfigModel : public Singleton<AdsConfigModel> {
  public:
    int GetRewardCountByADPos(const std::string& adPos) const;
    void ResetRewardCount(const std::string& adPos);
    void AddIncentiveUseTime(const std::string& adPos);
    void AddInfoUseTime(const std::string& adPos);
};

class InsertAdConfigModel : public Singleton<InsertAdConfigModel> {
  public:
    void AfterPlayProcessData(const std::string& adPos);
    void Save();
};
