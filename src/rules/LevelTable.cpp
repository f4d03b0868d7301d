#include "rules/LevelTable.h"

#include <algorithm>
#include <limits>

namespace rules {

namespace {
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

int32_t SaturatingAdd(int64_t a, int64_t b) {
    return Saturate(a + b);
}

LevelTable::LevelTable(std::vector<int32_t> points) {
    if (points.empty()) points.assign(kEndLevel, kDefaultLevelPoints);
    _endLevelScore = points.back();
    _cumulative.resize(points.size());
    int64_t sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        sum += points[i];
        _cumulative[i] = Saturate(sum);
    }
    _endScore = _cumulative[static_cast<size_t>(std::min(LevelCount(), kEndLevel) - 1)];
}

int LevelTable::StartScore(int64_t level) const {
    const int64_t n = LevelCount();
    if (level <= 1) return 0;
    if (level <= n + 1) return _cumulative[static_cast<size_t>(level - 2)];
    return Saturate(int64_t{_cumulative.back()} + int64_t{_endLevelScore} * (level - n - 1));
}

int LevelTable::InList(int score) const {
    if (score < _cumulative[0]) return 1;
    int l = 0, r = LevelCount();
    while (r - l >= 2) {
        const int m = (l + r) / 2;
        if (score < _cumulative[static_cast<size_t>(m)]) {
            r = m;
        } else {
            l = m;
        }
    }
    return r + 1;
}

int LevelTable::LevelOf(int totalScore, int playerLevel) const {
    if (playerLevel <= kEndLevel) return InList(totalScore);
    // Past level 1200 levels go on from the end of the list, by its last entry, as the start scores
    // do; a list longer than 1200 levels counts with all its entries first.
    const int listEnd = _cumulative.back();
    if (totalScore < listEnd || _endLevelScore <= 0) return InList(totalScore);
    return Saturate((int64_t{totalScore} - listEnd) / _endLevelScore + LevelCount() + 1);
}

int LevelTable::LevelAfter(int playerLevel, int totalScore) const {
    if (totalScore < StartScore(int64_t{playerLevel} + 1)) return playerLevel;
    // Past the end of a list shorter than 1200 levels a threshold is reached without a higher level
    // to go to: no level-up then, and a level is never taken away.
    return std::max(playerLevel, LevelOf(totalScore, playerLevel));
}

float LevelTable::Progress(int level, int totalScore) const {
    const int b = StartScore(level);
    const int c = StartScore(int64_t{level} + 1);
    if (c <= b) return 0;
    return std::clamp(static_cast<float>(totalScore - b) / static_cast<float>(c - b), 0.0f, 1.0f);
}

int LevelTable::Completed(int level) const {
    return StartScore(int64_t{std::max(level, 1)} + 1);
}

}  // namespace rules
