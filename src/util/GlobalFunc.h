#pragma once
// Wall-clock and day-number helpers the daily rules rely on, and small text helpers.
#include <string>
#include <string_view>

namespace engine {
class GameObject;
class RectTransform;
class Graphic;
}  // namespace engine

class GlobalFunc {
  public:
    // Seconds since 1970-01-01 00:00:00 UTC, with fraction.
    static double CurrentTimeSec();
    // Whole days since 1970-01-01 in local time, counting only the hour part of the UTC offset
    // (+5:30 counts as +5), so the day changes at local midnight in whole-hour zones.
    static int CurrentLocalDays();
    // The text with everything but ASCII letters, digits and '_' removed.
    static std::string GetNumberAlpha(std::string_view source);

    // Changes the active flag only when it differs, so no activation calls run otherwise.
    static void CheckAndSetActive(engine::GameObject* view, bool show);
    // Replaces x of the local position, keeping y and z.
    static void SetLocalPositionX(engine::RectTransform* transform, float x);
    // Replaces the alpha of the graphic's colour, keeping red, green and blue.
    static void SetOpacity(engine::Graphic* graphic, float opacity);
};
