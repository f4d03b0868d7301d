/*
 * Keeps the cash-reward state in one JSON document with four parts (server results, counters,
 * settings and the level table), while the balance and the opened count are written to the
 * player's record. Load takes the stored document, the packaged one or the built-in defaults, and
 * IndexLevels then turns the level table into flags for the level queries. Server answers arrive
 * through request callbacks and UpdateConfig, which change the document and save it. Some settings
 * are cached in fields, so new settings must go in through ConfigList(value), and a new table
 * through LevelConfig(value).
 */
#include "rewards/RedPaperConfigModel.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "analytics/BIClientLog.h"
#include "config/BoundAccount.h"
#include "engine/Log.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "player/LevelScoreModel.h"
#include "player/OwedRewards.h"
#include "player/PlayerDataModel.h"
#include "util/NodelEx.h"

using Event = QoConst::Event;

namespace {

// The first 79 amounts of the default list; the other 311 are one cent each (390 adding up to 50.00).
constexpr std::array<int, 79> kOpenListHead = {
    601, 400, 416, 166, 228, 161, 116, 186, 103, 75, 102, 46, 154, 101, 85, 90, 101, 48, 124, 68,
    101, 41,  32,  66,  42,  56,  37,  56,  64,  35, 45,  35, 24,  35,  28, 31, 20,  32, 20,  41,
    21,  40,  21,  33,  22,  30,  21,  31,  12,  30, 16,  24, 12,  10,  8,  6,  11,  6,  13,  16,
    17,  5,   12,  8,   10,  5,   4,   3,   2,   1,  3,   4,  3,   2,   1,  5,  4,   3,  2};
constexpr int kOpenListLength = 390;

// The list holds currency units, not cents: index 0 becomes 6.01, and from index 79 on each entry
// is 0.01. LocalAmount turns an entry back into cents.
Json DefaultOpenList() {
    Json list = Json::array();
    for (int i = 0; i < kOpenListLength; ++i) {
        const int cents =
            i < static_cast<int>(kOpenListHead.size()) ? kOpenListHead[static_cast<size_t>(i)] : 1;
        list.push_back(Money::ToDouble(cents));
    }
    return list;
}

// AdoptStored takes single parts out of such a document to repair a stored one, so the four part
// names must stay the same in both places.
Json NewDocument(const Json& config, const Json& levelConfig) {
    Json doc = Json::object();
    doc["requestResult"] = {{"amountTotal", 0},
                            {"amountThisTime", 0},
                            {"amountTarget", 0},
                            {"is_end", false},
                            {"withdrawTypeList", Json::array()},
                            {"withdrawRecordList", Json::array()}};
    doc["times"] = {{"btnStatus", false},         {"todayOpenTimes", 0},         {"levelOnceTimes", 1},
                    {"levelTotalTimes", 5},       {"currentDayPopTimes", 0},     {"currentLevelPopTimes", 0},
                    {"currentDayProduceTime", 0}, {"currentLevelProduceTime", 0}};
    doc["config"] = config;
    doc["levelConfig"] = levelConfig;
    return doc;
}

bool CarriesPacket(const Json& entry) {
    const Json* flag = NodelEx::Get(entry, "levelHallRedPaper");
    return flag && NodelEx::GetString(flag) == "1";
}

// Text of a setting for the report: "" when absent.
std::string SettingText(const Json& result, const char* key) {
    return NodelEx::GetString(result, key);
}

}  // namespace

Json RedPaperConfigModel::DefaultSettings() {
    Json c = Json::object();
    c["is_open"] = "1";
    c["is_withdraw_open"] = "0";
    c["is_withdraw_type"] = "0";
    c["auto_popup"] = {{"force_popup", "1"}, {"count_day", "50"}, {"count_level", "1"}};
    c["redbag_receive_limit_day"] = "50";
    c["redbag_open_limit_day"] = "50";
    c["redbag_next_fall_step_limit"] = {3, 4, 5, 6, 7, 8};
    c["master_start"] = "1";
    c["master_space"] = "20";
    c["amount_max"] = "50";
    c["level_max"] = "500";
    c["money_max"] = "48";
    c["redbag_open_list"] = DefaultOpenList();
    return c;
}

