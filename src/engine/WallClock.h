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

    // Seconds on a steady clock since the process started. Every network and platform timer runs on
    // it (heartbeats, timeouts, throttles, reconnection, ad reloads, uploads), in every mode: game
    // time may step by a fixed amount, these never do unless a test injects its own clock here.
    static double Elapsed();

    static void SetNowProvider(std::function<double()> provider);
    // An empty function restores the steady clock.
    static void SetElapsedProvider(std::function<double()> provider);
    static void SetUtcOffsetProvider(std::function<int(double)> provider);
    // Fixed time and offset, for tests.
    static void Fix(double unixSeconds, int utcOffsetSeconds);
    static void Reset();  // back to the system clock, the steady clock and the zone
};

}  // namespace engine
