#include "player/PlayerDataModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "analytics/AFClientLog.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "net/NetworkManager.h"
#include "net/Outbox.h"
#include "net/ProtocolCmd.h"
#include "player/LevelScoreModel.h"
#include "player/MoveRewards.h"
#include "player/RedPaperConfigModel.h"
#include "rules/Game.h"
#include "util/IsoDateTime.h"
#include "util/NodelEx.h"
#include "util/ResourceManager.h"
#include "util/UnreadableText.h"

using engine::PlayerPrefs;

namespace {

// Scores and counts saturate instead of wrapping: a damaged record may hold values near the limit.
int Add(int a, int b) {
    return rules::SaturatingAdd(a, b);
}

// The "info" of a game-info reply: absent, a record (an object, or a string holding one), or not one.
struct ServerInfo {
    enum class State { Absent, Record, Unreadable } state = State::Absent;
    Json record;
    std::string text;  // the unreadable form, to keep aside
};

// Sorts the reply into three states because onSyncServerData treats them differently: an absent
// record lets the local one be sent, while an unreadable one holds it back.
ServerInfo ReadServerInfo(const Json& result) {
    ServerInfo info;
    const Json* n = NodelEx::Get(result, "info");
    if (!n) return info;
    if (n->is_object()) {
        info.state = ServerInfo::State::Record;
        info.record = *n;
        return info;
    }
    info.text = NodelEx::GetString(n);
    // An empty string counts as absent, not as unreadable.
    if (n->is_string() && info.text.empty()) return info;
    // A value that is neither object nor string becomes a null Json here, fails the object test
    // and ends as Unreadable.
    Json parsed = n->is_string() ? Json::parse(info.text, nullptr, false) : Json();
    if (!parsed.is_discarded() && parsed.is_object()) {
        info.state = ServerInfo::State::Record;
        info.record = std::move(parsed);
    } else {
        info.state = ServerInfo::State::Unreadable;
    }
    return info;
}

// Today's local midnight with the UTC offset in force at that midnight, which differs from the offset
// now on the days the clocks change. The offset is found at the instant it makes midnight: two
// rounds settle it, since an offset only changes once a day.
IsoDateTime LocalMidnightWithItsOffset() {
    IsoDateTime midnight = IsoDateTime::LocalMidnightToday();
    if (!midnight.offsetMinutes) return midnight;
    // Local midnight counted as if it were UTC; subtracting an offset gives the real instant. Say
    // clocks went from +1 h to +2 h at 02:00 today: the first round looks up midnight minus 2 h
    // and finds +1 h, and the second looks up midnight minus 1 h and confirms it.
    const double localMidnight = static_cast<double>(midnight.DayNumber()) * 86400.0;
    int offset = *midnight.offsetMinutes * 60;
    for (int round = 0; round < 2; ++round)
        offset = engine::WallClock::UtcOffsetSeconds(localMidnight - offset);
    // An offset no zone uses keeps the one of now.
    if (offset % 60 == 0 && std::abs(offset) <= 18 * 3600) midnight.offsetMinutes = offset / 60;
    return midnight;
}

}  // namespace

PlayerDataModel::PlayerDataModel() {
    Init();
    Load();
    auto& outbox = Outbox::Instance();
    outbox.OnReply(ProtocolCmd::level_set_level, [](const Outbox::Entry&, const Json& reply) {
        engine::Debug::Log("{}", NodelEx::GetString(&reply));
        engine::Debug::Log("提交过关胜利信息");
        PlayerDataModel::Instance().SyncLocalDataToServer();
    });
    outbox.OnReply(ProtocolCmd::profile_sync, [](const Outbox::Entry&, const Json& reply) {
        if (NodelEx::GetInt(reply, "code") == 0) engine::Debug::Log("本地数据同步成功");
    });
}

PlayerDataModel::~PlayerDataModel() {
    if (EventManager::HasInstance()) EventManager::Instance().RemoveListener(Target(this));
}

