/*
 * Runs one WebSocket client connection, plain or over TLS, as a chain of asynchronous steps:
 * resolve, connect, TLS handshake where used, upgrade, then a read loop beside a queue of writes.
 * The handlers hold a shared pointer to the session, so a pending operation keeps it alive. Fail
 * and Finish are the two ways to the end, and done_ lets just the first of them report the
 * terminal event. All state belongs to the network thread, so there are no locks.
 */
#include "platform/net/WsSession.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>

namespace platform::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// Both forms have a beast::tcp_stream at the bottom, so get_lowest_layer works alike for them;
// next_layer() is a TLS stream only when Tls is true.
template <bool Tls>
using WsStream = std::conditional_t<Tls, websocket::stream<beast::ssl_stream<beast::tcp_stream>>,
                                    websocket::stream<beast::tcp_stream>>;

// Must be owned by a shared_ptr before Start, Close or any step that calls shared_from_this.
template <bool Tls>
class Session final : public WsSession, public std::enable_shared_from_this<Session<Tls>> {
  public:
    // The trailing arguments build the stream: the io_context alone for a plain session, the
    // io_context and the TLS context for a secure one.
    template <class... StreamArgs>
    Session(Url url, std::size_t maxMessage, WsEvents events, std::shared_ptr<asio::ssl::context> tls,
            StreamArgs&&... args)
        : url_(std::move(url)),
          events_(std::move(events)),
          tls_(std::move(tls)),
          ws_(std::forward<StreamArgs>(args)...),
          resolver_(Io()),
          timer_(Io()) {
        // A longer message fails the read, which ends the session through Fail.
        ws_.read_message_max(maxMessage);
    }

    // One timer covers everything from the name lookup to the end of the upgrade. Its handler may
    // already be queued when it is cancelled, so it checks open_ and done_ as well as the error.
    void Start(std::chrono::milliseconds timeout) override {
        auto self = this->shared_from_this();
        timer_.expires_after(timeout);
        timer_.async_wait([self](error_code ec) {
            if (ec || self->open_ || self->done_) return;
            // Set before Abort, so that Fail names the timeout and not the error of the operation
            // that was cut off.
            self->timedOut_ = true;
            self->Abort();
        });
        resolver_.async_resolve(url_.host, url_.port, [self](error_code ec, tcp::resolver::results_type r) {
            if (ec) return self->Fail(ec, "cannot resolve " + self->url_.host);
            beast::get_lowest_layer(self->ws_).async_connect(r, [self](error_code ec2, const tcp::endpoint&) {
                if (ec2) return self->Fail(ec2, "cannot connect");
                self->Secure();
            });
        });
    }

    // Text written before the session is open, or after Close, is dropped without a report.
    void Write(std::string text) override {
        if (!open_ || closing_ || done_) return;
        outbox_.push_back(std::move(text));
        // The front message stays queued until its write completes, so a size of 1 means that no
        // write is running. With "a" in flight, "b" makes the size 2 and waits; the handler pops
        // "a" and then starts "b".
        if (outbox_.size() == 1) WriteNext();
    }

    void Close() override {
        if (done_ || closing_) return;
        closing_ = true;
        // There is no WebSocket to close politely yet; the step that is cut off ends in Fail,
        // which reports a normal close because closing_ is set.
        if (!open_) return Abort();
        auto self = this->shared_from_this();
        ws_.async_close(websocket::close_code::normal, [self](error_code) {
            // The read loop sees the close and ends the session; if it already has, nothing is left.
            if (!self->reading_) self->Finish(1000, "closed by the client");
        });
    }

