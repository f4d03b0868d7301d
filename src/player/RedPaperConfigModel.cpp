/*
 * Runs the red packet campaign on the device: its settings, its level table, the cash balance and
 * the count of packets opened. Settings, table and counters live in one JSON document, from which
 * the fields and rules::CashRules are worked out again whenever a part is replaced. The balance
 * and count live in the player's record and are mirrored here. Opens, withdrawals and syncs go
 * through the outbox with the amounts they claim, and each server answer is booked by ApplyLedger
 * as the server's figure plus what is still pending. Loading must come before anything that reads
 * a setting, and most setters of document parts leave saving to their caller.
 */
#include "player/RedPaperConfigModel.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "analytics/BIClientLog.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/BoundAccount.h"
#include "net/NetworkManager.h"
#include "net/Outbox.h"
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
constexpr const char* kRefusedTip = "Tips_journal_refused";
constexpr std::string_view kGapReason = "JOURNAL_GAP";

// Held in a function rather than in the model, so the tip can be wired before the model exists.
// The refusal listener reads it at each event and thus sees the latest one set.
std::function<void(const std::string&)>& TipSource() {
    static std::function<void(const std::string&)> source;  // wiring made at start, not state
    return source;
}

Json DefaultOpenList() {
    Json list = Json::array();
    for (int i = 0; i < kOpenListLength; ++i) {
        // Index 0 gives 601 cents, stored as 6.01; from index 79 on the head is used up and each
        // entry is 0.01.
        const int cents =
            i < static_cast<int>(kOpenListHead.size()) ? kOpenListHead[static_cast<size_t>(i)] : 1;
        list.push_back(Money::ToDouble(cents));
    }
    return list;
}

// Builds the four parts the rest of the code indexes without checking. A new part must also be
// named in AdoptStored, or documents stored earlier would lack it.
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
    // A level whose entry lacks the flag carries no packet, the same as a level missing from the
    // table.
    const Json* flag = NodelEx::Get(entry, "levelHallRedPaper");
    return flag && NodelEx::GetString(flag) == "1";
}

// Text of a setting for the report: "" when absent.
std::string SettingText(const Json& result, const char* key) {
    return NodelEx::GetString(result, key);
}

}  // namespace

// The base under the packaged settings, and the whole configuration when no document can be read.
// These values differ from the fallbacks in SetLocalRedPaperData, which serve a configuration that
// lacks a key: level_max is 500 here and 100 there.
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

