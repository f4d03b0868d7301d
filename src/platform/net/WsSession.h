#pragma once
// The network-thread half of a WebSocket. Created and driven on the network thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/NetLoop.h"

namespace platform::net {

// What a session reports; each call is made on the network thread and must only Deliver.
struct WsEvents {
    std::function<void()> opened;
    std::function<void(std::string)> message;
    std::function<void(std::string)> warning;
    // The one terminal event: closed (code, reason) or failed (error text).
    std::function<void(int, std::string)> closed;
    std::function<void(std::string)> failed;
};

class WsSession {
  public:
    virtual ~WsSession() = default;
    virtual void Start(std::chrono::milliseconds timeout) = 0;
    virtual void Write(std::string text) = 0;
    virtual void Close() = 0;
};

// Null with `error` set when no TLS context can be made.
std::shared_ptr<WsSession> MakeWsSession(const Url& url, const std::string& caFile, std::size_t maxMessage,
                                         WsEvents events, std::string& error);

}  // namespace platform::net
