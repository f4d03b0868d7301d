#include "util/GlobalFunc.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/WallClock.h"
#include "engine/ui/Graphic.h"

double GlobalFunc::CurrentTimeSec() {
    return engine::WallClock::Now();
}

int GlobalFunc::CurrentLocalDays() {
    const double now = CurrentTimeSec();
    // Computed in 64 bits: the 32-bit sum of seconds and offset overflows in January 2038. The
    // result is the same as the 32-bit one before that.
    std::int64_t seconds = 0;
    if (std::isfinite(now)) {
        constexpr double kLimit = 1.8e14;  // ~5.7 million years: any clock, and the day number fits an int
        seconds = static_cast<std::int64_t>(std::fmax(-kLimit, std::fmin(kLimit, now)));
    }
    const std::int64_t hours = engine::WallClock::UtcOffsetSeconds(now) / 3600;
    return static_cast<int>((seconds + hours * 3600) / 86400);
}

std::string GlobalFunc::GetNumberAlpha(std::string_view source) {
    std::string out;
    out.reserve(source.size());
    for (char c : source) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') out += c;
    }
    return out;
}

void GlobalFunc::CheckAndSetActive(engine::GameObject* view, bool show) {
    if (view && view->activeSelf() != show) view->SetActive(show);
}

void GlobalFunc::SetLocalPositionX(engine::RectTransform* transform, float x) {
    if (!transform) return;
    engine::Vector3 p = transform->localPosition();
    transform->SetLocalPosition({x, p.y, p.z});
}

void GlobalFunc::SetOpacity(engine::Graphic* graphic, float opacity) {
    if (graphic) graphic->SetAlpha(opacity);
}
