/*
 * Requests the server's configuration groups and hands each reply to the model that uses it. The
 * rating switch and popup counts stay here, stored with a string dictionary as one JSON text in
 * PlayerPrefs. Construction loads that text and subscribes to the event bus; from then on four
 * game events set off the requests, and the replies arrive as notices that are routed by their
 * group name.
 */
#include "config/LayerConfigModel.h"

#include "ads/AdsConfigModel.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "net/BoundAccount.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "player/ChestConfigModel.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "util/NodelEx.h"
#include "util/UnreadableText.h"

using engine::PlayerPrefs;

namespace {

// The order in which the groups are asked for.
constexpr const char* kGroups[] = {
    ProfileRuleKeys::AdConfig,       ProfileRuleKeys::AdInsertConfig, ProfileRuleKeys::AdRewardConfig,
    ProfileRuleKeys::GameDiffConfig, ProfileRuleKeys::ChestConfig,    ProfileRuleKeys::LevelScoreConfig,
    ProfileRuleKeys::RateConfig,
};

// The fallback is static because the result is a reference: a local Json would dangle.
const Json& JsonOf(const Payload& p) {
    static const Json none;
    return p.IsJson() ? p.AsJson() : none;
}

}  // namespace

LayerConfigModel::LayerConfigModel() {
    Init();
}

// The bus holds callbacks bound to this object, so they must go before it does. HasInstance is
// asked first because at shutdown the bus may already be gone.
LayerConfigModel::~LayerConfigModel() {
    if (EventManager::HasInstance()) EventManager::Instance().RemoveListener(Target(this));
}

void LayerConfigModel::Init() {
    const std::string stored = PlayerPrefs::GetString(KEY);
    // The last argument turns parse exceptions off: broken text yields a discarded value, which
    // fails is_object just as null or an array does.
    const Json data = stored.empty() ? Json() : Json::parse(stored, nullptr, false);
    if (data.is_object()) {
        ParseConfig(data);
    } else {
        // Nothing stored, or a text nobody can read (kept aside): the initial record.
        if (!stored.empty()) UnreadableText::KeepAside(KEY, stored);
        // Saving the defaults overwrites whatever was under KEY, so an unreadable text has to be
        // put aside before this.
        ResetConfig();
        Save();
    }
    // A further Init reloads the record but stops here; registering again would handle every
    // notice twice.
    if (_listening) return;
    _listening = true;
    auto& bus = EventManager::Instance();
    // One action serves all four triggers. Each registration names this object as its target,
    // which is what the destructor removes them by.
    const Action request = Action::Bind(this, &LayerConfigModel::RequestLayer);
    for (const char* trigger :
         {QoConst::Event::NOTICE_ON_BINDUSER_FINISH, QoConst::Event::NOTICE_BACK_TO_HALL,
          GameEvent::CLASSIC_GAME_RESTART, GameEvent::CLASSIC_LEVEL_CHANGE})
        bus.RegisterListener(trigger, request, this);
    bus.RegisterListener(ProtocolCmd::Notice::profile_rule,
                         Action::From([this](const Payload& p) { OnServerDataBack(JsonOf(p)); }), this);
    bus.RegisterListener(ProtocolCmd::Notice::profile_setup,
                         Action::From([this](const Payload& p) { OnRedPaperConfigBack(JsonOf(p)); }), this);
}

void LayerConfigModel::RequestLayer(const Payload&) {
    // Without a bound account the trigger is dropped, not queued; a later trigger asks again.
    if (!BoundAccount::Has()) return;
    for (const char* group : kGroups)
        RequestProfileRule(group);
    NetworkManager::Instance().Request(ProtocolCmd::profile_setup);
}

void LayerConfigModel::RequestProfileRule(const std::string& type) {
    NetworkManager::Instance().Request(ProtocolCmd::profile_rule, Json{{"group", type}});
}

