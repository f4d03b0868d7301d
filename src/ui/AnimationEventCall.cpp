/*
 * Forwards animation events to the callbacks set on the component, and ignores an event whose
 * callback is empty.
 */
#include "ui/AnimationEventCall.h"

#include "engine/TypeRegistry.h"

BP_REGISTER_COMPONENT(AnimationEventCall, engine::Component) {
    // Animation events use these names, so they must match what the animations call.
    t.Method("OnAnimationStringEventCall", &AnimationEventCall::OnAnimationStringEventCall);
    t.Method("OnAnimationIntEventCall", &AnimationEventCall::OnAnimationIntEventCall);
}

void AnimationEventCall::OnAnimationStringEventCall(const std::string& param) {
    if (OnAnimationStringEvent) OnAnimationStringEvent(param);
}

void AnimationEventCall::OnAnimationIntEventCall(int param) {
    if (OnAnimationIntEvent) OnAnimationIntEvent(param);
}
