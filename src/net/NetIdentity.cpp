/*
 * Answers from the installed source on every call, so a changed identity shows at once, and from
 * the struct's default values without one.
 */
#include "net/NetIdentity.h"
#include "engine/ProcessState.h"

#include <utility>

namespace {
std::function<NetIdentity()>& Source() {
    static engine::Injected<std::function<NetIdentity()>> source;
    return source;
}
}  // namespace

NetIdentity NetIdentity::Current() {
    return Source() ? Source()() : NetIdentity{};
}

void NetIdentity::SetSource(std::function<NetIdentity()> source) {
    Source() = std::move(source);
}
