/*
 * Saves a text under an unused key built from the clock and, if needed, a counter, and flushes it
 * before logging.
 */
#include "util/UnreadableText.h"

#include <cmath>
#include <cstdint>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "util/GlobalFunc.h"

std::string UnreadableText::KeepAside(const std::string& key, const std::string& text) {
    const double now = GlobalFunc::CurrentTimeSec();
    // A clock value that is not finite gives 0, and the clamp keeps the cast within the integer's
    // range.
    const auto seconds =
        std::isfinite(now) ? static_cast<std::int64_t>(std::fmax(0.0, std::fmin(now, 1e15))) : 0;
    const std::string base = key + "_UNREADABLE_" + std::to_string(seconds);
    std::string aside = base;
    // A second copy in the same second gets "_2", the next "_3", so no earlier copy is
    // overwritten.
    for (int n = 2; engine::PlayerPrefs::HasKey(aside); ++n)
        aside = base + "_" + std::to_string(n);
    engine::PlayerPrefs::SetString(aside, text);
    engine::PlayerPrefs::Save();
    engine::Debug::LogError("unreadable text under {} kept as {}", key, aside);
    return aside;
}
