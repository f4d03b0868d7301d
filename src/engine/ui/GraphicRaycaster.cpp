#include "engine/ui/GraphicRaycaster.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTree.h"

namespace engine {

BP_REGISTER_COMPONENT(GraphicRaycaster, Component) {}

void GraphicRaycaster::Refresh() const {
    if (epoch_ == RectTransform::Epoch()) return;
    targets_.clear();
    GameObject* root = gameObject();
    if (root->activeInHierarchy()) {
        auto* canvas = GetComponent<Canvas>();
        int depth = 0;
        UiTree::Walk(root, MakeVisit(canvas), [&](GameObject* g, const UiVisit& v) {
            ++depth;
            if (!v.blocksRaycasts) return;
            for (auto& c : g->components()) {
                auto* gr = dynamic_cast<Graphic*>(c.get());
                if (!gr || !gr->raycastTarget() || !gr->enabled()) continue;
                targets_.push_back(Target{g, gr, UiTree::WorldBounds(g), v.clip, v.clipped, depth});
                break;
            }
        });
    }
    // Walking the tree computed transforms; only changes after this point make the list stale.
    epoch_ = RectTransform::Epoch();
}

bool GraphicRaycaster::Hits(const Target& t, Vector2 p) const {
    if (!t.bounds.Contains(p)) return false;
    if (t.clipped && !t.clip.Contains(p)) return false;
    return t.graphic->HitTest(p);
}

void GraphicRaycaster::Raycast(Vector2 screenPosition, std::vector<RaycastResult>& results) const {
    Refresh();
    auto* canvas = GetComponent<Canvas>();
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
        if (Hits(*it, screenPosition))
            results.push_back(RaycastResult{it->gameObject, it->graphic, canvas, it->depth, screenPosition});
    }
}

GameObject* GraphicRaycaster::RaycastFirst(Vector2 screenPosition,
                                           const std::function<bool(GameObject*)>& accept) const {
    Refresh();
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
        if (Hits(*it, screenPosition) && accept(it->gameObject)) return it->gameObject;
    }
    return nullptr;
}

}  // namespace engine
