/*
 * Keeps the running play figures as one JSON text in the preference store. No copy stays in
 * memory: a move or a finished game loads the text, changes the figures and stores them back, so
 * the stored text is the only state between calls. A missing or unreadable text is replaced by
 * fresh figures seeded from the player's record. Moves collect in a per-game counter, which
 * decides whether the end of a game counts and is then cleared.
 */
#include "player/Statistics.h"

#include <algorithm>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "player/PlayerDataModel.h"
#include "util/IsoDateTime.h"
#include "util/NodelEx.h"
#include "util/UnreadableText.h"

namespace {

using Figures = Statistics::Figures;

Figures Begin() {
    Figures f;
    f.since = IsoDateTime::LocalMidnightToday().ToString().substr(0, 10);
    // A record with progress in it was played before statistics were kept.
    const auto& data = PlayerDataModel::Instance().data();
    // Any one sign of progress is enough: level 2 with both scores at 0 still sets the flag.
    f.fromSave = data.highscore > 0 || data.totalscore > 0 || data.currentLevel > 1;
    f.bestScore = data.highscore;
    return f;
}

// Negative stored numbers are read as 0, so totals never start below zero.
std::int64_t Count(const Json& j, const char* name) {
    return std::max<std::int64_t>(0, NodelEx::Getlong(j, name));
}

std::optional<Figures> Parse(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next check.
    const Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    Figures f;
    f.since = NodelEx::GetString(j, "since");
    f.fromSave = NodelEx::GetBool(j, "fromSave");
    f.games = Count(j, "games");
    f.scoreSum = Count(j, "scoreSum");
    f.bestScore = Count(j, "bestScore");
    f.moves = Count(j, "moves");
    f.lines = Count(j, "lines");
    f.bestClear = static_cast<int>(Count(j, "bestClear"));
    f.days = Count(j, "days");
    // Without a stored day, -1 stands for no day played yet, so the next move counts one.
    f.lastDay = j.contains("lastDay") ? NodelEx::Getlong(j, "lastDay") : -1;
    f.gameMoves = Count(j, "gameMoves");
    return f;
}

Figures Load() {
    const std::string text = engine::PlayerPrefs::GetString(Statistics::KEY);
    if (text.empty()) return Begin();
    if (auto f = Parse(text)) return *f;
    // The text must be set aside before the caller's next Store overwrites the key.
    UnreadableText::KeepAside(Statistics::KEY, text);
    engine::Debug::LogError("{} does not parse; statistics start again", Statistics::KEY);
    return Begin();
}

void Store(const Figures& f) {
    Json j = Json::object();
    j["v"] = 1;
    j["since"] = f.since;
    j["fromSave"] = f.fromSave;
    j["games"] = f.games;
    j["scoreSum"] = f.scoreSum;
    j["bestScore"] = f.bestScore;
    j["moves"] = f.moves;
    j["lines"] = f.lines;
    j["bestClear"] = f.bestClear;
    j["days"] = f.days;
    j["lastDay"] = f.lastDay;
    j["gameMoves"] = f.gameMoves;
    engine::PlayerPrefs::SetString(Statistics::KEY, j.dump());
}

}  // namespace

void Statistics::Start() {
    if (engine::PlayerPrefs::HasKey(KEY)) return;
    Store(Begin());
    engine::PlayerPrefs::Save();  // the day counting began stays the same whatever follows
}

Statistics::Figures Statistics::Read() {
    Figures f = Load();
    // The record's best may be newer: the game being played can have beaten it.
    f.bestScore = std::max<std::int64_t>(f.bestScore, PlayerDataModel::Instance().data().highscore);
    return f;
}

void Statistics::Move(int lines) {
    Figures f = Load();
    f.moves += 1;
    f.gameMoves += 1;
    f.lines += std::max(0, lines);
    f.bestClear = std::max(f.bestClear, lines);
    const std::int64_t today = IsoDateTime::LocalDayToday();
    // A day counts once, at its first move: three moves today raise days by 1.
    if (today != f.lastDay) {
        f.days += 1;
        f.lastDay = today;
    }
    Store(f);
}

void Statistics::GameEnded(int score) {
    if (!engine::PlayerPrefs::HasKey(KEY)) return;  // nothing was played since counting began
    Figures f = Load();
    if (f.gameMoves <= 0) return;
    f.games += 1;
    f.scoreSum += std::max(0, score);
    f.bestScore = std::max<std::int64_t>(f.bestScore, score);
    // Clearing this makes a repeated call for the same game return early, so its score is added
    // once.
    f.gameMoves = 0;
    Store(f);
}
