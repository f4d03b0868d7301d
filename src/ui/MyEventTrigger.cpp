/*
 * Edits the handler lists in triggers, where one event type may have several entries. Both ways of
 * adding remove first, so a repeated call does not make a handler fire twice.
 */
#include "ui/MyEventTrigger.h"

#include <algorithm>

#include "engine/TypeRegistry.h"

BP_REGISTER_COMPONENT(MyEventTrigger, engine::EventTrigger) {}

void MyEventTrigger::AddListenerSingle(EventTriggerType eventType, const Handler& action) {
    RemoveListener(eventType);
    AddListener(eventType, action);
}

void MyEventTrigger::AddListener(EventTriggerType eventType, const Handler& action) {
    // Adding a handler again moves it to the end: A, B becomes B, A when the type has one entry.
    RemoveListener(eventType, action);
    for (auto it = triggers.rbegin(); it != triggers.rend(); ++it) {
        if (it->eventID != eventType) continue;
        it->callback.push_back(action);
        return;
    }
    triggers.push_back({eventType, {action}});
}

void MyEventTrigger::RemoveListener(EventTriggerType eventType) {
    // Emptied entries stay in the list, and AddListener fills the last one again.
    for (Entry& entry : triggers)
        if (entry.eventID == eventType) entry.callback.clear();
}

void MyEventTrigger::RemoveListener(EventTriggerType eventType, const Handler& action) {
    for (Entry& entry : triggers)
        if (entry.eventID == eventType) std::erase(entry.callback, action);
}
