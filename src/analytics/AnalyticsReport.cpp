/*
 * Turns the JSON lines in a data folder's "analytics" subfolder into one printed table.
 * PrintAnalyticsReport takes the sinks in the order of kSinks and has ReadSink walk the files that
 * SinkFiles lists; Describe finds or creates the row for each parsed line and collects its
 * parameter keys, and ReadSink then adds the count and times. Printing starts only after the last
 * sink is read, because the first column is as wide as the longest row name. One Totals is shared
 * by all sinks, and input that cannot be opened or parsed is counted there while the reading goes
 * on.
 */
#include "analytics/AnalyticsReport.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Script::BI {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The constant names of the ids the game reports, so a row says what it is.
const std::unordered_map<int, const char*>& EventNames() {
    // An id missing here still gets its row, which then shows the bare number, so a new event is
    // reported before its name is added.
    static const std::unordered_map<int, const char*> names = {
        {-1, "BINDGAAFID"},
        {4001, "BI_AF_BIND_ID"},
        {99990000, "BI_INIT_SDK"},
        {99990001, "BI_LOGIN_START"},
        {99990002, "BI_LOGIN_SUCCESS"},
        {99990003, "BI_LOGIN_FAIL"},
        {99990004, "BI_FK_ACCOUNT_BIND_START"},
        {99990005, "BI_FK_ACCOUNT_BIND_SUCCESS"},
        {99990006, "BI_FK_ACCOUNT_BIND_FAIL"},
        {99990007, "BI_FK_ACCOUNT_BIND_CANCEL"},
        {99990050, "SOCKET_OPEN"},
        {204460003, "BI_GAME_HELLO"},
        {204460005, "BI_GAME_ENTER_HALL"},
        {204460006, "BI_GAME_APPLICATION_QUIT"},
        {204460009, "BI_GAME_ENTER_LEVEL"},
        {204460011, "BI_GAME_SHELL_INIT"},
        {204460013, "BI_GAME_LOGIN_SUCCESS"},
        {204460016, "BI_GAME_BIND_USER"},
        {204460019, "BI_GAME_PLAY_AD_SUCCESS"},
        {204460020, "BI_GAME_PLAY_AD_FAIL"},
        {204460021, "BI_GAME_LOAD_REWARD_AD_SUCCESS"},
        {204460022, "BI_GAME_LOAD_REWARD_AD_FAIL"},
        {204460023, "BI_GAME_PLAY_REWARD_AD_SUCCESS"},
        {204460024, "BI_GAME_PLAY_REWARD_AD_FAIL"},
        {204460025, "BI_GAME_REWARD_AD_CLICK"},
        {204460026, "BI_GAME_REWARD_AD_CLOSE"},
        {204460028, "BI_GAME_REWARD_AD_BUTTON_CLICK"},
        {204460029, "BI_GAME_REWARD_WINDOW_SHOW"},
        {204460033, "BI_GAME_REDBAG_CLICK_BTN"},
        {204460036, "BI_GAME_REDPAPER_OPEN_SUCCESS"},
        {204460039, "BI_GAME_REDPAPER_CLICK_RECORD_BTN"},
        {204460044, "BI_GAME_REDPAPER_WITHDRAW_SUCCESS"},
        {204460045, "BI_GAME_REDPAPER_WITHDRAW_FAIL"},
        {204460046, "BI_GAME_REDBAG_GET_INFO"},
        {204460047, "BI_GAME_PLAY_INSERT_SUCCESS"},
        {204460048, "BI_GAME_PLAY_INSERT_CLOSE"},
        {204460049, "BI_LOAD_MOPEX_INFO"},
        {204460050, "BI_GAME_LOAD_INFO_AD_SUCCESS"},
        {204460051, "BI_GAME_LOAD_INFO_AD_FAIL"},
        {204460052, "BI_GAME_HW_REDPAPER_OPEN_WINDOW_DATA_BACK"},
        {204460053, "BI_GAME_HW_REDPAPER_CLICK_BTN"},
        {204460054, "BI_GAME_PLAY_INSERT_LOAD_FAIL"},
        {204460055, "BI_GAME_PLAY_INSERT_PLAY_FAIL"},
        {204460056, "BI_GAME_GOTO_PLAY_INSERT"},
        {204460057, "BI_GAME_LOAD_BANNER_AD_SUCCESS"},
        {204460058, "BI_GAME_LOAD_BANNER_AD_FAIL"},
        {204460059, "BI_GAME_SHOW_BANNER_AD"},
        {204460060, "BI_GAME_HIDE_BANNER_AD"},
        {204460061, "BI_GAME_CLICK_BANNER_AD"},
        {204460063, "BI_GAME_LOAD_NATIVEFEED_AD_SUCCESS"},
        {204460064, "BI_GAME_LOAD_NATIVEFEED_AD_FAIL"},
        {204460065, "BI_GAME_SHOW_NATIVEFEED_AD"},
        {204460066, "BI_GAME_HIDE_NATIVEFEED_AD"},
        {204460067, "BI_GAME_AD_LAYER_CHANGE"},
        {204460068, "BI_GAME_REDPAPER_HW_REQUEST"},
        {204460069, "BI_GAME_REDPAPER_HW_RECEIVE"},
        {204460070, "BI_GAME_REDPAPER_HW_OPEN_WINDOW_SHOW"},
        {204460076, "BI_GAME_MOPEX_REWARD_PLAY_FAIL_REASON"},
        {204462005, "BI_LEVEL_PASS_LEVEL"},
        {204462020, "BI_LEVEL_STATUS"},
        {204462045, "BI_REVIVE_WINDOW_SHOW"},
        {204462046, "BI_FINISH_WINDOW_SHOW"},
        {204462047, "BI_SETTING_WINDOW_SHOW"},
        {204462048, "BI_GAME_ITEM_BTN_CLICK"},
        {204462049, "BI_USE_ITEM_SUCCESS"},
        {204462050, "BI_COMMON_BTN_CLICK"},
        {204462051, "BI_LOAD_LOADING_START"},
        {204462052, "BI_LOAD_LOADING_SUCCESS"},
        {204462053, "BI_REWARD_AD_ICON_CLICK"},
        {204462054, "BI_RATE_WINDOW_SHOW"},
        {204462055, "BI_START_LEVEL"},
        {202491174, "BI_GET_GOOGLE_ID_SUCCESS"},
        {202491175, "BI_SEND_GOOGLE_ID_SUCCESS"},
    };
    return names;
}

