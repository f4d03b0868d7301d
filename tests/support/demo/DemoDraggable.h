#pragma once
// A piece of the demo scene: it lifts when pressed, follows the pointer while dragged and glides
// back home when let go.
#include "engine/Math.h"
#include "engine/ui/EventSystem.h"

namespace demo {

class DemoDraggable : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
    BP_TYPE(DemoDraggable)
  public:
    float liftScale = 1.1f;
    float returnRate = 14;  // per second; larger glides home faster

    bool held() const { return held_; }
    bool returning() const { return returning_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

  private:
    void Release();
    engine::Vector2 home_;
    engine::Vector3 restScale_ = engine::Vector3::one();
    bool held_ = false;
    bool returning_ = false;
};

}  // namespace demo
