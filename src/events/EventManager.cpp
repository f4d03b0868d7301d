#include "events/EventManager.h"

EventManager::EventManager() : _center(&NotificationCenter::GetInstance("EventManager")) {}

void EventManager::RegisterListener(const std::string& msg, const Action& action, Target target,
                                    bool isOnce) {
    // Owner-less registrations all share this owner, so only the first one per event takes effect.
    _center->RegisterListener(msg, action, target ? target : Target(this), isOnce);
}

bool EventManager::RemoveListener(const std::string& msg, const Action& action, Target target) {
    return _center->RemoveListener(msg, action, target);
}

void EventManager::RemoveListener(Target target) {
    _center->RemoveListener(target);
}

void EventManager::DispatchNotice(const std::string& msg, const Payload& param) {
    _center->DispatchNotice(msg, param);
}
