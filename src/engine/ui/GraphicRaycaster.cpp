#include "engine/ui/GraphicRaycaster.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTree.h"

namespace engine {

BP_REGISTER_COMPONENT(GraphicRaycaster, Component) {}

void GraphicRaycaster::Raycast(Vector2 screenPosition, std::vector<RaycastResult>& results) const {
    GameObject* root = gameObject();
    if (!root->activeInHierarchy()) return;
    auto* canvas = GetComponent<Canvas>();
    size_t first = results.size();
    int depth = 0;
    UiTree::Walk(root, MakeVisit(canvas), [&](GameObject* g, const UiVisit& v) {
        ++depth;
        if (!v.blocksRaycasts) return;
        if (v.clipped && !v.clip.Contains(screenPosition)) return;
        for (auto& c : g->components()) {
            auto* gr = dynamic_cast<Graphic*>(c.get());
            if (!gr || !gr->raycastTarget || !gr->enabled()) continue;
            if (gr->HitTest(screenPosition)) {
                results.push_back(RaycastResult{g, gr, canvas, depth, screenPosition});
                break;
            }
        }
    });
    // Front to back: the last drawn is hit first.
    std::reverse(results.begin() + static_cast<long>(first), results.end());
}

}  // namespace engine
