#pragma once
// Per-position ad rules and play counters. Until the ad configuration exists no position offers a
// reward, so amounts are 0 and counting does nothing.
#include <string>

#include "engine/Json.h"

#include "util/Singleton.h"

class AdsConfigModel : public Singleton<AdsConfigModel> {
  public:
    int GetRewardCountByADPos(const std::string& adPos) const;
    void ResetRewardCount(const std::string& adPos);
    void AddIncentiveUseTime(const std::string& adPos);
    void AddInfoUseTime(const std::string& adPos);
    // The server's "ad_config" reply and "ad_reward_config" rule; ignored until the ad rules exist.
    void OnConfigDataBack(const Json& result);
    void UpdateRewardData(const Json& value);
};

class InsertAdConfigModel : public Singleton<InsertAdConfigModel> {
  public:
    void AfterPlayProcessData(const std::string& adPos);
    void Save();
    // The server's "ad_insert_config" rule; ignored until the interstitial rules exist.
    void UpdateServeConfig(const Json& value);
};
