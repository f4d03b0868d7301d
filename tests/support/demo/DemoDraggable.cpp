/*
 * Moves a scene object through three states kept in two flags: at rest, held, and returning. A
 * press lifts it, drag events shift it, and a release only sets the returning flag; Update then
 * does the gliding. The position and scale read in Awake are the rest pose that every return ends
 * in.
 */
#include "support/demo/DemoDraggable.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"

namespace demo {

using namespace engine;

BP_REGISTER_COMPONENT(DemoDraggable, Component) {
    t.Field("liftScale", &DemoDraggable::liftScale);
    t.Field("returnRate", &DemoDraggable::returnRate);
}

void DemoDraggable::Awake() {
    home_ = transform()->anchoredPosition();
    restScale_ = transform()->localScale();
}

void DemoDraggable::OnPointerDown(PointerEventData&) {
    if (held_) return;
    held_ = true;
    // Catching the piece in mid-glide stops the return, or Update would pull it away from the
    // pointer. The lift scales the rest size, not the current one, so repeated presses do not add
    // up.
    returning_ = false;
    transform()->SetLocalScale(restScale_ * liftScale);
    gameObject()->SetAsLastSibling();  // above everything while carried
}

void DemoDraggable::OnBeginDrag(PointerEventData&) {}

void DemoDraggable::OnDrag(PointerEventData& e) {
    if (!held_) return;
    Vector3 p = transform()->position();
    transform()->SetPosition({p.x + e.delta.x, p.y + e.delta.y, p.z});
}

void DemoDraggable::OnPointerUp(PointerEventData&) {
    Release();
}

// One gesture can end in both a pointer-up and an end-drag; whichever comes second finds held_
// already false and changes nothing.
void DemoDraggable::OnEndDrag(PointerEventData&) {
    Release();
}

// Goes home at once, since a glide left to Update would stay unfinished while the component is
// disabled.
void DemoDraggable::OnDisable() {
    if (held_ || returning_) {
        held_ = returning_ = false;
        transform()->SetAnchoredPosition(home_);
        transform()->SetLocalScale(restScale_);
    }
}

void DemoDraggable::Release() {
    if (!held_) return;
    held_ = false;
    returning_ = true;
}

void DemoDraggable::Update() {
    if (!returning_) return;
    // Exponential approach: the same glide whatever the frame rate.
    const float k = 1 - std::exp(-returnRate * Time::unscaledDeltaTime());
    Vector2 pos = transform()->anchoredPosition();
    Vector3 scale = transform()->localScale();
    // With returnRate 14 and a frame of 1/60 s, k is about 0.21, so each frame covers about a
    // fifth of the remaining way.
    pos = Vector2::Lerp(pos, home_, k);
    scale = Vector3::Lerp(scale, restScale_, k);
    // The approach alone would only creep closer, so the last half unit is snapped. Distance alone
    // decides: a piece pressed but not dragged regains its scale in one update.
    if ((pos - home_).Length() < 0.5f) {
        pos = home_;
        scale = restScale_;
        returning_ = false;
    }
    transform()->SetAnchoredPosition(pos);
    transform()->SetLocalScale(scale);
}

}  // namespace demo
