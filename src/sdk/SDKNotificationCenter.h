#pragma once
// The registry of native callbacks, apart from the game's event bus. Registration, removal and
// dispatch are serialised by one re-entrant lock: a handler may register or remove handlers while a
// dispatch runs; that takes effect from the next dispatch.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "sdk/SDKNotification.h"

namespace Script::Sdk {

// A handler. Two delegates are equal when they bind the same method to the same object; one made
// from a plain function object is equal only to its copies.
class SDKNotificationDelegate {
  public:
    SDKNotificationDelegate() = default;
    template <class T>
    static SDKNotificationDelegate Bind(T* obj, void (T::*method)(const SDKNotification&)) {
        SDKNotificationDelegate d;
        d.object_ = obj;
        d.type_ = &typeid(T);
        static_assert(sizeof(method) <= sizeof(d.method_));
        std::memcpy(d.method_.data(), &method, sizeof(method));
        d.fn_ = [obj, method](const SDKNotification& n) { (obj->*method)(n); };
        return d;
    }
    static SDKNotificationDelegate From(std::function<void(const SDKNotification&)> fn);

    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(const SDKNotification& n) const { fn_(n); }
    bool operator==(const SDKNotificationDelegate& o) const;

  private:
    const void* object_ = nullptr;
    const std::type_info* type_ = nullptr;
    std::array<unsigned char, 16> method_{};
    uint64_t id_ = 0;
    std::function<void(const SDKNotification&)> fn_;
};

class SDKNotificationCenter {
  public:
    using SDKNotificationDelegate = Script::Sdk::SDKNotificationDelegate;

    static SDKNotificationCenter& defaultCenter();

    // Argument errors are std::invalid_argument whose what() names the first missing argument.
    void addEventLisener(const std::string& name, const void* target, const SDKNotificationDelegate& action);
    // With an action: drops its last occurrence from the target's list; with only a target: all of
    // the target's handlers for the name; with neither: every handler for the name.
    bool removeEventLisener(const std::string& name, const void* target = nullptr,
                            const SDKNotificationDelegate& action = {});
    void dispatchEventLisener(const std::string& name, const void* source, const std::string& userInfo);

    // Handlers registered for `name` (tests).
    size_t handlerCount(const std::string& name) const;

  private:
    struct TargetEntry {
        const void* target;
        std::vector<SDKNotificationDelegate> handlers;
    };
    using Targets = std::vector<TargetEntry>;
    // The list a name has, to change: copied first while a dispatch still walks it.
    Targets& Writable(std::shared_ptr<Targets>& targets);
    mutable std::recursive_mutex _locker;
    // Targets keep the order of their first registration. A dispatch walks the list it found (it is
    // shared, never changed under it), so a change made by a handler takes effect from the next one.
    std::map<std::string, std::shared_ptr<Targets>> _dic;
};

}  // namespace Script::Sdk
