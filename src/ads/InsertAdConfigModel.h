#pragma once
// When an interstitial may show at a position: a rule counted in levels and one counted in seconds,
// each with a daily maximum; the position says which is tried first and the other is the fallback.
#include <functional>
#include <string>

#include "ads/MopexController.h"
#include "engine/Json.h"
#include "events/Payload.h"
#include "net/ConfigDocument.h"
#include "util/Singleton.h"

class InsertAdConfigModel : public Singleton<InsertAdConfigModel> {
  public:
    using Reason = MopexController::MoPexErrorType;
    static constexpr auto KEY = "INSERT_CONFIG";
    static constexpr auto ASSET = "Configs/InsertAdConfig";
    static constexpr auto kPlayDay = "playDay";  // the local day of the counters in "UserData"
    static constexpr int kAbsentStartLevel = 15;

    InsertAdConfigModel();  // Init
    ~InsertAdConfigModel();

    void Init();
    void Save();

    const Json& data() const { return _data; }
    bool InsertSwitch() const;
    int InsertSpaceSecondByReward() const;
    int InsertStartLevel(const std::string& adPos) const;

    // The level the pacing counts: by default the one shown at the start of the game board's progress
    // bar, or the player's level when no game scene is open.
    void SetLevelSource(std::function<int()> source) { _levelSource = std::move(source); }
    int CurrentLevel() const;
    // The game board sits above the ad rules: it hands down, once at start, the reader of its bar's
    // level (below 0 while no board is open).
    static void SetBoardLevelSource(std::function<int()> source);

    bool CanPlayShowInsertAd(const std::string& adPos);
    // Records a shown interstitial under the rule that let it through; the callers then Save.
    void AfterPlayProcessData(const std::string& adPos);

    // The controller's whole interstitial check, less the network: the switch, the cool-down after a
    // rewarded ad closed at `lastRewardPlayTime` (wall-clock seconds, 0 = none yet), the start level
    // and the position's rules. None when the ad may show.
    MopexController::CheckResult CheckCanShowADForInsert(const std::string& adPos, double lastRewardPlayTime);

    void UpdateServeConfig(const Json& value);
    void OnTodayTimeChange(const Payload& = {});

    int num() const { return _num; }

  private:
    bool CheckLevelCanShow(const Json* rule, int level);
    bool CheckTimeCanShow(const Json* rule);
    bool CheckInsertMaxTimes(const Json* rule) const;
    void RollDay();
    void EnsureCounters();

    ConfigDocument _document{KEY, "", ASSET};
    Json _data = Json::object();
    const Json* _adConfig = nullptr;
    const Json* _maxTimes = nullptr;
    int _num = 0;
    std::function<int()> _levelSource;
};
