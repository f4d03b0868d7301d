/*
 * Pins the arithmetic that turns a running total into levels, and the cash packets tied to them.
 * LevelTable is built from level sizes, whose running sums are the level starts; CashRules marks
 * packet levels and, given a table, turns them into scores. Both change behaviour for players
 * above level 1200, which is why many calls also take the player's level.
 */
#include "rules/LevelTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "rules/CashRules.h"

namespace {

using rules::LevelTable;

TEST(RulesLevelTableTest, StartScoresAndLevelsOfAShortList) {
    // Sizes, so the listed levels end at 100, 300 and 600, and level 4 starts at 600.
    const LevelTable t({100, 200, 300});
    const int starts[] = {0, 0, 100, 300, 600, 900, 1200};  // levels 0 … 6: the last entry repeats
    for (int level = 0; level < 7; ++level)
        EXPECT_EQ(t.StartScore(level), starts[level]) << level;
    struct Case {
        // With playerLevel up to 1200 the result stops at 4, one past the list. Above that it
        // continues in steps of 300: a total of 1500 gives (1500 - 600) / 300 + 4 = 7.
        int total, playerLevel, level;
    };
    const Case cases[] = {
        {0, 1, 1},
        {99, 1, 1},
        {100, 1, 2},
        {299, 2, 2},
        {599, 1, 3},
        {600, 1, 4},
        {100000, 3, 4},
        // Past level 1200 the levels go on by the last entry.
        {600, 1201, 4},
        {899, 1201, 4},
        {900, 1201, 5},
        {1500, 1201, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.LevelOf(c.total, c.playerLevel), c.level) << c.total << " at " << c.playerLevel;
}

TEST(RulesLevelTableTest, ALevelIsReachedAtItsStartAndNeverTakenAway) {
    const LevelTable t({100, 200, 300});
    struct Case {
        int playerLevel, total, after;
    };
    const Case cases[] = {
        {1, 99, 1},           {1, 100, 2}, {1, 650, 4},  // two thresholds at once
        {2, 50, 2},                                      // below its band: no level taken away
        {4, 5000, 4},                                    // a short list ends at the level after it
        {6, 1500, 6},                                    // nor a level beyond it taken away
        {1201, 1500, 1201},                              // above 1200 by the list's last entry ...
        {1201, 400000, 1335},                            // ... (400000 - 600) / 300 + 3 + 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.LevelAfter(c.playerLevel, c.total), c.after) << c.playerLevel << " + " << c.total;
}

TEST(RulesLevelTableTest, TheDefaultListAndProgress) {
    // With no entries the table acts as 1200 levels of 40000 points each.
    const LevelTable empty(std::vector<int32_t>{});
    EXPECT_EQ(empty.LevelCount(), 1200);
    EXPECT_EQ(empty.StartScore(2), 40000);
    EXPECT_EQ(empty.EndScore(), 1200 * 40000);

    std::vector<int32_t> long_(1300, 10);
    // EndScore counts only the first 1200 entries, 1200 * 10, while StartScore uses all 1300 and
    // then repeats the last one.
    const LevelTable t(long_);
    EXPECT_EQ(t.EndScore(), 12000) << "level 1201 starts there";
    EXPECT_EQ(t.StartScore(1301), 13000);
    EXPECT_EQ(t.StartScore(1302), 13010);

    // Level 2 runs from 100 to 300, so a total of 200 is halfway. Completed gives the score at the
    // level's end.
    const LevelTable p({100, 200});
    EXPECT_FLOAT_EQ(p.Progress(1, 0), 0);
    EXPECT_FLOAT_EQ(p.Progress(1, 25), 0.25f);
    EXPECT_FLOAT_EQ(p.Progress(2, 200), 0.5f);
    EXPECT_FLOAT_EQ(p.Progress(2, 5000), 1) << "clamped";
    EXPECT_EQ(p.Completed(1), 100);
    EXPECT_EQ(p.Completed(2), 300);

    // The start of level 3 would be the maximum plus 5, a signed overflow without saturation.
    const LevelTable huge({std::numeric_limits<int32_t>::max(), 5});
    EXPECT_EQ(huge.StartScore(3), std::numeric_limits<int32_t>::max()) << "sums saturate";
    EXPECT_EQ(rules::SaturatingAdd(std::numeric_limits<int32_t>::max(), 1),
              std::numeric_limits<int32_t>::max());
}

// The flags are indexed by level, hence count + 1 entries. Each listed level must lie in 0 to
// count, as the write is not checked.
rules::CashRules Packets(std::vector<int> levels, int count) {
    rules::CashRules c;
    c.on = true;
    c.levelCount = count;
    c.levelFlags.assign(static_cast<size_t>(count) + 1, 0);
    for (int l : levels)
        c.levelFlags[static_cast<size_t>(l)] = 1;
    return c;
}

TEST(RulesCashTest, PacketLevelsInTheTableAndBeyondIt) {
    rules::CashRules c = Packets({5, 12}, 30);
    // FindNext includes the level it is given and FindPrev does not; they answer 9999 and -1 when
    // there is none.
    EXPECT_EQ(c.FindNext(6), 12);
    EXPECT_EQ(c.FindNext(5), 5);
    EXPECT_EQ(c.FindNext(13), 9999);
    EXPECT_EQ(c.FindPrev(12), 5);
    EXPECT_EQ(c.FindPrev(5), -1);
    EXPECT_EQ(c.FindPrev(100), 12);
    EXPECT_TRUE(c.CarriesPacket(5, 5));
    EXPECT_FALSE(c.CarriesPacket(6, 5));
    EXPECT_FALSE(c.CarriesPacket(31, 5));
    // For a player above 1200 the spacing decides instead of the flags: 1220 is a multiple of 20,
    // 1210 is not.
    c.masterSpace = 20;
    struct Case {
        int level;
        bool carries;
    };
    for (const Case& k :
         {Case{1200, true}, Case{1220, true}, Case{1240, true}, Case{1210, false}, Case{1180, true}})
        EXPECT_EQ(c.CarriesPacket(k.level, 1201), k.carries) << k.level;
    // No spacing means no packets; taking a remainder by 0 would be undefined.
    c.masterSpace = 0;
    EXPECT_FALSE(c.CarriesPacket(1220, 1201));
    c.on = false;
    EXPECT_FALSE(c.CarriesPacket(5, 5)) << "switched off or the campaign over";
}

TEST(RulesCashTest, LocalAmountsStopBeforeTheCap) {
    rules::CashRules c;
    c.localMode = true;
    c.levelMax = 500;
    c.moneyMaxCents = 1000;
    c.localAmounts = {601, 400, -5, 50};
    struct Case {
        int opened;
        int64_t balance, amount;
    };
    // The first number is the index into the list. With 949 in hand, 50 more makes 999 and is
    // paid; with 950 it makes 1000 and is not.
    const Case cases[] = {
        {0, 0, 601},   {1, 601, 0},  // 1001 would reach the cap
        {1, 500, 400}, {2, 0, 0},    // a negative amount pays nothing
        {3, 949, 50},  {3, 950, 0},  // reaching the cap exactly is not allowed
        {4, 0, 0},     {-1, 0, 0},   // past the list
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.LocalAmount(k.opened, k.balance), k.amount) << k.opened << " on " << k.balance;
    EXPECT_TRUE(c.IsLocal(500));
    EXPECT_FALSE(c.IsLocal(501));
}

TEST(RulesCashTest, PacketScoresOnTheLevelScale) {
    const LevelTable t({100, 200, 300});
    const rules::CashRules c = Packets({2, 3}, 10);
    EXPECT_EQ(c.NextPacketScore(t, 1), 300) << "level 2 completes at 300";
    EXPECT_EQ(c.NextPacketScore(t, 3), 600);
    EXPECT_EQ(c.PrevPacketScore(t, 3), 300);
    // No packet lies before level 2, so the scale starts at 0.
    EXPECT_EQ(c.PrevPacketScore(t, 2), 0);
    EXPECT_EQ(c.NextPacketScore(t, 4), t.EndScore() + t.EndLevelScore()) << "none left in the table";
    // Above 1200 the scale covers just the current level, here from 359700 to 360000.
    EXPECT_EQ(c.NextPacketScore(t, 1201), t.Completed(1201));
    EXPECT_EQ(c.PrevPacketScore(t, 1201), t.StartScore(1201));
}

}  // namespace
