#pragma once
// Finds the graphics of one canvas under a screen point.
#include <vector>

#include "engine/Component.h"
#include "engine/ui/EventSystem.h"

namespace engine {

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
};

}  // namespace engine
