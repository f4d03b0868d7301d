/*
 * Keeps one mutex-guarded list of callbacks that put process-wide state back, in the order they
 * joined. Joining appends an entry and leaving erases it by id. Reset and Restart share one pass
 * that copies the list under the lock, then calls the copies newest first with the lock released.
 */
#include "engine/ProcessState.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Entry {
    ProcessState::Id id;
    std::function<void()> run;
    bool once;
    StateKind kind;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
    ProcessState::Id next = 1;
};

// Never destroyed: statics leave it while the process exits, in no particular order.
Registry& TheRegistry() {
    static auto* registry = new Registry();
    return *registry;
}

ProcessState::Id Add(std::function<void()> run, bool once, StateKind kind) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto id = r.next++;
    r.entries.push_back({id, std::move(run), once, kind});
    return id;
}

void Run(bool injectedToo) {
    auto& r = TheRegistry();
    std::vector<Entry> snapshot;
    {
        std::lock_guard lock(r.mutex);
        snapshot = r.entries;
        // One-shot entries go before their callbacks run, so a singleton remade during this pass
        // joins with a new entry that waits for the next one. Restart loses none unrun, since
        // JoinOnce registers them as Process.
        std::erase_if(r.entries, [](const Entry& e) { return e.once; });
    }
    // Outside the lock: a singleton going away may touch statics, or make another that joins.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (injectedToo || it->kind == StateKind::Process) it->run();
}

}  // namespace

ProcessState::Id ProcessState::Join(std::function<void()> restore, StateKind kind) {
    return Add(std::move(restore), false, kind);
}

void ProcessState::JoinOnce(std::function<void()> destroy) {
    Add(std::move(destroy), true, StateKind::Process);
}

void ProcessState::Leave(Id id) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.entries, [id](const Entry& e) { return e.id == id; });
}

void ProcessState::Reset() {
    Run(true);
}

void ProcessState::Restart() {
    Run(false);
}

}  // namespace engine
