/*
 * Plays keyframe clips on a game object and the objects below it. Play picks a state, rewinds the
 * clock and looks up the object of each track; Advance then moves the clock, lets Apply write the
 * sampled values and invokes the events it has reached. bound_ runs parallel to the clip's tracks
 * and fired_ to its events, so both are rebuilt when a state starts and cleared when the states
 * are replaced. playSerial_ changes at both of those moments, which is how Advance notices that a
 * callback has taken its clip away.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

BP_REGISTER_COMPONENT(Animator, Component) {
    t.Field("defaultState", &Animator::defaultState);
    t.Field("speed", &Animator::speed);
    t.Field("updateMode", &Animator::updateMode);
    t.Property("states", &Animator::states, &Animator::SetStates);
}

// Linear search in which the first match wins; -1 means no such state, the same value current_
// holds when nothing plays.
int Animator::Find(const std::string& state) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == state) return static_cast<int>(i);
    return -1;
}

bool Animator::HasState(const std::string& state) const {
    return Find(state) >= 0;
}

const std::string& Animator::currentState() const {
    // The result is a reference, so the case without a state needs a string that outlives the
    // call.
    static const std::string none;
    return current_ >= 0 ? states_[current_].name : none;
}

void Animator::Play(const std::string& state) {
    int index = Find(state);
    if (index < 0) {
        Debug::LogError("{}: Animator has no state \"{}\"", gameObject() ? gameObject()->Path() : "?", state);
        return;
    }
    // Moves even when the running state is restarted, so an Advance further up the stack stops
    // instead of going on with its old time.
    ++playSerial_;
    current_ = index;
    time_ = 0;
    finished_ = false;
    const AnimationClip& clip = states_[index];
    fired_.assign(clip.events.size(), false);
    bound_.clear();
    for (auto& track : clip.tracks) {
        GameObject* g = track.path.empty() ? gameObject() : gameObject()->Find(track.path);
        if (!g)
            Debug::LogError("{}: Animator state \"{}\": no child \"{}\"", gameObject()->Path(), state,
                            track.path);
        // A missing child still gets an empty entry: Apply pairs bound_[i] with tracks[i], and
        // skipping one would shift the later tracks onto wrong objects.
        bound_.emplace_back(g);
    }
}

Json Animator::states() const {
    Json j = Json::object();
    for (auto& clip : states_)
        j[clip.name] = clip.ToJson();
    return j;
}

void Animator::SetStates(const Json& states) {
    if (!states.is_object()) throw TemplateError("\"states\" must be an object of named states");
    std::vector<AnimationClip> parsed;
    for (auto it = states.begin(); it != states.end(); ++it)
        parsed.push_back(AnimationClip::FromJson(it.key(), it.value()));
    // Replaced only after every clip has parsed, so an exception from FromJson leaves the old
    // states and the running one untouched.
    states_ = std::move(parsed);
    ++playSerial_;
    current_ = -1;
    bound_.clear();
    fired_.clear();
}

void Animator::Apply(const AnimationClip& clip, float time) {
    for (size_t i = 0; i < clip.tracks.size() && i < bound_.size(); ++i) {
        GameObject* g = bound_[i].get();
        if (!g) continue;
        const AnimationTrack& track = clip.tracks[i];
        float v = track.Sample(time);
        RectTransform* rt = g->transform();
        switch (track.property) {
            case AnimatedProperty::PosX: {
                Vector2 p = rt->anchoredPosition();
                rt->SetAnchoredPosition({v, p.y});
                break;
            }
            case AnimatedProperty::PosY: {
                Vector2 p = rt->anchoredPosition();
                rt->SetAnchoredPosition({p.x, v});
                break;
            }
            case AnimatedProperty::Scale:
                rt->SetLocalScale({v, v, rt->localScale().z});
                break;
            case AnimatedProperty::ScaleX: {
                Vector3 s = rt->localScale();
                rt->SetLocalScale({v, s.y, s.z});
                break;
            }
            case AnimatedProperty::ScaleY: {
                Vector3 s = rt->localScale();
                rt->SetLocalScale({s.x, v, s.z});
                break;
            }
            case AnimatedProperty::Rotation:
                rt->SetLocalRotation(v);
                break;
            case AnimatedProperty::Alpha:
                // A CanvasGroup takes precedence over a Graphic on the same object; with neither,
                // the track has no effect.
                if (auto* group = g->GetComponent<CanvasGroup>())
                    group->SetAlpha(v);
                else if (auto* graphic = g->GetComponent<Graphic>())
                    graphic->SetAlpha(v);
                break;
            case AnimatedProperty::Active:
                // The sampled number acts as a switch at 0.5, and SetActive is called only on a
                // change, not every frame.
                if (g->activeSelf() != (v >= 0.5f)) g->SetActive(v >= 0.5f);
                break;
        }
    }
}

void Animator::Advance(float dt) {
    if (current_ < 0 || finished_ || !isActiveAndEnabled()) return;
    Ref<Animator> self(this);
    const uint64_t serial = playSerial_;
    // Anything an activation or an event runs may stop, replace or destroy this animator.
    auto interrupted = [&] { return !self || serial != playSerial_ || !isActiveAndEnabled(); };
    const AnimationClip& clip = states_[current_];
    // For a looping clip of 0.6 s at time 0.5, a step of 0.8 gives 1.3: the loop applies 0.6, then
    // 0.6 again with 0.7 left, then 0.1, running the events of each pass.
    double to = time_ + std::max(0.0f, dt * speed);
    for (;;) {
        const double passEnd = std::min<double>(to, clip.length);
        time_ = passEnd;
        // The pose is written before the events run, so handlers see the objects as they stand at
        // passEnd.
        Apply(clip, static_cast<float>(passEnd));
        if (interrupted()) return;
        for (size_t i = 0; i < clip.events.size() && clip.events[i].time <= passEnd; ++i) {
            if (fired_[i]) continue;
            // Marked before the call, so a handler that throws is not run again in the same pass.
            fired_[i] = true;
            TypeRegistry::Invoke(gameObject(), clip.events[i].call, clip.events[i].arg);
            if (interrupted()) return;
        }
        if (to < clip.length) return;
        // A length of zero ends here even when looping, since subtracting it would never bring the
        // remaining time down.
        if (!clip.loop || clip.length <= 0) {
            finished_ = true;
            return;
        }
        to -= clip.length;
        time_ = 0;
        std::fill(fired_.begin(), fired_.end(), false);
    }
}

void Animator::OnEnable() {
    if (Engine* engine = Engine::Current()) engine->animators().Register(this);
    // Play rewinds, so a default state restarts on each enable; without one, an earlier state
    // resumes where it stood.
    if (!defaultState.empty()) Play(defaultState);
}

void Animator::OnDisable() {
    if (Engine* engine = Engine::Current()) engine->animators().Unregister(this);
}

}  // namespace engine
