#pragma once
// A calendar date and time of day as written in ISO 8601 ("2021-06-01T00:00:00+08:00"), with the UTC
// offset it was written in, or none ("0001-01-01T00:00:00"). Kept as written: a date saved in one
// zone is the same calendar day when read in another.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class IsoDateTime {
  public:
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::optional<int> offsetMinutes;  // east of UTC; none = written without an offset

    // 0001-01-01T00:00:00, no offset.
    static IsoDateTime Zero() { return {}; }
    // Midnight of today's local date (wall clock and its UTC offset), with that offset.
    static IsoDateTime LocalMidnightToday();
    // Days since 1970-01-01 of today's local date (the whole UTC offset counts).
    static std::int64_t LocalDayToday();

    // "YYYY-MM-DDTHH:MM:SS", optionally a fraction (dropped), then "Z", "+HH:MM", "-HH:MM" or nothing.
    // None for anything else, or for a date or time that does not exist.
    static std::optional<IsoDateTime> Parse(std::string_view text);
    std::string ToString() const;

    // Days since 1970-01-01 of the calendar date as written (negative before 1970).
    std::int64_t DayNumber() const;

    bool operator==(const IsoDateTime&) const = default;
};
