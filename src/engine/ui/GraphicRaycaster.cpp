/*
 * Answers which graphics of a canvas lie under a point, using a cached list of targets. Both
 * queries first call Refresh, which walks the tree again only if the structure epoch has changed,
 * then test the list from its end, where the frontmost targets are. Each target refers to a run of
 * masks_ by index, so the two vectors must be rebuilt together. World boxes are cached separately,
 * per transform epoch, because movement alone leaves the list valid.
 */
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
    if (structureEpoch_ == RectTransform::StructureEpoch()) return;
    targets_.clear();
    masks_.clear();
    int depth = 0;
    std::vector<const RectTransform*> maskChain;
    // Gathers the graphics that can be hit, with the clipping masks above each; positions are read
    // at query time, so moving objects do not make the list stale.
    auto walk = [&](auto&& self, GameObject* g, bool blocks) -> void {
        // An inactive object takes its whole subtree out. The blocks flag is passed by value, so a
        // group's setting reaches its descendants but not its siblings.
        if (!g->activeInHierarchy()) return;
        bool masked = false;
        Graphic* graphic = nullptr;
        for (auto& c : g->components()) {
            if (!c->enabled()) continue;
            Component* comp = c.get();
            const uint8_t kind = comp->kind();
            if (kind & Component::kCanvasGroup) {
                auto* group = static_cast<CanvasGroup*>(comp);
                // If a parent group does not block, a child group that ignores parents and blocks
                // gives (true || false) && true, so its subtree can be hit again.
                blocks = (group->ignoreParentGroups() || blocks) && group->blocksRaycasts();
            } else if (kind & Component::kRectMask) {
                masked = true;
            } else if (!graphic && (kind & Component::kGraphic)) {
                // A graphic that is no raycast target leaves the slot free for a later one on the
                // same object.
                if (auto* gr = static_cast<Graphic*>(comp); gr->raycastTarget()) graphic = gr;
            }
        }
        // Counted for each active object, hit target or not, parents before children and earlier
        // siblings before later ones, so a higher number is drawn later.
        ++depth;
        // Pushed before the target is recorded, so a mask also clips the graphic on its own
        // object.
        if (masked) maskChain.push_back(g->transform());
        if (blocks && graphic) {
            // Each target gets its own copy of the chain: with 3 entries already stored and 2
            // masks above, it owns indices 3 and 4.
            int first = static_cast<int>(masks_.size());
            masks_.insert(masks_.end(), maskChain.begin(), maskChain.end());
            targets_.push_back(Target{g, graphic, depth, first, static_cast<int>(maskChain.size())});
        }
        for (auto& ch : g->children())
            self(self, ch.get(), blocks);
        if (masked) maskChain.pop_back();
    };
    walk(walk, gameObject(), true);
    structureEpoch_ = RectTransform::StructureEpoch();
}

bool GraphicRaycaster::Hits(const Target& t, Vector2 p) const {
    // A held piece stands still most frames: a box test then rejects almost every target.
    if (t.boundsEpoch != RectTransform::Epoch()) {
        t.bounds = UiTree::WorldBounds(t.gameObject);
        t.boundsEpoch = RectTransform::Epoch();
    }
    // The box is tested first, so a HitTest override can narrow the hit area but not extend it
    // beyond these bounds.
    if (!t.bounds.Contains(p)) return false;
    for (int i = 0; i < t.maskCount; ++i)
        if (!masks_[static_cast<size_t>(t.firstMask + i)]->ContainsWorldPoint(p)) return false;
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
        // A refused object does not end the search; the next target behind it is tried.
        if (Hits(*it, screenPosition) && accept(it->gameObject)) return it->gameObject;
    }
    return nullptr;
}

}  // namespace engine
