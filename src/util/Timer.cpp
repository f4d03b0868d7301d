/*
 * Runs delayed and repeating callbacks from one per-frame pass. Register finds or creates the
 * runner and queues the timer there; LateUpdate moves the queue into the running list, updates the
 * timers and drops those that are done. Cancel and Pause only record an elapsed time, and Resume
 * clears it; the pass reads these records through isDone and isPaused.
 */
#include "util/Timer.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"
#include "engine/WallClock.h"

BP_REGISTER_COMPONENT(TimerManager, engine::Component) {}

// _hasAutoDestroyOwner remembers that an owner was given, because an empty owner reference alone
// cannot tell a destroyed owner from none at all.
Timer::Timer(float duration_, std::function<void()> onComplete, std::function<void(float)> onUpdate,
             bool looped, bool realTime, engine::Object* owner, bool canCancelByAll)
    : duration(duration_),
      isLooped(looped),
      usesRealTime(realTime),
      _onComplete(std::move(onComplete)),
      _onUpdate(std::move(onUpdate)),
      _canCancelByAll(canCancelByAll),
      _autoDestroyOwner(owner),
      _hasAutoDestroyOwner(owner != nullptr) {
    // usesRealTime is already set here, so GetWorldTime reads the clock this timer will run on.
    _startTime = _lastUpdateTime = GetWorldTime();
}

TimerManager* Timer::manager() {
    return _manager.get();
}

Timer::Ptr Timer::Register(float duration, std::function<void()> onComplete,
                           std::function<void(float)> onUpdate, bool isLooped, bool useRealTime,
                           engine::Object* autoDestroyOwner, bool canCancelByAll) {
    if (!_manager) {
        // A runner already in the scene is reused before a new one is created, so that timers
        // share one pass.
        TimerManager* existing = engine::FindObjectOfType<TimerManager>(true);
        if (!existing) {
            engine::GameObject* g = engine::GameObject::Create("TimerManager");
            g->transform()->SetLocalPosition({9999999, 9999999, 9999999});
            g->MarkDontDestroyOnLoad();
            existing = g->AddComponent<TimerManager>();
        }
        _manager = existing;
    }
    Ptr timer(new Timer(duration, std::move(onComplete), std::move(onUpdate), isLooped, useRealTime,
                        autoDestroyOwner, canCancelByAll));
    _manager->Register(timer);
    return timer;
}

Timer::Ptr Timer::RegisterOnComplete(float duration, std::function<void()> onComplete,
                                     engine::Object* autoDestroyOwner, bool canCancelByAll) {
    return Register(duration, std::move(onComplete), nullptr, false, false, autoDestroyOwner, canCancelByAll);
}

Timer::Ptr Timer::RegisterOnCompleteLoop(float duration, std::function<void()> onComplete,
                                         engine::Object* autoDestroyOwner) {
    return Register(duration, std::move(onComplete), nullptr, true, false, autoDestroyOwner, true);
}

void Timer::CancelAllRegisteredTimers() {
    // Does nothing without a runner, and does not create one.
    if (TimerManager* m = _manager.get()) m->CancelAllTimers();
}

void Timer::Cancel() {
    if (isDone()) return;
    // Recording the time is what marks the timer cancelled. GetTimeElapsed may still need the
    // pause record, so that is cleared only afterwards.
    _timeElapsedBeforeCancel = GetTimeElapsed();
    _timeElapsedBeforePause.reset();
}

void Timer::Pause() {
    if (isPaused() || isDone()) return;
    _timeElapsedBeforePause = GetTimeElapsed();
}

void Timer::Resume() {
    if (!isPaused() || isDone()) return;
    _timeElapsedBeforePause.reset();
}

double Timer::GetWorldTime() const {
    // Real-time timers are the network's and the platform's: they follow the wall clock, headless too.
    return usesRealTime ? engine::WallClock::Elapsed() : engine::Time::time();
}

float Timer::GetTimeElapsed() const {
    if (isCompleted) return duration;
    // A cancelled timer keeps the time it had, also once its old fire time has passed.
    if (_timeElapsedBeforeCancel) return *_timeElapsedBeforeCancel;
    if (GetWorldTime() >= GetFireTime()) return duration;
    if (_timeElapsedBeforePause) return *_timeElapsedBeforePause;
    return static_cast<float>(GetWorldTime() - _startTime);
}

void Timer::Update() {
    if (isDone()) return;
    const double now = GetWorldTime();
    if (isPaused()) {
        // While paused, the start moves along with the clock and the fire time with it. A 10 s
        // timer started at 100, paused at 104 and resumed at 107, with updates at those moments,
        // has its start at 103 and fires at 113.
        _startTime += now - _lastUpdateTime;
        _lastUpdateTime = now;
        return;
    }
    // Kept current while running too, so that a later pause shifts the start only by time since
    // the last update.
    _lastUpdateTime = now;
    // On the firing frame this passes the full duration, since GetTimeElapsed stops there.
    if (_onUpdate) _onUpdate(GetTimeElapsed());
    if (now >= GetFireTime()) {
        if (isLooped) {
            // A loop restarts from the current time, not from the missed fire time: a 1 s loop
            // started at 0 and reached at 1.25 is next due at 2.25. Late periods are not made up,
            // and one update fires at most once.
            _startTime = now;
        } else {
            // Set before the callback runs, so that a callback that throws is not called again
            // next frame even though the removal step was skipped.
            isCompleted = true;
        }
        if (_onComplete) _onComplete();
    }
}

void TimerManager::LateUpdate() {
    if (!_timersToAdd.empty()) {
        _timers.insert(_timers.end(), _timersToAdd.begin(), _timersToAdd.end());
        _timersToAdd.clear();
    }
    try {
        // By index: a callback may register timers (they wait in _timersToAdd) or cancel any timer.
        for (size_t i = 0; i < _timers.size(); ++i) {
            // This copy of the pointer keeps the timer alive during its callback, even when a
            // cancel-all drops it from the list.
            Timer::Ptr t = _timers[i];
            t->Update();
        }
    } catch (const std::exception& e) {
        // The rest of this frame's pass, removal included, is skipped; the next frame starts over.
        engine::Debug::LogError("Timer callback failed: {}", e.what());
        return;
    }
    std::erase_if(_timers, [](const Timer::Ptr& t) { return t->isDone(); });
}

// Handles the queue as well as the running list, so a timer registered since the last pass is
// cancelled too. Spared timers keep their order.
void TimerManager::CancelAllTimers() {
    auto cancelOrKeep = [](std::vector<Timer::Ptr>& list) {
        std::vector<Timer::Ptr> kept;
        for (auto& t : list) {
            if (t->_canCancelByAll) {
                // Code elsewhere may still hold the timer, so it is marked cancelled as well as
                // dropped from the list.
                t->Cancel();
            } else {
                kept.push_back(t);
            }
        }
        list.swap(kept);
    };
    cancelOrKeep(_timers);
    cancelOrKeep(_timersToAdd);
}

Timer::Ptr TimerExtensions::AttachTimer(engine::Object* owner, float duration,
                                        std::function<void()> onComplete, std::function<void(float)> onUpdate,
                                        bool isLooped, bool useRealTime) {
    return Timer::Register(duration, std::move(onComplete), std::move(onUpdate), isLooped, useRealTime, owner,
                           true);
}
