/*
 * Parses, prints and creates ISO 8601 dates, and converts them to day numbers counted from
 * 1970-01-01. Parse walks the text with one shared position that Digits and Char advance only on
 * success. The functions for today both start from LocalNow, which shifts the wall clock by the
 * UTC offset, and use FloorDiv to cut the seconds into days.
 */
#include "util/IsoDateTime.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/WallClock.h"

namespace {

namespace chr = std::chrono;

constexpr int kMaxOffsetMinutes = 18 * 60;  // the widest offset any zone has ever used, with room

// Needs a real calendar date, which ValidDate checks for parsed text. 1970-01-02 gives 1 and
// 1969-12-31 gives -1.
std::int64_t DaysFromCivil(int y, int m, int d) {
    const chr::sys_days days{chr::year{y} / chr::month{static_cast<unsigned>(m)} /
                             chr::day{static_cast<unsigned>(d)}};
    return days.time_since_epoch().count();
}

bool ValidDate(int y, int m, int d) {
    // Only the lower bound of the day is tested here; ok() knows the month lengths and leap years,
    // so it rejects 2023-02-29.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    return chr::year_month_day{chr::year{y}, chr::month{static_cast<unsigned>(m)},
                               chr::day{static_cast<unsigned>(d)}}
        .ok();
}

// Reads exactly `width` digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t width, int& out) {
    if (pos + width > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < width; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    pos += width;
    return true;
}

bool Char(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// Local time now, as whole seconds since 1970 on the local clock, and the offset used.
std::pair<std::int64_t, int> LocalNow() {
    const double now = engine::WallClock::Now();
    int offset = engine::WallClock::UtcOffsetSeconds(now);
    // An implausible offset counts as UTC rather than moving the date by days.
    if (std::abs(offset) > kMaxOffsetMinutes * 60) offset = 0;
    constexpr double kLimit = 2.5e11;  // year ~9900: keeps the date inside the four-digit years
    // A clock that is not finite reads as 1970. The lower bound falls in year 5, so the offset
    // added below cannot push the date under year 1.
    const double clamped = std::isfinite(now) ? std::fmax(-6.2e10, std::fmin(kLimit, now)) : 0.0;
    // Floor matters before 1970: -0.5 becomes -1, where a plain cast would give 0 and land on the
    // wrong day.
    return {static_cast<std::int64_t>(std::floor(clamped)) + offset, offset};
}

// Rounds towards minus infinity, as day numbers need. For -1 / 86400 the division gives 0 with
// remainder -1, the signs differ, and the result is -1, the day before 1970-01-01.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::int64_t IsoDateTime::LocalDayToday() {
    return FloorDiv(LocalNow().first, 86400);
}

IsoDateTime IsoDateTime::LocalMidnightToday() {
    const auto [localSeconds, offset] = LocalNow();
    const chr::year_month_day ymd{chr::sys_days{chr::days{FloorDiv(localSeconds, 86400)}}};
    IsoDateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // Set even when the offset is 0, so the text form then ends in "+00:00".
    t.offsetMinutes = offset / 60;
    return t;
}

std::optional<IsoDateTime> IsoDateTime::Parse(std::string_view s) {
    IsoDateTime t;
    size_t pos = 0;
    if (!Digits(s, pos, 4, t.year) || !Char(s, pos, '-') || !Digits(s, pos, 2, t.month) ||
        !Char(s, pos, '-') || !Digits(s, pos, 2, t.day) || !Char(s, pos, 'T') || !Digits(s, pos, 2, t.hour) ||
        !Char(s, pos, ':') || !Digits(s, pos, 2, t.minute) || !Char(s, pos, ':') ||
        !Digits(s, pos, 2, t.second))
        return std::nullopt;
    // A leap second written as :60 is refused as well.
    if (!ValidDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        const size_t start = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
            ++pos;
        // A dot must be followed by at least one digit; the digits themselves are skipped, not
        // rounded.
        if (pos == start) return std::nullopt;
    }
    // With the text used up, offsetMinutes stays unset, which is distinct from an offset of 0.
    if (pos == s.size()) return t;
    if (s[pos] == 'Z' && pos + 1 == s.size()) {
        t.offsetMinutes = 0;
        return t;
    }
    if (s[pos] != '+' && s[pos] != '-') return std::nullopt;
    const int sign = s[pos] == '-' ? -1 : 1;
    ++pos;
    int hh = 0, mm = 0;
    if (!Digits(s, pos, 2, hh) || !Char(s, pos, ':') || !Digits(s, pos, 2, mm) || pos != s.size())
        return std::nullopt;
    // The limit is inclusive: 18:00 is 1080 minutes and passes, 18:01 is refused.
    if (mm > 59 || hh * 60 + mm > kMaxOffsetMinutes) return std::nullopt;
    // The sign covers hours and minutes together, so "-05:30" becomes -(5 * 60 + 30) = -330.
    t.offsetMinutes = sign * (hh * 60 + mm);
    return t;
}

std::string IsoDateTime::ToString() const {
    std::string out =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, hour, minute, second);
    // This tests whether an offset exists, not whether it is nonzero. A parsed "Z" therefore
    // prints as "+00:00".
    if (offsetMinutes) {
        // Splitting the absolute value keeps the sign out of both parts: -330 gives 330, then 05
        // and 30, printed as "-05:30".
        const int m = std::abs(*offsetMinutes);
        out += fmt::format("{}{:02}:{:02}", *offsetMinutes < 0 ? '-' : '+', m / 60, m % 60);
    }
    return out;
}

std::int64_t IsoDateTime::DayNumber() const {
    // Time and offset are ignored: 2021-06-01T00:00:00+08:00 is day 18779 although that instant is
    // still 31 May in UTC.
    return DaysFromCivil(year, month, day);
}
