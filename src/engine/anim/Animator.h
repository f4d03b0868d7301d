#pragma once
// Plays named states, each a keyframe clip (AnimationClip.h), on its object and the objects below it. The
// engine's AnimatorSystem advances it in the tweens-and-animators phase while it is active and enabled;
// an inactive animator stands still. Template form:
//
//   { "type": "Animator", "defaultState": "", "speed": 1, "updateMode": "Normal",
//     "states": {
//       "Loading_animation_character_open": {
//         "length": 0.6, "loop": false,
//         "tracks": [ { "path": "left",  "property": "posX",  "keys": [[0, 0], [0.6, -720]] },
//                     { "path": "",      "property": "alpha", "keys": [[0, 1], [0.6, 0]] },
//                     { "path": "title", "property": "active", "keys": [[0, 1], [0.3, 0]] } ],
//         "events": [ { "time": 0.6, "call": "GameLoadingAni.LoadingExit" },
//                     { "time": 0.1, "call": "Sound.Play", "arg": 2 } ] } } }
//
// "length" defaults to the last key or event; "loop" to false; events must lie within the clip. Each
// event runs TypeRegistry::Invoke(animator's object, call, arg) — a component of that type on the
// animator's object or above it — exactly once per pass that crosses its time, an event at the very end
// included, however large the frame step.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/anim/AnimationClip.h"

namespace engine {

class Animator : public Component {
    BP_TYPE(Animator)
  public:
    enum class UpdateMode { Normal, UnscaledTime };

    std::string defaultState;  // played each time the animator becomes active and enabled; "" = none
    float speed = 1;           // multiplies time; 0 or less holds the pose
    UpdateMode updateMode = UpdateMode::Normal;  // UnscaledTime: real time, unaffected by Time.timeScale

    // Restarts `state` from time 0. An unknown name is logged as an error; the current state goes on.
    void Play(const std::string& state);
    bool HasState(const std::string& state) const;
    const std::string& currentState() const;                        // "" when none plays
    float stateTime() const { return static_cast<float>(time_); }   // seconds into the current state
    bool IsPlaying() const { return current_ >= 0 && !finished_; }  // looping states never finish

    Json states() const;                 // the template form
    void SetStates(const Json& states);  // throws TemplateError; stops the current state

    // Advances the current state by dt seconds of its clock (AnimatorSystem).
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

  private:
    int Find(const std::string& state) const;
    void Apply(const AnimationClip& clip, float time);

    std::vector<AnimationClip> states_;
    int current_ = -1;
    double time_ = 0;
    bool finished_ = false;
    std::vector<bool> fired_;             // the current pass's events
    std::vector<Ref<GameObject>> bound_;  // each track's object, found when the state starts
    uint64_t playSerial_ = 0;             // tells an event that played or replaced a state
};

BP_ENUM_NAMES(Animator::UpdateMode, {"Normal", Animator::UpdateMode::Normal},
              {"UnscaledTime", Animator::UpdateMode::UnscaledTime})

}  // namespace engine
