#pragma once
// Steps frames until `done` holds. Loopback answers take real time, so besides a count of frames
// there is a bound in real time; false when either ran out first. Never sleeps.
#include <chrono>
#include <functional>

namespace testsupport {

inline bool RunUntil(const std::function<bool()>& done, const std::function<void()>& frame,
                     int maxFrames = 20000000, std::chrono::milliseconds maxReal = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + maxReal;
    for (int i = 0; i < maxFrames && !done(); ++i) {
        if (std::chrono::steady_clock::now() > end) break;
        frame();
    }
    return done();
}

}  // namespace testsupport
