#include "engine/ui/EventTrigger.h"

#include "engine/TypeRegistry.h"

namespace engine {

BP_REGISTER_COMPONENT(EventTrigger, Component) {}

void EventTrigger::Execute(EventTriggerType type, PointerEventData& e) {
    // A copy: a handler may change the lists it is called from.
    std::vector<PointerAction> calls;
    for (const Entry& entry : triggers)
        if (entry.eventID == type) calls.insert(calls.end(), entry.callback.begin(), entry.callback.end());
    for (const PointerAction& call : calls)
        if (call) call(e);
}

}  // namespace engine
