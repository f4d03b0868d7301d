#pragma once
// The device clock: UTC seconds and the local UTC offset, both replaceable so tests are exact.
#include <functional>

namespace engine {

class WallClock {
  public:
    // Seconds since 1970-01-01 00:00:00 UTC, with fraction.
    static double Now();
    // Offset of local time from UTC, in seconds, at the given UTC time.
    static int UtcOffsetSeconds(double unixSeconds);

    static void SetNowProvider(std::function<double()> provider);
    static void SetUtcOffsetProvider(std::function<int(double)> provider);
    // Fixed time and offset, for tests.
    static void Fix(double unixSeconds, int utcOffsetSeconds);
    static void Reset();  // back to the system clock and zone
};

}  // namespace engine
