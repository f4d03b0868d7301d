#pragma once
// Hands an animator's events to callbacks set by code: an animation event calls
// "AnimationEventCall.OnAnimationStringEventCall" or "...OnAnimationIntEventCall" with its argument.
#include <functional>
#include <string>

#include "engine/Component.h"

class AnimationEventCall : public engine::Component {
    BP_TYPE(AnimationEventCall)
  public:
    std::function<void(const std::string&)> OnAnimationStringEvent;
    std::function<void(int)> OnAnimationIntEvent;

    void OnAnimationStringEventCall(const std::string& param);
    void OnAnimationIntEventCall(int param);
};
