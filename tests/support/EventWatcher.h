#pragma once
// Records every post of the watched events, with its payload, until destroyed.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "events/EventManager.h"

namespace testsupport {

class EventWatcher {
  public:
    EventWatcher(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            std::string n = name;
            EventManager::Instance().RegisterListener(
                n, Action::From([this, n](const Payload& p) { posts.emplace_back(n, p); }), this);
        }
    }
    ~EventWatcher() {
        if (EventManager::HasInstance()) EventManager::Instance().RemoveListener(this);
    }
    EventWatcher(const EventWatcher&) = delete;
    EventWatcher& operator=(const EventWatcher&) = delete;

    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& [posted, payload] : posts)
            if (posted == name) ++n;
        return n;
    }
    // Names in the order they were posted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [posted, payload] : posts)
            names.push_back(posted);
        return names;
    }

    std::vector<std::pair<std::string, Payload>> posts;
};

}  // namespace testsupport

namespace testsupport {

// Records every post on the bus, whatever its name, with its payload, until destroyed.
class EventRecorder {
  public:
    EventRecorder() {
        NotificationCenter::SetPostObserver(
            [this](const std::string& name, const Payload& p) { posts.emplace_back(name, p); });
    }
    ~EventRecorder() { NotificationCenter::SetPostObserver(nullptr); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& [posted, payload] : posts)
            if (posted == name) ++n;
        return n;
    }
    std::vector<std::pair<std::string, Payload>> posts;
};

}  // namespace testsupport
