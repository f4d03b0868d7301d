/*
 * Pins down how ISO date-times with an optional offset are parsed, written back and turned into
 * calendar days. Parsing gives an empty result for text it does not accept, so results are checked
 * before use. The calendar tests fix the wall clock to a UTC time and an offset, then compare the
 * local midnight and the day number with the expected ones.
 */
#include "util/IsoDateTime.h"

#include <gtest/gtest.h>

#include "engine/WallClock.h"

namespace {

constexpr int kSecondsPerHour = 3600;

TEST(IsoDateTimeTest, ParsesTheWrittenFormsAndWritesThemBack) {
    struct Case {
        const char* text;
        const char* written;
    };
    // The written form can differ from the one read: Z becomes +00:00 and fractions of a second
    // are dropped. A text without an offset stays without one.
    const Case cases[] = {
        {"2021-06-01T00:00:00+08:00", "2021-06-01T00:00:00+08:00"},
        {"2021-06-01T00:00:00-05:00", "2021-06-01T00:00:00-05:00"},
        {"2021-06-01T00:00:00+05:30", "2021-06-01T00:00:00+05:30"},
        {"0001-01-01T00:00:00", "0001-01-01T00:00:00"},
        {"2020-02-29T23:59:59Z", "2020-02-29T23:59:59+00:00"},
        {"2021-06-01T08:15:30.1234567+02:00", "2021-06-01T08:15:30+02:00"},
    };
    for (const Case& c : cases) {
        auto t = IsoDateTime::Parse(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(t->ToString(), c.written) << c.text;
    }
    EXPECT_EQ(IsoDateTime::Zero().ToString(), "0001-01-01T00:00:00");
    EXPECT_EQ(IsoDateTime::Parse("0001-01-01T00:00:00"), IsoDateTime::Zero());
}

TEST(IsoDateTimeTest, RefusesWhatIsNoDate) {
    for (const char* text : {"", "2021-06-01", "2021-6-01T00:00:00", "2021-02-29T00:00:00",
                             "2021-13-01T00:00:00", "2021-06-01T24:00:00", "2021-06-01T00:60:00",
                             "2021-06-01 00:00:00", "2021-06-01T00:00:00+8:00", "2021-06-01T00:00:00+08",
                             "2021-06-01T00:00:00+19:00", "2021-06-01T00:00:00.", "2021-06-01T00:00:00Zx",
                             "0000-01-01T00:00:00", "abcd-01-01T00:00:00", "2021-06-01T00:00:00+08:00 "})
        EXPECT_FALSE(IsoDateTime::Parse(text)) << text;
}

TEST(IsoDateTimeTest, TodayIsTheLocalCalendarDay) {
    struct Case {
        const char* what;
        double utcSeconds;
        int offsetSeconds;
        const char* midnight;
    };
    // 2021-06-01T00:00:00Z = 1622505600.
    const Case cases[] = {
        {"00:30 local in UTC+8 is still May 31 in UTC", 1622505600.0 - 7.5 * kSecondsPerHour,
         8 * kSecondsPerHour, "2021-06-01T00:00:00+08:00"},
        {"23:30 local in UTC-5 is already June 2 in UTC", 1622505600.0 + 28.5 * kSecondsPerHour,
         -5 * kSecondsPerHour, "2021-06-01T00:00:00-05:00"},
        {"the whole offset counts, minutes too", 1622505600.0 - 5 * kSecondsPerHour - 1200,
         5 * kSecondsPerHour + 1800, "2021-06-01T00:00:00+05:30"},
        {"UTC", 1622505600.0, 0, "2021-06-01T00:00:00+00:00"},
        {"before 1970", -86400.0 * 365 + 10, 0, "1969-01-01T00:00:00+00:00"},
    };
    for (const Case& c : cases) {
        // The day comes from UTC time plus the offset. In the +05:30 case the clock stands at
        // 18:40 UTC on May 31, which is 00:10 local on June 1; counting only the 5 whole hours
        // would give 23:40 on May 31.
        engine::WallClock::Fix(c.utcSeconds, c.offsetSeconds);
        EXPECT_EQ(IsoDateTime::LocalMidnightToday().ToString(), c.midnight) << c.what;
        // Days before 1970 must round down: ten seconds into 1969 is about -364.9999 days, which
        // belongs to day -365, not -364.
        EXPECT_EQ(IsoDateTime::LocalDayToday(), IsoDateTime::Parse(c.midnight)->DayNumber()) << c.what;
    }
    EXPECT_EQ(IsoDateTime::Parse("1970-01-02T00:00:00")->DayNumber(), 1);
    // Day 0 is 1970-01-01, so earlier dates have negative numbers.
    EXPECT_EQ(IsoDateTime::Zero().DayNumber(), -719162);
}

}  // namespace
