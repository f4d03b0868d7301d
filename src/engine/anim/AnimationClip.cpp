/*
 * Samples animation tracks and converts clips to and from JSON. FromJson checks each object's
 * keys, reads the tracks and then the events, and derives the clip's length from them when none is
 * given. Problems with the data are thrown as TemplateError, prefixed with the state and the track
 * or event concerned. The checks establish what Sample relies on: keys in time order.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {

float AnimationTrack::Sample(float time) const {
    if (keys.empty()) return 0;
    // Finds the first key later than the time. With several keys at one time, the last of them is
    // therefore the one in force from that moment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // Before the first key its value holds, and after the last key the last value holds; nothing
    // is extrapolated.
    if (next == keys.begin()) return keys.front().value;
    auto prev = next - 1;
    // Active is an on/off state, so it steps from key to key instead of blending.
    if (next == keys.end() || property == AnimatedProperty::Active) return prev->value;
    float span = next->time - prev->time;
    float f = span > 0 ? (time - prev->time) / span : 1;
    // With keys (0, 10) and (2, 20), time 0.5 gives f = 0.25 and the value 12.5.
    return prev->value + (next->value - prev->value) * f;
}

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw TemplateError(where + ": " + what);
}

// The fallback serves only a missing key. A key that is present with a wrong value fails, and the
// error is thrown again with the place and the key's name added.
template <class T>
T Get(const Json& j, const char* key, const std::string& where, T fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    try {
        T v{};
        fieldcodec::Read(*it, v);
        return v;
    } catch (const TemplateError& e) {
        Fail(where, std::string("\"") + key + "\": " + e.what());
    }
}

// Refusing unknown keys makes a misspelt one an error instead of a silent default. It also
// guarantees an object, which the key lookups after it depend on, so call it first.
void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    if (!j.is_object()) Fail(where, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
            Fail(where, "unknown key \"" + it.key() + "\"");
}

AnimationTrack ReadTrack(const Json& j, const std::string& where) {
    CheckKeys(j, {"path", "property", "keys"}, where);
    AnimationTrack track;
    track.path = Get<std::string>(j, "path", where, "");
    if (!j.contains("property")) Fail(where, "a track needs a \"property\"");
    track.property = Get<AnimatedProperty>(j, "property", where, AnimatedProperty::PosX);
    const Json* keys = j.contains("keys") ? &j["keys"] : nullptr;
    if (!keys || !keys->is_array() || keys->empty())
        Fail(where, "\"keys\" must be a non-empty array of [time, value]");
    for (auto& k : *keys) {
        Vector2 tv;
        try {
            fieldcodec::Read(k, tv);
        } catch (const TemplateError& e) {
            Fail(where, std::string("\"keys\": ") + e.what());
        }
        // Equal times are allowed and make a jump in value. Going backwards is refused because
        // Sample does a binary search.
        if (!track.keys.empty() && tv.x < track.keys.back().time)
            Fail(where, "\"keys\" must be in time order");
        track.keys.push_back({tv.x, tv.y});
    }
    return track;
}

}  // namespace

AnimationClip AnimationClip::FromJson(const std::string& name, const Json& j) {
    const std::string where = "state \"" + name + "\"";
    CheckKeys(j, {"length", "loop", "tracks", "events"}, where);
    AnimationClip clip;
    clip.name = name;
    clip.loop = Get<bool>(j, "loop", where, false);
    float last = 0;  // the default length: the last key or event
    if (auto it = j.find("tracks"); it != j.end()) {
        if (!it->is_array()) Fail(where, "\"tracks\" must be an array");
        for (size_t i = 0; i < it->size(); ++i) {
            clip.tracks.push_back(ReadTrack((*it)[i], where + " tracks[" + std::to_string(i) + "]"));
            // ReadTrack returns at least one key, in time order, so the last key exists and is the
            // track's latest.
            last = std::max(last, clip.tracks.back().keys.back().time);
        }
    }
    if (auto it = j.find("events"); it != j.end()) {
        if (!it->is_array()) Fail(where, "\"events\" must be an array");
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& e = (*it)[i];
            std::string here = where + " events[" + std::to_string(i) + "]";
            CheckKeys(e, {"time", "call", "arg"}, here);
            AnimationEvent ev;
            ev.time = Get<float>(e, "time", here, 0);
            ev.call = Get<std::string>(e, "call", here, "");
            // The form that TypeRegistry::Invoke splits at the dot.
            if (ev.call.find('.') == std::string::npos) Fail(here, "\"call\" must be \"Type.Method\"");
            if (auto a = e.find("arg"); a != e.end()) ev.arg = *a;
            last = std::max(last, ev.time);
            clip.events.push_back(std::move(ev));
        }
        // The file may list events in any order; a stable sort keeps those with equal times in the
        // order written.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    // With keys up to 1.5 and an event at 2, the default is 2. A given length of 1 would then be
    // refused because of the event, but keys beyond the length are accepted.
    clip.length = Get<float>(j, "length", where, last);
    if (clip.length < 0) Fail(where, "\"length\" must not be negative");
    for (auto& ev : clip.events)
        if (ev.time < 0 || ev.time > clip.length)
            Fail(where, "an event at " + std::to_string(ev.time) + " s lies outside the clip");
    return clip;
}

// Writes the form FromJson reads, apart from the name, which the caller must keep and pass back.
// The length is written even where it was derived.
Json AnimationClip::ToJson() const {
    Json j = Json::object();
    j["length"] = length;
    j["loop"] = loop;
    Json ts = Json::array();
    for (auto& t : tracks) {
        Json keys = Json::array();
        for (auto& k : t.keys)
            keys.push_back(Json::array({k.time, k.value}));
        ts.push_back(
            {{"path", t.path}, {"property", fieldcodec::Write(t.property)}, {"keys", std::move(keys)}});
    }
    j["tracks"] = std::move(ts);
    Json es = Json::array();
    for (auto& e : events) {
        Json ej = {{"time", e.time}, {"call", e.call}};
        // A null argument is left out; reading then leaves the event's argument at its default.
        if (!e.arg.is_null()) ej["arg"] = e.arg;
        es.push_back(std::move(ej));
    }
    j["events"] = std::move(es);
    return j;
}

}  // namespace engine
