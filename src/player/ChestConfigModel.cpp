/*
 * Answers questions about a level's chests from a JSON document that comes from the store, the
 * package or the server. InitConfig and UpdateConfigFromServer are the two ways in, and both drop
 * the cached rules table, since it is derived from the document. Look-ups go through LevelChests,
 * which loads the document when none is there, then GetChestData, so a missing level, index or
 * document ends as null, 0, -1 or none. Drawing a reward advances a random stream; the other
 * look-ups draw nothing.
 */
#include "player/ChestConfigModel.h"

#include <algorithm>
#include <memory>

#include "engine/Log.h"
#include "player/MatrixGenerator.h"
#include "rules/Random.h"
#include "util/NodelEx.h"

ChestConfigModel::ChestConfigModel() {
    InitConfig();
}

const Json& ChestConfigModel::ConfigData() {
    if (!_loaded) InitConfig();
    return _configData.Document();
}

// The same adopt callback judges the stored and the packaged text, so both must pass Assign before
// they count as loaded. A packaged document is saved at once; a stored one needs no writing back.
void ChestConfigModel::InitConfig() {
    // Checked whole, parsed level by level as the levels are asked for.
    auto adopt = [this](const std::string& text) { return _configData.Assign(text); };
    // Dropped before loading, because the table was built from the document about to be replaced.
    _rulesGifts.reset();
    switch (_document.Load(adopt, adopt)) {
        case ConfigDocument::Source::Stored:
            _loaded = true;
            break;
        case ConfigDocument::Source::Packaged:
            _loaded = true;
            Save();
            break;
        case ConfigDocument::Source::None:
            engine::Debug::LogError("chest config is null");
            _configData.Clear();
            _loaded = false;
            break;
    }
}

void ChestConfigModel::Save() {
    if (!_loaded) return;
    // The text as it came: writing the parsed document out again would parse all of it first.
    _document.Store(_configData.Text());
}

// Levels are keyed by their decimal text, so level 7 is looked up as "7". A result that is not
// null is an array with at least one element. It points into _configData, so don't keep it across
// a reload or a server update.
const Json* ChestConfigModel::LevelChests(int level) {
    if (!_loaded) InitConfig();
    if (!_loaded) {
        engine::Debug::LogError("chest config is null");
        return nullptr;
    }
    const Json* chests = _configData.Find(std::to_string(level));
    return chests && chests->is_array() && !chests->empty() ? chests : nullptr;
}

const Json* ChestConfigModel::GetChestData(int level, int chestIndex) {
    const Json* chests = LevelChests(level);
    if (!chests || chestIndex < 0 || static_cast<size_t>(chestIndex) >= chests->size()) return nullptr;
    const Json& chest = (*chests)[static_cast<size_t>(chestIndex)];
    return chest.is_object() ? &chest : nullptr;
}

int ChestConfigModel::GetChestCount(int level) {
    const Json* chests = LevelChests(level);
    return chests ? static_cast<int>(chests->size()) : 0;
}

float ChestConfigModel::GetChestRate(int level, int chestIndex) {
    const Json* chest = GetChestData(level, chestIndex);
    return chest ? NodelEx::GetFloat(*chest, "rate") : -1.0f;
}

// Position i holds the rate of chest i. An element that is no object still takes its place, with
// -1, so later rates keep their index.
std::optional<std::vector<float>> ChestConfigModel::GetChestRateArray(int level) {
    int n = GetChestCount(level);
    if (n == 0) return std::nullopt;
    std::vector<float> rates;
    for (int i = 0; i < n; ++i)
        rates.push_back(GetChestRate(level, i));
    return rates;
}

// Each call draws again, so asking twice may give two different alternatives. The result points
// into propList and lives no longer than it.
const Json* ChestConfigModel::GetRandomReward(const Json& propList) {
    if (!propList.is_array() || propList.empty()) return nullptr;
    // The chests' own stream of the rules' random source, so that they never change the pieces dealt.
    const int i = rules::DrawWeighted(
        propList, [](const Json& alt) { return NodelEx::GetInt(alt, "weight"); },
        MatrixGenerator::Instance().ChestRandom());
    // A negative index from the draw becomes 0, the first alternative.
    return &propList[static_cast<size_t>(std::max(i, 0))];
}

// Each entry of "reward" is itself a list of alternatives, and one is drawn from each. Three
// entries of which one is empty give two items. None means the chest has no reward list; an empty
// list means that no entry had an alternative to draw.
std::optional<std::vector<ItemInfo>> ChestConfigModel::GetChestReward(int level, int chestIndex) {
    const Json* chest = GetChestData(level, chestIndex);
    const Json* reward = chest ? NodelEx::Get(*chest, "reward") : nullptr;
    if (!reward || !reward->is_array() || reward->empty()) return std::nullopt;
    std::vector<ItemInfo> list;
    for (const Json& entry : *reward) {
        const Json* alt = GetRandomReward(entry);
        if (!alt) continue;
        list.push_back({GetItemTypeByID(NodelEx::GetInt(*alt, "id")), NodelEx::GetInt(*alt, "count")});
    }
    return list;
}

const rules::GiftRules& ChestConfigModel::RulesGifts() {
    if (_rulesGifts) return *_rulesGifts;
    // Built in a local and stored at the end, because the look-ups below may call InitConfig,
    // which resets _rulesGifts.
    rules::GiftRules gifts;
    for (int level = 1; level <= rules::GiftRules::kLayoutCap; ++level) {
        std::vector<rules::Chest> bar;
        for (int i = 0, n = GetChestCount(level); i < n; ++i) {
            rules::Chest chest{GetChestRate(level, i), {}};
            const Json* entries = NodelEx::Get(*GetChestData(level, i), "reward");
            if (entries && entries->is_array()) {
                for (const Json& entry : *entries) {
                    std::vector<rules::RewardChoice> choices;
                    if (entry.is_array())
                        for (const Json& alt : entry)
                            choices.push_back(
                                {static_cast<rules::Item>(GetItemTypeByID(NodelEx::GetInt(alt, "id"))),
                                 NodelEx::GetInt(alt, "count"), NodelEx::GetInt(alt, "weight")});
                    chest.reward.push_back(std::move(choices));
                }
            }
            bar.push_back(std::move(chest));
        }
        // A level without chests still adds an empty bar, so level n stays at levels[n - 1].
        gifts.levels.push_back(std::move(bar));
    }
    _rulesGifts = std::move(gifts);
    return *_rulesGifts;
}

void ChestConfigModel::UpdateConfigFromServer(const Json& json) {
    _document.UpdateFromServer(
        json,
        [this](std::string text) -> std::function<void()> {
            // Checked and indexed on the background thread; the frame only swaps it in.
            auto next = std::make_shared<engine::LazyJsonObject>();
            // A refused text returns no function to run, so the document in use stays as it is.
            if (!next->Assign(std::move(text))) return nullptr;
            return [this, next] {
                _configData = std::move(*next);
                _rulesGifts.reset();
                // Set before Save, which does nothing while no document is loaded.
                _loaded = true;
                Save();
            };
        },
        "宝箱奖励配置更新成功: ");
}
