#pragma once
// How pieces, cells and windows reach the game scene's controller and canvas.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "util/Singleton.h"

class ClassicGameController;

class GlobalHelper : public Singleton<GlobalHelper> {
  public:
    engine::Ref<ClassicGameController> classicGameController;
    engine::Ref<engine::GameObject> gameCanvas;  // the board raycasts through its raycaster
    void Init() {}
};
