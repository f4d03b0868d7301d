/*
 * Decides whether an ad may be shown at a position and keeps the daily play counts this depends
 * on. Rules and counters share one JSON document, _data, which Init takes from the stored copy or
 * the packaged defaults and Save writes back whole. OnConfigDataBack and UpdateRewardData replace
 * its display and reward parts, while the counters stay. CheckCanShowAD tests the switch, the
 * start level and the daily maximum in turn and returns the first refusal. Counting and checking
 * both call RollDay first, so yesterday's plays do not weigh on today.
 */
#include "ads/AdsConfigModel.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "analytics/BIClientLog.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "util/GlobalFunc.h"
#include "util/NodelEx.h"

namespace {

// Positions that have a counter from the start. Info and banner plays at a position without a
// counter are not counted, while incentive plays add their own.
constexpr std::array kCountedPositions = {
    "HallBanner",         "GameBanner",         "HallItemInfo",    "GameItemInfo",    "GameReviveInfo",
    "GameRewardInfo",     "GameFinishInfo",     "GameSettingInfo", "HallSettingInfo", "ItemChangeReward",
    "ItemTrashBinReward", "RewardDoubleReward", "GameReviveReward"};

constexpr int kBiAdLayerChange = 204460067;

// A daily maximum: a whole number, given as a number or as its text; nullopt for anything else.
std::optional<int> WholeNumber(const Json* node) {
    // Accepts 5, 5.0 and "5"; refuses 5.5, "", "5a" and " 5". The caller treats a refused value
    // like a missing maximum and shows no ad.
    if (!node) return std::nullopt;
    if (node->is_number_integer()) return NodelEx::GetInt(node);
    if (node->is_number_float()) {
        const double v = node->get<double>();
        // The bound keeps the cast within the range of int; a larger value would make it
        // undefined.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9) return static_cast<int>(v);
        return std::nullopt;
    }
    if (!node->is_string()) return std::nullopt;
    const std::string& text = node->get_ref<const std::string&>();
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Parsing must reach the end of the text, or "12a" would pass as 12. Text too large for an int
    // is refused through ec.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

bool ReadsTrue(const Json* node) {
    return node && (node->is_boolean() ? node->get<bool>() : NodelEx::GetBool(node));
}

}  // namespace

AdsConfigModel::AdsConfigModel() {
    // The document is built before the listener is registered, so a day-change notice finds
    // counters to reset.
    Init();
    EventManager::Instance().RegisterListener(QoConst::Event::NOTICE_TODAY_TIME_CHANGE,
                                              Action::Bind(this, &AdsConfigModel::ResetHasPlayAdsTimes),
                                              this);
}

AdsConfigModel::~AdsConfigModel() {
    // At exit the event manager may already be gone; asking first avoids calling Instance() when
    // there is nothing to unregister from.
    if (EventManager::HasInstance()) EventManager::Instance().RemoveListener(Target(this));
}

void AdsConfigModel::Init() {
    // Both loaders touch _data only when the text parses to an object, and return false otherwise
    // so that Load knows the text was not usable.
    auto adoptStored = [this](const std::string& text) {
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) return false;
        _data = std::move(doc);
        return true;
    };
    auto adoptPackaged = [this](const std::string& text) {
        Json packaged = Json::parse(text, nullptr, false);
        if (packaged.is_discarded() || !packaged.is_object()) return false;
        BuildDefaults(&packaged);
        return true;
    };
    if (_document.Load(adoptStored, adoptPackaged) == ConfigDocument::Source::None) {
        // Without rules every show check fails: no ad is offered rather than one without limits.
        engine::Debug::LogError("{} is missing; no ad position is open", ASSET);
        BuildDefaults(nullptr);
    }
    // Fresh defaults carry no day and are stamped with today. A stored document keeps its own day,
    // and RollDay then clears the counters if that day has passed.
    if (!NodelEx::Get(_data, kPlayDay)) _data[kPlayDay] = GlobalFunc::CurrentLocalDays();
    RollDay();
    Save();
}

void AdsConfigModel::BuildDefaults(const Json* packaged) {
    Json counters = Json::object();
    for (const char* pos : kCountedPositions)
        counters[pos] = 0;
    _data = Json::object();
    _data["ad_sn"] = "";
    _data["hasPlayTimes"] = std::move(counters);
    // Stopping here leaves no displayConfig, so Display() returns null and the switch check
    // refuses with no_model.
    if (!packaged) return;
    const Json* reward = NodelEx::Get(*packaged, "reward");
    const Json* display = NodelEx::Get(*packaged, "display");
    _data["rewardConfig"] = reward ? *reward : Json();
    _data["displayConfig"] = display ? *display : Json::object();
    // Written over whatever switches the packaged display has, so the defaults start with the four
    // ad kinds on. The values are text because the switch check compares with "1".
    _data["displayConfig"]["switch"] =
        Json{{"RewardSwitch", "1"}, {"InsertSwitch", "1"}, {"InfoSwitch", "1"}, {"BannerSwitch", "1"}};
}

