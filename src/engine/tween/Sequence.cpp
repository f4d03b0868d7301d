/*
 * Plays a sorted list of tweens and callbacks as one timeline. Building calls place items and
 * stretch the duration; Render then turns elapsed time into a pass and a time within it, and walks
 * the items forward, or backward on the odd passes of a yoyo. A move to an earlier time rewinds
 * and replays without running callbacks. Callbacks may kill or move the sequence in the middle of
 * a walk, so each step that can run one is followed by a check that ends the walk.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

bool Sequence::CanChange(const char* what) const {
    // Joining another sequence closes this one too, because the parent has recorded its length by
    // then.
    if (IsActive() && !started_ && position_ == 0 && !owner_) return true;
    Debug::LogError("Sequence.{} refused: the sequence has started, died or joined another", what);
    return false;
}

bool Sequence::CanTake(Tween& tween) const {
    if (&tween == this) {
        Debug::LogError("Sequence refused: a sequence cannot contain itself");
        return false;
    }
    if (!tween.IsActive() || tween.started_ || tween.position_ > 0 || tween.owner_) {
        Debug::LogError("Sequence refused a tween that has started, died or is in another sequence");
        return false;
    }
    return true;
}

void Sequence::Add(Item item) {
    // A new item goes after those with equal times, and Forward relies on the sorting to stop at
    // the first item beyond its time.
    auto pos = std::upper_bound(items_.begin(), items_.end(), item.at,
                                [](double at, const Item& i) { return at < i.at; });
    items_.insert(pos, std::move(item));
}

Sequence& Sequence::Insert(float atTime, Tween& tween) {
    if (!CanChange("Insert") || !CanTake(tween)) return *this;
    TweenPtr held = tween.weak_from_this().lock();
    if (!held) {
        Debug::LogError("Sequence refused a tween not held by a shared_ptr");
        return *this;
    }
    // This must come before FullDuration is read, so that the length recorded is that of one loop.
    if (tween.loops_ < 0) {
        Debug::LogWarning("an endless tween inside a sequence runs one loop");
        tween.loops_ = 1;
    }
    double at = std::max(0.0f, atTime);
    double length = tween.delay_ + tween.FullDuration();
    tween.owner_ = this;
    // Without delays, appending 0.25 s and joining 0.5 s start both at 0 and leave the end at 0.5,
    // where the next Append goes.
    lastStart_ = at;
    duration_ = std::max(duration_, at + length);
    Add({at, length, std::move(held), nullptr});
    return *this;
}

Sequence& Sequence::Append(Tween& tween) {
    return Insert(static_cast<float>(duration_), tween);
}

Sequence& Sequence::Join(Tween& tween) {
    return Insert(static_cast<float>(lastStart_), tween);
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (CanChange("AppendInterval")) duration_ += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (!CanChange("PrependInterval")) return *this;
    double s = std::max(0.0f, seconds);
    // Every start moves by the same amount, so the list stays sorted.
    for (auto& item : items_)
        item.at += s;
    lastStart_ += s;
    duration_ += s;
    return *this;
}

Sequence& Sequence::AppendCallback(Callback cb) {
    return InsertCallback(static_cast<float>(duration_), std::move(cb));
}

Sequence& Sequence::InsertCallback(float atTime, Callback cb) {
    if (!CanChange("InsertCallback")) return *this;
    double at = std::max(0.0f, atTime);
    // lastStart_ is left alone, so a Join after a callback still goes with the last tween.
    duration_ = std::max(duration_, at);
    Add({at, 0, nullptr, std::move(cb)});
    return *this;
}

void Sequence::Begin() {
    pass_ = 0;
    for (auto& item : items_)
        item.fired = false;
}

void Sequence::Render(double previous, double elapsed, bool inner) {
    const uint64_t serial = moveSerial();
    if (elapsed < previous) {
        // Going back (Restart, Goto): rewind everything, then replay to the new time silently.
        Rewind();
        if (Interrupted(serial)) return;
        inner = false;
    }
    if (duration_ <= 0) {
        Forward(0, inner, serial);
        return;
    }
    const LoopPoint to = Locate(elapsed);
    // Passes that a large step jumps over are played to their end first. On a 2-second timeline,
    // going from pass 0 to loop 2 at t 0.5 plays passes 0 and 1 in full, then pass 2 up to 1
    // second.
    for (int64_t pass = pass_; pass <= to.loop; ++pass) {
        if (pass != pass_) {
            StartPass(pass);
            if (Interrupted(serial)) return;
        }
        double time = pass == to.loop ? to.t * duration_ : duration_;
        // On an odd yoyo pass, 0.5 seconds in on a 2-second timeline means timeline time 1.5.
        if (loopType_ == LoopType::Yoyo && pass % 2 == 1)
            Backward(duration_ - time, inner, serial);
        else
            Forward(time, inner, serial);
        if (Interrupted(serial)) return;
    }
}

void Sequence::StartPass(int64_t pass) {
    // A yoyo pass goes on from where the last one ended; other loops return to the start. pass_ is
    // set afterwards because Rewind zeroes it.
    if (loopType_ != LoopType::Yoyo) Rewind();
    pass_ = pass;
    for (auto& item : items_)
        item.fired = false;
}

void Sequence::Rewind() {
    // Latest first, so that the earliest tween's start values are what stays.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->tween && it->tween->started_) it->tween->MoveTo(0, false, false);
    pass_ = 0;
    for (auto& item : items_)
        item.fired = false;
}

void Sequence::Forward(double time, bool inner, uint64_t serial) {
    for (auto& item : items_) {
        if (item.at > time) break;
        if (item.tween) {
            // At the end exactly, so that the tween lands on its end value and completes.
            double local = time >= item.at + item.length ? item.length : time - item.at;
            item.tween->MoveTo(local, inner, inner);
        } else {
            RunCallback(item, inner);
        }
        if (Interrupted(serial)) return;
    }
}

void Sequence::Backward(double time, bool inner, uint64_t serial) {
    // Latest first, undoing the tweens in reverse. At time 1.5 a started tween of length 1 placed
    // at 1 goes to 0.5, and one placed at 2 goes to 0.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->tween) {
            if (it->tween->started_)
                it->tween->MoveTo(std::clamp(time - it->at, 0.0, it->length), inner, inner);
        } else if (it->at >= time) {
            RunCallback(*it, inner);
        }
        if (Interrupted(serial)) return;
    }
}

void Sequence::RunCallback(Item& item, bool inner) {
    if (item.fired) return;
    // Marked even when silent, so a callback skipped by a jump does not run later in the same
    // pass.
    item.fired = true;
    if (!inner || !item.callback) return;
    Callback cb = item.callback;  // a kill from inside clears the stored one
    cb();
}

void Sequence::Killed(bool callbacks) {
    // Items are emptied but not removed, because a kill from a callback arrives while Forward or
    // Backward is still walking the list.
    for (auto& item : items_) {
        if (item.tween) item.tween->Die(callbacks);
        item.callback = nullptr;
    }
}

}  // namespace engine