void PlayerDataModel::Init() {
    // Stored and packaged configurations share one format, so one reader serves both.
    auto adopt = [this](const std::string& text) { return AdoptConfig(text); };
    switch (_configDocument.Load(adopt, adopt)) {
        case ConfigDocument::Source::Stored:
            break;
        case ConfigDocument::Source::Packaged:
            SaveConfig();
            break;
        case ConfigDocument::Source::None:
            engine::Debug::LogError("JsonFile Load Error:{}", CONFIG_ASSET);
            break;
    }
    // Parse calls Init again when the user changes; without the flag the reply handler would be
    // registered a second time.
    if (!_listening) {
        EventManager::Instance().RegisterListener(ProtocolCmd::Notice::profile_get_game_info,
                                                  Action::Bind(this, &PlayerDataModel::onSyncServerData),
                                                  this);
        _listening = true;
    }
}

// Parsed into a temporary first, so text that fails leaves the current configuration in force.
bool PlayerDataModel::AdoptConfig(const std::string& text) {
    auto parsed = GameConfig::Parse(text);
    if (!parsed) return false;
    _config = std::move(*parsed);
    _hasConfig = true;
    return true;
}

// Evaluated at each call, so once a social login is set the next Save writes the record under the
// user key and the guest entry stays as it was.
std::string PlayerDataModel::GetSaveKey() const {
    return PlayerPrefs::GetString(SNS_ID_KEY).empty() ? GUEST_INFO_KEY : USER_INFO_KEY;
}

void PlayerDataModel::Load() {
    const std::string key = GetSaveKey();
    const std::string text = PlayerPrefs::GetString(key);
    // Runs before the early returns, so colours from an earlier load are dropped even when there
    // is no usable record.
    LoadCellColors();
    if (text.empty()) {
        _data = ClassicGameData{};
        return;
    }
    auto record = ClassicGameData::Parse(text);
    if (!record) {
        // Copied away first, because the next Save writes to this same key.
        UnreadableText::KeepAside(key, text);
        engine::Debug::LogError("the record under {} does not parse; a new record starts", key);
        _data = ClassicGameData{};
        return;
    }
    _data = std::move(*record);
    // Save stamps local midnight, so this compares calendar days, not elapsed hours: a record
    // saved at 23:50 yesterday loses its daily data at 00:10 today, and one saved earlier today
    // keeps it.
    if (_data.saveTime.DayNumber() < IsoDateTime::LocalDayToday()) {
        _data.daliyData = DaliyData{};
        engine::Debug::Log("[ResetDaliyData]reset");
    }
}

void PlayerDataModel::Save() {
    _data.key = GetSaveKey();
    // Load compares the day of this stamp with today's to decide on the daily reset.
    _data.saveTime = LocalMidnightWithItsOffset();
    PlayerPrefs::SetString(_data.key, _data.ToJsonText());
    Json colors = Json::array();
    for (const auto& row : _cellColors) {
        // Cells without a colour are written as null, not skipped, so the column positions survive
        // the round trip.
        Json r = Json::array();
        for (const auto& c : row)
            r.push_back(c ? Json(c->ToHex()) : Json(nullptr));
        colors.push_back(std::move(r));
    }
    PlayerPrefs::SetString(_data.key + CELL_COLORS_SUFFIX, colors.dump());
    // One flush after both entries, so the record and its colours go out together.
    PlayerPrefs::Save();
}

void PlayerDataModel::LoadCellColors() {
    _cellColors.clear();
    const std::string key = GetSaveKey() + CELL_COLORS_SUFFIX;
    const std::string text = PlayerPrefs::GetString(key);
    if (text.empty()) return;
    const Json j = Json::parse(text, nullptr, false);
    // Text that does not parse gives a discarded value, which is no array either, so this one test
    // covers both cases.
    if (!j.is_array()) {
        UnreadableText::KeepAside(key, text);
        engine::Debug::LogWarning("{} is no list of colours; the board's tiles take one colour", key);
        return;
    }
    for (const Json& row : j) {
        // The row is added before its type is checked: a damaged row becomes an empty one and the
        // rows above it keep their index.
        auto& out = _cellColors.emplace_back();
        if (!row.is_array()) continue;
        for (const Json& cell : row) {
            engine::Color c;
            const bool ok =
                cell.is_string() && engine::Color::TryParse(cell.get_ref<const std::string&>(), c);
            // An unreadable cell still takes a slot, which keeps the later columns in place.
            out.push_back(ok ? std::optional<engine::Color>(c) : std::nullopt);
        }
    }
}

void PlayerDataModel::SaveConfig() {
    // Without a configuration there is nothing but a default one to write, and that must not
    // replace the stored text.
    if (_hasConfig) _configDocument.Store(_config.ToJsonText());
}

