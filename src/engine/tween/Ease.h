#pragma once
// Easing curves. An ease remaps a tween's progress t (0..1) to the fraction of the change applied:
// every curve maps 0 to 0 and 1 to 1; the back and elastic curves overshoot in between.
#include "engine/EnumNames.h"

namespace engine {

// Numbered as DOTween numbers them, so that stored values written as numbers carry over.
enum class Ease {
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    OutCirc = 21,
    OutElastic = 24,
    InBack = 26,
    OutBack = 27,
    OutBounce = 30,
};

BP_ENUM_NAMES(Ease, {"Linear", Ease::Linear}, {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine},
              {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad},
              {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
              {"InOutCubic", Ease::InOutCubic}, {"OutCirc", Ease::OutCirc}, {"OutElastic", Ease::OutElastic},
              {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack}, {"OutBounce", Ease::OutBounce})

// The back curves' overshoot and the elastic amplitude when none is given (DOTween's default).
inline constexpr float kDefaultOvershoot = 1.70158f;

// overshootOrAmplitude: how far InBack/OutBack overshoot; for OutElastic the amplitude (below 1 counts
// as 1). period: OutElastic's period as a fraction of the duration, 0 meaning 0.3. Others ignore both.
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude = kDefaultOvershoot, float period = 0);

}  // namespace engine
