#pragma once
// Runs the tweens. The engine owns one and updates it in the tweens phase of every frame; the DO… helpers
// (Tw.h) add to the running engine's manager.
//
// A tween added is active at once and starts on the next Update. Tweens created during an Update (from a
// callback) start on the one after; a tween may kill itself or any other from its callbacks. Only
// top-level tweens are seen here: a tween inside a sequence belongs to the sequence.
#include <string>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class Object;

class TweenManager {
  public:
    // Steps every playing tween: game-time ones by dt (already time-scaled), unscaled ones by unscaledDt.
    void Update(float dt, float unscaledDt);
    void Add(TweenPtr tween);

    int KillAll(bool complete = false);                      // how many it killed
    int Kill(const Object* target, bool complete = false);   // tweens whose target is `target`
    int Kill(const std::string& id, bool complete = false);  // tweens with this id
    int ActiveCount() const;                                 // live top-level tweens, paused ones too
    // Kills everything without completing or calling back, and forgets it (scene change).
    void Clear();

  private:
    template <class Match>
    int KillWhere(Match match, bool complete);

    std::vector<TweenPtr> active_;
    std::vector<TweenPtr> pending_;  // added since the last Update
    bool updating_ = false;
    bool anyGone_ = false;  // some tween in active_ died in this walk
};

}  // namespace engine
