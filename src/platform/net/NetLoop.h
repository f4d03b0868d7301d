#pragma once
// The platform's network thread and the road back to the game.
//
// Threads: every socket, resolver and TLS stream lives on the one network thread (Io()). Main-thread
// calls hand work to it with asio::post. Results come back through Deliver(): the network thread
// queues a closure, and a pump that the engine polls in the queued-callback phase of every frame runs
// the closures in order, between frames. Only the main thread ever touches the engine, so a network result
// can never race the engine's own lifetime.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::net {

boost::asio::io_context& Io();
// Main thread: runs `fn` on the network thread; false (and nothing run) once the loop has stopped at exit.
bool Post(std::function<void()> fn);

// Network thread: queues `fn` for the main thread.
void Deliver(std::function<void()> fn);

// Main thread: an operation that will Deliver its results has begun; the running engine polls the pump.
void BeginOperation();

// Network thread: the TLS client context for a CA file (empty: the system's store), built once per
// file. Null with `error` set when the file cannot be used.
std::shared_ptr<boost::asio::ssl::context> TlsContext(const std::string& caFile, std::string& error);

// Network thread: names the server for TLS (SNI); addresses are not named, as TLS wants.
bool SetServerName(SSL* ssl, const std::string& host);

struct Url {
    bool tls = false;
    std::string host;  // without brackets for IPv6
    std::string port;
    std::string target;  // path and query, at least "/"
    std::string HostHeader() const;
};
// ws:// wss:// for sockets, http:// https:// for requests; nullopt for anything else, including
// characters that would split a request line or header.
std::optional<Url> ParseUrl(const std::string& text, bool websocket);

}  // namespace platform::net
