#pragma once
// Walks the canvases in draw order, carrying canvas-group opacity, hit blocking and clipping.
#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class Canvas;
class Graphic;

struct UiVisit {
    Canvas* canvas = nullptr;
    float alpha = 1;  // product of the canvas groups above
    bool blocksRaycasts = true;
    bool interactable = true;
    bool clipped = false;
    Rect clip;  // world-space clip rectangle, when clipped
};

inline UiVisit MakeVisit(Canvas* canvas) {
    UiVisit v;
    v.canvas = canvas;
    return v;
}

class UiTree {
  public:
    // The root canvases in draw order (back to front).
    static std::vector<Canvas*> CanvasesInDrawOrder();
    // Calls `visit` for every active object under `root`, parents before children, later siblings
    // after earlier ones; `enterClip`/`leaveClip` bracket a clipping subtree.
    static void Walk(GameObject* root, const UiVisit& start,
                     const std::function<void(GameObject*, const UiVisit&)>& visit,
                     const std::function<void(const Rect&)>& enterClip = nullptr,
                     const std::function<void()>& leaveClip = nullptr);
    static Rect WorldBounds(const GameObject* g);
};

}  // namespace engine
