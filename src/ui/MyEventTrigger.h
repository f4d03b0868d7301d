#pragma once
// The pointer-event trigger with helpers that keep one handler per event type where that is wanted.
#include "engine/ui/EventTrigger.h"

class MyEventTrigger : public engine::EventTrigger {
    BP_TYPE(MyEventTrigger)
  public:
    using EventTriggerType = engine::EventTriggerType;
    using Handler = engine::PointerAction;

    // Exactly one handler for the type afterwards: `action`.
    void AddListenerSingle(EventTriggerType eventType, const Handler& action);
    // `action` once for the type: taken out of every entry of the type, then added to its last entry
    // (a new entry when the type has none).
    void AddListener(EventTriggerType eventType, const Handler& action);
    // Every handler of the type.
    void RemoveListener(EventTriggerType eventType);
    void RemoveListener(EventTriggerType eventType, const Handler& action);
};
