/*
 * Keeps the window's pixel size and the visible rectangle in design units, both stored in the
 * current engine's ScreenState. SetPixelSize records a new size and calls RefreshView, which takes
 * the view from the main camera or from ExpandedView and then refits the root canvases. Readers
 * can compare epoch to notice a change.
 */
#include <algorithm>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
// Lets the getters answer with default values while no engine exists.
const ScreenState kNoEngine{};

const ScreenState& State() {
    Engine* e = Engine::Current();
    return e ? e->screen() : kNoEngine;
}
}  // namespace

int Screen::pixelWidth() {
    return State().pixelWidth;
}

int Screen::pixelHeight() {
    return State().pixelHeight;
}

double Screen::aspect() {
    const ScreenState& s = State();
    return static_cast<double>(s.pixelWidth) / static_cast<double>(s.pixelHeight);
}

Rect Screen::view() {
    return State().view;
}

uint64_t Screen::epoch() {
    return State().epoch;
}

void Screen::SetPixelSize(int w, int h) {
    ScreenState& s = Engine::Get().screen();
    // A minimised window may report nothing: the last real shape stays.
    if (w <= 0 || h <= 0) return;
    if (w == s.pixelWidth && h == s.pixelHeight) return;
    s.pixelWidth = w;
    s.pixelHeight = h;
    // RefreshView adds another step if the view changes as well, so compare epochs for equality
    // rather than counting resizes.
    ++s.epoch;
    RefreshView();
}

Rect Screen::ExpandedView(double a) {
    constexpr double design = static_cast<double>(width) / height;
    // Written as a negation so that NaN also falls back to the design shape.
    if (!(a > 0)) a = design;
    if (a >= design) {
        // The design area stays whole and centred, and the spare axis grows. For 720 x 1280, an
        // aspect of 0.75 gives width 960 from x -120; an aspect of 0.45 gives height 1600 from y
        // -160.
        const auto w = static_cast<float>(height * a);
        return {(width - w) / 2, 0, w, static_cast<float>(height)};
    }
    const auto h = static_cast<float>(width / a);
    return {0, (height - h) / 2, static_cast<float>(width), h};
}

void Screen::RefreshView() {
    Engine* e = Engine::Current();
    if (!e) return;
    ScreenState& s = e->screen();
    const Camera* cam = Camera::main();
    const Rect v = cam ? cam->designView() : ExpandedView(aspect());
    if (v != s.view) {
        s.view = v;
        ++s.epoch;
    }
    // Runs even when the view is unchanged. FitToView must not add or remove roots, as that would
    // invalidate this loop.
    for (auto& root : e->scenes().roots())
        if (auto* canvas = root->GetComponent<Canvas>()) canvas->FitToView();
}

}  // namespace engine
