#pragma once
// Steps frames until `done` holds. Loopback answers take real time, so besides a count of frames
// there is a bound in real time; false when either ran out first. Never sleeps.
#include <chrono>
#include <functional>

namespace testsupport {

// Only a run that fails waits this long: a pass returns as soon as it is done. A loaded machine with a
// sanitizer-built server (a login, a whole journal replayed) took more than 10 s.
inline constexpr std::chrono::milliseconds kRealTimeCap = std::chrono::seconds(60);

inline bool RunUntil(const std::function<bool()>& done, const std::function<void()>& frame,
                     int maxFrames = 20000000, std::chrono::milliseconds maxReal = kRealTimeCap) {
    const auto end = std::chrono::steady_clock::now() + maxReal;
    for (int i = 0; i < maxFrames && !done(); ++i) {
        if (std::chrono::steady_clock::now() > end) break;
        frame();
    }
    return done();
}

}  // namespace testsupport
