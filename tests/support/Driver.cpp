/*
 * Turns scripted pointer actions into engine input and runs the frames that handle them. Clicks
 * and drags are built from down, move, up and step, with a frame after each action so that every
 * phase is seen separately. Lookups throw instead of returning null.
 */
#include "support/Driver.h"

#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/ui/EventSystem.h"

namespace testsupport {

void Driver::down(int id, float x, float y) {
    engine_.input().PointerDown(id, {x, y});
}
void Driver::move(int id, float x, float y) {
    engine_.input().PointerMove(id, {x, y});
}
void Driver::up(int id, float x, float y) {
    engine_.input().PointerUp(id, {x, y});
}

void Driver::step(int frames) {
    for (int i = 0; i < frames; ++i)
        engine_.Frame(step_);
}

void Driver::stepSeconds(double seconds) {
    // The small tolerance keeps rounding in the summed frame times from costing an extra frame.
    double end = engine_.clock().time + seconds - 1e-9;
    int guard = 0;
    while (engine_.clock().time < end && guard++ < 10'000'000) {
        step();
        // With time stopped the end would not come, so this returns early after one frame.
        if (engine_.clock().timeScale <= 0) break;
    }
}

engine::GameObject* Driver::find(const std::string& path) const {
    engine::GameObject* g = engine_.scenes().Find(path);
    if (!g) throw std::runtime_error("no object at \"" + path + "\"");
    return g;
}

engine::Vector2 Driver::centerOf(const engine::GameObject* g) {
    const engine::RectTransform* rt = g->transform();
    return rt->TransformPoint(rt->rect().center());
}

engine::GameObject* Driver::topmostAt(engine::Vector2 p) const {
    auto hits = engine_.eventSystem().RaycastAll(p);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

void Driver::click(engine::GameObject* g, int id) {
    engine::Vector2 c = centerOf(g);
    engine::GameObject* top = topmostAt(c);
    // A hit on a descendant, such as a button's label, counts as hitting the object.
    if (!top || !top->IsChildOf(g)) {
        throw std::runtime_error(
            "cannot click \"" + g->Path() +
            "\": " + (top ? "covered by \"" + top->Path() + "\"" : std::string("nothing hit there")));
    }
    down(id, c);
    step();
    up(id, c);
    step();
}

void Driver::drag(int id, engine::Vector2 from, engine::Vector2 to, int steps) {
    down(id, from);
    step();
    for (int i = 1; i <= steps; ++i) {
        // With 10 steps the fractions run from 0.1 to 1.0, so the last move lands exactly on the
        // target.
        move(id, engine::Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
        step();
    }
    up(id, to);
    step();
}

}  // namespace testsupport
