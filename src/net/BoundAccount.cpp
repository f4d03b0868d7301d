/*
 * Holds two replaceable functions and asks them in a fixed order: the test source if set, else the
 * login source, else the answer is false.
 */
#include "net/BoundAccount.h"
#include "engine/ProcessState.h"

#include <utility>

namespace {
std::function<bool()>& Source() {
    static engine::Injected<std::function<bool()>> source;
    return source;
}
std::function<bool()>& LoginSource() {
    static std::function<bool()> source;  // wiring made at start, not state
    return source;
}
}  // namespace

bool BoundAccount::Has() {
    // An empty function tests as false, so clearing the test source brings the login source back.
    if (const auto& source = Source()) return source();
    const auto& login = LoginSource();
    return login && login();
}

void BoundAccount::SetLoginSource(std::function<bool()> source) {
    LoginSource() = std::move(source);
}

void BoundAccount::SetSourceForTesting(std::function<bool()> source) {
    Source() = std::move(source);
}
