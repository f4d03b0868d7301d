/*
 * Adapts a view's rectangles to tablet and landscape screens according to its type. Nothing
 * happens until Apply() is first called; it saves the template's values and then scales or moves
 * the targets. From then on LateUpdate() watches the screen epoch, restores the saved values when
 * the shape changes, and calls Apply() again.
 */
#include "ui/SetAdaptation.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "ui/CameraHelper.h"

BP_REGISTER_COMPONENT(SetAdaptation, engine::Component) {
    t.Field("rectWindow", &SetAdaptation::rectWindow);
    t.Field("loadingWindow", &SetAdaptation::loadingWindow);
    t.Field("rectWindowRate", &SetAdaptation::rectWindowRate);
    t.Field("rectWindowRateOut", &SetAdaptation::rectWindowRateOut);
    t.Field("XoffsetMax", &SetAdaptation::XoffsetMax);
    t.Field("XoffsetMin", &SetAdaptation::XoffsetMin);
    t.Field("type", &SetAdaptation::type);
}

namespace {
// Multiplies the present scale, so it has to start from template values: 0.8 applied twice would
// give 0.64.
void ScaleXY(engine::RectTransform* rt, float sx, float sy) {
    const engine::Vector3 s = rt->localScale();
    rt->SetLocalScale({s.x * sx, s.y * sy, s.z});
}
}  // namespace

engine::RectTransform* SetAdaptation::Target(const std::string& path) const {
    // An empty path means the object this component sits on.
    return path.empty() ? transform() : Bind<engine::RectTransform>(path);
}

SetAdaptation::Saved SetAdaptation::Save(const engine::RectTransform* rt) {
    return {rt->localScale(), rt->anchoredPosition(), rt->sizeDelta()};
}

void SetAdaptation::Restore(engine::RectTransform* rt, const Saved& saved) {
    rt->SetLocalScale(saved.scale);
    rt->SetAnchoredPosition(saved.anchoredPosition);
    rt->SetSizeDelta(saved.sizeDelta);
}

float SetAdaptation::LandscapeRate() {
    // Shrinks a popup on a low view but does not enlarge it: three quarters of the reference
    // height gives 0.75, and anything at or above it gives 1.
    return std::min(1.0f, engine::Screen::view().height / kLandscapeWindowHeight);
}

SetAdaptation::Mode SetAdaptation::ModeNow() {
    // Landscape is tested first, so it wins when both flags are set.
    if (CameraHelper::IsLandscape) return Mode::Landscape;
    return CameraHelper::IsIpad ? Mode::Tablet : Mode::None;
}

void SetAdaptation::Apply() {
    // Set here on the first call only. Later calls leave it, so a resize that LateUpdate() has not
    // yet seen is still noticed.
    if (!applied_) checkedFor_ = engine::Screen::epoch();
    applied_ = true;
    const Mode mode = ModeNow();
    // applied_ is already true at this point, so a view opened on a phone shape still adapts if
    // the window later changes.
    if (mode == Mode::None) return;
    engine::RectTransform* rt = Target(rectWindow);
    engine::RectTransform* second =
        type == ChangeType::loading && !loadingWindow.empty() ? Target(loadingWindow) : nullptr;
    // Saves only while the rectangles are untouched; otherwise adapted values would replace the
    // template's.
    if (adapted_ == Mode::None) {
        window_ = Save(rt);
        if (second) loading_ = Save(second);
    }
    adapted_ = mode;
    // Only popups have a landscape form; the rest keeps its tablet form.
    if (mode == Mode::Landscape && type == ChangeType::Window) {
        const float k = LandscapeRate();
        ScaleXY(rt, k, k);
        return;
    }
    switch (type) {
        case ChangeType::Window:
            ScaleXY(rt, rectWindowRate, rectWindowRate);
            break;
        case ChangeType::blueBg:
            ScaleXY(rt, rectWindowRate, 1);
            break;
        case ChangeType::guide:
            // For this type and HomeLive the two offset fields serve as x and y of the position,
            // not as limits.
            rt->SetAnchoredPosition({XoffsetMax, XoffsetMin});
            break;
        case ChangeType::HomeLive:
            ScaleXY(rt, rectWindowRate, rectWindowRate);
            rt->SetAnchoredPosition({XoffsetMax, XoffsetMin});
            break;
        case ChangeType::loading:
            ScaleXY(rt, rectWindowRate, rectWindowRate);
            if (second) ScaleXY(second, rectWindowRateOut, rectWindowRateOut);
            break;
        case ChangeType::scrollview:
        case ChangeType::scrollviewChat: {
            ScaleXY(rt, rectWindowRate, rectWindowRate);
            // The y parts of the corner offsets: offsetMax.y = top, offsetMin.y = bottom.
            const engine::Vector2 pivot = rt->pivot(), size = rt->sizeDelta(), pos = rt->anchoredPosition();
            const float bottom = XoffsetMin, top = XoffsetMax;
            // Turns edge offsets into size and position. With bottom 100, top -200 and pivot 0.5,
            // the height is -300 and y is 100 - 150 = -50; a negative height means smaller than
            // the anchored area.
            const float height = top - bottom;
            rt->SetSizeDelta({size.x, height});
            rt->SetAnchoredPosition({pos.x, bottom + height * pivot.y});
            break;
        }
    }
}

// On the desktop the window may change between tablet and phone shapes while the view lives.
void SetAdaptation::LateUpdate() {
    if (!applied_ || checkedFor_ == engine::Screen::epoch()) return;
    checkedFor_ = engine::Screen::epoch();
    CameraHelper::ClassifyScreen();
    const Mode mode = ModeNow();
    // A landscape popup's scale follows the height, so any resize in landscape fits it again.
    if (mode == adapted_ && mode != Mode::Landscape) return;
    if (adapted_ != Mode::None) {
        // Must come before Apply(), which multiplies scales and saves whatever it finds once
        // adapted_ is None.
        Restore(Target(rectWindow), window_);
        // The same condition as in Apply(), so loading_ is read only if it was saved there.
        if (type == ChangeType::loading && !loadingWindow.empty()) Restore(Target(loadingWindow), loading_);
        adapted_ = Mode::None;
    }
    Apply();
}