RedPaperConfigModel::RedPaperConfigModel() {
    // Load comes first because SetLocalRedPaperData reads the settings it puts into data, and
    // _amountTarget then takes the _amountMax that call works out.
    Load();
    openWindowIsShow = false;
    const auto& record = PlayerDataModel::Instance().data();
    _amountTotal = record.amountTotal;
    _localMoneyTime = record.LocalMoneyTimes;
    _amountThisTime = -1;
    SetLocalRedPaperData();
    _amountTarget = _amountMax;

    auto& bus = EventManager::Instance();
    // After an open, a withdrawal or a return to the hall the withdrawal records are fetched
    // again. Each bus listener is registered with this as its target, which is how the destructor
    // finds them all.
    const Action refresh = Action::Bind(this, &RedPaperConfigModel::RequestRecordData);
    for (const char* e : {Event::NOTICE_RED_PAPER_OPEN_SUCCESS, Event::NOTICE_RED_PAPER_WITHDRAW_SUCCESS,
                          Event::NOTICE_RED_PAPER_HW_WITHDRAW_SUCCESS, Event::NOTICE_BACK_TO_HALL})
        bus.RegisterListener(e, refresh, this);
    bus.RegisterListener(Event::NOTICE_ON_BINDUSER_FINISH,
                         Action::Bind(this, &RedPaperConfigModel::OnBindUser), this);
    bus.RegisterListener(Event::NOTICE_TODAY_TIME_CHANGE, Action::Bind(this, &RedPaperConfigModel::OnNewDay),
                         this);
    // The destructor takes down bus listeners but not these handlers, so they capture nothing and
    // look the model up when a reply arrives.
    auto& outbox = Outbox::Instance();
    outbox.OnReply(ProtocolCmd::redenvelope_sync, [](const Outbox::Entry&, const Json& r) {
        RedPaperConfigModel::Instance().OnSyncBack(r);
    });
    outbox.OnReply(ProtocolCmd::redenvelope_open, [](const Outbox::Entry&, const Json& r) {
        RedPaperConfigModel::Instance().OnOpenBack(r);
    });
    outbox.OnReply(ProtocolCmd::redenvelope_withdraw, [](const Outbox::Entry&, const Json& r) {
        auto& cash = RedPaperConfigModel::Instance();
        // Without a true status the reply changes nothing. is_end is touched when the reply names
        // it, so a reply that omits it does not reopen an ended campaign.
        if (!NodelEx::GetBool(r, "status")) return;
        if (const Json* end = NodelEx::Get(r, "is_end")) cash.IsEnd(NodelEx::GetBool(end));
        cash.Save();
        NetworkManager::Instance().Request(ProtocolCmd::redenvelope_balance);  // the ledger after it
    });
    // An uploaded journal the server verified: its balance and count of packets opened are the truth.
    bus.RegisterListener(Event::NOTICE_JOURNAL_VERIFIED, Action::From([this](const Payload& p) {
                             const Json v = p.IsJson() ? p.AsJson() : Json::object();
                             // A payload without a balance must not be booked, as it would be
                             // taken for a ledger of nothing. The balance here is a whole number
                             // of cents, unlike the "qqq" amounts of the other replies, which go
                             // through Money::FromJson.
                             if (!NodelEx::Get(v, "balance")) return;
                             ApplyLedger(NodelEx::Getlong(v, "balance"),
                                         NodelEx::GetInt(v, "packets_opened"));
                         }),
                         this);
    // A gap is not the player's doing (another account bound this folder, or entries were kept
    // aside): the next server-seeded game starts afresh, so the player is not told off for it.
    bus.RegisterListener(Event::NOTICE_JOURNAL_REFUSED, Action::From([](const Payload& p) {
                             const Json r = p.IsJson() ? p.AsJson() : Json::object();
                             if (NodelEx::GetString(r, "reason") == kGapReason) return;
                             // The tip needs both a source that has been set and a running engine;
                             // otherwise the refusal passes silently.
                             if (const auto& tip = TipSource(); tip && engine::Engine::Current())
                                 tip(kRefusedTip);
                         }),
                         this);
    // Whoever asked, the server's balance is booked, with what is still on its way on top.
    bus.RegisterListener(ProtocolCmd::Notice::redenvelope_balance, Action::From([this](const Payload& p) {
                             // This reply brings no packet count, so std::nullopt leaves the
                             // recorded count as it is.
                             if (p.IsJson() && NodelEx::Get(p.AsJson(), "qqq"))
                                 ApplyLedger(Money::FromJson(NodelEx::Get(p.AsJson(), "qqq")), std::nullopt);
                         }),
                         this);
}

RedPaperConfigModel::~RedPaperConfigModel() {
    // The bus may already be gone when singletons are torn down; asking HasInstance first avoids
    // calling on it then.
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
    // A level already on the ledger is not entered again, so one packet is not owed twice. With
    // pendingPacket 12 and no packet owed for level 12, level 12 is entered here and the key is
    // erased below.
    if (const int level = NodelEx::GetInt(data, "pendingPacket");
        level > 0 && !OwedRewards::PacketOwed(level)) {
        OwedRewards::OwePacket(level);
        imported = true;
    }
    // The key goes even when nothing was imported. If it stayed, a later start would owe the same
    // packet again once it had been taken off the ledger.
    if (data.is_object() && data.contains("pendingPacket")) {
        data.erase("pendingPacket");
        imported = true;
    }
    // A document that came from the store unchanged need not be written back; one built from the
    // package or the defaults, or altered by the import, must be.
    if (source != ConfigDocument::Source::Stored || imported) Save();
    // The flags are derived from data, so this follows whichever source filled it.
    IndexLevels();
}

// Text that does not parse gives a discarded value, which is no object, so the answer is false and
// data stays untouched. Parts are checked, not the keys inside them: a "times" object lacking a
// counter is taken as it stands.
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
        // The overlay is one level deep. A packaged "auto_popup" holding just count_day replaces
        // the whole default object, and the default force_popup and count_level are lost with it.
        for (const auto& [k, v] : c->items())
            config[k] = v;
    }
    const Json* table = NodelEx::Get(packaged, "levelConfig");
    // A missing or malformed table still counts as success, with an empty table and so no level
    // carrying a packet.
    data = NewDocument(config, table && table->is_object() ? *table : Json::object());
    return true;
}

