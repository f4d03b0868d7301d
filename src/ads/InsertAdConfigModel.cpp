/*
 * Decides whether an interstitial may show at a position and records each one that played.
 * CheckCanShowADForInsert tests the switch, the gap since the last rewarded video and the start
 * level, then hands over to CanPlayShowInsertAd, which tries a level rule and a time rule in the
 * configured order. The rule tried last leaves its mark in _num, and AfterPlayProcessData uses
 * that to pick the counter to raise, so it must follow the check that allowed the ad, with no
 * other check in between. Rules, counters and the day they belong to share one JSON document,
 * _data.
 */
#include "ads/InsertAdConfigModel.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsConfigModel.h"
#include "analytics/BIClientLog.h"
#include "engine/Log.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "player/PlayerDataModel.h"
#include "util/GlobalFunc.h"
#include "util/NodelEx.h"

namespace {

constexpr int kBiInsertPlayFail = 204460055;
constexpr auto kLog = "InsertVideo——————————————";

void ReportInsertFail(const std::string& error, const std::string& detail) {
    Script::BI::BIClientLog::SendBiLogWithUserInfo(
        kBiInsertPlayFail,
        Script::BI::BIClientLog::Info{
            {"error", error}, {"ad_sn", AdsConfigModel::Instance().AD_SN()}, {"detail", detail}});
}

// A rule without is_open counts as closed. Both rule checks call this first because the fallback
// rule may be null, and they dereference it only after this has returned true.
bool IsOpen(const Json* rule) {
    const Json* open = NodelEx::Get(rule, "is_open");
    return open && (open->is_boolean() ? open->get<bool>() : NodelEx::GetBool(open));
}

Json NewCounters() {
    return Json{{"secondTimes", 0}, {"levelTimes", 0}};
}

}  // namespace

InsertAdConfigModel::InsertAdConfigModel() {
    Init();
    // Registered after Init, so a day-change event finds the document already loaded.
    EventManager::Instance().RegisterListener(QoConst::Event::NOTICE_TODAY_TIME_CHANGE,
                                              Action::Bind(this, &InsertAdConfigModel::OnTodayTimeChange),
                                              this);
}

InsertAdConfigModel::~InsertAdConfigModel() {
    // The event manager may already be gone when singletons are torn down at exit.
    if (EventManager::HasInstance()) EventManager::Instance().RemoveListener(Target(this));
}

void InsertAdConfigModel::Init() {
    auto adopt = [this](const std::string& text) {
        // Parsing reports failure without throwing, and _data is replaced only once the text has
        // proved to be a JSON object, so refused text leaves it untouched.
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) return false;
        _data = std::move(doc);
        return true;
    };
    switch (_document.Load(adopt, [this, &adopt](const std::string& text) {
        if (!adopt(text)) return false;
        // The switch is forced on only where the document already has a switch object; none is
        // created here.
        if (Json* sw = &_data["InsertConfig"];
            sw->is_object() && sw->contains("switch") && (*sw)["switch"].is_object())
            (*sw)["switch"]["InsertSwitch"] = 1;
        return true;
    })) {
        case ConfigDocument::Source::Stored:
            EnsureCounters();
            break;
        case ConfigDocument::Source::Packaged:
            break;
        case ConfigDocument::Source::None:
            // No rules: every interstitial stays off.
            engine::Debug::LogError("{} is missing; no interstitial shows", ASSET);
            _data = Json{{"InsertConfig", Json()}, {"UserData", Json::object()}};
            break;
    }
    _adConfig = _maxTimes = nullptr;
    // A document without a day is stamped with today, so RollDay keeps its counters instead of
    // resetting them.
    if (!NodelEx::Get(_data, kPlayDay)) _data[kPlayDay] = GlobalFunc::CurrentLocalDays();
    RollDay();
    Save();
}

// AfterPlayProcessData raises a counter only where the position already has an object, so without
// these entries plays there would go uncounted and never reach the daily maximum. Existing counts
// are left alone.
void InsertAdConfigModel::EnsureCounters() {
    auto it = _data.find("UserData");
    if (it == _data.end() || !it->is_object()) return;
    for (const char* pos : {"FinishCloseInsert", "NoThanksInsert"})
        if (!it->contains(pos)) (*it)[pos] = NewCounters();
}

void InsertAdConfigModel::Save() {
    _document.Store(_data.dump());
}

