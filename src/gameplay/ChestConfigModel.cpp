/*
 * Answers which chests a level has, at what rate each stands and what a chest gives, from one JSON
 * document keyed by level. The document comes from the player's stored settings, or from the
 * packaged asset when those are empty or unreadable, and a server update can replace it whole.
 * Lookups go through LevelChests, which tries the load again if it failed before.
 */
#include "gameplay/ChestConfigModel.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "net/Util_DownloadZip.h"
#include "util/NodelEx.h"
#include "util/ResourceManager.h"
#include "util/UnreadableText.h"

ChestConfigModel::ChestConfigModel() {
    InitConfig();
}

const Json& ChestConfigModel::ConfigData() {
    if (!_loaded) InitConfig();
    return _configData.Document();
}

void ChestConfigModel::InitConfig() {
    const std::string stored = engine::PlayerPrefs::GetString(KEY);
    if (!stored.empty()) {
        // Checked whole, parsed level by level as the levels are asked for.
        if (_configData.Assign(stored)) {
            _loaded = true;
            return;
        }
        // Keep what could not be read, and fall back to the packaged boxes.
        engine::Debug::LogError("chest configuration is not a JSON object; kept as {}",
                                UnreadableText::KeepAside(KEY, stored));
    }
    auto text = ResourceManager::LoadText(ASSET);
    if (!text || !_configData.Assign(std::move(*text))) {
        engine::Debug::LogError("chest config is null");
        _configData.Clear();
        _loaded = false;
        return;
    }
    _loaded = true;
    // Stores the packaged text, so the next start reads it from the settings.
    Save();
}

// Without a loaded document nothing is written, so a failed load cannot overwrite the stored text
// with an empty one.
void ChestConfigModel::Save() {
    if (!_loaded) return;
    engine::PlayerPrefs::SetString(KEY, _configData.Document().dump());
    engine::PlayerPrefs::Save();
}

// A result that is not null has at least one entry. It points into the held document, so it must
// not be kept across a configuration update.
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

// One rate per chest, in order; an entry that is not an object gives -1 in its place, so the
// indexes still match.
std::optional<std::vector<float>> ChestConfigModel::GetChestRateArray(int level) {
    int n = GetChestCount(level);
    if (n == 0) return std::nullopt;
    std::vector<float> rates;
    for (int i = 0; i < n; ++i)
        rates.push_back(GetChestRate(level, i));
    return rates;
}

// Draws by weight, a negative weight counting as 0. With weights 1 and 3 the sum is 4: r = 0 picks
// the first, since 1 > 0, and r = 1 to 3 the second, since 4 > r. When no weight is positive the
// first entry is taken.
const Json* ChestConfigModel::GetRandomReward(const Json& propList) {
    if (!propList.is_array() || propList.empty()) return nullptr;
    long long sum = 0;
    for (const Json& alt : propList)
        sum += std::max(0, NodelEx::GetInt(alt, "weight"));
    if (sum > 0) {
        // Weights may add up past an int; draw over the whole range in two steps when they do.
        long long r = sum <= 0x7fffffff
                          ? engine::Random::Range(0, static_cast<int>(sum))
                          : static_cast<long long>(engine::Random::value() * static_cast<double>(sum - 1));
        long long running = 0;
        for (const Json& alt : propList) {
            running += std::max(0, NodelEx::GetInt(alt, "weight"));
            if (running > r) return &alt;
        }
    }
    return &propList.front();
}

// Makes one draw per reward entry and skips entries without alternatives, so the list can be
// shorter than the entries, or even empty. Each call draws afresh, so a caller must keep the
// result it showed.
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

// Does nothing without a version or when it equals the stored one. The new version travels with
// the callback and is stored only once its document has been accepted.
void ChestConfigModel::UpdateConfigFromServer(const Json& json) {
    const Json* version = NodelEx::Get(json, "version");
    if (!version) return;
    const std::string v = NodelEx::GetString(version);
    if (v == engine::PlayerPrefs::GetString(VERSION_KEY, "default")) return;
    const std::string url = NodelEx::GetString(json, "url");
    Util_DownloadZip::DownConfigData(
        url, [this, url, v](const std::string& text) { OnConfigDownloaded(url, v, text); });
}

void ChestConfigModel::OnConfigDownloaded(const std::string& url, const std::string& version,
                                          const std::string& text) {
    // Parsing with exceptions off turns broken text into a value that is not an object, which the
    // next check catches.
    Json doc = Json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        // A broken download changes nothing and leaves the version to be fetched again.
        engine::Debug::LogError("chest config download from {} is not a JSON object", url);
        return;
    }
    engine::Debug::Log("宝箱奖励配置更新成功: {}", url);
    _configData.Assign(std::move(doc));
    _loaded = true;
    // Set before Save, which writes the version and the document out together.
    engine::PlayerPrefs::SetString(VERSION_KEY, version);
    Save();
}
