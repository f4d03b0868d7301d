/*
 * Runs one HTTP or HTTPS request as a chain of asynchronous steps: resolve, connect, an optional
 * TLS handshake, send, then read the reply. StartHttp picks the plain or the TLS form of the
 * exchange, and the pending handlers hold a shared pointer to it, so it lives as long as work is
 * outstanding. One timer covers the whole chain. Success and failure both end in Finish, which
 * stops what remains and hands the response to the callback.
 */
#include "platform/net/HttpSession.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <memory>

namespace platform::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

template <bool Tls>
using HttpStream = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

template <bool Tls>
class Exchange final : public std::enable_shared_from_this<Exchange<Tls>> {
  public:
    // The trailing arguments build the stream: the I/O context for plain, plus the TLS context for
    // TLS.
    template <class... StreamArgs>
    Exchange(Url url, HttpRequest request, std::function<void(HttpResponse)> done,
             std::shared_ptr<asio::ssl::context> tls, StreamArgs&&... args)
        : url_(std::move(url)),
          request_(std::move(request)),
          done_(std::move(done)),
          tls_(std::move(tls)),
          stream_(std::forward<StreamArgs>(args)...),
          resolver_(Io()),
          timer_(Io()) {}

    // Needs a shared_ptr owner already in place, since shared_from_this throws without one.
    void Start() {
        auto self = this->shared_from_this();
        timer_.expires_after(request_.timeout);
        timer_.async_wait([self](error_code ec) {
            // A cancelled timer arrives with an error, but an expiry already queued when Finish
            // cancels arrives without one, so finished_ is tested too.
            if (ec || self->finished_) return;
            self->timedOut_ = true;
            // Nothing is reported here: closing the socket makes the pending step fail, and that
            // step's handler reaches Fail, where timedOut_ picks the message.
            self->Abort();
        });
        resolver_.async_resolve(url_.host, url_.port, [self](error_code ec, tcp::resolver::results_type r) {
            if (ec) return self->Fail(ec, "cannot resolve " + self->url_.host);
            beast::get_lowest_layer(self->stream_)
                .async_connect(r, [self](error_code ec2, const tcp::endpoint&) {
                    if (ec2) return self->Fail(ec2, "cannot connect");
                    self->Secure();
                });
        });
    }

  private:
    void Secure() {
        if constexpr (Tls) {
            auto self = this->shared_from_this();
            // The name travels in the first handshake message, so it has to be set before the
            // handshake starts.
            if (!SetServerName(stream_.native_handle(), url_.host))
                return Fail(asio::error::invalid_argument, "TLS");
            // Peer verification alone proves the certificate chain; this also ties the certificate
            // to the requested host.
            stream_.set_verify_callback(asio::ssl::host_name_verification(url_.host));
            stream_.async_handshake(asio::ssl::stream_base::client, [self](error_code ec) {
                if (ec) return self->Fail(ec, "TLS handshake");
                self->Send();
            });
        } else {
            Send();
        }
    }

    void Send() {
        auto self = this->shared_from_this();
        const bool get = request_.method == "GET";
        req_.method_string(request_.method);
        req_.target(url_.target);
        req_.version(11);
        req_.set(http::field::host, url_.HostHeader());
        req_.set(http::field::user_agent, "blockpuzzle/" BP_VERSION);
        req_.set(http::field::connection, "close");
        if (!request_.authorization.empty()) req_.set(http::field::authorization, request_.authorization);
        // A GET without a body skips this; a POST with an empty body still enters and is sent with
        // Content-Length 0.
        if (!get || !request_.body.empty()) {
            req_.set(http::field::content_type, request_.contentType);
            req_.body() = request_.body;
            req_.prepare_payload();
        }
        http::async_write(stream_, req_, [self](error_code ec, std::size_t) {
            if (ec) return self->Fail(ec, "send");
            // Set before reading starts, so the parser stops an oversized reply instead of
            // buffering all of it.
            self->parser_.body_limit(self->request_.maxBytes);
            http::async_read(self->stream_, self->buffer_, self->parser_,
                             [self](error_code ec2, std::size_t) { self->OnReply(ec2); });
        });
    }

    void OnReply(error_code ec) {
        if (ec) return Fail(ec, "reply");
        // Checked here too: the cap must hold whatever framing the reply used.
        if (parser_.get().body().size() > request_.maxBytes) return Fail(http::error::body_limit, "reply");
        HttpResponse response;
        // A 404 or 500 still counts as a completed exchange: the status is filled in and no error
        // text is set.
        response.status = static_cast<int>(parser_.get().result_int());
        response.body = std::move(parser_.get().body());
        Finish(std::move(response));
    }

    void Abort() {
        error_code ignored;
        resolver_.cancel();
        beast::get_lowest_layer(stream_).socket().close(ignored);
    }

    void Fail(error_code ec, const std::string& what) {
        HttpResponse response;
        // Tested first because a timeout surfaces as the aborted step's own error; a count of 5000
        // gives "timed out after 5000 ms".
        if (timedOut_)
            response.error = "timed out after " + std::to_string(request_.timeout.count()) + " ms";
        else if (ec == http::error::body_limit)
            response.error = "reply larger than " + std::to_string(request_.maxBytes) + " bytes";
        else
            response.error = what + ": " + ec.message();
        Finish(std::move(response));
    }

    void Finish(HttpResponse response) {
        if (finished_) return;
        finished_ = true;
        timer_.cancel();
        Abort();
        done_(std::move(response));
    }

    Url url_;
    HttpRequest request_;
    std::function<void(HttpResponse)> done_;
    // Declared before stream_, so the context is released only after the stream that uses it is
    // destroyed.
    std::shared_ptr<asio::ssl::context> tls_;
    HttpStream<Tls> stream_;
    tcp::resolver resolver_;
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> req_;
    http::response_parser<http::string_body> parser_;
    bool finished_ = false, timedOut_ = false;
};

}  // namespace

void StartHttp(const Url& url, HttpRequest request, const std::string& caFile,
               std::function<void(HttpResponse)> done) {
    if (!url.tls) {
        std::make_shared<Exchange<false>>(url, std::move(request), std::move(done), nullptr, Io())->Start();
        return;
    }
    std::string error;
    auto ctx = TlsContext(caFile, error);
    if (!ctx) {
        HttpResponse response;
        response.error = error;
        // Here the callback runs before StartHttp returns; once an exchange has started, it comes
        // later from a handler.
        done(std::move(response));
        return;
    }
    std::make_shared<Exchange<true>>(url, std::move(request), std::move(done), ctx, Io(), *ctx)->Start();
}

}  // namespace platform::net
