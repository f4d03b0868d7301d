#include "Server.h"

#include <algorithm>
#include <array>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace bpserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kMaxRefusing = 256;  // refusals being written at once; beyond, a plain close
constexpr auto kRefusalTimeout = std::chrono::seconds(2);

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// The back end's one lane: jobs run one at a time, in the order they came. A job submitted while the
// lane is free runs at once on the submitting network thread, so a request to an idle back end costs
// no hop to another thread. Jobs that arrive meanwhile queue, and the lane's own thread runs them until
// none is left, while the network threads go back to their sockets: under full load that thread is
// the back end's. The mutex orders every job after the one before it, so what they share (the store's
// one connection) needs no lock. A job returns what follows it (its reply), which runs outside the
// lane: at once on the submitting thread, else posted to the connection's loop.
class Serial {
  public:
    using Then = std::function<void(bool now)>;
    using Job = std::function<Then()>;

    Serial() : _thread([this] { Work(); }) {}
    ~Serial() { Finish(); }
    Serial(const Serial&) = delete;
    Serial& operator=(const Serial&) = delete;

    void Submit(Job job) {
        // A lane taken by one job with none waiting is usually free again within microseconds: a
        // short wait for it here is cheaper than two hops between threads (the tail of the latency
        // under light load). With jobs waiting, the lane is busy: queue at once.
        const auto giveUp = std::chrono::steady_clock::now() + kWaitForLane;
        for (;;) {
            {
                const std::lock_guard lock(_mutex);
                if (!_running) {
                    _running = true;
                    break;
                }
                if (_handedOver || !_queue.empty() || std::chrono::steady_clock::now() >= giveUp) {
                    _queue.push_back(std::move(job));
                    return;
                }
            }
            std::this_thread::yield();
        }
        Then then = Run(job);
        {
            const std::lock_guard lock(_mutex);
            if (_queue.empty()) {
                _running = false;
            } else {
                _handedOver = true;  // the lane stays taken: its thread goes on from here
                _wake.notify_one();
            }
        }
        if (then) then(true);
    }

    // After the loop has stopped: what is still queued runs to its end, and the lane's thread ends.
    void Finish() {
        {
            const std::lock_guard lock(_mutex);
            _stopping = true;
            _wake.notify_one();
        }
        if (_thread.joinable()) _thread.join();
    }

  private:
    static constexpr auto kWaitForLane = std::chrono::microseconds(50);

    static Then Run(Job& job) noexcept {
        try {
            return job();
        } catch (const std::exception& e) {
            std::cerr << "blockpuzzle-server: " << e.what() << "\n";  // the lane must go on
            return {};
        }
    }

    void Work() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _handedOver || _stopping; });
            if (!_handedOver && _queue.empty()) return;  // stopping, with nothing left
            while (!_queue.empty()) {
                Job next = std::move(_queue.front());
                _queue.pop_front();
                lock.unlock();
                if (Then then = Run(next)) then(false);  // another connection's: posted to its loop
                lock.lock();
            }
            _handedOver = false;
            _running = false;
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _queue;
    bool _running = false;     // a job runs, or the lane's thread drains the queue
    bool _handedOver = false;  // the lane's thread drains the queue
    bool _stopping = false;
    std::thread _thread;  // last: starts once the rest is set up
};

// What the network threads share. The back end is only ever called through `backend`'s executor;
// the limits the sockets need are copied out of its configuration (which a reload replaces there).
struct Shared {
    explicit Shared(Backend& b) : backend(b) {}
    Backend& backend;
    Serial* lane = nullptr;  // every handler and the store run there
    std::atomic<std::int64_t> preBindSeconds{10};
    std::atomic<std::int64_t> idleSeconds{60};
    std::atomic<std::int64_t> connectionsPerAddress{0};
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> refusing{0};

    struct Closer {
        asio::any_io_executor exec;  // the connection's loop: its socket is only touched there
        std::function<void()> close;
    };
    std::mutex mutex;                                         // guards the three below
    std::unordered_map<std::uint64_t, Closer> closers;        // one per live connection
    std::unordered_map<std::string, std::size_t> perAddress;  // live connections by client IP
    std::function<void()> onIdle;                             // set while stopping
    std::uint64_t nextSlot = 0;

