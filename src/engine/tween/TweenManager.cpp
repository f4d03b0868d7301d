/*
 * Steps the top-level tweens once per Update and drops the dead ones afterwards. New tweens wait
 * in pending_ and move to active_ at the start of the next Update, so a walk never meets one added
 * during it. Killing only marks a tween; the erase at the end of Update takes it out of active_.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <exception>

#include "engine/Engine.h"

namespace engine {

namespace {
// Once a sequence has taken a tween in, stepping it here as well would drive it twice.
bool Gone(const TweenPtr& t) {
    return !t->IsActive() || t->isNested();
}
}  // namespace

void TweenManager::Add(TweenPtr tween) {
    if (tween && tween->IsActive()) pending_.push_back(std::move(tween));
}

void TweenManager::Update(float dt, float unscaledDt) {
    for (auto& t : pending_)
        if (!Gone(t)) active_.push_back(std::move(t));
    pending_.clear();
    {
        // Callbacks may add (to pending_) and kill (a flag), but nothing leaves active_ until the walk ends.
        updating_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{updating_};
        const size_t count = active_.size();
        for (size_t i = 0; i < count; ++i) {
            Tween& t = *active_[i];
            if (Gone(active_[i])) {
                anyGone_ = true;
                continue;
            }
            try {
                t.Step(t.unscaled() ? unscaledDt : dt);
            } catch (const std::exception& e) {
                Engine* engine = Engine::Current();
                // With an engine, a throwing callback is reported and the other tweens still get
                // their step; without one the exception goes to the caller.
                if (!engine) throw;
                engine->HandleException("tween callback", e);
            }
            if (Gone(active_[i])) anyGone_ = true;
        }
    }
    // Tweens killed from outside an update are found in the next walk.
    if (anyGone_) std::erase_if(active_, Gone);
    anyGone_ = false;
}

template <class Match>
int TweenManager::KillWhere(Match match, bool complete) {
    int killed = 0;
    // Indices, and copies of the pointers: callbacks of the killed may add tweens or clear everything.
    for (auto* list : {&active_, &pending_}) {
        const size_t count = list->size();
        // A callback may call Clear and shrink the list, hence the second size check. Tweens that
        // callbacks add during the first pass are in pending_ before the second takes its count,
        // so they are matched too.
        for (size_t i = 0; i < count && i < list->size(); ++i) {
            TweenPtr t = (*list)[i];
            if (Gone(t) || !match(*t)) continue;
            t->Kill(complete);
            ++killed;
        }
    }
    return killed;
}

int TweenManager::KillAll(bool complete) {
    return KillWhere([](const Tween&) { return true; }, complete);
}

int TweenManager::Kill(const Object* target, bool complete) {
    // Without this, null would match the tweens that have no target.
    if (!target) return 0;
    return KillWhere([target](const Tween& t) { return t.target() == target; }, complete);
}

int TweenManager::Kill(const std::string& id, bool complete) {
    if (id.empty()) return 0;
    return KillWhere([&id](const Tween& t) { return t.id() == id; }, complete);
}

int TweenManager::ActiveCount() const {
    auto live = [](const TweenPtr& t) { return !Gone(t); };
    return static_cast<int>(std::count_if(active_.begin(), active_.end(), live) +
                            std::count_if(pending_.begin(), pending_.end(), live));
}

void TweenManager::Clear() {
    for (auto* list : {&active_, &pending_})
        for (auto& t : *list)
            t->KillSilently();
    pending_.clear();
    // During an Update the walk still indexes active_; the tweens are dead by now and its final
    // erase removes them.
    if (!updating_) active_.clear();
}

}  // namespace engine
