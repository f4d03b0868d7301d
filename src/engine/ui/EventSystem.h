#pragma once
// Pointer events: several pointers at once, each with its id (the mouse is one pointer, each finger
// another). Down goes to the topmost hit's first down handler upwards; up and click go back to the
// object that took the down; dragging starts at the first movement (no threshold).
#include <map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class Graphic;
class Canvas;
class Input;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    int depth = 0;  // draw order within the canvas; higher is in front
    Vector2 screenPosition;
};

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;                 // design (screen) coordinates
    Vector2 delta;                    // since the last event of this pointer
    Vector2 pressPosition;            // where it went down
    Ref<GameObject> pointerPress;     // the object that took the down (or the click handler)
    Ref<GameObject> rawPointerPress;  // the object hit at the down
    Ref<GameObject> pointerDrag;      // the object that takes drag calls
    Ref<GameObject> pointerEnter;     // the object hit now
    bool dragging = false;
    bool eligibleForClick = false;
    RaycastResult pointerPressRaycast;
    RaycastResult pointerCurrentRaycast;
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e, float steps) = 0;
};
// Keyboard focus (the text input field).
class ISelectHandler {
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
    virtual void OnTextInput(const std::string& /*utf8*/) {}
    virtual void OnKey(int /*key*/) {}
};

class EventSystem {
  public:
    // Every UI hit at a screen point over all canvases, front to back.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;
    // Drains the input queue: keys, text and pointers.
    void Process(Input& input);

    // The object with keyboard focus.
    GameObject* currentSelected() const { return selected_.get(); }
    void SetSelected(GameObject* g);
    const std::map<int, PointerEventData>& pointers() const { return pointers_; }

    // The first component of type H on `g` or its ancestors that is active and enabled.
    template <class H>
    static GameObject* FindHandler(GameObject* g, H** handlerOut = nullptr) {
        for (; g; g = g->parent()) {
            for (auto& c : g->components()) {
                if (!c->isActiveAndEnabled()) continue;
                if (auto* h = dynamic_cast<H*>(c.get())) {
                    if (handlerOut) *handlerOut = h;
                    return g;
                }
            }
        }
        return nullptr;
    }

  private:
    void Down(int id, Vector2 pos);
    void Move(int id, Vector2 pos);
    void Up(int id, Vector2 pos);

    std::map<int, PointerEventData> pointers_;
    Ref<GameObject> selected_;
};

}  // namespace engine
