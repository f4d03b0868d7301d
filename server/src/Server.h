#pragma once
// The sockets: one listening port for HTTP and the WebSocket at /ws, plain or TLS. Several network
// threads read, parse and write; every handler runs on one back-end thread (see Backend.h), so the
// handlers need no locks and a database connection is only ever used by that thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Backend.h"

namespace bpserver {

struct ListenOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 8765;  // 0 picks a free port (tests)
    std::string tlsCert;        // both set: TLS on the port
    std::string tlsKey;
    std::string publicHost;  // name clients are told; the address when empty
    std::size_t maxConnections = 10000;
    unsigned threads = 0;  // network threads; 0: DefaultThreads()
};

// min(4, the machine's cores): past four the one back-end thread is the limit.
unsigned DefaultThreads();

class Server {
  public:
    Server(Backend& backend, ListenOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void Listen();                                // binds now, throws with a readable message on failure
    std::uint16_t Port() const;                   // the bound port
    void Run();                                   // serves until Stop(), SIGINT or SIGTERM
    void OnReload(std::function<void()> reload);  // before Run: called on the back-end thread at each SIGHUP
    void Stop();                                  // from any thread
    std::size_t Connections() const;

  private:
    void WaitForHangup();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace bpserver
