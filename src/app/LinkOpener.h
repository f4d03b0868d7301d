#pragma once
// Opens a page in the system browser; when none can be started, the floating tip names the address
// so that the player can still reach it.
#include <string>

namespace LinkOpener {

// True when the browser was started.
bool Open(const std::string& url);

}  // namespace LinkOpener
