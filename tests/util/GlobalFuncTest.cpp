/*
 * Checks the clock and text helpers of GlobalFunc. The time tests first fix the wall clock to a
 * UTC time and an offset, then call the helper, so the results do not depend on the machine's time
 * or zone. The text test feeds strings straight in and compares what is left.
 */
#include "util/GlobalFunc.h"

#include <gtest/gtest.h>

#include "engine/WallClock.h"

namespace {

constexpr int kHour = 3600;
constexpr int kDay = 86400;

TEST(GlobalFunc, CurrentTimeSecReadsTheWallClock) {
    engine::WallClock::Fix(1700000000.25, 0);
    EXPECT_EQ(GlobalFunc::CurrentTimeSec(), 1700000000.25);
}

TEST(GlobalFunc, CurrentLocalDaysUsesTheHourPartOfTheOffset) {
    struct Case {
        const char* what;
        double utcSeconds;
        int offsetSeconds;
        int expected;
    };
    // The expected day is (UTC seconds + whole hours of the offset) / 86400, cut toward zero. At
    // +5:30, local midnight is 66600 UTC; adding 5 hours gives 84600, still day 0. At -3:30, 97200
    // - 10800 = 86400 is day 1. West of UTC, 3600 - 28800 is negative yet counts as day 0, not -1.
    const Case cases[] = {
        {"23:30 on 1970-01-02 at +8", 1 * kDay + 23 * kHour + 1800 - 8 * kHour, 8 * kHour, 1},
        {"00:30 on 1970-01-03 at +8", 2 * kDay + 1800 - 8 * kHour, 8 * kHour, 2},
        {"local midnight at +5:30 still counts +5", 1 * kDay - 5 * kHour - 1800, 5 * kHour + 1800, 0},
        {"-3:30 counts as -3", 1 * kDay + 3 * kHour, -(3 * kHour + 1800), 1},
        {"fraction of a second dropped", 1 * kDay - 0.1, 0, 0},
        {"west of UTC on the first day", 3600, -8 * kHour, 0},
        {"2039, past the 32-bit seconds range", 2200000000.0, 8 * kHour, (2200000000 + 8 * kHour) / kDay},
    };
    for (const auto& c : cases) {
        engine::WallClock::Fix(c.utcSeconds, c.offsetSeconds);
        EXPECT_EQ(GlobalFunc::CurrentLocalDays(), c.expected) << c.what;
    }
}

TEST(GlobalFunc, GetNumberAlphaKeepsAsciiLettersDigitsAndUnderscore) {
    EXPECT_EQ(GlobalFunc::GetNumberAlpha("a-b_c 9!"), "ab_c9");
    EXPECT_EQ(GlobalFunc::GetNumberAlpha("Ad_Unit_019"), "Ad_Unit_019");
    // The accented letter is two UTF-8 bytes, both outside ASCII, and both are dropped along with
    // the '#'.
    EXPECT_EQ(GlobalFunc::GetNumberAlpha("caf\xc3\xa9#1"), "caf1");
    EXPECT_EQ(GlobalFunc::GetNumberAlpha(""), "");
}

}  // namespace