bool InsertAdConfigModel::InsertSwitch() const {
    const Json* sw = NodelEx::Get(_data, "InsertConfig", "switch", "InsertSwitch");
    // Only the number 1 means on; a boolean true or the string "1" leaves interstitials off.
    return sw && sw->is_number() && NodelEx::GetDouble(sw) == 1.0;
}

int InsertAdConfigModel::InsertSpaceSecondByReward() const {
    const Json* space = NodelEx::Get(_data, "InsertSpaceSecondByReward");
    if (!space) return 0;
    if (!space->is_number() && !space->is_string()) {
        engine::Debug::LogError("No InsertSpaceSecondByReward");
        return 0;
    }
    return NodelEx::GetInt(space);
}

int InsertAdConfigModel::InsertStartLevel(const std::string& adPos) const {
    const Json* rules = NodelEx::Get(_data, "InsertConfig", adPos);
    return rules ? NodelEx::GetInt(*rules, "start_level") : kAbsentStartLevel;
}

namespace {
// Held in a function-local static, so it exists by the time it is first used, whatever the order
// in which static objects are built.
std::function<int()>& BoardLevel() {
    static std::function<int()> source;  // wiring made at start, not state
    return source;
}
}  // namespace

void InsertAdConfigModel::SetBoardLevelSource(std::function<int()> source) {
    BoardLevel() = std::move(source);
}

// The instance's own source wins whatever it returns. The shared board source counts only when it
// gives 0 or more, so a board answering -1 falls through to the saved player level.
int InsertAdConfigModel::CurrentLevel() const {
    if (_levelSource) return _levelSource();
    if (const auto& board = BoardLevel()) {
        if (const int level = board(); level >= 0) return level;
    }
    return PlayerDataModel::Instance().data().currentLevel;
}

void InsertAdConfigModel::RollDay() {
    const int today = GlobalFunc::CurrentLocalDays();
    if (today > NodelEx::GetInt(_data, kPlayDay)) OnTodayTimeChange();  // never for a clock set back
}

bool InsertAdConfigModel::CanPlayShowInsertAd(const std::string& adPos) {
    engine::Debug::Log("{}Check Insert Video +adPos{}", kLog, adPos);
    // Must come before the counts are compared, or yesterday's plays would use up today's maximum.
    RollDay();
    _adConfig = NodelEx::Get(_data, "InsertConfig", adPos);
    _maxTimes = NodelEx::Get(_data, "UserData", adPos);
    const bool levelFirst = NodelEx::GetBool(NodelEx::Get(_adConfig, "LevelFirst"));
    engine::Debug::Log("{}{}", kLog, levelFirst ? "LevelFirst" : "TimeFirst");
    const Json* primary = NodelEx::Get(_adConfig, levelFirst ? "LevelConfig" : "SecondConfig");
    const Json* fallback = NodelEx::Get(_adConfig, levelFirst ? "SecondConfig" : "LevelConfig");
    // Without the preferred rule nothing shows, even if the other rule exists.
    if (!primary) return false;
    const int level = CurrentLevel();
    // Barred levels are read from the preferred rule alone, and a match ends the check before the
    // fallback is tried.
    const std::vector<int> barred = NodelEx::GetIntArray(NodelEx::Get(*primary, "notInsertLevel"));
    if (std::find(barred.begin(), barred.end(), level) != barred.end()) {
        engine::Debug::Log("{}This level does not play+level:{}", kLog, level);
        ReportInsertFail("no_insert_level", "-");
        return false;
    }
    engine::Debug::Log("{}This level will play+level:{}", kLog, level);
    if (levelFirst) {
        if (CheckLevelCanShow(primary, level)) return true;
        engine::Debug::Log("{}turn to time", kLog);
        return CheckTimeCanShow(fallback);
    }
    if (CheckTimeCanShow(primary)) return true;
    engine::Debug::Log("{}turn to level", kLog);
    return CheckLevelCanShow(fallback, level);
}

bool InsertAdConfigModel::CheckLevelCanShow(const Json* rule, int level) {
    if (!IsOpen(rule)) return false;
    const int last = NodelEx::GetInt(_data, "UserData", "LastInsertLevel");
    // Widened so that the subtraction cannot overflow. With space_level 3 and the last ad at level
    // 10, level 12 is refused and level 13 passes.
    if (static_cast<long long>(level) - last < NodelEx::GetInt(*rule, "space_level")) return false;
    _num = 2;
    return CheckInsertMaxTimes(rule);
}

