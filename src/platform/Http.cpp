#include "platform/Http.h"

#include <utility>

#include "engine/Engine.h"

namespace platform {
namespace {
HttpTransport& Transport() {
    static HttpTransport transport;
    return transport;
}

// No HTTP client is built in yet: every request fails, on a later frame like a real one would.
void Unavailable(HttpRequest, HttpCallback callback) {
    engine::Engine::Get().Post([callback = std::move(callback)] {
        HttpResponse response;
        response.error = "no HTTP client";
        callback(response);
    });
}
}  // namespace

void SendHttp(HttpRequest request, HttpCallback callback) {
    if (Transport()) {
        Transport()(std::move(request), std::move(callback));
        return;
    }
    Unavailable(std::move(request), std::move(callback));
}

void SetHttpTransport(HttpTransport transport) {
    Transport() = std::move(transport);
}

}  // namespace platform
