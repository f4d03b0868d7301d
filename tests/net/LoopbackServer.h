#pragma once
// A small Beast server on 127.0.0.1 for the network tests: HTTP replies and a WebSocket endpoint,
// plain or TLS, with the faults a real server has (stalling, closing at once, dying mid-session).
// It runs on a thread of its own and stops with the object.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nettest {

struct HttpReply {
    int status = 200;
    std::string body;
    bool stall = false;  // never answer
};

class LoopbackServer {
  public:
    enum class Mode { Normal, Stall, CloseAtOnce };
    struct Tls {
        std::string certPem, keyPem;
    };

    explicit LoopbackServer(const Tls* tls = nullptr);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    unsigned short port() const { return port_; }
    std::string WsUrl(const std::string& path = "/ws") const;
    std::string HttpUrl(const std::string& path) const;

    std::atomic<Mode> mode{Mode::Normal};
    // Set before the client connects; called on the server's thread.
    std::function<HttpReply(const std::string& target)> http;
    // Each frame received; the frames returned are sent back in order.
    std::function<std::vector<std::string>(const std::string& frame)> onFrame;

    void SendToAll(const std::string& text, bool binary = false);  // to every open WebSocket
    void CloseAll();  // a WebSocket close handshake on every session
    void KillAll();   // every connection dropped without a word, listening stops

    std::vector<std::string> Received() const;
    int Accepted() const { return accepted_; }

    struct State;

  private:
    std::unique_ptr<State> state_;
    unsigned short port_ = 0;
    bool tls_ = false;
    std::atomic<int> accepted_{0};
};

// A key and a self-signed certificate (it is its own authority) for the given names, as PEM.
struct TestCertificate {
    std::string certPem, keyPem;
    static TestCertificate Make(const std::string& subjectAltNames = "IP:127.0.0.1,DNS:localhost");
};

}  // namespace nettest