// The sinks, in the order the report shows them.
constexpr const char* kSinks[] = {"bi", "operating", "firebase", "attribution"};

// The common record every business event ends with: shown once per row, not key by key.
const std::set<std::string>& RecordKeys() {
    // These are the keys that BIClientLog::SendBiLogWithUserInfo writes itself. A key added there
    // has to be added here too, or it shows up in the key column of the rows that carry the
    // record.
    static const std::set<std::string> keys = {
        "BI_LOG_COUNTER",    "level",        "levelInfo",     "redbag_index", "high_score", "is_gaming",
        "amount_withdrawal", "amount_total", "refresh_count", "delete_count", "sn",         "version",
        "packageType"};
    return keys;
}

// first and last mean something only once timed is set. withRecord counts the lines that carried
// the common record, and Keys compares it with count.
struct Row {
    std::size_t count = 0, withRecord = 0;
    double first = 0, last = 0;
    bool timed = false;
    std::set<std::string> keys;
};

// Rows by sink, then id (numerically) or name.
using RowKey = std::pair<long long, std::string>;

// lines counts only the lines that reached a row. unreadable mixes two things: files that would
// not open, and lines that are not a JSON object.
struct Totals {
    std::size_t lines = 0, files = 0, unreadable = 0;
};

constexpr double kLastShownTime = 253402300799;  // 9999-12-31 23:59:59 UTC

