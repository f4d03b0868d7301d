#pragma once
// Every delayed or repeated action of the game. All timers run from one per-frame update of the
// runner (TimerManager, a scene object kept across scene changes), on game time or real time. A timer
// dies with its owner object, and a cancel-all at a scene change spares the timers registered as not
// cancellable that way (the ad controller's reload timers).
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ProcessState.h"

class TimerManager;

class Timer {
  public:
    using Ptr = std::shared_ptr<Timer>;

    float duration = 0;
    bool isLooped = false;
    bool isCompleted = false;
    bool usesRealTime = false;

    // Starts at the next frame's update. `autoDestroyOwner` (a GameObject or Component) ends the
    // timer when it is destroyed; `canCancelByAll` lets CancelAllRegisteredTimers cancel it.
    static Ptr Register(float duration, std::function<void()> onComplete,
                        std::function<void(float)> onUpdate = nullptr, bool isLooped = false,
                        bool useRealTime = false, engine::Object* autoDestroyOwner = nullptr,
                        bool canCancelByAll = true);
    // A one-shot on game time.
    static Ptr RegisterOnComplete(float duration, std::function<void()> onComplete,
                                  engine::Object* autoDestroyOwner = nullptr, bool canCancelByAll = true);
    // A looping game-time timer that a cancel-all cancels.
    static Ptr RegisterOnCompleteLoop(float duration, std::function<void()> onComplete,
                                      engine::Object* autoDestroyOwner = nullptr);

    static void Cancel(const Ptr& timer) {
        if (timer) timer->Cancel();
    }
    static void Pause(const Ptr& timer) {
        if (timer) timer->Pause();
    }
    static void Resume(const Ptr& timer) {
        if (timer) timer->Resume();
    }
    // Cancels every timer registered as cancellable by a cancel-all. Called by every scene change.
    static void CancelAllRegisteredTimers();

    void Cancel();
    void Pause();
    void Resume();

    bool isCancelled() const { return _timeElapsedBeforeCancel.has_value(); }
    bool isPaused() const { return _timeElapsedBeforePause.has_value(); }
    bool isOwnerDestroyed() const { return _hasAutoDestroyOwner && !_autoDestroyOwner; }
    bool isDone() const { return isCompleted || isCancelled() || isOwnerDestroyed(); }

    float GetTimeElapsed() const;
    float GetTimeRemaining() const { return duration - GetTimeElapsed(); }
    float GetRatioComplete() const { return duration > 0 ? GetTimeElapsed() / duration : 1; }
    float GetRatioRemaining() const { return duration > 0 ? GetTimeRemaining() / duration : 0; }

    // The runner, when one exists.
    static TimerManager* manager();

  private:
    friend class TimerManager;
    Timer(float duration_, std::function<void()> onComplete, std::function<void(float)> onUpdate, bool looped,
          bool realTime, engine::Object* owner, bool canCancelByAll);
    double GetWorldTime() const;
    double GetFireTime() const { return _startTime + duration; }
    void Update();

    std::function<void()> _onComplete;
    std::function<void(float)> _onUpdate;
    double _startTime = 0;  // world time in double: a float loses frames after a few hours
    double _lastUpdateTime = 0;
    bool _canCancelByAll = true;
    std::optional<float> _timeElapsedBeforeCancel;
    std::optional<float> _timeElapsedBeforePause;
    engine::Ref<engine::Object> _autoDestroyOwner;
    bool _hasAutoDestroyOwner = false;

    static inline engine::ProcessWide<engine::Ref<TimerManager>> _manager;
};

// The runner: registers go to `_timersToAdd` and join `_timers` at the next update.
class TimerManager : public engine::Component {
    BP_TYPE(TimerManager)
  public:
    void Register(const Timer::Ptr& timer) { _timersToAdd.push_back(timer); }
    void CancelAllTimers();
    // Timers run after every component's Update of the frame.
    void LateUpdate() override;
    size_t activeCount() const { return _timers.size(); }
    size_t pendingCount() const { return _timersToAdd.size(); }

  private:
    std::vector<Timer::Ptr> _timers;
    std::vector<Timer::Ptr> _timersToAdd;
};

namespace TimerExtensions {
// A timer owned by `owner`, cancellable by a cancel-all.
Timer::Ptr AttachTimer(engine::Object* owner, float duration, std::function<void()> onComplete,
                       std::function<void(float)> onUpdate = nullptr, bool isLooped = false,
                       bool useRealTime = false);
}  // namespace TimerExtensions
