/*
 * Moves a tween along its own timeline and decides which callbacks each move runs. Step, Goto and
 * Complete change the position through MoveTo, which starts the tween once the delay is over, has
 * the derived class render the new state, then fires the callbacks in a fixed order: start,
 * update, loop ends, completion. A callback may kill, move or restart its own tween, so MoveTo
 * checks Interrupted after each one and gives up when a newer move has taken over. Die ends the
 * tween for good.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace engine {

Tween& Tween::SetDelay(float seconds) {
    // Positions are measured from the delay and the loop count, so changing either on a running
    // tween would shift its progress.
    if (started_ || owner_) {
        Debug::LogWarning("SetDelay ignored: the tween has started or is in a sequence");
        return *this;
    }
    delay_ = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (started_ || owner_) {
        Debug::LogWarning("SetLoops ignored: the tween has started or is in a sequence");
        return *this;
    }
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    loopType_ = type;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    unscaled_ = unscaled;
    return *this;
}

Tween& Tween::SetTimeScale(float scale) {
    timeScale_ = std::max(0.0f, scale);
    return *this;
}

Tween& Tween::SetId(std::string id) {
    id_ = std::move(id);
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    target_ = target;
    // Kept apart from the weak reference, which reads null both when no target was set and after
    // the target was destroyed; only the second may end the tween.
    hasTarget_ = target != nullptr;
    return *this;
}

void Tween::Bind(Object* object) {
    bound_ = object;
    hasBound_ = object != nullptr;
    SetTarget(object);
}

Tween& Tween::OnStart(Callback cb) {
    onStart_ = std::move(cb);
    return *this;
}
Tween& Tween::OnUpdate(Callback cb) {
    onUpdate_ = std::move(cb);
    return *this;
}
Tween& Tween::OnStepComplete(Callback cb) {
    onStepComplete_ = std::move(cb);
    return *this;
}
Tween& Tween::OnComplete(Callback cb) {
    onComplete_ = std::move(cb);
    return *this;
}
Tween& Tween::OnKill(Callback cb) {
    onKill_ = std::move(cb);
    return *this;
}

bool Tween::Controllable() const {
    if (owner_ && !killed_) Debug::LogWarning("a tween inside a sequence is controlled by the sequence only");
    return !killed_ && !owner_;
}

void Tween::Pause() {
    if (Controllable()) paused_ = true;
}

void Tween::Play() {
    if (Controllable()) paused_ = false;
}

void Tween::TogglePause() {
    if (Controllable()) paused_ = !paused_;
}

void Tween::Restart(bool includeDelay) {
    if (!Controllable()) return;
    auto keep = weak_from_this().lock();
    if (started_) MoveTo(0, false, false);
    if (killed_) return;
    position_ = includeDelay ? 0 : delay_;
    paused_ = false;
}

void Tween::Goto(float time, bool andPlay) {
    if (!Controllable()) return;
    // A callback run by the move may drop the last handle, so this one keeps the tween alive until
    // the method returns.
    auto keep = weak_from_this().lock();
    MoveTo(delay_ + std::max(0.0f, time), true, false);
    if (!killed_) paused_ = !andPlay;
}

void Tween::Complete(bool withCallbacks) {
    if (!Controllable()) return;
    auto keep = weak_from_this().lock();
    // An endless tween completes at the end of the loop it is in.
    if (infinite())
        loops_ = static_cast<int>(
            std::min<int64_t>(CompletedLoops(std::max(0.0, position_ - delay_)) + 1, INT32_MAX));
    // With loops of 2 s and 5 s elapsed, an endless tween has completed 2, loops_ becomes 3 and
    // the move goes to 6 s past the delay.
    MoveTo(delay_ + FullDuration(), true, withCallbacks);
}

void Tween::Kill(bool complete) {
    if (!Controllable()) return;
    auto keep = weak_from_this().lock();
    if (complete) Complete();
    Die(true);
}

float Tween::Elapsed(bool includeLoops) const {
    double e = std::max(0.0, position_ - delay_);
    if (includeLoops || duration_ <= 0) return static_cast<float>(e);
    return static_cast<float>(Locate(e).t * duration_);
}

float Tween::Duration(bool includeLoops) const {
    return static_cast<float>(includeLoops ? FullDuration() : duration_);
}

double Tween::FullDuration() const {
    return infinite() ? std::numeric_limits<double>::infinity() : duration_ * loops();
}

// Both below multiply by the inverse (this runs for every tween every frame) and truncate, as elapsed
// is never negative; they agree with each other on where a loop ends.
Tween::LoopPoint Tween::Locate(double elapsed) const {
    if (duration_ <= 0) return {0, 1};
    // The exact end belongs to the last loop at t = 1, not to a next loop at t = 0. Three loops of
    // 0.5 s give loop 2, t = 0.5 at 1.25 s and loop 2, t = 1 at 1.5 s.
    if (!infinite() && elapsed >= FullDuration()) return {loops() - 1, 1};
    double x = elapsed * inverseDuration_;
    auto n = static_cast<int64_t>(x);
    return {n, std::min(1.0, x - static_cast<double>(n))};
}

int64_t Tween::CompletedLoops(double elapsed) const {
    if (duration_ <= 0) return 0;
    if (!infinite() && elapsed >= FullDuration()) return loops();
    return static_cast<int64_t>(elapsed * inverseDuration_);
}

void Tween::Step(double dt) {
    if (killed_ || paused_) return;
    if (TargetLost()) {
        Die(true);
        return;
    }
    MoveTo(position_ + dt * timeScale_, true, true);
}

void Tween::MoveTo(double position, bool own, bool inner) {
    if (killed_) return;
    if (TargetLost()) {
        // Inside a sequence the timing goes on without it; alone it ends.
        if (owner_)
            position_ = position;
        else
            Die(true);
        return;
    }
    const double full = FullDuration();
    const double end = delay_ + full;
    position = std::clamp(position, 0.0, end);
    const double from = position_;
    // An unstarted tween goes on even when the position is unchanged, as one without a delay has
    // to start at 0.
    if (started_ && position == from) return;
    const uint64_t serial = ++moveSerial_;
    position_ = position;
    if (!started_) {
        if (position < delay_) return;
        started_ = true;
        inverseDuration_ = duration_ > 0 ? 1 / duration_ : 0;
        Begin();
        Fire(&Tween::onStart_, own);
        if (Interrupted(serial)) return;
    }
    const bool reachedEnd = position >= end;
    const double e0 = std::max(0.0, from - delay_);
    // At the end the full duration is used as it is, since position - delay_ could round to just
    // below it and miss the last loop.
    const double e1 = reachedEnd ? full : std::max(0.0, position - delay_);
    if (!reachedEnd) complete_ = false;
    Render(e0, e1, inner);
    if (Interrupted(serial)) return;
    Fire(&Tween::onUpdate_, own);
    if (Interrupted(serial) || e1 < e0) return;
    // One long step can end several loops: with loops of 0.5 s, going from 0.4 s to 1.1 s gives 2
    // - 0, so OnStepComplete runs twice.
    int64_t crossed = CompletedLoops(e1) - CompletedLoops(e0);
    // CompletedLoops gives 0 for a zero duration, but its single pass still reports one loop end.
    if (duration_ <= 0 && reachedEnd && !complete_) crossed = 1;
    for (int64_t i = 0; i < crossed; ++i) {
        Fire(&Tween::onStepComplete_, own);
        if (Interrupted(serial)) return;
    }
    if (reachedEnd && !complete_) {
        complete_ = true;
        Fire(&Tween::onComplete_, own);
        // A tween on its own ends with its completion; a sequence may rewind the ones it holds.
        if (!owner_ && !Interrupted(serial)) Die(true);
    }
}

void Tween::Fire(Callback Tween::*slot, bool own) {
    if (!own || !(this->*slot)) return;
    // Called from a local copy: the callback may replace itself, or kill the tween, which clears it.
    Callback cb;
    cb.swap(this->*slot);
    struct Restore {
        Tween* self;
        Callback Tween::*slot;
        Callback& cb;
        ~Restore() {
            // Runs also when the callback throws. While the callback is out its slot is empty, so
            // a nested move cannot fire it again.
            if (!self->killed_ && !(self->*slot)) (self->*slot).swap(cb);
        }
    } restore{this, slot, cb};
    cb();
}

void Tween::Die(bool callbacks) {
    if (killed_) return;
    // Set first, so that a Kill called from Killed or onKill returns at once.
    killed_ = true;
    Killed(callbacks);
    Callback onKill;
    onKill.swap(onKill_);
    // Drop what the callbacks hold, so that a tween never keeps objects (or itself) alive.
    onStart_ = onUpdate_ = onStepComplete_ = onComplete_ = nullptr;
    if (callbacks && onKill) onKill();
}

void Tween::KillSilently() {
    Die(false);
}

}  // namespace engine
