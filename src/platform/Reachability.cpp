/*
 * Asks an installed callback on each query and caches nothing; with no callback the answer is
 * false.
 */
#include "platform/Reachability.h"
#include "engine/ProcessState.h"

#include <utility>

namespace platform {
namespace {
std::function<bool()>& Source() {
    static engine::Injected<std::function<bool()>> source;
    return source;
}
}  // namespace

bool IsNetworkReachable() {
    return Source() ? Source()() : false;
}

void SetReachabilitySource(std::function<bool()> source) {
    Source() = std::move(source);
}

}  // namespace platform