    void CopyLimits(const Limits& limits) {
        preBindSeconds = limits.preBindSeconds;
        idleSeconds = limits.idleSeconds;
        connectionsPerAddress = limits.connectionsPerAddress;
    }
    // Runs `work` in the back end's lane, then `done` with its result on `exec` (the caller's loop;
    // at once when the work ran there).
    template <class Work, class Done>
    void OnBackend(asio::any_io_executor exec, Work work, Done done) {
        lane->Submit([exec = std::move(exec), work = std::move(work), done = std::move(done)]() mutable {
            return Serial::Then([exec, done = std::move(done), result = work()](bool now) mutable {
                auto reply = [done = std::move(done), result = std::move(result)]() mutable {
                    done(std::move(result));
                };
                if (now) return asio::dispatch(exec, std::move(reply));
                asio::post(exec, std::move(reply));
            });
        });
    }
};

// Counts a connection for as long as its session object lives, and lets a stop close it (on the
// connection's own loop, and only while it still lives).
struct ConnectionSlot {
    ConnectionSlot(Shared& s, std::string addr, asio::any_io_executor exec, std::function<void()> close)
        : shared(s), address(std::move(addr)) {
        ++shared.connections;
        const std::lock_guard lock(shared.mutex);
        id = ++shared.nextSlot;
        ++shared.perAddress[address];
        shared.closers.emplace(id, Shared::Closer{std::move(exec), std::move(close)});
    }
    ~ConnectionSlot() {
        std::function<void()> idle;
        {
            const std::lock_guard lock(shared.mutex);
            shared.closers.erase(id);
            if (const auto it = shared.perAddress.find(address);
                it != shared.perAddress.end() && --it->second == 0)
                shared.perAddress.erase(it);
            if (--shared.connections == 0) idle = shared.onIdle;
        }
        if (idle) idle();
    }
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;
    // The connection's socket moved to another object (an upgrade to a WebSocket): still one slot.
    void CloseWith(std::function<void()> close) {
        const std::lock_guard lock(shared.mutex);
        if (const auto it = shared.closers.find(id); it != shared.closers.end())
            it->second.close = std::move(close);
    }
    Shared& shared;
    const std::string address;
    std::uint64_t id = 0;
};

std::chrono::seconds Seconds(std::int64_t s) {
    return std::chrono::seconds(s);
}

// A connection over a limit: told so in one short reply (with when to come back), then closed.
// It holds no slot, and its reply and its wait are both bounded.
class Refusal : public std::enable_shared_from_this<Refusal> {
  public:
    Refusal(Shared& shared, tcp::socket socket, unsigned status, const char* reason, const char* info)
        : _shared(shared), _stream(std::move(socket)) {
        const std::string body = std::string(R"({"code":)") + std::to_string(status) + R"(,"info":")" + info +
                                 R"(","retry_after":10})";
        _text =
            "HTTP/1.1 " + std::to_string(status) + " " + reason +
            "\r\nRetry-After: 10\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        ++_shared.refusing;
    }
    ~Refusal() { --_shared.refusing; }

    void Start() {
        _stream.expires_after(kRefusalTimeout);
        asio::async_write(_stream, asio::buffer(_text),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              beast::error_code ignored;
                              self->_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                              self->Drain();
                          });
    }

  private:
    void Drain() {
        _stream.async_read_some(asio::buffer(_drain),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (!ec) self->Drain();
                                });
    }

    Shared& _shared;
    beast::tcp_stream _stream;
    std::string _text;
    std::array<char, 1024> _drain{};
};

// Closing the raw socket makes pending operations complete with an error, and their handlers then
// let go of the session. Errors are ignored because the socket may already be closed.
template <class Stream>
void CloseSocket(Stream& stream) {
    beast::error_code ignored;
    beast::get_lowest_layer(stream).socket().close(ignored);
}

template <class Stream>
class WsSession : public std::enable_shared_from_this<WsSession<Stream>> {
  public:
    // Takes the upgraded HTTP connection's slot over: the connection is never counted twice.
    WsSession(std::unique_ptr<ConnectionSlot> slot, Stream&& stream)
        : _slotOwned(std::move(slot)),
          _slot(*_slotOwned),
          _ws(std::move(stream)),
          _bindDeadline(_ws.get_executor()) {
        _slot.CloseWith([this] { CloseSocket(_ws); });
    }