// The cast drops the fraction, so 1.9 prints as 1970-01-01 00:00:01. ReadSink admits only times up
// to kLastShownTime, which keeps the year at four digits and the text at the 19 characters the
// time columns are laid out for.
std::string Utc(double seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// Adds the object's keys to the row's set, which removes repeats and sorts them. Names from
// RecordKeys are left out only if this object has BI_LOG_COUNTER; an event that sends its own
// "level" without the counter still lists it. A payload that is missing or not an object adds
// nothing.
void AddKeys(Row& row, const Json& object, std::initializer_list<const char*> skip = {}) {
    if (!object.is_object()) return;
    const bool record = object.contains("BI_LOG_COUNTER");
    // The bool adds 0 or 1.
    row.withRecord += record;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (std::none_of(skip.begin(), skip.end(), [&](const char* s) { return key == s; }) &&
            !(record && RecordKeys().count(key)))
            row.keys.insert(key);
    }
}

// The row a line belongs to, and what it contributes to it.
std::string Describe(const std::string& sink, const Json& line, Row*& row, std::map<RowKey, Row>& rows) {
    std::string name;
    if (sink == "bi") {
        // A line without an evtId counts under id 0, which has no name, and appears as "bi 0".
        const int id = line.value("evtId", 0);
        auto it = EventNames().find(id);
        name = fmt::format("bi {}{}{}", id, it != EventNames().end() ? " " : "",
                           it != EventNames().end() ? it->second : "");
        // The id leads the key so that rows sort as numbers, with 4001 ahead of 99990000; sorted
        // as text, 99990000 would still follow but 204460003 would come before both. The pointer
        // stays valid as more rows are added, since a std::map does not move its elements.
        row = &rows[{id, name}];
        AddKeys(*row, line.value("payload", Json()));
    } else if (sink == "operating") {
        name = "operating " + line.value("event", std::string("?"));
        // The number is 0 for the sinks without numeric ids, which leaves the name to decide the
        // order.
        row = &rows[{0, name}];
        AddKeys(*row, line.value("payload", Json()));
    } else if (sink == "attribution") {
        const std::string call = line.value("call", std::string("?"));
        name = "attribution " + call;
        // Tracked events get a row each, for example "attribution trackEvent af_level", while
        // other calls share one row per call name.
        if (call == "trackEvent") name += " " + line.value("event", std::string("?"));
        row = &rows[{0, name}];
        // A tracked event keeps its parameters under "values". Other calls have them at the top
        // level of the line, next to the fields that describe the line itself, so those fields are
        // skipped.
        if (call == "trackEvent")
            AddKeys(*row, line.value("values", Json()));
        else
            AddKeys(*row, line, {"time", "call", "deviceId"});
    } else {
        name = sink;
        row = &rows[{0, name}];
        AddKeys(*row, line.value("payload", Json()));
    }
    return name;
}

// A sink's files, oldest first: name.N.jsonl from the highest N, then name.jsonl.
std::vector<fs::path> SinkFiles(const fs::path& folder, const std::string& sink) {
    std::vector<std::pair<long, fs::path>> found;
    // With the error code, a folder that cannot be listed ends the loop instead of throwing, and
    // the files found so far are still used.
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string f = it->path().filename().string();
        // The plain name must be tested before the numbered form: "bi.jsonl" also starts with
        // "bi." and ends with ".jsonl", and the length computed below would wrap below zero for
        // it. Its number 0 puts it last in the descending sort.
        if (f == sink + ".jsonl") {
            found.emplace_back(0, it->path());
        } else if (f.starts_with(sink + ".") && f.ends_with(".jsonl")) {
            // The 7 is the dot after the sink's name plus the six characters of ".jsonl". For
            // "bi.12.jsonl" that is 11 - 2 - 7 = 2 characters from position 3, which gives "12".
            const std::string digits = f.substr(sink.size() + 1, f.size() - sink.size() - 7);
            // At most eight digits pass, so std::stol cannot overflow even where long has 32 bits.
            if (!digits.empty() && digits.size() < 9 &&
                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                found.emplace_back(std::stol(digits), it->path());
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> out;
    for (auto& [n, p] : found)
        out.push_back(p);
    return out;
}

// Adds to rows and totals and never resets them. The order of the files does not affect a row,
// because the times are merged by minimum and maximum.
void ReadSink(const fs::path& folder, const std::string& sink, std::map<RowKey, Row>& rows, Totals& totals) {
    for (const fs::path& path : SinkFiles(folder, sink)) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            ++totals.unreadable;
            continue;
        }
        ++totals.files;
        std::string text;
        while (std::getline(in, text)) {
            // The binary stream keeps the "\r" of Windows line ends, so a blank line may still
            // hold one; it is skipped without counting as unreadable.
            if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
            // With exceptions off, bad JSON comes back as a discarded value, which is not an
            // object. The one test below therefore covers both broken lines and valid JSON of
            // another kind, such as a bare number.
            Json line = Json::parse(text, nullptr, false);
            if (!line.is_object()) {
                ++totals.unreadable;
                continue;
            }
            ++totals.lines;
            Row* row = nullptr;
            // Each branch of Describe sets row, so it is not null from here on.
            Describe(sink, line, row, rows);
            // Counted before the time is looked at, so a line with no time or an unusable one
            // still adds to the count.
            ++row->count;
            if (const auto t = line.find("time"); t != line.end() && t->is_number()) {
                const double time = t->get<double>();
                // Only a time a date can show (1970 to 9999): an edited line may hold any number.
                if (!(time >= 0 && time <= kLastShownTime)) continue;
                // The first valid time is taken as it is, since a minimum against the initial 0
                // would stay 0. Times 50, 20 and 70 give first 20 and last 70.
                row->first = row->timed ? std::min(row->first, time) : time;
                row->last = row->timed ? std::max(row->last, time) : time;
                row->timed = true;
            }
        }
    }
}

