/*
 * Places a rectangle within its parent's and derives the matrices between local and world space.
 * Setters only store a value and bump an epoch shared by all transforms; the next read of a
 * derived value recomputes it, asking the parent first, so the refresh climbs the chain as far as
 * it is stale. Depth, total rotation and total scale are not cached but gathered by walking the
 * parents.
 */
#include "engine/RectTransform.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

namespace engine {

BP_REGISTER_COMPONENT(RectTransform, Component) {}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    Touch();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    Touch();
}
void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    Touch();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    Touch();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    Touch();
}
void RectTransform::SetLocalScale(Vector3 v) {
    localScale_ = v;
    Touch();
}
void RectTransform::SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    Touch();
}
void RectTransform::Recompute() const {
    // The cache epoch starts at 0 and the shared one at 1, so the first read computes.
    if (cacheEpoch_ == epoch_) return;
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    Vector2 size;
    if (p) {
        Rect pr = p->transform()->rect();
        Vector2 psize{pr.width, pr.height};
        // Anchors 0 and 1 with a sizeDelta of -20 in a parent 720 wide give 700.
        size = {sizeDelta_.x + (anchorMax_.x - anchorMin_.x) * psize.x,
                sizeDelta_.y + (anchorMax_.y - anchorMin_.y) * psize.y};
        // The pivot picks a point between the anchors, measured from the parent's pivot: anchors
        // 0.25 and 0.75, pivot 0 and a parent spanning -360 to 360 give -360 + 0.25 * 720 = -180.
        Vector2 ref{pr.x + (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x) * psize.x,
                    pr.y + (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y) * psize.y};
        localPos_ = ref + anchoredPosition_;
    } else {
        size = sizeDelta_;
        localPos_ = anchoredPosition_;
    }
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    Affine2D local = Affine2D::TRS(localPos_, localRotation_, {localScale_.x, localScale_.y});
    toWorld_ = p ? p->transform()->localToWorld() * local : local;
    invertible_ = toWorld_.Inverse(toLocal_);
    if (!invertible_) toLocal_ = Affine2D{};
    cacheEpoch_ = epoch_;
}

Rect RectTransform::rect() const {
    Recompute();
    return rect_;
}

Vector2 RectTransform::size() const {
    Recompute();
    return {rect_.width, rect_.height};
}

void RectTransform::SetSize(Vector2 s) {
    Vector2 parentSize{0, 0};
    if (GameObject* p = gameObject() ? gameObject()->parent() : nullptr) {
        Rect pr = p->transform()->rect();
        parentSize = {pr.width, pr.height};
    }
    // Solves the size formula in Recompute for sizeDelta, so later changes of the parent's size
    // still stretch the result.
    SetSizeDelta({s.x - (anchorMax_.x - anchorMin_.x) * parentSize.x,
                  s.y - (anchorMax_.y - anchorMin_.y) * parentSize.y});
}

Vector3 RectTransform::localPosition() const {
    Recompute();
    return {localPos_.x, localPos_.y, z_};
}

void RectTransform::SetLocalPosition(Vector3 p) {
    // The reference point is the difference of two values that must belong together, so the cache
    // is refreshed before anchoredPosition_ changes. With localPos_ 30 and anchoredPosition_ 10 it
    // is 20, and asking for 50 stores 30.
    Recompute();
    Vector2 ref = localPos_ - anchoredPosition_;
    anchoredPosition_ = p.xy() - ref;
    z_ = p.z;
    Touch();
}

Vector3 RectTransform::position() const {
    Recompute();
    Vector2 w{toWorld_.tx, toWorld_.ty};
    float z = z_;
    // The matrices are 2D, so depth is a plain sum up the chain, untouched by scale or rotation.
    for (GameObject* p = gameObject() ? gameObject()->parent() : nullptr; p; p = p->parent())
        z += p->transform()->z_;
    return {w.x, w.y, z};
}

void RectTransform::SetPosition(Vector3 p) {
    GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
    Vector2 local = parent ? parent->transform()->InverseTransformPoint(p.xy()) : p.xy();
    float parentZ = 0;
    for (GameObject* q = parent; q; q = q->parent())
        parentZ += q->transform()->z_;
    SetLocalPosition({local.x, local.y, p.z - parentZ});
}

float RectTransform::rotation() const {
    // Angles add up without wrapping: 350 under a parent at 20 gives 370.
    float r = localRotation_;
    for (GameObject* p = gameObject() ? gameObject()->parent() : nullptr; p; p = p->parent())
        r += p->transform()->localRotation_;
    return r;
}

void RectTransform::SetRotation(float degrees) {
    // Taking the object's own angle from the total leaves the parents' share.
    float parentRot = rotation() - localRotation_;
    SetLocalRotation(degrees - parentRot);
}

Vector3 RectTransform::lossyScale() const {
    Vector3 s = localScale_;
    for (GameObject* p = gameObject() ? gameObject()->parent() : nullptr; p; p = p->parent()) {
        Vector3 ps = p->transform()->localScale_;
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

const Affine2D& RectTransform::localToWorld() const {
    Recompute();
    return toWorld_;
}

const Affine2D& RectTransform::worldToLocal() const {
    Recompute();
    return toLocal_;
}

bool RectTransform::IsInvertible() const {
    Recompute();
    return invertible_;
}

void RectTransform::GetWorldCorners(Vector2 out[4]) const {
    Recompute();
    out[0] = toWorld_.Apply({rect_.x, rect_.y});
    out[1] = toWorld_.Apply({rect_.x, rect_.y + rect_.height});
    out[2] = toWorld_.Apply({rect_.x + rect_.width, rect_.y + rect_.height});
    out[3] = toWorld_.Apply({rect_.x + rect_.width, rect_.y});
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const {
    Recompute();
    // A singular transform holds the identity as its inverse, which would test the world point as
    // if it were local.
    if (!invertible_) return false;
    return rect_.Contains(toLocal_.Apply(world));
}

}  // namespace engine
