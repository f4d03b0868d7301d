#pragma once
// A tween: something the tween manager runs over time. This base owns what every tween shares (delay,
// loops, time scale, pause, callbacks, life); Tweener animates one value, Sequence runs tweens and
// callbacks on a timeline.
//
// Inside, each tween has a position on its own timeline (delay, then loop after loop). A step moves the
// position; the derived class renders it as progress t in 0..1 of the current loop (cocos2d-x's step/update
// contract), the Tweener after its ease has remapped t.
//
// Life, as in DOTween: a new tween is active and starts on the next TweenManager::Update. It starts when its
// delay is over: then it reads its start value and runs OnStart. When its last loop ends it runs OnComplete
// and dies (OnKill). Kill() without completing runs OnKill only; so does a destroyed target. Callers hold
// tweens by shared_ptr; once a tween is dead every call on it does nothing. A tween inside a sequence is
// driven by the sequence only: its own controls, time scale and update mode are ignored.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/EnumNames.h"
#include "engine/Object.h"

namespace engine {

enum class LoopType { Restart, Yoyo, Incremental };
BP_ENUM_NAMES(LoopType, {"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo},
              {"Incremental", LoopType::Incremental})

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    using Callback = std::function<void()>;
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // [SECTION] Settings. Delay and loops are fixed once the tween has started or joined a sequence.
    Tween& SetDelay(float seconds);  // waits before starting (once, not per loop)
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1 = forever; 0 counts as 1
    Tween& SetUpdate(bool unscaled);   // true: runs on real time, unaffected by Time.timeScale
    Tween& SetTimeScale(float scale);  // multiplies this tween's own time (0 freezes it)
    Tween& SetId(std::string id);      // for TweenManager::Kill(id)
    Tween& SetTarget(Object* target);  // for kill by target; once the target is destroyed, the tween ends

    // [SECTION] Callbacks (one of each; a later call replaces the earlier one).
    Tween& OnStart(Callback cb);         // once, when it starts (after the delay)
    Tween& OnUpdate(Callback cb);        // after every step that moved it
    Tween& OnStepComplete(Callback cb);  // at the end of every loop
    Tween& OnComplete(Callback cb);      // when the last loop ends, or on Complete()
    Tween& OnKill(Callback cb);          // when it dies, completed or not

    // [SECTION] Control (ignored on a dead tween and on one inside a sequence).
    void Pause();
    void Play();
    void TogglePause();
    void Restart(bool includeDelay = true);       // back to the start values (kept, not re-read), playing
    void Goto(float time, bool andPlay = false);  // to `time` past the delay, skipping a sequence's callbacks
    // To the end, completing; an endless tween ends its current loop. withCallbacks: the callbacks of a
    // sequence's timeline (and of the tweens in it) on the way run too.
    void Complete(bool withCallbacks = false);
    void Kill(bool complete = false);  // completes first when asked, then dies

    // [SECTION] State
    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return !killed_ && !paused_ && !complete_; }
    bool IsComplete() const { return complete_; }
    float Elapsed(bool includeLoops = true) const;   // seconds past the delay
    float Duration(bool includeLoops = true) const;  // delay excluded; infinity when looping forever
    float timeScale() const { return static_cast<float>(timeScale_); }
    bool unscaled() const { return unscaled_; }
    const std::string& id() const { return id_; }
    Object* target() const { return target_.get(); }
    bool isNested() const { return owner_ != nullptr; }

    // [SECTION] Manager internals
    void Step(double dt);  // advances by dt seconds of its clock, before its own time scale
    void KillSilently();   // dies without any callback (scene teardown)

  protected:
    Tween() = default;

    // The object the tween writes to, and its first target. The tween ends (or, in a sequence, is
    // skipped) once that object is destroyed, whatever SetTarget says later.
    void Bind(Object* object);
    // Reads the start values; runs once, when the tween starts.
    virtual void Begin() {}
    // Shows the state at `elapsed` seconds past the delay (at most the full duration), coming from
    // `previous`. `inner`: whether callbacks inside the tween may run.
    virtual void Render(double previous, double elapsed, bool inner) = 0;
    // Lets a sequence kill what it holds.
    virtual void Killed(bool callbacks) { (void)callbacks; }

    struct LoopPoint {
        int64_t loop;  // index of the loop `elapsed` falls in
        double t;      // progress in that loop, 0..1
    };
    LoopPoint Locate(double elapsed) const;
    bool infinite() const { return loops_ < 0 && duration_ > 0; }
    int loops() const { return duration_ > 0 ? loops_ : 1; }
    double FullDuration() const;
    // Whether a callback since `serial` killed, moved or restarted the tween.
    bool Interrupted(uint64_t serial) const { return killed_ || serial != moveSerial_ || TargetLost(); }
    uint64_t moveSerial() const { return moveSerial_; }

    double duration_ = 0;  // one loop
    LoopType loopType_ = LoopType::Restart;

  private:
    friend class Sequence;

    // Moves to `position` (seconds since the tween began, delay included). `own`: this tween's callbacks
    // run; `inner`: callbacks inside it run.
    void MoveTo(double position, bool own, bool inner);
    void Die(bool callbacks);
    void Fire(Callback Tween::*slot, bool own);
    bool TargetLost() const { return (hasTarget_ && !target_) || (hasBound_ && !bound_); }
    bool Controllable() const;
    int64_t CompletedLoops(double elapsed) const;

    int loops_ = 1;
    double delay_ = 0;
    double timeScale_ = 1;
    double position_ = 0;
    double inverseDuration_ = 0;  // set when the tween starts; the duration is fixed by then
    uint64_t moveSerial_ = 0;
    bool started_ = false;
    bool paused_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool unscaled_ = false;
    bool hasTarget_ = false;
    bool hasBound_ = false;
    Ref<Object> target_;
    Ref<Object> bound_;
    std::string id_;
    Sequence* owner_ = nullptr;
    Callback onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;
};

using TweenPtr = std::shared_ptr<Tween>;

}  // namespace engine