  private:
    void Secure() {
        // The branch must be chosen at compile time: a plain stream's next layer has no
        // native_handle or handshake.
        if constexpr (Tls) {
            auto self = this->shared_from_this();
            auto& ssl = ws_.next_layer();
            if (!SetServerName(ssl.native_handle(), url_.host))
                return Fail(asio::error::invalid_argument, "TLS");
            // The context's verify_peer checks the certificate chain; this adds that the
            // certificate was issued for this host. It has to be set before the handshake, which
            // runs the check.
            ssl.set_verify_callback(asio::ssl::host_name_verification(url_.host));
            ssl.async_handshake(asio::ssl::stream_base::client, [self](error_code ec) {
                if (ec) return self->Fail(ec, "TLS handshake");
                self->Upgrade();
            });
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        auto self = this->shared_from_this();
        // The websocket stream keeps its own timeouts from here on, so the TCP layer's timer must
        // stay out of the way.
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout opt{};
        // Also limits the closing handshake, so a server that never answers Close holds the
        // session for about five seconds.
        opt.handshake_timeout = std::chrono::seconds(5);
        opt.idle_timeout = std::chrono::seconds(30);  // pings keep a quiet but live server open
        opt.keep_alive_pings = true;
        ws_.set_option(opt);
        ws_.async_handshake(url_.HostHeader(), url_.target, [self](error_code ec) {
            if (ec) return self->Fail(ec, "WebSocket handshake");
            self->timer_.cancel();
            if (self->done_) return;
            if (self->closing_) return self->Finish(1000, "closed by the client");  // closed while upgrading
            self->open_ = true;
            // Reported before the first read starts, so no message can come ahead of it.
            self->events_.opened();
            self->Read();
        });
    }

    // Keeps one read pending at a time, each handler starting the next. reading_ tells the handler
    // in Close whether a read is still there to report the end.
    void Read() {
        auto self = this->shared_from_this();
        reading_ = true;
        ws_.async_read(buffer_, [self](error_code ec, std::size_t) {
            self->reading_ = false;
            if (ec == websocket::error::closed) {
                const auto& reason = self->ws_.reason();
                return self->Finish(static_cast<int>(reason.code), std::string(reason.reason.c_str()));
            }
            if (ec) {
                // After Close, a read that breaks off is the expected end and not a failure.
                if (self->closing_) return self->Finish(1000, "closed by the client");
                return self->Fail(ec, "read");
            }
            if (self->ws_.got_text()) {
                self->events_.message(beast::buffers_to_string(self->buffer_.data()));
            } else {
                self->events_.warning("binary frame ignored");
            }
            // The buffer appends, so without this "ab" followed by "cd" would be reported as "ab"
            // and then "abcd".
            self->buffer_.consume(self->buffer_.size());
            self->Read();
        });
    }

    // The write refers to the string inside outbox_ without copying it, so the front must stay put
    // until the handler runs. Appending to a deque does not move its elements, which lets Write
    // add more meanwhile.
    void WriteNext() {
        auto self = this->shared_from_this();
        ws_.text(true);
        ws_.async_write(asio::buffer(outbox_.front()), [self](error_code ec, std::size_t) {
            if (ec) {
                // Gives up the queued messages with a warning only; the terminal event is left to
                // the read loop.
                self->outbox_.clear();
                if (!self->closing_) self->events_.warning("send failed: " + ec.message());
                return;
            }
            self->outbox_.pop_front();
            if (!self->outbox_.empty() && !self->done_) self->WriteNext();
        });
    }

    // Stops whatever is pending; the pending operation then reports.
    void Abort() {
        error_code ignored;
        resolver_.cancel();
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    // Picks the terminal event by cause: the timeout first, then a Close before the session
    // opened, then the error itself, as in "cannot connect: " and the system's message. done_ is
    // set before Abort so that handlers of cut-off operations report nothing more.
    void Fail(error_code ec, const std::string& what) {
        timer_.cancel();
        if (done_) return;
        done_ = true;
        Abort();
        if (timedOut_) return events_.failed("connection timed out");
        if (closing_ && !open_) return events_.closed(1000, "closed by the client");
        events_.failed(what + ": " + ec.message());
    }

    // Ends the session as closed. The read handler and the one in Close may both get here; the
    // second finds done_ set.
    void Finish(int code, std::string reason) {
        timer_.cancel();
        if (done_) return;
        done_ = true;
        Abort();
        events_.closed(code, std::move(reason));
    }

    Url url_;
    WsEvents events_;
    // Declared before ws_, so it is destroyed after it.
    std::shared_ptr<asio::ssl::context> tls_;  // outlives the stream that uses it
    WsStream<Tls> ws_;
    tcp::resolver resolver_;
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    // None but reading_ is ever reset: open_ stays true after the end, so closing_ and done_ must
    // be tested beside it.
    bool open_ = false, closing_ = false, done_ = false, reading_ = false, timedOut_ = false;
};

}  // namespace

// The session is returned unstarted. A plain URL ignores `caFile` and leaves `error` alone.
std::shared_ptr<WsSession> MakeWsSession(const Url& url, const std::string& caFile, std::size_t maxMessage,
                                         WsEvents events, std::string& error) {
    if (!url.tls) return std::make_shared<Session<false>>(url, maxMessage, std::move(events), nullptr, Io());
    auto ctx = TlsContext(caFile, error);
    if (!ctx) return nullptr;
    return std::make_shared<Session<true>>(url, maxMessage, std::move(events), ctx, Io(), *ctx);
}

}  // namespace platform::net
