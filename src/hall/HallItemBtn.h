#pragma once
// The hall's item button: its two item icons take turns every second, a "free" badge shows when a
// rewarded ad for either item can play, and a click opens the item window.
#include "ui/ViewComponent.h"

namespace engine {
class GameObject;
}

class HallItemBtn : public ViewComponent {
    BP_TYPE(HallItemBtn)
  public:
    engine::GameObject* freeObj = nullptr;
    engine::GameObject* changeIcon = nullptr;
    engine::GameObject* trashBinIcon = nullptr;
    float delta = 0;
    bool showChange = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnClick();
};
