#pragma once
// One HTTP(S) request off the frame thread. The callback runs exactly once, on the main thread
// through the engine's queue: with the reply, or with an error (unreachable, timeout, too large).
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;
    std::string contentType = "application/json";
    std::string authorization;  // the Authorization header's value, when set
    std::chrono::milliseconds timeout{10000};
    std::size_t maxBytes = 16u << 20;
};

struct HttpResponse {
    int status = 0;  // 0 when no reply came
    std::string body;
    std::string error;  // empty when a reply came

    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

void SendHttp(HttpRequest request, HttpCallback callback);

// Tests replace the transport; an empty function restores the real one.
using HttpTransport = std::function<void(HttpRequest, HttpCallback)>;
void SetHttpTransport(HttpTransport transport);

}  // namespace platform