// Joins the keys and says how many lines had the common record. With keys score and slotx and the
// record on 3 of 5 lines, the text is "score, slotx + common record in 3 of 5". A row exists only
// once a line was counted in it, so the equality below is never 0 with 0.
std::string Keys(const Row& row) {
    std::string out;
    for (const auto& k : row.keys)
        out += (out.empty() ? "" : ", ") + k;
    if (row.withRecord == row.count)
        out += out.empty() ? "common record" : " + common record";
    else if (row.withRecord > 0)
        out +=
            fmt::format("{}common record in {} of {}", out.empty() ? "" : " + ", row.withRecord, row.count);
    return out.empty() ? "-" : out;
}

}  // namespace

int PrintAnalyticsReport(const fs::path& dataDir, std::ostream& out, std::ostream& err) {
    const fs::path folder = dataDir / "analytics";
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        out << "No analytics in " << folder.string() << " yet: play a game first.\n";
        return 0;
    }
    // The path exists but is something else, such as a plain file; this is the case that returns
    // 1.
    if (!fs::is_directory(folder, ec)) {
        err << "blockpuzzle: " << folder.string() << " is not a folder\n";
        return 1;
    }
    Totals totals;
    // A vector of pairs keeps the order of kSinks, where a map by sink name would put attribution
    // first.
    std::vector<std::pair<std::string, std::map<RowKey, Row>>> sinks;
    for (const char* sink : kSinks) {
        sinks.emplace_back(sink, std::map<RowKey, Row>{});
        ReadSink(folder, sink, sinks.back().second, totals);
    }
    out << fmt::format("Analytics in {}: {} lines in {} files", folder.string(), totals.lines, totals.files);
    if (totals.unreadable > 0)
        out << fmt::format(" ({} unreadable lines or files skipped)", totals.unreadable);
    out << "\n";
    // The length of the heading "event", so the column is never narrower than its title.
    std::size_t width = 5;
    for (const auto& [sink, rows] : sinks)
        for (const auto& [key, row] : rows)
            width = std::max(width, key.second.size());
    out << fmt::format("\n{:<{}}  {:>6}  {:<19}  {:<19}  {}\n", "event", width, "count", "first (UTC)",
                       "last (UTC)", "parameter keys");
    for (const auto& [sink, rows] : sinks)
        for (const auto& [key, row] : rows)
            out << fmt::format("{:<{}}  {:>6}  {:<19}  {:<19}  {}\n", key.second, width, row.count,
                               row.timed ? Utc(row.first) : "-", row.timed ? Utc(row.last) : "-", Keys(row));
    // Skipped lines or files do not change the result; they show only in the summary line.
    return 0;
}

}  // namespace Script::BI
