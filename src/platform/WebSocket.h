#pragma once
// A WebSocket client (ws:// and wss://) for the game.
//
// The socket itself lives on the platform's network thread; every event reaches the handlers on the
// main thread through the engine's queue, between frames, in the order the network produced them.
// A socket ends exactly once: with onClose (the peer or Close() ended it) or with onError (it
// could not connect, timed out, or broke). Detach() silences a socket for good, so that a replaced
// socket's late events never reach the game. Main thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class WebSocket {
  public:
    struct Handlers {
        std::function<void()> onOpen;
        std::function<void(const std::string& text)> onMessage;
        std::function<void(int code, const std::string& reason)> onClose;
        std::function<void(const std::string& error)> onError;
        std::function<void(const std::string& reason)> onErrorDescription;  // a warning; the socket goes on
    };

    explicit WebSocket(std::string url);
    ~WebSocket();  // closes the socket, silently
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    const std::string& url() const;
    void SetHandlers(Handlers handlers);
    void Detach();  // drops the handlers: nothing more is delivered

    // Starts connecting; an attempt that has not opened within `timeout` ends with onError.
    void Connect(std::chrono::milliseconds timeout);
    // Queues one text frame; false (and nothing sent) unless the socket is open.
    bool Send(const std::string& text);
    // Ends the socket; onClose follows unless it had already ended.
    void Close();

    bool IsOpen() const;
    bool IsConnecting() const;

    // Frames above this size from the server end the socket with an error.
    static constexpr std::size_t kMaxMessageBytes = 1u << 20;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