    void Start(http::request<http::string_body> req) {
        beast::get_lowest_layer(_ws).expires_never();
        websocket::stream_base::timeout t{};
        t.handshake_timeout = Seconds(_slot.shared.preBindSeconds);
        t.idle_timeout = Seconds(_slot.shared.idleSeconds);
        t.keep_alive_pings = true;
        _ws.set_option(t);
        _ws.read_message_max(Backend::kMaxFrame);
        ArmBindDeadline();
        _ws.async_accept(req, [self = this->shared_from_this()](beast::error_code ec) {
            if (!ec) self->Read();
        });
    }

  private:
    // A socket that has not bound within the pre-bind deadline gives its slot back.
    void ArmBindDeadline() {
        _deadlineArmed = true;
        _bindDeadline.expires_after(Seconds(_slot.shared.preBindSeconds));
        _bindDeadline.async_wait([weak = this->weak_from_this()](beast::error_code ec) {
            auto self = weak.lock();
            if (ec || !self || self->_bound) return;
            CloseSocket(self->_ws);
        });
    }

    void UpdateBindDeadline() {
        if (_bound && _deadlineArmed) {
            _deadlineArmed = false;
            _bindDeadline.cancel();
        } else if (!_bound && !_deadlineArmed) {
            ArmBindDeadline();  // a failed bind after a good one starts the wait again
        }
    }

    void Read() {
        _ws.async_read(_buffer, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return;  // closed, timed out or too large: the session ends here
            self->OnFrame();
        });
    }

    void OnFrame() {
        // The frame is parsed where it lies, here on a network thread; only the command itself
        // waits for the back end. Until its reply the session reads nothing more, so `_state` is
        // never touched by two threads at once.
        const auto data = _buffer.cdata();
        auto command =
            Backend::ParseCommand(std::string_view(static_cast<const char*>(data.data()), data.size()));
        _buffer.consume(_buffer.size());
        if (!command) return ReadTrimmed();
        Shared& shared = _slot.shared;
        shared.OnBackend(
            _ws.get_executor(),
            [self = this->shared_from_this(), command = std::move(*command)]() mutable {
                Json result = self->_slot.shared.backend.RunCommand(self->_state, command);
                return std::make_tuple(std::move(command.cmd), std::move(result), self->_state.Bound());
            },
            [self = this->shared_from_this()](auto done) { self->OnResult(std::move(done)); });
    }

    void OnResult(std::tuple<std::string, Json, bool> done) {
        auto& [cmd, result, bound] = done;
        _bound = bound;
        UpdateBindDeadline();
        _out = Backend::ReplyText(cmd, result);
        _ws.text(true);
        _ws.async_write(asio::buffer(_out),
                        [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                            if (!ec) self->ReadTrimmed();
                        });
    }

    // An idle session keeps no large buffer from its last request: thousands of them wait at once.
    void ReadTrimmed() {
        if (_buffer.capacity() > kKeptBuffer) _buffer.shrink_to_fit();
        if (_out.capacity() > kKeptBuffer) std::string().swap(_out);
        Read();
    }

    static constexpr std::size_t kKeptBuffer = 2048;

    std::unique_ptr<ConnectionSlot> _slotOwned;
    ConnectionSlot& _slot;
    websocket::stream<Stream> _ws;
    beast::flat_buffer _buffer;
    std::string _out;
    SessionState _state;  // the back end's, between a request and its reply
    bool _bound = false;  // the network thread's copy
    asio::steady_timer _bindDeadline;
    bool _deadlineArmed = false;
};

