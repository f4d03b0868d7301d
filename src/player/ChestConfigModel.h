#pragma once
// The gift boxes of every level: where they sit on the progress bar and what they grant.
#include <optional>
#include <string>
#include <vector>

#include "engine/LazyJson.h"
#include "events/Payload.h"
#include "net/ConfigDocument.h"
#include "player/ItemInfo.h"
#include "rules/GiftRules.h"
#include "util/Singleton.h"

class ChestConfigModel : public Singleton<ChestConfigModel> {
  public:
    static constexpr auto KEY = "CHEST_CONFIG";
    static constexpr auto VERSION_KEY = "CHEST_CONFIG_VERSIONF";
    static constexpr auto ASSET = "Configs/ChestConfig";

    ChestConfigModel();

    // The document, loaded when none is (parsed whole: the look-ups below parse one level each).
    const Json& ConfigData();
    void InitConfig();
    void Save();

    // The chest, or null when the level or index has none (or no document can be loaded).
    const Json* GetChestData(int level, int chestIndex);
    int GetChestCount(int level);
    float GetChestRate(int level, int chestIndex);  // -1 when the chest is missing
    std::optional<std::vector<float>> GetChestRateArray(int level);
    std::optional<std::vector<ItemInfo>> GetChestReward(int level, int chestIndex);
    // One alternative drawn by weight; the first when the weights sum to nothing.
    static const Json* GetRandomReward(const Json& propList);
    static GameItemType GetItemTypeByID(int id) {
        return id == 2 ? GameItemType::TrashBin : GameItemType::ChangeItem;
    }

    // Every level's chests up to the last layout (1201), as the rules core takes them; read once per
    // document.
    const rules::GiftRules& RulesGifts();

    // The "chest_config" group of the layered configuration: downloads by version.
    void UpdateConfigFromServer(const Json& json);

    ConfigDocument& document() { return _document; }

  private:
    const Json* LevelChests(int level);
    ConfigDocument _document{KEY, VERSION_KEY, ASSET};
    engine::LazyJsonObject _configData;
    bool _loaded = false;
    std::optional<rules::GiftRules> _rulesGifts;
};
