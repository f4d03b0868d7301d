/*
 * Holds the listeners of a named bus in one table per event name and calls them synchronously on
 * the posting thread, under the instance's lock. Registration appends a slot, one per owner and
 * name, that points at an entry never edited in place. A post copies the slots and calls through
 * the copy, so what listeners add or remove shows from the next post on. A one-shot listener
 * carries a second callable that queues its owner in needRemovedActions, and the end of a dispatch
 * empties that queue.
 */
#include "events/NotificationCenter.h"
#include "engine/ProcessState.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/Log.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<NotificationCenter>> instances;
};
void ForgetAll();

Registry& Instances() {
    static Registry registry;
    static const auto joined = engine::ProcessState::Join(ForgetAll);
    (void)joined;
    return registry;
}

// The map is swapped out under the lock but destroyed after it is released, because this mutex is
// not re-entrant and would otherwise be held while the instances are torn down.
void ForgetAll() {
    std::map<std::string, std::unique_ptr<NotificationCenter>> gone;
    {
        auto& r = Instances();
        std::lock_guard lock(r.mutex);
        gone.swap(r.instances);
    }
}

}  // namespace

NotificationCenter& NotificationCenter::GetInstance(const std::string& key) {
    auto& r = Instances();
    std::lock_guard lock(r.mutex);
    auto& slot = r.instances[key];
    if (!slot) slot.reset(new NotificationCenter(key));
    return *slot;
}

NotificationCenter::NotificationCenter(std::string name) : instName(std::move(name)) {}

// Owners match by pointer alone, and RegisterListener admits an owner once per name, so the first
// hit is the sole one.
std::vector<NotificationCenter::Slot>::iterator NotificationCenter::ListenerTable::Find(Target owner) {
    return std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.owner == owner; });
}

bool NotificationCenter::ListenerTable::Erase(Target owner) {
    auto it = Find(owner);
    if (it == slots.end()) return false;
    slots.erase(it);
    return true;
}

void NotificationCenter::RegisterListener(const std::string& name, const Action& action, Target target,
                                          bool isOnce) {
    if (name.empty()) throw std::invalid_argument("name");
    if (!action) throw std::invalid_argument("action");
    if (!target) throw std::invalid_argument("target");

    std::lock_guard lock(locker);
    auto& table = dic[name];
    if (!table) table = std::make_shared<ListenerTable>();
    // The owner decides, not the action: a second action from the same owner under this name is
    // dropped with a warning, and the first stays in force.
    if (table->Find(target) != table->slots.end()) {
        engine::Debug::LogWarning("消息重复注册:{} target:{}", name, target.ToString());
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->callables.push_back(action);
    if (isOnce) {
        // The marker: runs right after the owner's callable and queues the owner's removal, which
        // the end of the dispatch carries out.
        std::weak_ptr<ListenerTable> weakTable = table;
        // The table owns the entry that owns this marker, so a shared pointer here would form a
        // cycle. If the table was dropped meanwhile, lock() gives null and the removal is skipped.
        entry->callables.push_back(Action::From([this, target, weakTable](const Payload&) {
            needRemovedActions.emplace_back(target, weakTable.lock());
        }));
    }
    table->slots.push_back({target, std::move(entry)});
}

bool NotificationCenter::RemoveListener(const std::string& name, const Action& action, Target target) {
    if (name.empty()) throw std::invalid_argument("name");
    if (action && !target) throw std::invalid_argument("target");

    std::lock_guard lock(locker);
    auto tableIt = dic.find(name);
    if (tableIt == dic.end()) return false;
    if (!action && !target) {
        dic.erase(tableIt);
        return true;
    }
    ListenerTable& table = *tableIt->second;
    if (!action) return table.Erase(target);

    auto slot = table.Find(target);
    if (slot == table.slots.end()) return false;
    const auto& callables = slot->entry->callables;
    auto last = std::find(callables.rbegin(), callables.rend(), action);
    // The result tells whether the owner had an entry, so an action that is not in it still yields
    // true.
    if (last == callables.rend()) return true;
    if (callables.size() == 1) {
        table.slots.erase(slot);
        return true;
    }
    // A copy without it: snapshots of a running dispatch keep the old entry.
    const auto index = callables.rend() - last - 1;
    auto shorter = std::make_shared<Entry>(*slot->entry);
    // In a one-shot entry [action, marker], the reverse search stops one step before rend(), so
    // the action's index is 2 - 1 - 1 = 0 and the marker stays.
    shorter->callables.erase(shorter->callables.begin() + index);
    slot->entry = std::move(shorter);
    return true;
}

bool NotificationCenter::HasListener(const std::string& name, Target target) {
    std::lock_guard lock(locker);
    auto it = dic.find(name);
    return it != dic.end() && it->second->Find(target) != it->second->slots.end();
}

void NotificationCenter::RemoveListener(Target target) {
    if (!target) return;  // nothing can be registered without an owner
    std::lock_guard lock(locker);
    for (auto& [name, table] : dic)
        table->Erase(target);
}

namespace {
NotificationCenter::PostObserver& Observer() {
    static engine::Injected<NotificationCenter::PostObserver> observer;
    return observer;
}
}  // namespace

// An empty function switches observing off, since dispatch tests it before the call.
void NotificationCenter::SetPostObserver(PostObserver observer) {
    Observer() = std::move(observer);
}

void NotificationCenter::DispatchNotice(const std::string& name, const Payload& msg) {
    if (name.empty()) throw std::invalid_argument("name");

    std::lock_guard lock(locker);
    if (const auto& observer = Observer()) observer(name, msg);
    if (auto it = dic.find(name); it != dic.end()) {
        // The copied slots share their entries, so they outlive a table erased by a listener. A
        // listener removed during this post is therefore still called by it.
        const std::vector<Slot> snapshot = it->second->slots;
        for (const Slot& slot : snapshot) {
            for (const Action& callable : slot.entry->callables)
                callable(msg);
        }
    }
    // Runs even when the name has no table, so removals left over from a dispatch that threw are
    // still carried out. A nested post also drains what the outer one has queued so far.
    ProcessPendingRemovals();
}

void NotificationCenter::ProcessPendingRemovals() {
    std::vector<std::pair<Target, std::shared_ptr<ListenerTable>>> pending;
    // Emptied first, so the loop works on a private list. An owner queued twice by nested posts is
    // harmless: the second Erase finds nothing.
    pending.swap(needRemovedActions);
    for (auto& [owner, table] : pending) {
        if (table) table->Erase(owner);
    }
}
