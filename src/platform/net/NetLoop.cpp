#include "platform/net/NetLoop.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/Engine.h"

namespace platform::net {
namespace {

// Set once the loop is gone at exit: sockets destroyed after it (static ones) must not reach it.
std::atomic<bool> gLoopGone{false};

struct Loop {
    // The inbox outlives the thread: members go in reverse order, after the destructor's join.
    std::mutex inboxMutex;
    std::deque<std::function<void()>> inbox;
    boost::asio::io_context io{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    // The TLS context of the CA file in use (network thread only); sockets keep theirs alive.
    std::string tlsFile;
    std::shared_ptr<boost::asio::ssl::context> tls;
    std::thread thread{[this] {
        io.run();
        OPENSSL_thread_stop();  // the thread's TLS error queue and caches go with it
    }};

    ~Loop() {
        gLoopGone = true;
        work.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }
};

Loop& TheLoop() {
    // OpenSSL first: its clean-up at exit must come after the loop has let go of its contexts.
    static const bool sslReady = OPENSSL_init_ssl(0, nullptr) == 1;
    (void)sslReady;
    static Loop loop;
    return loop;
}

// Set with the inbox's lock whenever it holds something: the frames check it without locking.
std::atomic<bool> gMail{false};

// Main thread only.
struct Pump {
    uint64_t engine = 0;  // the serial of the engine whose frames run the pump
};
Pump& ThePump() {
    static Pump pump;
    return pump;
}

void RunPump() {
    if (gLoopGone || !gMail.load(std::memory_order_acquire)) return;
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(TheLoop().inboxMutex);
        batch.swap(TheLoop().inbox);
        gMail = false;
    }
    while (!batch.empty()) {
        auto fn = std::move(batch.front());
        batch.pop_front();
        try {
            fn();
        } catch (...) {
            // What was not run yet stays first in line for the next frame; the engine reports the failure.
            std::lock_guard lock(TheLoop().inboxMutex);
            for (auto it = batch.rbegin(); it != batch.rend(); ++it)
                TheLoop().inbox.push_front(std::move(*it));
            gMail = !TheLoop().inbox.empty();
            throw;
        }
    }
}

// The pump runs in every frame of the engine that began an operation; an engine destroyed takes its
// poller with it, and the next one gets its own.
void EnsurePump() {
    auto* engine = engine::Engine::Current();
    if (!engine || ThePump().engine == engine->serial()) return;
    ThePump().engine = engine->serial();
    engine->AddPoller([] { RunPump(); });
}

}  // namespace

boost::asio::io_context& Io() {
    return TheLoop().io;
}

void Deliver(std::function<void()> fn) {
    std::lock_guard lock(TheLoop().inboxMutex);
    TheLoop().inbox.push_back(std::move(fn));
    gMail = true;
}

bool Post(std::function<void()> fn) {
    if (gLoopGone) return false;
    boost::asio::post(TheLoop().io, std::move(fn));
    return true;
}

void BeginOperation() {
    EnsurePump();
}

std::shared_ptr<boost::asio::ssl::context> TlsContext(const std::string& caFile, std::string& error) {
    Loop& loop = TheLoop();
    if (loop.tls && loop.tlsFile == caFile) return loop.tls;
    auto ctx = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_client);
    boost::system::error_code ec;
    ctx->set_options(boost::asio::ssl::context::no_sslv2 | boost::asio::ssl::context::no_sslv3 |
                         boost::asio::ssl::context::no_tlsv1 | boost::asio::ssl::context::no_tlsv1_1,
                     ec);
    ctx->set_verify_mode(boost::asio::ssl::verify_peer, ec);
    if (caFile.empty())
        ctx->set_default_verify_paths(ec);
    else
        ctx->load_verify_file(caFile, ec);
    if (ec) {
        error = "cannot use the certificates " + (caFile.empty() ? std::string("of the system") : caFile) +
                ": " + ec.message();
        return nullptr;
    }
    loop.tlsFile = caFile;
    loop.tls = ctx;
    return ctx;
}

bool SetServerName(SSL* ssl, const std::string& host) {
    boost::system::error_code ec;
    boost::asio::ip::make_address(host, ec);
    if (!ec) return true;
    return SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                    const_cast<char*>(host.c_str())) == 1;
}

std::string Url::HostHeader() const {
    const bool v6 = host.find(':') != std::string::npos;
    const bool defaultPort = port == (tls ? "443" : "80");
    std::string h = v6 ? "[" + host + "]" : host;
    return defaultPort ? h : h + ":" + port;
}

std::optional<Url> ParseUrl(const std::string& text, bool websocket) {
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    Url url;
    std::string rest;
    auto starts = [&](const char* scheme) {
        std::string s = scheme;
        if (text.size() < s.size() || text.compare(0, s.size(), s) != 0) return false;
        rest = text.substr(s.size());
        return true;
    };
    if (starts(websocket ? "ws://" : "http://"))
        url.tls = false;
    else if (starts(websocket ? "wss://" : "https://"))
        url.tls = true;
    else
        return std::nullopt;
    const auto slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    url.target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (auto hash = url.target.find('#'); hash != std::string::npos) url.target.erase(hash);
    if (url.target.empty() || url.target[0] != '/') url.target = "/" + url.target;
    if (authority.find('@') != std::string::npos) return std::nullopt;
    std::string port;
    bool portGiven = false;
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        url.host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            port = after.substr(1);
            portGiven = true;
        }
    } else {
        auto colon = authority.find(':');
        url.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            port = authority.substr(colon + 1);
            portGiven = true;
        }
    }
    if (url.host.empty() || (portGiven && port.empty())) return std::nullopt;
    if (port.empty()) port = url.tls ? "443" : "80";
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int number = std::stoi(port);
    if (number < 1 || number > 65535) return std::nullopt;
    url.port = std::to_string(number);
    return url;
}

}  // namespace platform::net
