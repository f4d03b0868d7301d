/*
 * Keeps the list of points per level as a JSON document and turns it into the threshold table that
 * the score and level queries read. Init loads the document, has ParseConfig build the table from
 * it, and then listens for level and cash events. ParseConfig also corrects the player's stored
 * total and fills the three cached scores, which the two event handlers refresh later. A list from
 * the server takes the same path: it replaces the "score" entry, is saved, and is parsed again.
 */
#include "player/LevelScoreModel.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/Log.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "util/NodelEx.h"
#include "util/ResourceManager.h"

namespace {

// Points per level from a "score" list: numbers or numeric strings. An entry that is not a positive
// integer takes the value of the valid entry before it (the first valid one, at the start).
// Empty when the list has no valid entry.
std::vector<int> ReadLevelPoints(const Json* list) {
    std::vector<int> points;
    if (!list || !list->is_array()) return points;
    std::vector<std::optional<int>> raw;
    raw.reserve(list->size());
    for (const Json& e : *list) {
        // Objects, arrays, booleans and null never reach GetInt; they count as 0 and so are
        // replaced like any other invalid entry.
        const int v = e.is_number() || e.is_string() ? NodelEx::GetInt(&e) : 0;
        raw.push_back(v > 0 ? std::optional<int>(v) : std::nullopt);
    }
    auto first = std::find_if(raw.begin(), raw.end(), [](const auto& v) { return v.has_value(); });
    if (first == raw.end()) return points;
    // Starting with the first valid entry covers a bad start of the list: [null, 50, null, 70]
    // becomes 50, 50, 50, 70 with two entries replaced. The length stays the same, so the later
    // entries keep their levels.
    int previous = **first;
    int replaced = 0;
    for (const auto& v : raw) {
        if (v) {
            previous = *v;
        } else {
            ++replaced;
        }
        points.push_back(previous);
    }
    if (replaced) engine::Debug::LogWarning("level score list: {} entries are no positive integer", replaced);
    return points;
}

// The packaged list: a JSON array.
std::optional<Json> ReadList(const std::string& text) {
    // With exceptions turned off, malformed text gives a discarded value instead of a throw, so
    // both kinds of failure end as nullopt.
    Json list = Json::parse(text, nullptr, false);
    if (list.is_discarded() || !list.is_array()) return std::nullopt;
    return list;
}

// Reads the asset directly, past the stored document, so ParseConfig can fall back on it when the
// stored list is unusable.
std::optional<Json> PackagedList() {
    auto asset = ResourceManager::LoadText(LevelScoreModel::CONFIG_ASSET);
    if (!asset) return std::nullopt;
    auto list = ReadList(*asset);
    if (!list) engine::Debug::LogError("{} is not a JSON array", LevelScoreModel::CONFIG_ASSET);
    return list;
}

}  // namespace

LevelScoreModel::LevelScoreModel() {
    Init();
}

LevelScoreModel::~LevelScoreModel() {
    // The bound actions hold this object's address, so they must be gone before it is. The
    // instance is tested first because the event manager may not exist at this point.
    if (EventManager::HasInstance()) EventManager::Instance().RemoveListener(Target(this));
}

void LevelScoreModel::Init() {
    // The two readers take different forms: the first expects the whole stored object, the second
    // the bare array of the packaged asset. Each changes _data only once its text has passed the
    // checks.
    const auto source = _document.Load(
        [this](const std::string& text) {
            Json doc = Json::parse(text, nullptr, false);
            if (doc.is_discarded() || !doc.is_object()) return false;
            _data = std::move(doc);
            return true;
        },
        [this](const std::string& text) {
            auto list = ReadList(text);
            if (!list) {
                engine::Debug::LogError("{} is not a JSON array", CONFIG_ASSET);
                return false;
            }
            // Wraps the bare list in the object form that the first reader accepts, so what Save
            // writes can be loaded again.
            _data = Json{{"score", std::move(*list)}, {"end_score", kDefaultEndLevelScore}};
            return true;
        });
    if (source == ConfigDocument::Source::Packaged) Save();
    // Without the packaged list nothing is stored, so a later start can still read it.
    if (source == ConfigDocument::Source::None)
        _data = Json{{"score", Json::array()}, {"end_score", kDefaultEndLevelScore}};
    ParseConfig();
    // Init is public and can run again; the flag keeps a repeated call from registering the
    // handlers twice.
    if (!_listening) {
        auto& bus = EventManager::Instance();
        bus.RegisterListener(GameEvent::CLASSIC_LEVEL_CHANGE,
                             Action::Bind(this, &LevelScoreModel::OnLevelChange), this);
        bus.RegisterListener(GameEvent::CLASSIC_OPEN_REDBAG,
                             Action::Bind(this, &LevelScoreModel::OnOpenRedPaper), this);
        _listening = true;
    }
}