void PlayerDataModel::UpdateGameConfigFromServer(const Json& json) {
    const std::string text = NodelEx::GetString(&json);
    if (text.empty()) {
        engine::Debug::LogWarning("empty game config from the server ignored");
        return;
    }
    // Adopting comes first, so text that is refused never reaches the store.
    if (!AdoptConfig(text)) {
        engine::Debug::LogError("game config from the server is not an object, the current one stays: {}",
                                text);
        return;
    }
    SaveConfig();
    engine::Debug::Log("update game config success : {}", text);
}

void PlayerDataModel::SaveChessBoard(const IntGrid& chessboard, const std::vector<int>& slotbricks) {
    _data.chessboard = chessboard;
    _data.slotbricks = slotbricks;
}

void PlayerDataModel::ClearScore() {
    _data.score = 0;
    // Only the progress inside the level goes: at level 3 starting at 300, a total of 450 returns
    // to 300 and the level stays 3.
    _data.totalscore = LevelScoreModel::Instance().GetCurrentStartLevelScore(_data.currentLevel);
    _data.giftStates.reset();
}

int PlayerDataModel::GetClearScore(int totalline) const {
    return rules::LineBonus(_config.LineBonus(), totalline);
}

void PlayerDataModel::AddScore(int score) {
    auto& bus = EventManager::Instance();
    // Created before the total changes: on creation it moves a total outside the level to its start.
    auto& levels = LevelScoreModel::Instance();
    const int levelBefore = _data.currentLevel;
    const int totalBefore = _data.totalscore;
    _data.score = Add(_data.score, score);
    if (_data.highscore < _data.score) {
        _data.highscore = _data.score;
        bus.DispatchNotice(GameEvent::CLASSIC_HIGHSCORE_CHANGE, _data.highscore);
        QoConst::UpdateHighScore = true;
    }
    _data.totalscore = Add(_data.totalscore, score);
    if (_data.totalscore >= levels.NextLevelScore()) {
        const int level = levels.Table().LevelAfter(_data.currentLevel, _data.totalscore);
        if (level > _data.currentLevel) {
            _data.currentLevel = level;
            engine::Debug::Log("level up : {}", _data.currentLevel);
            bus.DispatchNotice(GameEvent::CLASSIC_LEVEL_CHANGE);
            OnLevelChange();
        }
    }
    // What the points earned is owed from the caller's save of the move on; the bar only shows it.
    lastEarned = MoveRewards::Owe(levelBefore, totalBefore, shownBox);
    bus.DispatchNotice(GameEvent::CLASSIC_SCORE_CHANGE, score);
}

void PlayerDataModel::ApplyOutcome(const rules::State& after, const rules::Outcome& o) {
    auto& bus = EventManager::Instance();
    LevelScoreModel::Instance();  // as in AddScore: made before the total changes
    _data.score = after.score;
    if (o.newBest) {
        _data.highscore = after.best;
        bus.DispatchNotice(GameEvent::CLASSIC_HIGHSCORE_CHANGE, _data.highscore);
        QoConst::UpdateHighScore = true;
    }
    _data.totalscore = after.total;
    if (o.levelAfter > o.levelBefore) {
        _data.currentLevel = after.level;
        engine::Debug::Log("level up : {}", _data.currentLevel);
        bus.DispatchNotice(GameEvent::CLASSIC_LEVEL_CHANGE);
        OnLevelChange();
    }
    lastEarned = MoveRewards::Owe(after, o);
    bus.DispatchNotice(GameEvent::CLASSIC_SCORE_CHANGE, o.points);
}

void PlayerDataModel::ApplyNewGame(const rules::State& after, const rules::Outcome& o) {
    _data.score = after.score;
    _data.totalscore = after.total;
    _data.giftStates.reset();
    // Chests at the very start of the bar open with the game.
    if (!o.boxes.empty()) lastEarned = MoveRewards::Owe(after, o);
}

void PlayerDataModel::OnLevelChange() {
    const int level = _data.currentLevel;
    // Queued even offline: the caller's save after the move writes it with the new level, and it goes
    // out once the account is bound.
    Outbox::Instance().Add(ProtocolCmd::level_set_level, Json{{"level", level - 1}}, _data.userID);
    Script::BI::AFClientLog::AF_LEVEL_ACHIEVED(level);
    Script::BI::BIClientLog::BI_COMMON(sdkMediaInterface::BiEventLevel::BI_START_LEVEL,
                                       {std::to_string(level)});
}

