/*
 * Returns the identity supplied by the installed source, asked afresh on each call, or the
 * header's defaults while none is set.
 */
#include "net/NetIdentity.h"

#include <utility>

namespace {
std::function<NetIdentity()>& Source() {
    static std::function<NetIdentity()> source;
    return source;
}
}  // namespace

NetIdentity NetIdentity::Current() {
    return Source() ? Source()() : NetIdentity{};
}

void NetIdentity::SetSource(std::function<NetIdentity()> source) {
    Source() = std::move(source);
}