// The order matters: Load fills the document, SetLocalRedPaperData derives _amountMax from it, and
// only then can _amountTarget start from that value, which is 50 with the default settings.
RedPaperConfigModel::RedPaperConfigModel() {
    Load();
    openWindowIsShow = false;
    const auto& record = PlayerDataModel::Instance().data();
    _amountTotal = record.amountTotal;
    _localMoneyTime = record.LocalMoneyTimes;
    _amountThisTime = -1;
    SetLocalRedPaperData();
    _amountTarget = _amountMax;

    auto& bus = EventManager::Instance();
    const Action refresh = Action::Bind(this, &RedPaperConfigModel::RequestRecordData);
    for (const char* e : {Event::NOTICE_RED_PAPER_OPEN_SUCCESS, Event::NOTICE_RED_PAPER_WITHDRAW_SUCCESS,
                          Event::NOTICE_RED_PAPER_HW_WITHDRAW_SUCCESS, Event::NOTICE_BACK_TO_HALL})
        bus.RegisterListener(e, refresh, this);
    bus.RegisterListener(Event::NOTICE_ON_BINDUSER_FINISH,
                         Action::Bind(this, &RedPaperConfigModel::OnBindUser), this);
    bus.RegisterListener(Event::NOTICE_TODAY_TIME_CHANGE, Action::Bind(this, &RedPaperConfigModel::OnNewDay),
                         this);
    bus.RegisterListener("Notice_profile_sync", Action::Bind(this, &RedPaperConfigModel::OnRecordSynced),
                         this);
}

RedPaperConfigModel::~RedPaperConfigModel() {
    if (EventManager::HasInstance()) EventManager::Instance().RemoveListener(Target(this));
}

// [SECTION] The stored document

void RedPaperConfigModel::Load() {
    const auto source = _document.Load([this](const std::string& t) { return AdoptStored(t); },
                                       [this](const std::string& t) { return AdoptPackaged(t); });
    if (source == ConfigDocument::Source::None) {
        // No packaged table either: the default settings, and no level carries a red packet.
        engine::Debug::LogError("{} cannot be read; no level carries a red packet", ASSET);
        data = NewDocument(DefaultSettings(), Json::object());
    }
    // Earlier versions kept the one packet a run left unopened in the document; it is owed now.
    bool imported = false;
    // The packet is owed before its key is erased and saved, so a run that ends in between finds
    // the key again. The PacketOwed test keeps a level that is already owed from being owed a
    // second time.
    if (const int level = NodelEx::GetInt(data, "pendingPacket");
        level > 0 && !OwedRewards::PacketOwed(level)) {
        OwedRewards::OwePacket(level);
        imported = true;
    }
    if (data.is_object() && data.contains("pendingPacket")) {
        data.erase("pendingPacket");
        imported = true;
    }
    if (source != ConfigDocument::Source::Stored || imported) Save();
    IndexLevels();
}

// Malformed text parses to a discarded value instead of throwing, fails the object test and leaves
// data as it was. Of the four parts only presence and object type are checked, not the fields
// inside them.
bool RedPaperConfigModel::AdoptStored(const std::string& text) {
    Json doc = Json::parse(text, nullptr, false);
    if (!doc.is_object()) return false;
    // A document missing a part gets that part afresh rather than failing every read later.
    const Json fresh = NewDocument(DefaultSettings(), Json::object());
    for (const char* part : {"requestResult", "times", "config", "levelConfig"}) {
        if (!doc.contains(part) || !doc[part].is_object()) doc[part] = fresh[part];
    }
    data = std::move(doc);
    return true;
}

