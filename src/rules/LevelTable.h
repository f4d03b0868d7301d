#pragma once
// Levels from the cumulative score: entry i of the list is the points level i + 1 takes. Up to level
// 1200 a score counts at most as the level after the list's end; past 1200 levels go on by the last
// entry. Start scores beyond the list go on by the last entry too. All results saturate at int.
#include <cstdint>
#include <vector>

namespace rules {

class LevelTable {
  public:
    static constexpr int kEndLevel = 1200;             // the last level the list covers
    static constexpr int kDefaultLevelPoints = 40000;  // every level, for an empty list

    LevelTable() : LevelTable(std::vector<int32_t>{}) {}
    // Entries are taken as they are and should be positive (the models clean the list); an empty
    // list means 1200 levels of 40000 points.
    explicit LevelTable(std::vector<int32_t> pointsPerLevel);

    int LevelCount() const { return static_cast<int>(_cumulative.size()); }
    int EndLevelScore() const { return _endLevelScore; }  // points per level beyond the list
    int EndScore() const { return _endScore; }            // where level min(count, 1200) + 1 starts
    const std::vector<int32_t>& Cumulative() const { return _cumulative; }  // [i] = start of level i + 2

    int StartScore(int64_t level) const;  // total score at which the level starts
    // The level of a total: the branch depends on the player's level before it (above 1200 or not).
    int LevelOf(int totalScore, int playerLevel) const;
    // The level after adding to a total: only a level above the player's, once the next level's
    // start is reached, and never lower.
    int LevelAfter(int playerLevel, int totalScore) const;
    // Progress through the level, 0 … 1, as the gift bar shows it.
    float Progress(int level, int totalScore) const;
    // Total score at which the level completes (the next one starts).
    int Completed(int level) const;

    bool operator==(const LevelTable&) const = default;

  private:
    int InList(int score) const;
    std::vector<int32_t> _cumulative;
    int32_t _endLevelScore = kDefaultLevelPoints;
    int32_t _endScore = 0;
};

// Whole-number addition that stops at the ends of int, as every score sum does.
int32_t SaturatingAdd(int64_t a, int64_t b);

}  // namespace rules
