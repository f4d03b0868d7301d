#pragma once
#include <string>

#include "events/Action.h"
#include "events/Payload.h"

// The four operations of the event bus. An empty Action or Target means "absent".
class INotifierCenter {
public:
    virtual ~INotifierCenter() = default;
    virtual void RegisterListener(const std::string& msg, const Action& action, Target target, bool isOnce = false) = 0;
    virtual bool RemoveListener(const std::string& msg, const Action& action, Target target) = 0;
    virtual void RemoveListener(Target target) = 0;
    virtual void DispatchNotice(const std::string& msg, const Payload& param = {}) = 0;
};
