#pragma once
// Hold to peek: while held, the window's content and dimming mask hide so that the board behind shows.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class GameObject;
class Graphic;
}  // namespace engine

class ReviewBtn : public engine::Component,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler {
    BP_TYPE(ReviewBtn)
  public:
    engine::Ref<engine::GameObject> window;      // the window's root
    engine::Ref<engine::GameObject> windowView;  // the window's content (the button's home)
    engine::Ref<engine::GameObject> windowMask;
    std::vector<engine::Graphic*> images;  // its own graphics: the picture and its label

    void Awake() override;
    void OnEnable() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

  private:
    bool _peeking = false;
    int _siblingIndex = 0;
};
