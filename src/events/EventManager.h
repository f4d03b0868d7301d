#pragma once
// The game-wide event bus: forwards to the NotificationCenter instance named "EventManager".
#include "events/INotifierCenter.h"
#include "events/NotificationCenter.h"
#include "util/Singleton.h"

class EventManager : public Singleton<EventManager>, public INotifierCenter {
public:
    EventManager();
    // An absent target registers with the EventManager itself as owner.
    void RegisterListener(const std::string& msg, const Action& action, Target target = nullptr,
                          bool isOnce = false) override;
    bool RemoveListener(const std::string& msg, const Action& action, Target target) override;
    void RemoveListener(Target target) override;
    void DispatchNotice(const std::string& msg, const Payload& param = {}) override;

    NotificationCenter& center() { return *_center; }

private:
    NotificationCenter* _center;
};
