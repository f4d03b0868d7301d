#pragma once
// The network-thread half of one HTTP(S) request.
#include <functional>
#include <string>

#include "platform/Http.h"
#include "platform/net/NetLoop.h"

namespace platform::net {

// Network thread: runs `request` to `url` and calls `done` exactly once, on the network thread.
void StartHttp(const Url& url, HttpRequest request, const std::string& caFile,
               std::function<void(HttpResponse)> done);

}  // namespace platform::net