int PlayerDataModel::GetItemCount(GameItemType type) const {
    // Uses find because operator[] would insert an entry, which a const read cannot do.
    auto it = _data.items.itemcount.find(type);
    return it == _data.items.itemcount.end() ? 0 : it->second;
}

void PlayerDataModel::AddItem(GameItemType type, int num) {
    const auto name = GameItemTypeName(type);
    // Checked before any map is touched; a type without a name would otherwise create stray
    // entries and a daily counter named by the bare prefix.
    if (name.empty()) {
        engine::Debug::LogWarning("AddItem: {} is no item", static_cast<int>(type));
        return;
    }
    auto& items = _data.items;
    items.itemcount[type] = Add(items.itemcount[type], num);
    items.itemGetTimes[type] = Add(items.itemGetTimes[type], num);
    // operator[] starts a missing counter at 0. It lives in the daily data, so Load clears it on a
    // new day, while itemGetTimes keeps growing.
    int& today = _data.daliyData.intData[ITEM_GET_PREFIX + std::string(name)];
    today = Add(today, num);
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_ITEM_COUNT_CHANGE);
    Save();
}

// Using an item is not counted in the daily "item_get_" counter: that counter, like itemGetTimes,
// counts items received.
void PlayerDataModel::UseItem(GameItemType type, int num) {
    const auto name = GameItemTypeName(type);
    if (name.empty()) {
        engine::Debug::LogWarning("UseItem: {} is no item", static_cast<int>(type));
        return;
    }
    int& count = _data.items.itemcount[type];
    // Computed in 64 bits and then clamped: with 3 held and 5 used, left is -2 and 0 is stored.
    // The upper bound matters when num is negative, since the count then rises.
    const std::int64_t left = std::int64_t{count} - num;
    if (left < 0)
        engine::Debug::LogWarning("UseItem: {} {} used with {} held; the count stops at 0", num, name, count);
    count = static_cast<int>(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max()));
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_ITEM_COUNT_CHANGE);
    Save();
}

// Queued and saved with the record; the server answers it once the account is bound.
void PlayerDataModel::SetVerified(const Json& verified) {
    Json kept = Json::object();
    for (const char* key : {"level", "total", "score", "best", "packets_owed", "packets_opened", "balance"})
        kept[key] = NodelEx::Getlong(verified, key);
    PlayerPrefs::SetString(VERIFIED_KEY, kept.dump());
}

Json PlayerDataModel::Verified() const {
    const Json j = Json::parse(PlayerPrefs::GetString(VERIFIED_KEY), nullptr, false);
    return j.is_object() ? j : Json::object();
}

void PlayerDataModel::SyncLocalDataToServer() {
    Outbox::Instance().Add(ProtocolCmd::profile_sync, Json{{"server", _data.ToJson()}}, _data.userID);
    PlayerPrefs::Save();
}

std::string PlayerDataModel::KeptRecordKey(int userId) const {
    return GetSaveKey() + USER_RECORD_INFIX + std::to_string(userId);
}

void PlayerDataModel::ApplyBoundIdentity() {
    if (!_bound) return;
    _data.name = _bound->name;
    _data.userID = _bound->userID;
    _data.sessionID = _bound->sessionID;
    _data.locationName = _bound->locationName;
    if (!_bound->abSN.empty()) _data.abSN = _bound->abSN;
}

// The record of the account the folder was bound to until now; never lost to another account's.
void PlayerDataModel::KeepRecordAside() {
    if (_data.userID == 0) return;
    PlayerPrefs::SetString(KeptRecordKey(_data.userID), _data.ToJsonText());
    engine::Debug::LogWarning("the record of user {} is kept under {}", _data.userID,
                              KeptRecordKey(_data.userID));
}