void AdsConfigModel::Save() {
    _document.Store(_data.dump());
}

std::string AdsConfigModel::AD_SN() const {
    return NodelEx::GetString(_data, "ad_sn");
}

void AdsConfigModel::SetAD_SN(const std::string& sn) {
    _data["ad_sn"] = sn;
    Save();
}

// Points into _data, so the result must not be kept across a call that replaces displayConfig.
const Json* AdsConfigModel::Display() const {
    const Json* display = NodelEx::Get(_data, "displayConfig");
    return display && display->is_object() ? display : nullptr;
}

int AdsConfigModel::GetAdStartLevel(const std::string& adPos) const {
    const Json* display = Display();
    // CheckCanShowAD does not get here without a display, because its switch check has refused by
    // then; the fallback serves direct callers.
    if (!display) return 10;
    return NodelEx::GetInt(*display, "startLevel", adPos);
}

void AdsConfigModel::RollDay() {
    const int today = GlobalFunc::CurrentLocalDays();
    // Only a later day starts afresh: setting the clock back does not buy more ads.
    if (today <= NodelEx::GetInt(_data, kPlayDay)) return;
    _data[kPlayDay] = today;
    ResetHasPlayAdsTimes();
}

bool AdsConfigModel::CountPlay(const std::string& pos, bool addMissing) {
    // Has to come before the increment: with 3 plays from yesterday the counter goes to 0 and then
    // to 1. The other way round, the new play would be wiped by the reset.
    RollDay();
    Json& counters = _data["hasPlayTimes"];
    if (!counters.is_object()) counters = Json::object();
    auto it = counters.find(pos);
    if (it == counters.end()) {
        if (!addMissing) return false;
        counters[pos] = 0;
        // The earlier iterator was the end marker, so the new entry has to be looked up again.
        it = counters.find(pos);
    }
    *it = NodelEx::GetInt(&*it) + 1;
    Save();
    return true;
}

void AdsConfigModel::AddIncentiveUseTime(const std::string& type) {
    CountPlay(type, true);
}

void AdsConfigModel::AddInfoUseTime(const std::string& pos) {
    if (CountPlay(pos, false))
        engine::Debug::Log("Info AD use time + 1 , now time : {} ,, {}", PlayTimes(pos), pos);
}

void AdsConfigModel::AddBannerUseTime(const std::string& pos) {
    if (CountPlay(pos, false))
        engine::Debug::Log("Banner AD use time + 1 , now time : {} ,, {}", PlayTimes(pos), pos);
}

int AdsConfigModel::PlayTimes(const std::string& pos) const {
    return NodelEx::GetInt(_data, "hasPlayTimes", pos);
}

// Runs on the day-change notice and from RollDay. The keys stay, including those added later, and
// only their values go to 0. Stamping the day keeps the next RollDay from resetting again.
void AdsConfigModel::ResetHasPlayAdsTimes(const Payload&) {
    Json& counters = _data["hasPlayTimes"];
    if (!counters.is_object()) counters = Json::object();
    for (auto& [pos, value] : counters.items())
        value = 0;
    _data[kPlayDay] = GlobalFunc::CurrentLocalDays();
    Save();
}

// Draws a reward count by weight and remembers it, so repeated calls agree until ResetRewardCount.
// With weights 1 and 3 the sum is 4: r = 0 picks the first entry, r = 1 to 3 the second. A
// remembered 0 means "not drawn", so a drawn count of 0 is drawn again next time.
int AdsConfigModel::GetRewardCountByADPos(const std::string& adPos) {
    if (auto it = _rewardCount.find(adPos); it != _rewardCount.end() && it->second != 0) return it->second;
    const Json* choices = NodelEx::Get(_data, "rewardConfig", adPos);
    if (!choices || !choices->is_array()) return 0;
    long long sum = 0;
    for (const Json& e : *choices)
        sum += std::max(0, NodelEx::GetInt(e, "weight"));
    // Weights are ints; their sum is drawn over in two steps when it passes one.
    const long long r = sum <= 0 ? 0
                        : sum <= 0x7fffffff
                            ? engine::Random::Range(0, static_cast<int>(sum))
                            : static_cast<long long>(engine::Random::value() * static_cast<double>(sum - 1));
    long long running = 0;
    for (const Json& e : *choices) {
        running += std::max(0, NodelEx::GetInt(e, "weight"));
        if (running > r) {
            const int count = NodelEx::GetInt(e, "count");
            _rewardCount[adPos] = count;
            return count;
        }
    }
    return 0;
}