template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
  public:
    HttpSession(Shared& shared, std::string address, Stream&& stream)
        : _shared(shared),
          _slot(std::make_unique<ConnectionSlot>(shared, std::move(address), stream.get_executor(),
                                                 [this] { CloseSocket(_stream); })),
          _stream(std::move(stream)) {}

    void Start() { ReadHeader(); }

  private:
    void ReadHeader() {
        _parser.emplace();
        _parser->header_limit(8 * 1024);
        _parser->body_limit(Backend::kMaxCollectBody);  // lowered per path once the header is known
        // One deadline for the whole request, header and body, and for the wait before it: a client
        // that drips bytes gives its slot back as soon as one that sends nothing.
        beast::get_lowest_layer(_stream).expires_after(Seconds(_shared.preBindSeconds));
        http::async_read_header(
            _stream, _buffer, *_parser,
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (ec == http::error::body_limit) return TooLarge();
        if (ec) return Close();
        auto& req = _parser->get();
        if (websocket::is_upgrade(req)) {
            if (req.target() != "/ws")
                return Reply(404, R"({"code":404,"info":"NOT_FOUND"})", "application/json");
            // The upgrade request has no body; the WebSocket takes the stream over from here.
            http::async_read(_stream, _buffer, *_parser,
                             [self = this->shared_from_this()](beast::error_code e, std::size_t) {
                                 if (e) return self->Close();
                                 std::make_shared<WsSession<Stream>>(std::move(self->_slot),
                                                                     std::move(self->_stream))
                                     ->Start(self->_parser->release());
                             });
            return;
        }
        const std::size_t limit =
            req.target().starts_with("/collect") ? Backend::kMaxCollectBody : Backend::kMaxBody;
        if (const auto length = _parser->content_length(); length && *length > limit) return TooLarge();
        _parser->body_limit(limit);
        http::async_read(
            _stream, _buffer, *_parser,
            [self = this->shared_from_this()](beast::error_code e, std::size_t) { self->OnRequest(e); });
    }

    void TooLarge() {
        // The rest of the body is still unread and would be taken for the next request, so the
        // connection cannot be reused.
        _keepAlive = false;
        Reply(413, R"({"code":413,"info":"TOO_LARGE"})", "application/json");
    }

    void OnRequest(beast::error_code ec) {
        if (ec == http::error::body_limit) return TooLarge();
        if (ec) return Close();
        const auto& req = _parser->get();
        _keepAlive = req.keep_alive();
        // The request stays in `_parser`, untouched, until the back end has answered it.
        _shared.OnBackend(
            _stream.get_executor(),
            [self = this->shared_from_this()] {
                const auto& q = self->_parser->get();
                const auto auth = q[http::field::authorization];
                return self->_shared.backend.HandleHttp(
                    std::string_view(q.method_string().data(), q.method_string().size()),
                    std::string_view(q.target().data(), q.target().size()), q.body(),
                    HttpPeer{self->_slot->address, std::string_view(auth.data(), auth.size())});
            },
            [self = this->shared_from_this()](HttpResult r) {
                self->Reply(r.status, std::move(r.body), r.contentType, r.retryAfter);
            });
    }

    void Reply(unsigned status, std::string body, const std::string& contentType,
               std::int64_t retryAfter = 0) {
        _response = {};
        _response.result(status);
        _response.version(11);
        _response.set(http::field::server, "blockpuzzle-server");
        _response.set(http::field::content_type, contentType);
        _response.set(http::field::cache_control, "no-store");
        if (retryAfter > 0) _response.set(http::field::retry_after, std::to_string(retryAfter));
        if (status == 401) _response.set(http::field::www_authenticate, "Bearer");
        _response.keep_alive(_keepAlive);
        _response.body() = std::move(body);
        _response.prepare_payload();
        http::async_write(_stream, _response,
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec || !self->_keepAlive) return self->Close();
                              self->ReadHeader();
                          });
    }

    // Ends the connection in an orderly way within 5 s. TLS sends its own close message first and
    // then shuts the socket down; a plain stream goes through Drain.
    void Close() {
        beast::error_code ignored;
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(5));
            _stream.async_shutdown([self = this->shared_from_this()](beast::error_code) {
                beast::error_code e;
                beast::get_lowest_layer(self->_stream).socket().shutdown(tcp::socket::shutdown_both, e);
            });
        } else {
            // Half-close, then read what the peer still sends until it closes too: closing with unread
            // input would reset the connection and could destroy the reply before it is read.
            _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            _stream.expires_after(std::chrono::seconds(5));
            Drain();
        }
    }

    // Discards input until the peer closes or the 5 s deadline set in Close passes. Reads do not
    // renew that deadline, so a peer that keeps sending cannot hold the session open.
    void Drain() {
        _stream.async_read_some(asio::buffer(_drain),
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (!ec) self->Drain();
                                });
    }

    Shared& _shared;
    std::unique_ptr<ConnectionSlot> _slot;  // handed to the WebSocket on an upgrade
    Stream _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    http::response<http::string_body> _response;
    bool _keepAlive = true;
    std::array<char, 4096> _drain{};
};

}  // namespace

unsigned DefaultThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
}