void LevelScoreModel::Save() {
    // The replace handler writes invalid UTF-8 as the replacement character; the default handler
    // would throw on it.
    _document.Store(_data.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void LevelScoreModel::ParseConfig() {
    std::vector<int> points = ReadLevelPoints(NodelEx::Get(_data, "score"));
    if (points.empty()) {
        // The fallback feeds only the table. _data keeps its unusable list, so the same search
        // runs again at the next parse.
        engine::Debug::LogError("level score list has no usable entry; the packaged list counts");
        auto packaged = PackagedList();
        points = ReadLevelPoints(packaged ? &*packaged : nullptr);
    }
    if (points.empty()) {
        engine::Debug::LogError("no usable level score list; every level takes {}", kDefaultEndLevelScore);
        points.assign(EndLevel, kDefaultEndLevelScore);
    }
    _table = rules::LevelTable(std::vector<int32_t>(points.begin(), points.end()));

    // Taken by reference, so the correction below changes the player's own record.
    auto& record = PlayerDataModel::Instance().data();
    const int start = GetCurrentStartLevelScore(record.currentLevel);
    const int next = GetNextLevelScore(record.currentLevel);
    // The band includes its start and excludes its end. With a start of 80000 and a next start of
    // 120000, a total of 119999 stays, while 120000 goes back to 80000. The level is trusted over
    // the total and is not changed.
    if (record.totalscore < start || record.totalscore >= next) {
        engine::Debug::LogWarning("total score {} is outside level {} ({} … {}); it restarts at {}",
                                  record.totalscore, record.currentLevel, start, next, start);
        record.totalscore = start;
    }
    _nextLevelScore = next;
    FillRedBagCaches();
}

int LevelScoreModel::GetCurrentStartLevelScore(int curLevel) const {
    return _table.StartScore(curLevel);
}

int LevelScoreModel::GetNextLevelScore(int curLevel) const {
    // Widened before the addition, so the largest int does not overflow.
    return _table.StartScore(std::int64_t{curLevel} + 1);
}

int LevelScoreModel::NextLevelScore() {
    // -1 means not filled yet. After that the cached value stands until ParseConfig or
    // OnLevelChange overwrites it.
    if (_nextLevelScore == -1)
        _nextLevelScore = GetNextLevelScore(PlayerDataModel::Instance().data().currentLevel);
    return _nextLevelScore;
}

bool LevelScoreModel::IsLevelEnd() const {
    // Compares with the fixed constant, not the length of the loaded list: level 1200 is not the
    // end yet, 1201 is.
    return PlayerDataModel::Instance().data().currentLevel > EndLevel;
}

int LevelScoreModel::GetCurrentLevel(int curScore) const {
    return _table.LevelOf(curScore, PlayerDataModel::Instance().data().currentLevel);
}

int LevelScoreModel::GetNextRedBagScore(int currentLevel) const {
    return RedPaperConfigModel::Instance().CashRules().NextPacketScore(_table, currentLevel);
}

int LevelScoreModel::GetPrevRedBagScore(int currentLevel) const {
    return RedPaperConfigModel::Instance().CashRules().PrevPacketScore(_table, currentLevel);
}

int LevelScoreModel::NextRedbagScore() {
    if (_nextRedbagScore == -1)
        _nextRedbagScore = GetNextRedBagScore(PlayerDataModel::Instance().data().currentLevel);
    return _nextRedbagScore;
}

int LevelScoreModel::PrevRedBagScore() {
    if (_prevRedBagScore == -1)
        _prevRedBagScore = GetPrevRedBagScore(PlayerDataModel::Instance().data().currentLevel);
    return _prevRedBagScore;
}

void LevelScoreModel::FillRedBagCaches() {
    const int level = PlayerDataModel::Instance().data().currentLevel;
    _nextRedbagScore = GetNextRedBagScore(level);
    _prevRedBagScore = GetPrevRedBagScore(level);
}

// The payload is ignored and the level is read from the player's record, so the new level must be
// stored there before the event is sent.
void LevelScoreModel::OnLevelChange(const Payload&) {
    _nextLevelScore = GetNextLevelScore(PlayerDataModel::Instance().data().currentLevel);
    FillRedBagCaches();
}

void LevelScoreModel::OnOpenRedPaper(const Payload&) {
    FillRedBagCaches();
}

void LevelScoreModel::UpdateConfigFromServer(const Json& json) {
    if (NodelEx::Get(json, "end_score")) _data["end_score"] = NodelEx::GetInt(json, "end_score");
    _document.UpdateFromServer(
        json,
        [this](std::string text) -> std::function<void()> {
            // An array without one positive entry is refused here, before it can replace a working
            // list.
            auto list = ReadList(text);
            // ToArray refuses elements nested too deep to store safely.
            if (!list || ReadLevelPoints(&*list).empty() ||
                NodelEx::ToArray<Json>(&*list).size() != list->size())
                return nullptr;
            // std::function needs a copyable callable, and the shared pointer makes copies cheap.
            // The list is moved out when the step runs, so it is good for one run.
            return [this, list = std::make_shared<Json>(std::move(*list))] {
                // The new list must be in _data before both calls, since Save writes _data and
                // ParseConfig reads it.
                _data["score"] = std::move(*list);
                Save();
                ParseConfig();
            };
        },
        "关卡分数配置更新成功: ");
}