void AdsConfigModel::ResetRewardCount(const std::string& adPos) {
    if (auto it = _rewardCount.find(adPos); it != _rewardCount.end()) it->second = 0;
}

void AdsConfigModel::OnConfigDataBack(const Json& result) {
    const Json* ruleResult = NodelEx::Get(result, "rule_result");
    std::string id;
    // Only the first rule id is looked at. Unless it reads true and has a display section, the
    // current configuration stays.
    if (ruleResult && ruleResult->is_object() && !ruleResult->empty()) id = ruleResult->begin().key();
    if (!id.empty() && ReadsTrue(NodelEx::Get(*ruleResult, id))) {
        const Json* display = NodelEx::Get(result, "rule_config", id, "display");
        if (display) {
            // Compared before ad_sn is overwritten, so the log goes out only on a real change. The
            // same id still brings in its new display rules.
            if (id != AD_SN())
                Script::BI::BIClientLog::SendBiLogWithUserInfo(kBiAdLayerChange,
                                                               Script::BI::BIClientLog::Info{{"ad_sn", id}});
            _data["ad_sn"] = id;
            _data["displayConfig"] = *display;
        }
    }
    Save();
}

void AdsConfigModel::UpdateRewardData(const Json& value) {
    const Json* reward = NodelEx::Get(value, "reward");
    // A missing reward section is stored as null, after which new draws give 0. Counts already
    // drawn stay in _rewardCount until they are reset.
    _data["rewardConfig"] = reward ? *reward : Json();
    Save();
}

AdsConfigModel::CheckResult AdsConfigModel::CheckCanShowAdBySwitch(AdType type) const {
    const Json* display = Display();
    if (!display) return {Reason::no_model};
    const Json* switches = NodelEx::Get(*display, "switch");
    if (!switches || !switches->is_object()) return {Reason::no_model_switch};
    const char* name = MopexController::SwitchName(type);
    const Json* value = NodelEx::Get(*switches, name);
    if (!value) {
        engine::Debug::LogError("CheckCanShowAdBySwitch : No switch---{},sn = {}", name, AD_SN());
        return {Reason::no_model_switch_insert};
    }
    // Only "1" opens the switch; other text counts as closed.
    return {NodelEx::GetString(value) == "1" ? Reason::None : Reason::switch_close};
}

AdsConfigModel::CheckResult AdsConfigModel::CheckCanShowAdByPlayTimes(const std::string& pos,
                                                                      AdType type) const {
    const Json* display = Display();
    if (!display) return {Reason::no_config};
    const Json* max = NodelEx::Get(*display, "maxAdsTimes");
    if (!max || !max->is_object()) return {Reason::no_config_max};
    const auto posMax = WholeNumber(NodelEx::Get(*max, pos));
    if (!posMax) {
        // The ad type only selects the log message; the refusal is the same for each.
        switch (type) {
            case AdType::Incentive:
                engine::Debug::LogError("当前广告位置缺少每天播放最大次数的配置：{}", pos);
                break;
            case AdType::Banner:
                engine::Debug::LogError("banner广告缺少每天播放最大次数的配置：{}", pos);
                break;
            case AdType::NativeFeed:
                engine::Debug::LogError("当前信息流广告位置缺少广告每天播放最大次数的配置：{}", pos);
                break;
            default:
                engine::Debug::LogError("开屏广告缺少每天播放最大次数的配置：{}", pos);
                break;
        }
        return {Reason::no_config_max, false};
    }
    // A maximum of 3 lets an ad through at 0, 1 and 2 plays and refuses at 3; a maximum of 0
    // closes the position.
    return {PlayTimes(pos) < *posMax ? Reason::None : Reason::no_play_count};
}

AdsConfigModel::CheckResult AdsConfigModel::CheckCanShowAD(const std::string& adPos, AdType type, int level) {
    // A check can be the first call of a new day. Without this, yesterday's full counters would
    // still refuse the ad.
    RollDay();
    if (CheckResult r = CheckCanShowAdBySwitch(type); !r.ok()) return r;
    if (level < GetAdStartLevel(adPos)) return {Reason::low_start_level};
    return CheckCanShowAdByPlayTimes(adPos, type);
}

AdsConfigModel::CheckResult AdsConfigModel::CheckCanShowBannerAd(const std::string& pos, int level) {
    return CheckCanShowAD(pos, AdType::Banner, level);
}
