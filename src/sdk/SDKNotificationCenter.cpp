/*
 * Keeps handlers by event name, grouped by the target that registered them, and calls them in turn
 * when that name is dispatched. Adding, removing, counting and dispatching share one map under one
 * lock, and a dispatch walks a shared snapshot of the name's list. Writable protects that
 * snapshot: code that changes a list in place gets it from there. A list that becomes empty is
 * taken out of the map with its name.
 */
#include "sdk/SDKNotificationCenter.h"
#include "engine/ProcessState.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace Script::Sdk {
namespace {
std::unique_ptr<SDKNotificationCenter>& Center() {
    static auto center = std::make_unique<SDKNotificationCenter>();
    // The joined hook swaps in a new, empty center and destroys the old one with its handlers. A
    // reference kept from defaultCenter() dangles after that, so ask for the center each time.
    static const auto joined =
        engine::ProcessState::Join([] { center = std::make_unique<SDKNotificationCenter>(); });
    (void)joined;
    return center;
}
}  // namespace

SDKNotificationDelegate SDKNotificationDelegate::From(std::function<void(const SDKNotification&)> fn) {
    // Ids start at 1 because 0 means a delegate made without From. Two From calls with the same
    // lambda get, say, 1 and 2 and are unequal, so removing such a handler takes a copy of the
    // delegate that was added.
    static std::atomic<uint64_t> next{1};
    SDKNotificationDelegate d;
    d.id_ = next++;
    d.fn_ = std::move(fn);
    return d;
}

bool SDKNotificationDelegate::operator==(const SDKNotificationDelegate& o) const {
    if (!fn_ || !o.fn_) return !fn_ && !o.fn_;
    if (id_ || o.id_) return id_ == o.id_;
    return object_ == o.object_ && type_ == o.type_ && method_ == o.method_;
}

SDKNotificationCenter& SDKNotificationCenter::defaultCenter() {
    return *Center();
}

void SDKNotificationCenter::addEventLisener(const std::string& name, const void* target,
                                            const SDKNotificationDelegate& action) {
    if (name.empty()) throw std::invalid_argument("name");
    if (!action) throw std::invalid_argument("action");
    if (!target) throw std::invalid_argument("target");
    std::lock_guard lock(_locker);
    Targets& targets = Writable(_dic[name]);
    auto it = std::find_if(targets.begin(), targets.end(),
                           [&](const TargetEntry& e) { return e.target == target; });
    // A known target's new handler joins its group: registering A.f, B.g, A.h runs f, h, g. The
    // same action added twice is stored, and called, twice.
    if (it == targets.end())
        targets.push_back({target, {action}});
    else
        it->handlers.push_back(action);
}

SDKNotificationCenter::Targets& SDKNotificationCenter::Writable(std::shared_ptr<Targets>& targets) {
    if (!targets)
        targets = std::make_shared<Targets>();
    else if (targets.use_count() > 1)
        targets = std::make_shared<Targets>(*targets);
    return *targets;
}

bool SDKNotificationCenter::removeEventLisener(const std::string& name, const void* target,
                                               const SDKNotificationDelegate& action) {
    if (name.empty()) throw std::invalid_argument("name");
    std::lock_guard lock(_locker);
    auto found = _dic.find(name);
    if (found == _dic.end()) return false;
    Targets& targets = Writable(found->second);
    if (action) {
        bool removed = false;
        for (auto it = targets.begin(); it != targets.end(); ++it) {
            if (target && it->target != target) continue;
            auto& h = it->handlers;
            auto last = std::find(h.rbegin(), h.rend(), action);
            if (last == h.rend()) continue;
            // base() of a reverse iterator is one element past it, so stepping on first gives the
            // found element itself: removing f from [f, g, f] erases index 2.
            h.erase(std::next(last).base());
            if (h.empty()) targets.erase(it);
            removed = true;
            break;
        }
        if (targets.empty()) _dic.erase(found);
        return removed;
    }
    if (target) {
        auto it = std::find_if(targets.begin(), targets.end(),
                               [&](const TargetEntry& e) { return e.target == target; });
        if (it == targets.end()) return false;
        targets.erase(it);
        if (targets.empty()) _dic.erase(found);
        return true;
    }
    _dic.erase(found);
    return true;
}

void SDKNotificationCenter::dispatchEventLisener(const std::string& name, const void* source,
                                                 const std::string& userInfo) {
    if (name.empty()) throw std::invalid_argument("name");
    std::lock_guard lock(_locker);
    auto found = _dic.find(name);
    if (found == _dic.end()) return;
    SDKNotification notification(name, source, userInfo);
    // This second reference raises use_count() above 1, which makes Writable copy. Without it, a
    // handler that registers another could reallocate the vector under this loop.
    const std::shared_ptr<const Targets> snapshot = found->second;
    for (const auto& entry : *snapshot)
        for (const auto& handler : entry.handlers)
            handler(notification);
}

size_t SDKNotificationCenter::handlerCount(const std::string& name) const {
    std::lock_guard lock(_locker);
    auto found = _dic.find(name);
    if (found == _dic.end()) return 0;
    size_t n = 0;
    for (const auto& e : *found->second)
        n += e.handlers.size();
    return n;
}

}  // namespace Script::Sdk