void LayerConfigModel::OnServerDataBack(const Json& result) {
    const Json* rules = NodelEx::Get(result, "rule_config");
    // An empty object has no first entry, so it must be turned away before begin() is
    // dereferenced.
    if (!rules || !rules->is_object() || rules->empty()) return;
    // Just the first entry counts, whatever its key; further entries are ignored.
    const Json& value = rules->begin().value();
    if (value.is_null()) return;
    const std::string group = NodelEx::GetString(result, "group");
    if (group == ProfileRuleKeys::AdConfig) {
        // This model takes the whole reply, while the other branches work on the first rule's
        // value alone.
        AdsConfigModel::Instance().OnConfigDataBack(result);
    } else if (group == ProfileRuleKeys::AdInsertConfig) {
        InsertAdConfigModel::Instance().UpdateServeConfig(value);
    } else if (group == ProfileRuleKeys::AdRewardConfig) {
        AdsConfigModel::Instance().UpdateRewardData(value);
    } else if (group == ProfileRuleKeys::GameDiffConfig) {
        PlayerDataModel::Instance().UpdateGameConfigFromServer(value);
    } else if (group == ProfileRuleKeys::ChestConfig) {
        ChestConfigModel::Instance().UpdateConfigFromServer(value);
    } else if (group == ProfileRuleKeys::LevelScoreConfig) {
        LevelScoreModel::Instance().UpdateConfigFromServer(value);
    } else if (group == ProfileRuleKeys::RateConfig) {
        // The server's field names differ from the stored ones: is_open is saved as rate_is_open
        // and popup_count as rate_popup_count, so ParseConfig cannot be used on this value.
        _config.rateSwitch = NodelEx::GetBool(value, "is_open");
        _config.rateArray = NodelEx::GetIntArray(value, "popup_count");
        Save();
    }
    engine::Debug::Log("layerDataBack --------------> {}", group);
}

void LayerConfigModel::OnRedPaperConfigBack(const Json& result) {
    engine::Debug::Log("layerDataBack --------------> redenvelope_setting");
    if (const Json* setting = NodelEx::Get(result, ProfileRuleKeys::RedPaperConfig))
        RedPaperConfigModel::Instance().UpdateConfig(*setting);
}

void LayerConfigModel::ParseConfig(const Json& data) {
    _config.rateSwitch = NodelEx::GetBool(data, "rate_is_open");
    _config.rateArray = NodelEx::GetIntArray(data, "rate_popup_count");
    // A record without a layer_sn object leaves the dictionary as it was; one that has it replaces
    // all entries instead of merging.
    if (const Json* sn = NodelEx::Get(data, "layer_sn"); sn && sn->is_object()) {
        _config.SnDictionary.clear();
        for (const auto& [k, v] : sn->items())
            _config.SnDictionary[k] = NodelEx::GetString(&v);
    }
}

void LayerConfigModel::ResetConfig() {
    _config = LayerConfig{};
}

Json LayerConfigModel::ConfigToJson() const {
    Json out = Json::object();
    out["rate_is_open"] = _config.rateSwitch;
    // An empty list is left out, so a record with no popup counts holds just rate_is_open and
    // layer_sn.
    if (!_config.rateArray.empty()) out["rate_popup_count"] = _config.rateArray;
    Json sn = Json::object();
    for (const auto& [k, v] : _config.SnDictionary)
        sn[k] = v;
    out["layer_sn"] = std::move(sn);
    return out;
}

void LayerConfigModel::Save() {
    PlayerPrefs::SetString(KEY, ConfigToJson().dump());
    PlayerPrefs::Save();
}

// An unknown key gives an empty string, which a caller cannot tell from a stored empty value.
std::string LayerConfigModel::GetLayerSN(const std::string& layerKey) const {
    const auto it = _config.SnDictionary.find(layerKey);
    return it == _config.SnDictionary.end() ? std::string() : it->second;
}

void LayerConfigModel::SetLayerSN(const std::string&, const std::string&) {}