struct Server::Impl {
    Impl(Backend& b, ListenOptions o)
        : options(WithThreads(std::move(o))),
          shared(b),
          loops(MakeLoops(options.threads)),
          signals(control, SIGINT, SIGTERM) {
        shared.lane = &lane;
    }
    static ListenOptions WithThreads(ListenOptions o) {
        if (o.threads == 0) o.threads = DefaultThreads();
        return o;
    }
    ~Impl() {
        // Pending handlers own the sessions; destroy them while everything they point at still lives.
        {
            const std::lock_guard lock(shared.mutex);
            shared.onIdle = nullptr;
        }
        StopLoops();
    }
    static std::vector<std::unique_ptr<asio::io_context>> MakeLoops(unsigned n) {
        std::vector<std::unique_ptr<asio::io_context>> v;
        for (unsigned i = 0; i < n; ++i)
            v.push_back(std::make_unique<asio::io_context>(1));
        return v;
    }
    void StopLoops() {
        for (auto& loop : loops)
            loop->stop();
    }

    void Accept() {
        // Each connection lives on one loop, one thread: its handlers never run on two threads at once,
        // and its events wake only that thread. Connections go to the loops in turn.
        asio::io_context& loop = *loops[nextLoop++ % loops.size()];
        acceptor.async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted) return;
            if (!ec) OnAccept(std::move(socket));
            Accept();
        });
    }

    void OnAccept(tcp::socket socket) {
        beast::error_code ec;
        const auto remote = socket.remote_endpoint(ec);
        if (ec) return;
        std::string address = remote.address().to_string();
        // Over a limit the answer comes at once: a waiting queue would let a few slow clients hold
        // everyone else out.
        if (shared.connections.load() >= options.maxConnections)
            return Refuse(std::move(socket), 503, "Service Unavailable", "SERVER_FULL");
        if (const std::int64_t perAddress = shared.connectionsPerAddress; perAddress > 0) {
            std::unique_lock lock(shared.mutex);
            const auto it = shared.perAddress.find(address);
            if (it != shared.perAddress.end() && it->second >= static_cast<std::size_t>(perAddress)) {
                lock.unlock();
                return Refuse(std::move(socket), 429, "Too Many Requests", "TOO_MANY_CONNECTIONS");
            }
        }
        socket.set_option(tcp::no_delay(true), ec);
        if (!tls) {
            std::make_shared<HttpSession<PlainStream>>(shared, std::move(address),
                                                       PlainStream(std::move(socket)))
                ->Start();
            return;
        }
        auto stream = std::make_shared<TlsStream>(PlainStream(std::move(socket)), *tls);
        beast::get_lowest_layer(*stream).expires_after(Seconds(shared.preBindSeconds));
        stream->async_handshake(asio::ssl::stream_base::server, [this, stream, address = std::move(address)](
                                                                    beast::error_code e) mutable {
            if (e) return;
            std::make_shared<HttpSession<TlsStream>>(shared, std::move(address), std::move(*stream))->Start();
        });
    }

    void Refuse(tcp::socket socket, unsigned status, const char* reason, const char* info) {
        // Under TLS a readable answer would need a handshake first: such a client is only closed.
        if (tls || shared.refusing >= kMaxRefusing) return;
        std::make_shared<Refusal>(shared, std::move(socket), status, reason, info)->Start();
    }

    // Destroyed in reverse: the back end's queue (which may hold sessions) before the network loop
    // their sockets belong to, and both before what the sessions point at.
    ListenOptions options;
    std::unique_ptr<asio::ssl::context> tls;  // outlives the sessions the context destroys
    Shared shared;
    std::vector<std::unique_ptr<asio::io_context>> loops;  // one a network thread
    std::size_t nextLoop = 0;
    Serial lane;
    asio::strand<asio::io_context::executor_type> control{
        asio::make_strand(*loops[0])};  // accept, signals, stop
    tcp::acceptor acceptor{control};
    asio::signal_set signals;
    asio::signal_set hangup{control};
    std::function<void()> reload;
    asio::steady_timer grace{control};
    std::uint16_t port = 0;
};

Server::Server(Backend& backend, ListenOptions options)
    : _impl(std::make_unique<Impl>(backend, std::move(options))) {}

Server::~Server() = default;

