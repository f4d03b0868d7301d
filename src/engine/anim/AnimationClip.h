#pragma once
// The clip of one animator state: keyframed tracks on the animator's object or its children, and
// animation events that call a component method at a given time. Its JSON form is the value of one
// state in the Animator's "states" field (see Animator.h).
#include <string>
#include <vector>

#include "engine/TypeRegistry.h"

namespace engine {

// What a track animates on its object. Positions are the anchored position; alpha is the object's
// CanvasGroup, else its first Graphic; active switches the object on at values >= 0.5 (no blending).
enum class AnimatedProperty { PosX, PosY, Scale, ScaleX, ScaleY, Rotation, Alpha, Active };
BP_ENUM_NAMES(AnimatedProperty, {"posX", AnimatedProperty::PosX}, {"posY", AnimatedProperty::PosY},
              {"scale", AnimatedProperty::Scale}, {"scaleX", AnimatedProperty::ScaleX},
              {"scaleY", AnimatedProperty::ScaleY}, {"rotation", AnimatedProperty::Rotation},
              {"alpha", AnimatedProperty::Alpha}, {"active", AnimatedProperty::Active})

struct Keyframe {
    float time = 0;
    float value = 0;
    bool operator==(const Keyframe&) const = default;
};

struct AnimationTrack {
    std::string path;  // child path from the animator's object; "" = the object itself
    AnimatedProperty property = AnimatedProperty::PosX;
    std::vector<Keyframe> keys;  // by time, at least one

    // Linear between keys (stepped for Active), held before the first and after the last.
    float Sample(float time) const;
};

struct AnimationEvent {
    float time = 0;
    std::string call;  // "Type.Method", found from the animator's object upwards
    Json arg;          // handed to the method; null when none
};

class AnimationClip {
  public:
    std::string name;
    float length = 0;  // seconds; a clip that does not loop holds its last pose after this
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // by time

    // Throws TemplateError naming the state and the problem.
    static AnimationClip FromJson(const std::string& name, const Json& j);
    Json ToJson() const;
};

}  // namespace engine
