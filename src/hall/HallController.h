#pragma once
// The root of the hall scene (the home screen between games). Entering the hall is the game's daily
// tick: the first hall start of a new local day announces the new day before anything else.
#include "engine/Component.h"

class HallController : public engine::Component {
    BP_TYPE(HallController)
  public:
    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

    // Posts the day change when the record's day is older than today; true when it did.
    static bool DailyTick();
};