void Server::Listen() {
    auto& o = _impl->options;
    // ParseOptions makes the same check, but options can also be built without it.
    if (o.tlsCert.empty() != o.tlsKey.empty())
        throw std::runtime_error("TLS needs both a certificate and a key");
    if (!o.tlsCert.empty()) {
        // A non-null tls is also what makes OnAccept start handshakes and the public addresses use
        // https and wss.
        _impl->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        _impl->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
        try {
            _impl->tls->use_certificate_chain_file(o.tlsCert);
            _impl->tls->use_private_key_file(o.tlsKey, asio::ssl::context::pem);
        } catch (const std::exception& e) {
            throw std::runtime_error("cannot load the TLS certificate or key: " + std::string(e.what()));
        }
    }
    beast::error_code ec;
    const auto address = asio::ip::make_address(o.address, ec);
    if (ec) throw std::runtime_error("not an IP address: " + o.address);
    const tcp::endpoint endpoint(address, o.port);
    auto& acc = _impl->acceptor;
    // Each step runs only if the one before succeeded, so ec keeps the first failure for the
    // message.
    acc.open(endpoint.protocol(), ec);
    if (!ec) acc.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acc.bind(endpoint, ec);
    if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + o.address + ":" + std::to_string(o.port) + ": " +
                                 ec.message());
    const std::string host = !o.publicHost.empty()                         ? o.publicHost
                             : address.is_unspecified() && address.is_v6() ? std::string("::1")
                             : address.is_unspecified()                    ? std::string("127.0.0.1")
                                                                           : o.address;
    _impl->port = acc.local_endpoint().port();
    _impl->shared.backend.SetPublicAddress(host, _impl->port, _impl->tls != nullptr);
}

std::uint16_t Server::Port() const {
    return _impl->port;
}

// Must be called before Run, which waits for SIGHUP only if a callback is set. Adding the signal
// here already stops its default action from ending the process.
void Server::OnReload(std::function<void()> reload) {
    _impl->reload = std::move(reload);
    _impl->hangup.add(SIGHUP);  // caught from now on, though handled only once Run has started
}

void Server::Run() {
    auto& impl = *_impl;
    impl.shared.CopyLimits(impl.shared.backend.Config().Limits());
    impl.signals.async_wait([this](beast::error_code ec, int) {
        if (!ec) Stop();
    });
    if (impl.reload) WaitForHangup();
    impl.Accept();
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> idle;  // until Stop
    for (auto& loop : impl.loops)
        idle.push_back(asio::make_work_guard(*loop));
    std::vector<std::thread> network;
    for (std::size_t i = 1; i < impl.loops.size(); ++i)
        network.emplace_back([&impl, i] { impl.loops[i]->run(); });
    impl.loops[0]->run();
    for (auto& t : network)
        t.join();
    // What the back end still holds runs to its end (committed, though no longer answered).
    impl.lane.Finish();
    const std::lock_guard lock(impl.shared.mutex);
    impl.shared.onIdle = nullptr;
}

void Server::WaitForHangup() {
    _impl->hangup.async_wait([this](beast::error_code ec, int) {
        if (ec) return;
        // The configuration belongs to the back end: replaced in its lane, between two requests.
        _impl->lane.Submit([this] {
            _impl->reload();
            _impl->shared.CopyLimits(_impl->shared.backend.Config().Limits());
            return Serial::Then();
        });
        WaitForHangup();
    });
}

void Server::Stop() {
    asio::post(_impl->control, [this] {
        beast::error_code ignored;
        _impl->acceptor.close(ignored);
        _impl->signals.cancel(ignored);
        _impl->hangup.cancel(ignored);
        // Every request already answered is committed; closing the sockets ends each session, and the
        // loop returns once they are gone (or after a short grace for TLS handshakes in flight).
        Shared& shared = _impl->shared;
        std::vector<std::pair<std::uint64_t, asio::any_io_executor>> open;
        {
            const std::lock_guard lock(shared.mutex);
            if (shared.connections.load() == 0) return _impl->StopLoops();
            shared.onIdle = [this] { asio::post(_impl->control, [this] { _impl->grace.cancel(); }); };
            for (const auto& [id, closer] : shared.closers)
                open.emplace_back(id, closer.exec);
        }
        _impl->grace.expires_after(std::chrono::seconds(2));
        _impl->grace.async_wait([this](beast::error_code) { _impl->StopLoops(); });
        // Each socket is closed on its own loop, if its connection still lives by then.
        for (auto& [slotId, exec] : open) {
            asio::post(exec, [&shared, id = slotId] {
                const std::lock_guard lock(shared.mutex);
                if (const auto it = shared.closers.find(id); it != shared.closers.end()) it->second.close();
            });
        }
    });
}

std::size_t Server::Connections() const {
    return _impl->shared.connections.load();
}

}  // namespace bpserver
