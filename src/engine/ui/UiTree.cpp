/*
 * Lists the root canvases by sorting order and walks an object tree depth first. Each level copies
 * the state it was given, applies the object's own enabled groups and masks, and passes the result
 * to the visitor and the children, so siblings never affect each other.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/ui/Canvas.h"

namespace engine {

std::vector<Canvas*> UiTree::CanvasesInDrawOrder() {
    std::vector<Canvas*> canvases;
    for (auto& r : Engine::Get().scenes().roots()) {
        if (!r->activeInHierarchy()) continue;
        if (auto* c = r->GetComponent<Canvas>(); c && c->enabled()) canvases.push_back(c);
    }
    // The stable sort keeps canvases of equal sortingOrder in scene root order.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

Rect UiTree::WorldBounds(const GameObject* g) {
    Vector2 c[4];
    g->transform()->GetWorldCorners(c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x);
        maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y);
        maxY = std::max(maxY, c[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

namespace {
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Disjoint rectangles get size 0 instead of a negative one: spans 0 to 10 and 20 to 30 give
    // width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

void UiTree::Walk(GameObject* root, const UiVisit& start,
                  const std::function<void(GameObject*, const UiVisit&)>& visit,
                  const std::function<void(const Rect&)>& enterClip, const std::function<void()>& leaveClip) {
    if (!root->activeInHierarchy()) return;
    UiVisit v = start;
    bool clips = false;
    for (auto& c : root->components()) {
        if (!c->enabled()) continue;
        if (c->kind() & Component::kCanvasGroup) {
            auto* g = static_cast<CanvasGroup*>(c.get());
            // Opacity 0.5 above and 0.8 here make 0.4, or 0.8 when the group ignores its parents.
            v.alpha = (g->ignoreParentGroups() ? 1.0f : v.alpha) * g->alpha();
            v.blocksRaycasts = (g->ignoreParentGroups() ? true : v.blocksRaycasts) && g->blocksRaycasts();
            v.interactable = (g->ignoreParentGroups() ? true : v.interactable) && g->interactable;
        } else if (c->kind() & Component::kRectMask) {
            Rect b = WorldBounds(root);
            // Nested masks can only shrink the clip, and a group that ignores its parents does not
            // reset it.
            v.clip = v.clipped ? Intersect(v.clip, b) : b;
            v.clipped = true;
            clips = true;
        }
    }
    // The visitor already sees this object's own mask in v, but the call comes before enterClip,
    // so only the children fall inside the bracket.
    visit(root, v);
    if (clips && enterClip) enterClip(v.clip);
    // Children may be added by nobody here: the walk only reads.
    for (auto& ch : root->children())
        Walk(ch.get(), v, visit, enterClip, leaveClip);
    if (clips && leaveClip) leaveClip();
}

}  // namespace engine