bool InsertAdConfigModel::CheckTimeCanShow(const Json* rule) {
    if (!IsOpen(rule)) return false;
    // Whole seconds are compared: with space_second 60 and a last time of 1000, 1059.9 becomes
    // 1059 and is refused, while 1060 passes.
    const auto now = static_cast<long long>(std::floor(GlobalFunc::CurrentTimeSec()));
    const long long last = NodelEx::Getlong(NodelEx::Get(_data, "UserData", "LastInsertTime"));
    if (now - last < NodelEx::GetInt(*rule, "space_second")) return false;
    _num = 1;
    return CheckInsertMaxTimes(rule);
}

bool InsertAdConfigModel::CheckInsertMaxTimes(const Json* rule) const {
    if (_num != 1 && _num != 2) {
        engine::Debug::Log("{} MaxTimes not Enough", kLog);
        return false;
    }
    const int max = NodelEx::GetInt(*rule, "max_times");
    const int count = NodelEx::GetInt(_maxTimes, _num == 1 ? "secondTimes" : "levelTimes");
    engine::Debug::Log("{} MaxTimes :{}local times:{}", kLog, max, count);
    // A maximum of 3 lets counts 0, 1 and 2 through. Each rule has its own counter and maximum, so
    // limits of 3 by time and 2 by level allow five plays a day at one position.
    return count < max;
}

void InsertAdConfigModel::AfterPlayProcessData(const std::string& adPos) {
    if (_num != 1 && _num != 2) return;
    // An ad that ran past midnight is counted on the new day; counted before the reset, it would
    // be wiped.
    RollDay();
    Json& user = _data["UserData"];
    if (!user.is_object()) user = Json::object();
    // Both marks move whichever rule let the ad through: otherwise the other rule could show the
    // next one straight away.
    user["LastInsertLevel"] = CurrentLevel();
    user["LastInsertTime"] = GlobalFunc::CurrentTimeSec();
    auto it = user.find(adPos);
    if (it != user.end() && it->is_object()) {
        const char* counter = _num == 1 ? "secondTimes" : "levelTimes";
        (*it)[counter] = NodelEx::GetInt(*it, counter) + 1;
    }
    // The look-ups of the last check point into the document just changed.
    _adConfig = _maxTimes = nullptr;
    Save();
}

MopexController::CheckResult InsertAdConfigModel::CheckCanShowADForInsert(const std::string& adPos,
                                                                          double lastRewardPlayTime) {
    if (!InsertSwitch()) {
        engine::Debug::Log("{}InsertVideo: CheckCanShowAdBySwitch", kLog);
        return {Reason::switch_close};
    }
    const double now = GlobalFunc::CurrentTimeSec();
    // With a gap of 30 seconds and a reward at 1000, 1029.9 is refused and 1030 passes.
    if (now - lastRewardPlayTime < InsertSpaceSecondByReward()) {
        engine::Debug::Log("{}InsertVideo: low lastRewardPlayTime , now: {} , last: {}", kLog, now,
                           lastRewardPlayTime);
        return {Reason::reward_time};
    }
    const int level = CurrentLevel();
    const int start = InsertStartLevel(adPos);
    if (level < start) {
        engine::Debug::Log("{}InsertVideo: low level , nowLevel: {} , startLevel: {}", kLog, level, start);
        return {Reason::low_start_level};
    }
    // Barred levels, closed rules, gaps too short and used-up maximums all come back as the one
    // reason interstitial_time.
    return {CanPlayShowInsertAd(adPos) ? Reason::None : Reason::interstitial_time};
}

void InsertAdConfigModel::UpdateServeConfig(const Json& value) {
    const Json* rules = NodelEx::Get(value, "InsertConfig");
    // Replaces the rules whole, without merging. A reply lacking InsertConfig leaves null, which
    // reads as switched off. UserData is not touched, so today's counts survive.
    _data["InsertConfig"] = rules ? *rules : Json();
    _adConfig = _maxTimes = nullptr;
    Save();
}

// Runs both on the event and from RollDay. LastInsertLevel and LastInsertTime are not objects and
// are skipped, so the required gaps carry over midnight.
void InsertAdConfigModel::OnTodayTimeChange(const Payload&) {
    if (Json* user = &_data["UserData"]; user->is_object()) {
        for (auto& [pos, counters] : user->items()) {
            if (!counters.is_object()) continue;
            for (const char* counter : {"secondTimes", "levelTimes"})
                if (counters.contains(counter)) counters[counter] = 0;
        }
    }
    // Stamped along with the reset, so RollDay does not clear the counters again on the same day.
    _data[kPlayDay] = GlobalFunc::CurrentLocalDays();
    Save();
}
