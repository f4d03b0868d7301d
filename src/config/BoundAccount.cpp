/*
 * Tells whether an account is bound: an injected function answers when one is set, otherwise
 * GameLogin does.
 */
#include "config/BoundAccount.h"
#include "engine/ProcessState.h"

#include <utility>

#include "app/GameLogin.h"

namespace {
std::function<bool()>& Source() {
    static engine::Injected<std::function<bool()>> source;
    return source;
}
}  // namespace

bool BoundAccount::Has() {
    if (const auto& source = Source()) return source();
    return GameLogin::Instance().HasBindUser();
}

// An empty function brings the GameLogin answer back.
void BoundAccount::SetSourceForTesting(std::function<bool()> source) {
    Source() = std::move(source);
}
