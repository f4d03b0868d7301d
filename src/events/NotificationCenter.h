#pragma once
// The bus proper: per-name listener tables under a re-entrant lock, one-shot listeners, and a
// class-wide registry of named instances. Game code goes through EventManager.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "events/Action.h"
#include "events/INotifierCenter.h"
#include "events/Payload.h"

class NotificationCenter : public INotifierCenter {
  public:
    // The instance named `key`, created on its first request (also when first requests race).
    static NotificationCenter& GetInstance(const std::string& key);
    // Forgets every instance; references handed out before become invalid.
    // Sees every post of every instance before its listeners run (tests record the bus with it).
    using PostObserver = std::function<void(const std::string& name, const Payload& payload)>;
    static void SetPostObserver(PostObserver observer);

    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Argument errors are std::invalid_argument whose what() is the argument's name.
    void RegisterListener(const std::string& name, const Action& action, Target target,
                          bool isOnce = false) override;
    // With an action: takes it out of the owner's entry. Without: drops the owner's entry, or with
    // no owner either, the name's whole table.
    bool RemoveListener(const std::string& name, const Action& action, Target target) override;
    void RemoveListener(Target target) override;
    // Calls a snapshot of the name's table; a throwing listener ends the dispatch and the
    // exception reaches the caller, with pending once-removals left for the next dispatch.
    void DispatchNotice(const std::string& name, const Payload& msg = {}) override;
    // Whether `target` has an entry for `name` (a once entry stays until its dispatch completes).
    bool HasListener(const std::string& name, Target target);

    const std::string instName;

  private:
    explicit NotificationCenter(std::string name);

    // The owner's callables for one name; replaced, never changed in place, so a running
    // dispatch keeps calling what it copied.
    struct Entry {
        std::vector<Action> callables;
    };
    struct Slot {
        Target owner;
        std::shared_ptr<const Entry> entry;
    };
    // Slots in registration order: a snapshot is one flat copy.
    struct ListenerTable {
        std::vector<Slot> slots;
        std::vector<Slot>::iterator Find(Target owner);
        bool Erase(Target owner);
    };

    void ProcessPendingRemovals();

    std::unordered_map<std::string, std::shared_ptr<ListenerTable>> dic;
    std::recursive_mutex locker;  // re-entrant: listeners register, remove and post from inside a dispatch
    std::vector<std::pair<Target, std::shared_ptr<ListenerTable>>> needRemovedActions;
};
