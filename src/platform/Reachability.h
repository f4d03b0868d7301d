#pragma once
// Whether the device reports any network reachability. The desktop layer installs the real source
// (and `--offline` makes it false); tests install their own. Main thread only.
#include <functional>

namespace platform {

bool IsNetworkReachable();
// An empty function restores the default: unreachable until a source is installed.
void SetReachabilitySource(std::function<bool()> source);

}  // namespace platform
