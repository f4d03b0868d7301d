#pragma once
// The server decides per player which variant of each tunable configuration he gets. This model asks
// for every group whenever the player's situation may have changed and hands each answer to the model
// that owns it; only the rating-prompt settings are its own.
#include <map>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "events/Payload.h"
#include "util/Singleton.h"

struct ProfileRuleKeys {
    static constexpr auto AdConfig = "ad_config";
    static constexpr auto AdRewardConfig = "ad_reward_config";
    static constexpr auto AdInsertConfig = "ad_insert_config";
    static constexpr auto RedPaperConfig = "redenvelope_setting";
    static constexpr auto GameDiffConfig = "difficult_config";
    static constexpr auto LevelScoreConfig = "level_score_config01";
    static constexpr auto ChestConfig = "chest_config";
    static constexpr auto RateConfig = "rate_config";
};

class LayerConfigModel : public Singleton<LayerConfigModel> {
  public:
    static constexpr auto KEY = "LAYER_CONFIG";

    struct LayerConfig {
        bool rateSwitch = false;
        std::vector<int> rateArray;  // opened cash rewards after which the rating prompt shows
        std::map<std::string, std::string> SnDictionary;
    };

    LayerConfigModel();  // Init
    ~LayerConfigModel();

    void Init();
    void RequestLayer(const Payload& obj = {});  // every group, when the account is bound
    void RequestProfileRule(const std::string& type);
    void OnServerDataBack(const Json& result);      // a "profile_rule" reply's result
    void OnRedPaperConfigBack(const Json& result);  // a "profile_setup" reply's result

    void ParseConfig(const Json& data);
    void ResetConfig();
    Json ConfigToJson() const;
    void Save();

    std::string GetLayerSN(const std::string& layerKey) const;
    void SetLayerSN(const std::string& key, const std::string& value);  // has no effect

    const LayerConfig& Config() const { return _config; }

  private:
    LayerConfig _config;
    bool _listening = false;
};
