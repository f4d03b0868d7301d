#pragma once
// Base of every view. Its buttons click audibly, and it drops its event registrations when it goes.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "events/Action.h"
#include "events/Payload.h"

class ViewComponent : public engine::Component {
    BP_TYPE(ViewComponent)
  public:
    bool isReleased = false;
    bool isRegisterAllListener = false;
    // Paths from the view's object ("" = the object itself) to the objects whose SetAdaptation
    // components Init applies, in this order (each object's components in their order).
    std::vector<std::string> _setAdaptations;

    // Creation step: every button below (inactive ones too) loses the click listeners code added
    // so far and gets the shared click sound. Derived views call it first.
    void Awake() override;
    // Destruction step: all of the view's event registrations go.
    void OnDestroy() override;

    // Applies the screen adaptations.
    virtual void Init(const Payload::Array& objects);
    virtual void RegisterAllListener() { isRegisterAllListener = true; }
    virtual void RemoveAllListener();
    virtual void Clear() {}

    // Shorthand for the event bus with this view as owner (or the given one).
    void RegisterListener(const std::string& msg, const Action& action, Target target = nullptr,
                          bool isOnce = false);
    void SendNotification(const std::string& notificationName, const Payload& body = {},
                          const std::string& type = "");

    // The click sound every button of every view plays.
    static void PlayClickSound();
};
