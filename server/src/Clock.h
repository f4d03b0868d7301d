#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

namespace bpserver {

// Wall-clock seconds since 1970 (UTC); tests inject their own.
using Clock = std::function<std::int64_t()>;

inline std::int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

inline std::int64_t UtcDay(std::int64_t seconds) {
    return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
}

}  // namespace bpserver