// The packaged text: {"config": settings laid over the defaults, "levelConfig": the level table}.
bool RedPaperConfigModel::AdoptPackaged(const std::string& text) {
    const Json packaged = Json::parse(text, nullptr, false);
    if (!packaged.is_object()) return false;
    Json config = DefaultSettings();
    if (const Json* c = NodelEx::Get(packaged, "config"); c && c->is_object()) {
        // Whole top-level keys are replaced: a packaged auto_popup with only count_day drops the
        // default force_popup and count_level.
        for (const auto& [k, v] : c->items())
            config[k] = v;
    }
    const Json* table = NodelEx::Get(packaged, "levelConfig");
    data = NewDocument(config, table && table->is_object() ? *table : Json::object());
    return true;
}

// SetLevelTimes looks the current level up in the table, so the new table has to be in place
// first.
bool RedPaperConfigModel::AdoptLevelTable(const std::string& text) {
    Json table = Json::parse(text, nullptr, false);
    if (!table.is_object()) return false;
    LevelConfig(table);
    SetLevelTimes(PlayerDataModel::Instance().data().currentLevel);
    return true;
}

void RedPaperConfigModel::Save(bool /*isNeedViewChange*/) {
    // Text that is not valid UTF-8 gets replacement characters; the library's default handler
    // would throw instead.
    _document.Store(data.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Rebuilds the lookup from level number to packet flag, so that queries need not search JSON keys.
// Slot 0 is created first and stays 0, since no level below 1 is accepted. It has to run again
// whenever the table changes.
void RedPaperConfigModel::IndexLevels() {
    _levelFlags.assign(1, 0);
    _levelCount = 0;
    const Json& table = LevelConfig();
    if (!table.is_object()) return;
    _levelCount = static_cast<int>(table.size());
    for (const auto& [key, entry] : table.items()) {
        int level = 0;
        const auto* end = key.data() + key.size();
        // The whole key has to be a number from 1 to 1,000,000: "12" gives 12, while "12a" stops
        // early and is skipped. A number too big for int leaves level at 0 and is skipped too. The
        // upper bound also limits how far one key can grow the vector.
        if (std::from_chars(key.data(), end, level).ptr != end || level < 1 || level > 1'000'000) continue;
        if (static_cast<size_t>(level) >= _levelFlags.size())
            _levelFlags.resize(static_cast<size_t>(level) + 1, 0);
        _levelFlags[static_cast<size_t>(level)] = CarriesPacket(entry) ? 1 : 0;
    }
}

// [SECTION] Properties

Money::Cents RedPaperConfigModel::ThresholdCents() const {
    // An amount_max of 50 gives 5000 cents. A zero or negative one gives way to
    // kFallbackThreshold, since even an empty balance would reach it.
    const Money::Cents c = Money::FromFloat(_amountMax);
    return c > 0 ? c : Money::FromFloat(kFallbackThreshold);
}

float RedPaperConfigModel::AmountTotal() const {
    return PlayerDataModel::Instance().data().amountTotal;
}

void RedPaperConfigModel::AmountTotal(float value) {
    _amountTotal = value;
    auto& player = PlayerDataModel::Instance();
    player.data().amountTotal = value;
    player.Save();
}

void RedPaperConfigModel::LocalMoneyTime(int value) {
    _localMoneyTime = value;
    auto& player = PlayerDataModel::Instance();
    player.data().LocalMoneyTimes = value;
    player.Save();
    player.SyncLocalDataToServer();
}

void RedPaperConfigModel::RecordOpened(Money::Cents balance, int opened) {
    // One write: a run that ends right after it has both, or neither.
    _amountTotal = Money::ToFloat(balance);
    _localMoneyTime = opened;
    auto& player = PlayerDataModel::Instance();
    player.data().amountTotal = _amountTotal;
    player.data().LocalMoneyTimes = opened;
    player.Save();
    player.SyncLocalDataToServer();
}

float RedPaperConfigModel::AmountTarget() {
    // A negative value means "not known yet"; the constructor normally fills it from amount_max,
    // so the document is read only while it is still negative.
    if (_amountTarget < 0) _amountTarget = NodelEx::GetFloat(data, "requestResult", "amountTarget");
    return _amountTarget;
}

void RedPaperConfigModel::AmountTarget(float value) {
    _amountTarget = value;
    // Going through cents keeps float noise out of the JSON: 0.1f is written as 0.1, not as
    // 0.10000000149. Nothing is saved here; the change reaches storage with the next Save.
    data["requestResult"]["amountTarget"] = Money::ToDouble(Money::FromFloat(value));
}

// The setting may be a number or text: 1, 1.0 and "1" switch the feature on. Anything else, JSON
// true and a missing key included, leaves it off.
bool RedPaperConfigModel::RedPaperSwitch() const {
    const Json* v = NodelEx::Get(ConfigList(), "is_open");
    if (!v) return false;
    if (v->is_number_integer()) return v->get<std::int64_t>() == 1;
    if (v->is_number_float()) return v->get<double>() == 1.0;
    return v->is_string() && v->get_ref<const std::string&>() == "1";
}

bool RedPaperConfigModel::IsEnd() const {
    return NodelEx::GetBool(data, "requestResult", "is_end");
}

void RedPaperConfigModel::IsEnd(bool value) {
    // Taken before the flag changes, so that the notice goes out only when the result flips. The
    // setter does not save; RequestRedpaperStatus does that after calling it.
    const bool was = CampaignOn();
    data["requestResult"]["is_end"] = value;
    // Whatever shows the feature looks again.
    if (was != CampaignOn()) EventManager::Instance().DispatchNotice(Event::NOTICE_USERLAYER_CHANGE);
}

bool RedPaperConfigModel::IsLocalMode() const {
    return IsLocalMode(PlayerDataModel::Instance().data().currentLevel);
}

bool RedPaperConfigModel::HasNewRedenvelope() const {
    return NodelEx::Get(ConfigList(), "new_redenvelope") != nullptr;
}

// The index counts from 0 and is checked against the list: with the default 390 entries, 0 gives
// 601 cents, 389 gives 1 and 390 gives nothing.
std::optional<Money::Cents> RedPaperConfigModel::LocalAmount(int index) const {
    const Json* list = NodelEx::Get(ConfigList(), "redbag_open_list");
    if (!list || !list->is_array() || index < 0 || static_cast<size_t>(index) >= list->size())
        return std::nullopt;
    return Money::FromJson(&(*list)[static_cast<size_t>(index)]);
}

void RedPaperConfigModel::ConfigList(const Json& value) {
    data["config"] = value;
    SetLocalRedPaperData();
    Save();
}

void RedPaperConfigModel::LevelConfig(const Json& value) {
    data["levelConfig"] = value;
    IndexLevels();
    Save();
}

const Json* RedPaperConfigModel::WithdrawRecordList() const {
    const Json* list = NodelEx::Get(data, "requestResult", "withdrawRecordList");
    return list && list->is_array() ? list : nullptr;
}

// ConfigList(value) replaces the settings without laying them over the defaults, so a key can be
// absent here. These fallbacks differ from DefaultSettings: without amount_max the limit is 20,
// not 50.
void RedPaperConfigModel::SetLocalRedPaperData() {
    const Json& c = ConfigList();
    _levelMax = NodelEx::Get(c, "level_max") ? NodelEx::GetInt(c, "level_max") : 100;
    _moneyMax = NodelEx::Get(c, "money_max") ? NodelEx::GetFloat(c, "money_max") : 18.0f;
    _newPlayer = NodelEx::Get(c, "new_redenvelope") ? NodelEx::GetBool(c, "new_redenvelope") : false;
    _amountMax = NodelEx::Get(c, "amount_max") ? NodelEx::GetFloat(c, "amount_max") : 20.0f;
}

// [SECTION] Settings and the level table

void RedPaperConfigModel::UpdateConfig(const Json& result) {
    engine::Debug::Log("redpaper config back");
    if (!result.is_object() || !NodelEx::Get(result, "is_open")) return;
    ConfigList(result);
    // Sent after ConfigList has stored the settings and refreshed the cached limits, so listeners
    // read the new values.
    EventManager::Instance().DispatchNotice(Event::NOTICE_USERLAYER_CHANGE);
    ReportSettings(result);
    // Inside the settings, "config" is the level table. It is passed on with AdoptLevelTable as
    // the callback that installs it.
    if (const Json* table = NodelEx::Get(result, "config")) {
        _document.UpdateFromServer(
            *table, [this](const std::string& text) { return AdoptLevelTable(text); },
            "红包关卡配置更新成功: ");
    }
}

void RedPaperConfigModel::ReportSettings(const Json& r) const {
    Script::BI::BIClientLog::REDBAG_GET_INFO(
        SettingText(r, "is_open"), NodelEx::GetString(r, "auto_popup", "force_popup"),
        SettingText(r, "is_withdraw_open"), SettingText(r, "is_withdraw_type"),
        NodelEx::GetString(r, "auto_popup", "count_day"), NodelEx::GetString(r, "auto_popup", "count_level"),
        SettingText(r, "redbag_receive_limit_day"), SettingText(r, "redbag_open_limit_day"),
        SettingText(r, "level_max"), SettingText(r, "money_max"), SettingText(r, "amount_max"),
        SettingText(r, "new_redenvelope"), NodelEx::GetString(r, "config", "version"));
}

// Sets the counters up for a level: the limits come from its table entry, or are 0 without one,
// and its produce and pop counts restart. The day's counters are not touched.
void RedPaperConfigModel::SetLevelTimes(int level) {
    const Json* entry = NodelEx::Get(LevelConfig(), std::to_string(level));
    Json& times = data["times"];
    times["levelOnceTimes"] = entry ? NodelEx::GetInt(*entry, "levelOnceTimes") : 0;
    times["levelTotalTimes"] = entry ? NodelEx::GetInt(*entry, "levelTotalTimes") : 0;
    times["currentLevelProduceTime"] = 0;
    times["currentLevelPopTimes"] = 0;
    Save();
}

// The switch and the end of the campaign rule out every level first. After that either the spacing
// rule or the table decides, never both.
bool RedPaperConfigModel::CheckLevelHallCanShowRedPaper(int level) const {
    if (!RedPaperSwitch()) return false;
    if (IsEnd()) return false;
    if (LevelScoreModel::Instance().IsLevelEnd()) {
        const int space = NodelEx::GetInt(ConfigList(), "master_space");
        // Also keeps the modulo below from dividing by zero. With a space of 20, kMasterStartLevel
        // itself and the levels 20 and 40 above it carry a packet.
        if (space < 1) return false;
        return (static_cast<long long>(level) - kMasterStartLevel) % space == 0;
    }
    return level >= 1 && static_cast<size_t>(level) < _levelFlags.size() &&
           _levelFlags[static_cast<size_t>(level)];
}

// The search includes currentLevel itself and starts at 0 for a negative one. It looks at the
// table's flags alone, not at the switch or the end of the campaign.
int RedPaperConfigModel::FindNextRedPaperLevel(int currentLevel) const {
    for (int l = std::max(currentLevel, 0); l <= _levelCount; ++l) {
        if (static_cast<size_t>(l) < _levelFlags.size() && _levelFlags[static_cast<size_t>(l)]) return l;
    }
    return 9999;
}

// Here currentLevel itself is left out. A start past the flags is pulled back to the last slot:
// with 31 slots, level 100 starts at 30. Subtracting as long long keeps the smallest int from
// overflowing.
int RedPaperConfigModel::FindPrevRedPaperLevel(int currentLevel) const {
    for (int l = std::min<long long>(currentLevel - 1LL, static_cast<long long>(_levelFlags.size()) - 1);
         l >= 0; --l) {
        if (_levelFlags[static_cast<size_t>(l)]) return l;
    }
    return -1;
}

// [SECTION] Server requests

void RedPaperConfigModel::RequestRecordData(const Payload&) {
    if (!BoundAccount::Has()) return;
    NetworkManager::Instance().Request(ProtocolCmd::redenvelope_withdraw_log, nullptr, [this](const Json& r) {
        engine::Debug::Log("请求提现红包记录数据");
        const Json* list = NodelEx::Get(r, "list");
        // A missing list is stored as null, which WithdrawRecordList reports as no list because it
        // hands out arrays only.
        data["requestResult"]["withdrawRecordList"] = list ? *list : Json(nullptr);
        Save();
    });
}

void RedPaperConfigModel::RequestRedpaperStatus() {
    if (!BoundAccount::Has()) return;
    NetworkManager::Instance().Request(ProtocolCmd::redenvelope_status, nullptr, [this](const Json& r) {
        engine::Debug::Log("请求红包提现状态，用于判断是否可以开红包");
        if (const Json* end = NodelEx::Get(r, "is_end")) IsEnd(NodelEx::GetBool(end));
        Save();
    });
}

void RedPaperConfigModel::GetDateFromServer(const Payload&) {
    if (!BoundAccount::Has()) return;
    NetworkManager::Instance().Request(ProtocolCmd::redenvelope_get_config, nullptr, [this](const Json& r) {
        engine::Debug::Log("get redpaper data from server");
        // The counters come as JSON text inside the answer. Text that parses to an object replaces
        // the whole times part; anything else leaves the local counters alone.
        const std::string text = NodelEx::GetString(r, "config");
        if (!text.empty()) {
            Json times = Json::parse(text, nullptr, false);
            if (times.is_object()) data["times"] = std::move(times);
        }
        Save();
    });
}

void RedPaperConfigModel::OnBindUser(const Payload&) {
    const Json* records = NodelEx::Get(data, "requestResult", "withdrawRecordList");
    if (!records) RequestRecordData();
    RequestRedpaperStatus();
    Save();
    GetDateFromServer();
    // Packets opened offline in the local mode reach the server's ledger now, not only at the next one;
    // once more after the record's sync, since the server credits only levels it knows were played.
    _syncOwed = BoundAccount::Has() && IsLocalMode() && _localMoneyTime > 0;
    SyncOpenedPackets();
}

// Sends running totals, the balance in currency units and the number of packets opened, rather
// than the last packet alone. With no bound account or no opened packet nothing is sent.
void RedPaperConfigModel::SyncOpenedPackets() {
    if (!BoundAccount::Has() || _localMoneyTime <= 0) return;
    NetworkManager::Instance().Request(
        ProtocolCmd::redenvelope_sync,
        Json{{"qqq", Money::ToDouble(AmountTotalCents())}, {"total", _localMoneyTime}});
}

void RedPaperConfigModel::OnRecordSynced(const Payload&) {
    // The flag is cleared before sending, so one binding leads to at most one repeat, however
    // often the sync notice comes.
    if (!_syncOwed) return;
    _syncOwed = false;
    SyncOpenedPackets();
}

void RedPaperConfigModel::OnNewDay(const Payload&) {
    // The day's counters and the current level's counts restart. The limits levelOnceTimes and
    // levelTotalTimes stay, since SetLevelTimes sets them per level.
    Json& times = data["times"];
    for (const char* k : {"todayOpenTimes", "currentDayPopTimes", "currentLevelPopTimes",
                          "currentDayProduceTime", "currentLevelProduceTime"})
        times[k] = 0;
    Save();
}