// Works in two steps: parsing touches no member and answers nullptr for text that is no JSON
// object, and the returned function installs the table. The table sits in a shared_ptr because
// std::function needs a copyable callable. The function moves the table out, so it may run just
// once.
std::function<void()> RedPaperConfigModel::PrepareLevelTable(std::string text) {
    auto table = std::make_shared<Json>(Json::parse(text, nullptr, false));
    if (!table->is_object()) return nullptr;
    return [this, table] {
        data["levelConfig"] = std::move(*table);
        // The index and the limits of the current level are both read from the new table, so they
        // follow its assignment.
        IndexLevels();
        SetLevelTimes(PlayerDataModel::Instance().data().currentLevel);  // saves
    };
}

void RedPaperConfigModel::Save(bool /*isNeedViewChange*/) {
    // By default dump throws on invalid UTF-8. Text in data can come from the server, so bad bytes
    // are replaced rather than failing the save.
    _document.Store(data.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Turns the table, keyed by level as text, into flags indexed by level, with slot 0 unused. A
// table with the keys "3" and "7" gives eight flags, of which 3 and 7 follow their entries and the
// rest are 0. It must run after every change of "levelConfig".
void RedPaperConfigModel::IndexLevels() {
    _cash.levelFlags.assign(1, 0);
    _cash.levelCount = 0;
    const Json& table = LevelConfig();
    if (!table.is_object()) return;
    // Counts the table's entries, including those the loop below skips because of their key.
    _cash.levelCount = static_cast<int>(table.size());
    for (const auto& [key, entry] : table.items()) {
        int level = 0;
        const auto* end = key.data() + key.size();
        // The whole key must be a number: "12a" stops before its end and is skipped. A number too
        // large for int leaves level at 0 and is skipped as well. The upper limit bounds the size
        // of the vector, which one huge key would otherwise blow up.
        if (std::from_chars(key.data(), end, level).ptr != end || level < 1 || level > 1'000'000) continue;
        if (static_cast<size_t>(level) >= _cash.levelFlags.size())
            _cash.levelFlags.resize(static_cast<size_t>(level) + 1, 0);
        _cash.levelFlags[static_cast<size_t>(level)] = CarriesPacket(entry) ? 1 : 0;
    }
}

// The campaign switch and master_space are read afresh on each call, while the flags and limits
// were put into _cash when their part of the document changed. The reference is to the member
// itself, so later changes show through it.
const rules::CashRules& RedPaperConfigModel::CashRules() const {
    _cash.on = CampaignOn();
    _cash.masterSpace = NodelEx::GetInt(ConfigList(), "master_space");
    return _cash;
}

// [SECTION] Properties

Money::Cents RedPaperConfigModel::ThresholdCents() const {
    // An amount_max that is zero or negative cannot serve as a threshold, so kFallbackThreshold
    // takes its place.
    const Money::Cents c = Money::FromFloat(_amountMax);
    return c > 0 ? c : Money::FromFloat(kFallbackThreshold);
}

// Reads the player's record, not _amountTotal, because the player model can replace the whole
// record when a server copy is adopted.
float RedPaperConfigModel::AmountTotal() const {
    return PlayerDataModel::Instance().data().amountTotal;
}

void RedPaperConfigModel::AmountTotal(float value) {
    _amountTotal = value;
    auto& player = PlayerDataModel::Instance();
    player.data().amountTotal = value;
    player.Save();
}

// Unlike AmountTotal, this also queues the record for the server. A caller changing both sets the
// amount first, so that the copy sent holds the two together.
void RedPaperConfigModel::LocalMoneyTime(int value) {
    _localMoneyTime = value;
    auto& player = PlayerDataModel::Instance();
    player.data().LocalMoneyTimes = value;
    player.Save();
    player.SyncLocalDataToServer();
}

void RedPaperConfigModel::RecordOpened(Money::Cents balance, int opened) {
    auto& player = PlayerDataModel::Instance();
    // Both differences are measured against the old balance and count, so they must be taken
    // before the fields below are overwritten.
    const Money::Cents thisTime = balance - AmountTotalCents();
    const int packets = opened - _localMoneyTime;
    // One save: a run that ends right after it has the balance, the count and their sync, or none.
    _amountTotal = Money::ToFloat(balance);
    _localMoneyTime = opened;
    player.data().amountTotal = _amountTotal;
    player.data().LocalMoneyTimes = opened;
    // The last argument is what this entry adds to PendingCents and PendingPackets. Going from
    // 1200 cents and 4 packets to 1250 and 5 claims 50 cents and 1 packet. A drop counts as 0, so
    // it cannot take away from what other entries claim.
    Outbox::Instance().Add(
        ProtocolCmd::redenvelope_sync, Json{{"qqq", Money::ToDouble(balance)}, {"total", opened}},
        player.data().userID,
        Json{{"cents", std::max<Money::Cents>(thisTime, 0)}, {"packets", std::max(packets, 0)}});
    player.Save();
    player.SyncLocalDataToServer();
}

void RedPaperConfigModel::RequestOpen() {
    // The "opens" mark is what PendingOpens adds up. The store is flushed at once so that the
    // request outlives the run.
    Outbox::Instance().Add(ProtocolCmd::redenvelope_open, Json{{"type", 2}},
                           PlayerDataModel::Instance().data().userID, Json{{"opens", 1}});
    engine::PlayerPrefs::Save();
}

void RedPaperConfigModel::RequestWithdraw(Json params) {
    // No pending amount is attached: the balance is not lowered here but fetched from the server
    // once the withdrawal is answered.
    Outbox::Instance().Add(ProtocolCmd::redenvelope_withdraw, std::move(params),
                           PlayerDataModel::Instance().data().userID);
    engine::PlayerPrefs::Save();
}

Money::Cents RedPaperConfigModel::PendingCents() const {
    // Without an outbox nothing can be on its way, and asking must not create one.
    return Outbox::HasInstance() ? Outbox::Instance().Pending("cents") : 0;
}

int RedPaperConfigModel::PendingPackets() const {
    return Outbox::HasInstance() ? static_cast<int>(Outbox::Instance().Pending("packets")) : 0;
}

int RedPaperConfigModel::PendingOpens() const {
    return Outbox::HasInstance() ? static_cast<int>(Outbox::Instance().Pending("opens")) : 0;
}

// Books the server's figures plus what the outbox has not yet had answered. With a server balance
// of 1200 cents and 50 pending, the player keeps seeing 1250; without the addition, a reply to an
// older request would hide packets opened since. The result is not sent back, as it came from the
// server.
void RedPaperConfigModel::ApplyLedger(Money::Cents balance, std::optional<int> opened) {
    auto& player = PlayerDataModel::Instance();
    _amountTotal = Money::ToFloat(balance + PendingCents());
    player.data().amountTotal = _amountTotal;
    if (opened) {
        _localMoneyTime = *opened + PendingPackets();
        player.data().LocalMoneyTimes = _localMoneyTime;
    }
    player.Save();
    EventManager::Instance().DispatchNotice(Event::NOTICE_PROP_EDBAG_UPDATE_UI);
}

void RedPaperConfigModel::OnSyncBack(const Json& r) {
    // An error reply, or one without an amount, leaves the ledger alone instead of booking a zero.
    if (NodelEx::GetInt(r, "code") != 0 || !NodelEx::Get(r, "qqq")) return;
    ApplyLedger(Money::FromJson(NodelEx::Get(r, "qqq")), NodelEx::GetInt(r, "total"));
}

// The answered request is no longer pending: a paid packet joins the count the server keeps.
void RedPaperConfigModel::OnOpenBack(const Json& r) {
    if (NodelEx::GetInt(r, "code") != 0 || !NodelEx::Get(r, "total_qqq")) return;
    const bool paid = NodelEx::GetBool(r, "status") && Money::FromJson(NodelEx::Get(r, "qqq")) > 0;
    // The local count includes pending packets and ApplyLedger adds them again, so they are taken
    // off first. With 7 counted and 2 pending, 5 are confirmed; a paid open makes 6, and
    // ApplyLedger arrives at 8.
    const int confirmed = _localMoneyTime - PendingPackets();
    ApplyLedger(Money::FromJson(NodelEx::Get(r, "total_qqq")), confirmed + (paid ? 1 : 0));
    // Here "qqq" is the amount of this packet, "total_qqq" the balance and "max_qqq" the target. A
    // target that is absent or not positive keeps the present one.
    if (const Json* target = NodelEx::Get(r, "max_qqq"); target && Money::FromJson(target) > 0)
        AmountTarget(Money::ToFloat(Money::FromJson(target)));
    // ApplyLedger saves the player's record, not this document, which now may hold a new target.
    Save();
}

float RedPaperConfigModel::AmountTarget() {
    // A negative value stands for not yet read, and is then filled from the document.
    if (_amountTarget < 0) _amountTarget = NodelEx::GetFloat(data, "requestResult", "amountTarget");
    return _amountTarget;
}

void RedPaperConfigModel::AmountTarget(float value) {
    _amountTarget = value;
    // Passing through whole cents rids the stored number of float noise: 0.1f widened directly to
    // double would be written as 0.10000000149. The caller saves.
    data["requestResult"]["amountTarget"] = Money::ToDouble(Money::FromFloat(value));
}

// The switch may arrive as 1, 1.0 or "1". Anything else, including a JSON true or a missing key,
// means off.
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
    // The state is taken before the change so that the notice goes out just when the campaign
    // really turns on or off. The document is not saved here.
    const bool was = CampaignOn();
    data["requestResult"]["is_end"] = value;
    // Whatever shows the feature looks again.
    if (was != CampaignOn()) EventManager::Instance().DispatchNotice(Event::NOTICE_USERLAYER_CHANGE);
}

bool RedPaperConfigModel::IsLocalMode() const {
    return IsLocalMode(PlayerDataModel::Instance().data().currentLevel);
}

bool RedPaperConfigModel::HasNewRedenvelope() const {
    // Asks whether the key is there, whatever it holds; _newPlayer holds its value.
    return NodelEx::Get(ConfigList(), "new_redenvelope") != nullptr;
}

std::optional<Money::Cents> RedPaperConfigModel::LocalAmount(int index) const {
    // Indexes start at 0. Past the end of the list, or with no list configured, there is no
    // amount.
    if (index < 0 || static_cast<size_t>(index) >= _cash.localAmounts.size()) return std::nullopt;
    return _cash.localAmounts[static_cast<size_t>(index)];
}

void RedPaperConfigModel::ConfigList(const Json& value) {
    // The new settings replace the old ones whole and are not laid over the defaults, so a key
    // missing from them falls to the values in SetLocalRedPaperData.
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
    // A reply without a list leaves null in the document, which reads here as no records, the same
    // as a missing key.
    return list && list->is_array() ? list : nullptr;
}

// Works out the fields and the cash rules that depend on the settings, and must run after each
// change of "config". The fallbacks of 100, 18 and 20 serve keys that are absent, not keys holding
// an odd value.
void RedPaperConfigModel::SetLocalRedPaperData() {
    const Json& c = ConfigList();
    _levelMax = NodelEx::Get(c, "level_max") ? NodelEx::GetInt(c, "level_max") : 100;
    _moneyMax = NodelEx::Get(c, "money_max") ? NodelEx::GetFloat(c, "money_max") : 18.0f;
    _newPlayer = NodelEx::Get(c, "new_redenvelope") ? NodelEx::GetBool(c, "new_redenvelope") : false;
    _amountMax = NodelEx::Get(c, "amount_max") ? NodelEx::GetFloat(c, "amount_max") : 20.0f;
    _cash.localMode = _newPlayer;
    _cash.levelMax = _levelMax;
    _cash.moneyMaxCents = MoneyMaxCents();
    // Emptied before the list is looked for, so settings without one leave no amounts of the
    // previous settings behind.
    _cash.localAmounts.clear();
    if (const Json* list = NodelEx::Get(c, "redbag_open_list"); list && list->is_array())
        for (const Json& amount : *list)
            _cash.localAmounts.push_back(Money::FromJson(&amount));
}

// [SECTION] Settings and the level table

void RedPaperConfigModel::UpdateConfig(const Json& result) {
    engine::Debug::Log("redpaper config back");
    // A reply without is_open is not a settings reply; storing it would wipe the working
    // configuration.
    if (!result.is_object() || !NodelEx::Get(result, "is_open")) return;
    // Stored before the notice, so that listeners reading the settings find the new ones.
    ConfigList(result);
    EventManager::Instance().DispatchNotice(Event::NOTICE_USERLAYER_CHANGE);
    ReportSettings(result);
    if (const Json* table = NodelEx::Get(result, "config")) {
        _document.UpdateFromServer(
            *table, [this](std::string text) { return PrepareLevelTable(std::move(text)); },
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

// Starts the counters of a level: its limits come from the table, and its produce and popup counts
// return to 0. A level without an entry gets limits of 0. The day's counters are left alone.
void RedPaperConfigModel::SetLevelTimes(int level) {
    const Json* entry = NodelEx::Get(LevelConfig(), std::to_string(level));
    Json& times = data["times"];
    times["levelOnceTimes"] = entry ? NodelEx::GetInt(*entry, "levelOnceTimes") : 0;
    times["levelTotalTimes"] = entry ? NodelEx::GetInt(*entry, "levelTotalTimes") : 0;
    times["currentLevelProduceTime"] = 0;
    times["currentLevelPopTimes"] = 0;
    Save();
}

bool RedPaperConfigModel::CheckLevelHallCanShowRedPaper(int level) const {
    // Goes through CashRules() so that the campaign switch and master_space are those of this
    // moment.
    return CashRules().CarriesPacket(level, PlayerDataModel::Instance().data().currentLevel);
}

int RedPaperConfigModel::FindNextRedPaperLevel(int currentLevel) const {
    return _cash.FindNext(currentLevel);
}

int RedPaperConfigModel::FindPrevRedPaperLevel(int currentLevel) const {
    return _cash.FindPrev(currentLevel);
}

// [SECTION] Server requests

void RedPaperConfigModel::RequestRecordData(const Payload&) {
    if (!BoundAccount::Has()) return;
    NetworkManager::Instance().Request(ProtocolCmd::redenvelope_withdraw_log, nullptr, [this](const Json& r) {
        engine::Debug::Log("请求提现红包记录数据");
        const Json* list = NodelEx::Get(r, "list");
        // The list is replaced whole, with null when the reply has none, so records from an
        // earlier reply do not linger.
        data["requestResult"]["withdrawRecordList"] = list ? *list : Json(nullptr);
        Save();
    });
}

void RedPaperConfigModel::RequestRedpaperStatus() {
    if (!BoundAccount::Has()) return;
    NetworkManager::Instance().Request(ProtocolCmd::redenvelope_status, nullptr, [this](const Json& r) {
        engine::Debug::Log("请求红包提现状态，用于判断是否可以开红包");
        if (const Json* end = NodelEx::Get(r, "is_end")) IsEnd(NodelEx::GetBool(end));
        // IsEnd changes the document in memory alone, so the save belongs here.
        Save();
    });
}

void RedPaperConfigModel::GetDateFromServer(const Payload&) {
    if (!BoundAccount::Has()) return;
    NetworkManager::Instance().Request(ProtocolCmd::redenvelope_get_config, nullptr, [this](const Json& r) {
        engine::Debug::Log("get redpaper data from server");
        const std::string text = NodelEx::GetString(r, "config");
        if (!text.empty()) {
            Json times = Json::parse(text, nullptr, false);
            // The server's counters replace the whole "times" part, so a key missing from them is
            // dropped. Text that is no JSON object leaves the local counters in place.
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
    // After every binding the balance and count shown become the server's: a sync that claims no more
    // than the local mode opened (the server replays its own rules, so a claim adds nothing it would
    // not pay) answers with the ledger. It goes behind what the outbox already holds.
    if (!BoundAccount::Has()) return;
    auto& outbox = Outbox::Instance();
    // One reconciling sync in the queue is enough: if an earlier binding's is still unanswered, no
    // second one is added.
    for (const auto& e : outbox.entries())
        if (NodelEx::GetBool(e.meta, "reconcile")) return;
    // Outside the local mode the count claimed is 0, whatever the device has recorded.
    const int claim = IsLocalMode() ? _localMoneyTime : 0;
    // Pending cents have outbox entries of their own, so they are taken off: 1250 shown with 50
    // pending sends 1200. The mark carries no "cents" or "packets", so this entry adds nothing to
    // the pending sums, and its answer is booked by OnSyncBack.
    outbox.Add(ProtocolCmd::redenvelope_sync,
               Json{{"qqq", Money::ToDouble(AmountTotalCents() - PendingCents())}, {"total", claim}},
               PlayerDataModel::Instance().data().userID, Json{{"reconcile", true}});
    engine::PlayerPrefs::Save();
}

void RedPaperConfigModel::OnNewDay(const Payload&) {
    Json& times = data["times"];
    // The current level's popup and produce counts start again with the day too, while its limits,
    // levelOnceTimes and levelTotalTimes, stay.
    for (const char* k : {"todayOpenTimes", "currentDayPopTimes", "currentLevelPopTimes",
                          "currentDayProduceTime", "currentLevelProduceTime"})
        times[k] = 0;
    Save();
}

void RedPaperConfigModel::SetTipSource(std::function<void(const std::string& key)> tip) {
    TipSource() = std::move(tip);
}
