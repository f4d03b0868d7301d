#pragma once
// Where rewarded, banner and native-feed ads may appear: a switch per format, a start level and a
// daily maximum per position, the reward amounts offered for a video, and today's plays per position.
#include <string>
#include <unordered_map>

#include "ads/InsertAdConfigModel.h"
#include "ads/MopexController.h"
#include "engine/Json.h"
#include "events/Payload.h"
#include "net/ConfigDocument.h"
#include "util/Singleton.h"

class AdsConfigModel : public Singleton<AdsConfigModel> {
  public:
    using AdType = MopexController::AdType;
    using Reason = MopexController::MoPexErrorType;
    static constexpr auto KEY = "AD_CONFIG";
    static constexpr auto ASSET = "Configs/ADConfig";
    // The local day the counters belong to, so a day change seen by no one still resets them.
    static constexpr auto kPlayDay = "playDay";

    AdsConfigModel();  // Init
    ~AdsConfigModel();

    void Init();
    void Save();

    const Json& data() const { return _data; }
    std::string AD_SN() const;
    void SetAD_SN(const std::string& sn);

    int GetAdStartLevel(const std::string& adPos) const;
    void AddIncentiveUseTime(const std::string& type);
    void AddInfoUseTime(const std::string& pos);
    void AddBannerUseTime(const std::string& pos);
    int PlayTimes(const std::string& pos) const;  // today's plays, 0 when not counted

    int GetRewardCountByADPos(const std::string& adPos);
    void ResetRewardCount(const std::string& adPos);

    // The server's whole "ad_config" reply and the chosen "ad_reward_config" layer.
    void OnConfigDataBack(const Json& result);
    void UpdateRewardData(const Json& value);

    void ResetHasPlayAdsTimes(const Payload& = {});

    // The checks the ad controller makes before it shows an ad; ok() when the ad may show. The
    // network, what the SDK has loaded and the analytics report of the reason are the controller's.
    using CheckResult = MopexController::CheckResult;
    CheckResult CheckCanShowAdBySwitch(AdType type) const;
    // A position without a daily maximum, or with one that is not a whole number, is refused as a
    // configuration error: logged here, not reported.
    CheckResult CheckCanShowAdByPlayTimes(const std::string& pos, AdType type = AdType::Incentive) const;
    // Rewarded and native-feed positions, at the player's level.
    CheckResult CheckCanShowAD(const std::string& adPos, AdType type, int level);
    // Banner positions: the banner switch, the start level, today's plays.
    CheckResult CheckCanShowBannerAd(const std::string& pos, int level);

  private:
    void BuildDefaults(const Json* packaged);
    bool CountPlay(const std::string& pos, bool addMissing);
    // Starts today's counters afresh when the stored ones belong to an earlier day.
    void RollDay();
    const Json* Display() const;

    ConfigDocument _document{KEY, "", ASSET};
    Json _data = Json::object();
    std::unordered_map<std::string, int> _rewardCount;
};
