#pragma once
// A vertical list that makes only the rows it shows, from one row template, and reuses them while
// the player scrolls. Rows learn their index through IScrollCell. The list's own rectangle is the
// viewport: it clips its rows and takes drags and the mouse wheel anywhere inside.
#include <map>
#include <string>

#include "engine/ui/EventSystem.h"

namespace engine {

class IScrollCell {
  public:
    virtual ~IScrollCell() = default;
    virtual void ScrollCell(int index) = 0;
};

class LoopVerticalScrollRect : public Component,
                               public IBeginDragHandler,
                               public IDragHandler,
                               public IEndDragHandler,
                               public IScrollHandler {
    BP_TYPE(LoopVerticalScrollRect)
  public:
    std::string prefabSource;  // template path of a row
    int totalCount = 0;
    float cellHeight = 100;
    float spacing = 0;
    float wheelStep = 60;

    // Rebuilds the rows, scrolled so that row `startIndex` is at the top.
    void RefillCells(int startIndex = 0);
    float scrollOffset() const { return offset_; }
    float maxScrollOffset() const;
    void SetScrollOffset(float offset);
    // The row object showing `index`, or null when it is not visible.
    GameObject* RowAt(int index) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e, float steps) override;

  private:
    void Layout();
    GameObject* content_ = nullptr;
    std::map<int, Ref<GameObject>> rows_;
    float offset_ = 0;
    float velocity_ = 0;
    bool dragging_ = false;
};

}  // namespace engine