void PlayerDataModel::Parse(const Json& result) {
    const int id = NodelEx::GetInt(result, "user_info", "user_id");
    isSwitchUser = id != _data.userID && _data.userID != 0;
    _bound = Identity{
        NodelEx::GetString(result, "user_info", "name"), NodelEx::GetString(result, "session_id"),
        NodelEx::GetString(result, "user_info", "location_name"), NodelEx::GetString(result, "absn"), id};

    if (NodelEx::GetBool(result, "is_create") && !PlayerPrefs::GetString(SNS_ID_KEY).empty()) {
        if (PlayerPrefs::GetString(OLD_GUEST_KEY).empty()) {
            KeepRecordAside();
            ResetData();
        } else {
            PlayerPrefs::SetString(OLD_GUEST_KEY, "");
        }
        ApplyBoundIdentity();
        SyncLocalDataToServer();
        Save();
        EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_NEWBINDUSER_DATA);
        return;
    }
    if (isSwitchUser) {
        KeepRecordAside();
        Init();
    }
    // Until the server's copy answers, the local progress is this account's: a run that ends now
    // finds it under the new account, and the other account's record is kept.
    ApplyBoundIdentity();
    Save();
    NetworkManager::Instance().Request(ProtocolCmd::profile_get_game_info);
}

namespace {
bool HasProgress(const Json& record) {
    return NodelEx::GetInt(record, "currentLevel") > 1 || NodelEx::GetInt(record, "totalscore") > 0 ||
           NodelEx::GetInt(record, "highscore") > 0;
}
}  // namespace

void PlayerDataModel::onSyncServerData(const Payload& msg) {
    if (!msg.IsJson()) return;
    const ServerInfo info = ReadServerInfo(msg.AsJson());
    const bool hasLevel =
        info.state == ServerInfo::State::Record && NodelEx::Get(info.record, "currentLevel");
    if (info.state == ServerInfo::State::Unreadable) {
        UnreadableText::KeepAside(GetSaveKey() + "_SERVER", info.text);
        engine::Debug::LogError("the server record does not parse");
    }

    if (isSwitchUser) {
        // Another account than the record's: its own progress when it has some (the server's copy,
        // else one this folder kept for it); a brand-new account takes the local progress, but
        // never the other account's money, which stays in that account's ledger.
        const std::string keptText = _bound ? PlayerPrefs::GetString(KeptRecordKey(_bound->userID)) : "";
        const Json kept = keptText.empty() ? Json() : Json::parse(keptText, nullptr, false);
        if (hasLevel && HasProgress(info.record)) {
            AdoptRecord(info.record);
        } else if (kept.is_object() && HasProgress(kept)) {
            AdoptRecord(kept);
        } else {
            _data.amountTotal = hasLevel ? NodelEx::GetFloat(info.record, "amountTotal") : 0.0f;
            _data.LocalMoneyTimes = hasLevel ? NodelEx::GetInt(info.record, "LocalMoneyTimes") : 0;
        }
        ApplyBoundIdentity();
        Save();
        auto& cash = RedPaperConfigModel::Instance();
        cash.AmountTotal(_data.amountTotal);
        cash.LocalMoneyTime(_data.LocalMoneyTimes);  // the server then holds the record too
        EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_CHANGE_USER);
    } else if (info.state == ServerInfo::State::Unreadable) {
        // Sending ours now would overwrite a server copy nobody has read; it goes at the next level-up.
        engine::Debug::LogWarning("the local record stays and is not sent");
    } else if (!hasLevel || NodelEx::GetInt(info.record, "currentLevel") <= _data.currentLevel) {
        SyncLocalDataToServer();
    } else {
        AdoptRecord(info.record);
        ApplyBoundIdentity();
        auto& cash = RedPaperConfigModel::Instance();
        cash.AmountTotal(_data.amountTotal);
        cash.LocalMoneyTime(_data.LocalMoneyTimes);
    }
    isSwitchUser = false;
}

void PlayerDataModel::AdoptRecord(const Json& record) {
    _data = ClassicGameData::FromJson(record);
    _cellColors.clear();  // they belong to the board being replaced
    RefreshLevelThresholds();
}

void PlayerDataModel::ResetData() {
    // Taken out before the assignment below wipes the whole record, and put back afterwards.
    auto giftStates = std::move(_data.giftStates);
    const IsoDateTime saveTime = _data.saveTime;
    _data = ClassicGameData{};
    _cellColors.clear();
    _data.giftStates = std::move(giftStates);
    _data.saveTime = saveTime;
    RefreshLevelThresholds();
}

// The level model caches the next threshold for the player's level; a record replaced wholesale
// changes the level without a level-up, so the cache must follow.
void PlayerDataModel::RefreshLevelThresholds() {
    // If the level model does not exist yet, its constructor will fill the caches from the new
    // record, so there is no need to create it here.
    if (LevelScoreModel::HasInstance()) LevelScoreModel::Instance().OnLevelChange({});
}
