#pragma once
// Position, size, rotation and scale of a UI object. Coordinates are design units (720 x 1280,
// y up, origin at the lower left of the screen); world space is screen space.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectTransform final : public Component {
    BP_TYPE(RectTransform)
  public:
    // The anchor frame in the parent: fractions of the parent's rectangle.
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    // Size beyond what the anchors give (the size itself when both anchors coincide).
    Vector2 sizeDelta() const { return sizeDelta_; }
    // Position of the pivot relative to the anchors' reference point.
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector3 localScale() const { return localScale_; }
    // Rotation about the axis out of the screen, degrees, counter-clockwise.
    float localRotation() const { return localRotation_; }

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 v) {
        SetAnchorMin(v);
        SetAnchorMax(v);
    }
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetLocalScale(Vector3 v);
    void SetLocalRotation(float degrees);

    // The rectangle in local space (relative to the pivot) and its size.
    Rect rect() const;
    Vector2 size() const;
    // Sets the size, whatever the anchors (Unity's SetSizeWithCurrentAnchors on both axes).
    void SetSize(Vector2 size);

    // Position of the pivot in the parent's space (relative to the parent's pivot).
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 p);
    // Position of the pivot in world (screen) space.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    // Accumulated rotation and scale.
    float rotation() const;
    void SetRotation(float degrees);
    Vector3 lossyScale() const;

    const Affine2D& localToWorld() const;
    const Affine2D& worldToLocal() const;  // the identity when the transform is singular
    bool IsInvertible() const;
    Vector2 TransformPoint(Vector2 local) const { return localToWorld().Apply(local); }
    Vector2 InverseTransformPoint(Vector2 world) const { return worldToLocal().Apply(world); }
    // Lower-left, upper-left, upper-right, lower-right, in world space.
    void GetWorldCorners(Vector2 out[4]) const;
    bool ContainsWorldPoint(Vector2 world) const;

    // Any transform change anywhere bumps Epoch; caches compare against it. A change of the tree's
    // shape (activity, parents, sibling order, components, hit rules) bumps StructureEpoch too.
    static uint64_t Epoch() { return epoch_; }
    static void Touch() { ++epoch_; }
    static uint64_t StructureEpoch() { return structureEpoch_; }
    static void TouchStructure() {
        ++structureEpoch_;
        ++epoch_;
    }

  private:
    void Recompute() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchoredPosition_{0, 0};
    float z_ = 0;
    Vector3 localScale_ = Vector3::one();
    float localRotation_ = 0;

    // Caches valid while cacheEpoch_ == epoch_.
    mutable uint64_t cacheEpoch_ = 0;
    mutable Rect rect_;
    mutable Vector2 localPos_;
    mutable Affine2D toWorld_;
    mutable Affine2D toLocal_;
    mutable bool invertible_ = true;
    static inline uint64_t epoch_ = 1;
    static inline uint64_t structureEpoch_ = 1;
};

}  // namespace engine
