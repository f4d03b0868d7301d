#pragma once
// Whether the server has bound the player's account: the login flow answers. It sits above the
// models, so it hands its answer down once at start (SetLoginSource); without it no account is
// bound. Tests of the models that talk to the server may answer in its place, since they run
// without the login chain.
#include <functional>

namespace BoundAccount {

bool Has();
void SetLoginSource(std::function<bool()> source);
// An empty function hands the answer back to the login flow.
void SetSourceForTesting(std::function<bool()> source);

}  // namespace BoundAccount
