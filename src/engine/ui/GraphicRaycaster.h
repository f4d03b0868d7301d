#pragma once
// Finds the graphics of one canvas under a screen point. The hit targets are gathered once per
// change of the tree's shape and then tested from a flat list, so that the drag test's per-frame
// raycasts stay cheap while pieces move.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class RectTransform;

class GraphicRaycaster : public Component {
    BP_TYPE(GraphicRaycaster)
  public:
    // Appends the hits, front to back. Inactive objects, graphics that are no raycast targets,
    // subtrees of a canvas group that does not block raycasts, and points outside a clipping mask
    // do not hit.
    void Raycast(Vector2 screenPosition, std::vector<RaycastResult>& results) const;
    void Raycast(const PointerEventData& e, std::vector<RaycastResult>& results) const {
        Raycast(e.position, results);
    }
    // The frontmost hit that `accept` takes, or null; stops at the first.
    GameObject* RaycastFirst(Vector2 screenPosition, const std::function<bool(GameObject*)>& accept) const;

  private:
    struct Target {
        GameObject* gameObject;
        Graphic* graphic;
        int depth;
        int firstMask;  // masks above it: masks_[firstMask .. firstMask + maskCount)
        int maskCount;
        mutable Rect bounds{};  // world box, valid while boundsEpoch is the transform epoch
        mutable uint64_t boundsEpoch = 0;
    };
    void Refresh() const;
    bool Hits(const Target& t, Vector2 p) const;

    mutable std::vector<Target> targets_;  // back to front
    mutable std::vector<const RectTransform*> masks_;
    mutable uint64_t structureEpoch_ = 0;
};

}  // namespace engine
