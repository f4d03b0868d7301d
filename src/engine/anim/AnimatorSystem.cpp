/*
 * Keeps the list of running animators and steps each one with the clock it asks for. Advance can
 * run code that registers or unregisters animators in the middle of the walk, so Update goes by
 * index, Unregister only empties slots meanwhile, and the holes are removed at the end.
 */
#include "engine/anim/AnimatorSystem.h"

#include <algorithm>
#include <exception>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"

namespace engine {

namespace {
auto Is(const Animator* animator) {
    return [animator](const Ref<Animator>& a) { return a.get() == animator; };
}
}  // namespace

void AnimatorSystem::Register(Animator* animator) {
    if (animator && std::none_of(animators_.begin(), animators_.end(), Is(animator)))
        animators_.emplace_back(animator);
}

void AnimatorSystem::Unregister(Animator* animator) {
    auto it = std::find_if(animators_.begin(), animators_.end(), Is(animator));
    if (it == animators_.end()) return;
    // During an update the slot is emptied and compacted afterwards, so that the walk stays valid.
    if (updating_)
        it->reset();
    else
        animators_.erase(it);
}

int AnimatorSystem::count() const {
    return static_cast<int>(std::count_if(animators_.begin(), animators_.end(),
                                          [](const Ref<Animator>& a) { return a.get() != nullptr; }));
}

void AnimatorSystem::Update(float dt, float unscaledDt) {
    {
        updating_ = true;
        // Clears the flag on every way out, including the rethrow below; left set, it would make
        // later Unregister calls leave empty slots behind.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{updating_};
        // Taken once, so animators appended during the walk wait for the next update.
        const size_t count = animators_.size();
        for (size_t i = 0; i < count; ++i) {
            Animator* a = animators_[i].get();
            if (!a) continue;
            // Caught per animator, so one failing event does not keep the others from moving this
            // frame.
            try {
                a->Advance(a->updateMode == Animator::UpdateMode::UnscaledTime ? unscaledDt : dt);
            } catch (const std::exception& e) {
                Engine* engine = Engine::Current();
                if (!engine) throw;
                engine->HandleException("animation event", e);
            }
        }
    }
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

}  // namespace engine
