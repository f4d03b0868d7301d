/*
 * Sends a request through the injected transport if one is set, otherwise over the network loop.
 * On the network path, refusals and replies alike end in Answer, which delivers the result to the
 * caller's callback.
 */
#include "platform/Http.h"
#include "engine/ProcessState.h"

#include <memory>
#include <utility>

#include "platform/Settings.h"
#include "platform/net/HttpSession.h"
#include "platform/net/NetLoop.h"

namespace platform {
namespace {
HttpTransport& Transport() {
    static engine::Injected<HttpTransport> transport;
    return transport;
}

// Hands the one result to the main thread; the callback runs there, once.
void Answer(const std::shared_ptr<HttpCallback>& callback, HttpResponse response) {
    net::Deliver([callback, response = std::move(response)] {
        // The shared holder is emptied before the call, so a second answer would find no callback
        // to run.
        HttpCallback cb = std::move(*callback);
        *callback = nullptr;
        if (cb) cb(response);
    });
}

void SendOverNetwork(HttpRequest request, HttpCallback callback) {
    auto cb = std::make_shared<HttpCallback>(std::move(callback));
    // Comes before the checks, so a refused request begins an operation just as a sent one does.
    net::BeginOperation();
    const Settings& settings = GetSettings();
    auto fail = [&](std::string error) {
        HttpResponse response;
        response.error = std::move(error);
        Answer(cb, std::move(response));
    };
    if (settings.offline) return fail("offline");
    auto url = net::ParseUrl(request.url, false);
    if (!url) return fail("not an HTTP address: " + request.url);
    if (request.method != "GET" && request.method != "POST" && request.method != "PUT" &&
        request.method != "DELETE")
        return fail("unsupported method " + request.method);
    // The task owns copies of the address and the CA file path, as it may run after this function
    // has returned.
    net::Post([url = *url, request = std::move(request), caFile = settings.caFile, cb]() mutable {
        net::StartHttp(url, std::move(request), caFile, [cb](HttpResponse r) { Answer(cb, std::move(r)); });
    });
}
}  // namespace

void SendHttp(HttpRequest request, HttpCallback callback) {
    // An injected transport skips the offline, address and method checks and must call the
    // callback itself.
    if (Transport()) {
        Transport()(std::move(request), std::move(callback));
        return;
    }
    SendOverNetwork(std::move(request), std::move(callback));
}

void SetHttpTransport(HttpTransport transport) {
    Transport() = std::move(transport);
}

}  // namespace platform
