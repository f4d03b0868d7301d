/*
 * Serves HTTP and WebSocket clients on the loopback interface from one background thread. An
 * accepted connection is either given a fault or handed to a session, which does the TLS handshake
 * if needed, reads one HTTP request, and then answers it or upgrades to a WebSocket. Calls that
 * act on the sessions are posted to the io_context, so the session state needs no lock. The
 * received frames are read from other threads and have a mutex, while the mode and the accept
 * count are atomic.
 */
#include "net/LoopbackServer.h"

#include <deque>
#include <optional>
#include <random>
#include <utility>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <list>
#include <stdexcept>
#include <thread>

namespace nettest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// Hides whether a session is plain or TLS, so one list can hold both kinds. Its methods run on the
// server's thread.
struct Conn {
    virtual ~Conn() = default;
    virtual void Send(std::string text, bool binary) = 0;
    virtual void CloseWs() = 0;
    virtual void Kill() = 0;
};

struct LoopbackServer::State {
    // Declared first so that it is destroyed last, after the acceptor and held sessions whose
    // sockets refer to it. The 1 tells Asio that a single thread runs it.
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    std::unique_ptr<asio::ssl::context> tls;
    // Weak, so being listed does not keep a finished session alive; ForEachConn drops the expired
    // entries.
    std::list<std::weak_ptr<Conn>> conns;     // server thread only
    std::vector<std::shared_ptr<Conn>> held;  // stalled exchanges, open until the server stops
    mutable std::mutex mutex;
    std::vector<std::string> received;
    std::thread thread;
    LoopbackServer* owner = nullptr;
};

namespace {

template <bool Tls>
using Stream = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

// A session lives as long as a pending handler, or the held list, owns a shared pointer to it.
// When a handler returns without starting another operation, the session is destroyed and its
// socket closes.
template <bool Tls>
class Session final : public Conn, public std::enable_shared_from_this<Session<Tls>> {
  public:
    template <class... A>
    Session(LoopbackServer::State& st, A&&... args) : st_(st), stream_(std::forward<A>(args)...) {}

    // Separate from the constructor because shared_from_this needs a shared_ptr that already owns
    // the object.
    void Run() {
        auto self = this->shared_from_this();
        if constexpr (Tls) {
            stream_.async_handshake(asio::ssl::stream_base::server, [self](error_code ec) {
                if (!ec) self->ReadRequest();
            });
        } else {
            ReadRequest();
        }
    }

    void Send(std::string text, bool binary) override {
        // Frames sent before the handshake has finished wait for it.
        if (!ws_ || dead_) return;
        // Beast allows one write at a time, so a write starts here only if the queue was empty.
        // With A then B, A makes the size 1 and is written at once; B makes it 2 and is sent when
        // A's write completes.
        out_.push_back({std::move(text), binary});
        if (opened_ && out_.size() == 1) WriteNext();
    }
    void CloseWs() override {
        if (!ws_ || dead_) return;
        // The handshake's reply may still be on its way: a close written beside it would interleave.
        if (!opened_) {
            // Accept checks this once the handshake is done and calls CloseWs again, ahead of any
            // frames still queued.
            closeWhenOpen_ = true;
            return;
        }
        ws_->async_close(websocket::close_code::going_away, [self = this->shared_from_this()](error_code) {});
    }
    void Kill() override {
        error_code ignored;
        // After an upgrade the live socket is inside ws_, because Accept moved stream_ there.
        // Closing the lowest layer sends no WebSocket close frame, so the peer sees the connection
        // break.
        beast::get_lowest_layer(ws_ ? ws_->next_layer() : stream_).socket().close(ignored);
    }

  private:
    void ReadRequest() {
        auto self = this->shared_from_this();
        http::async_read(stream_, buffer_, req_, [self](error_code ec, std::size_t) {
            if (ec) return;
            if (websocket::is_upgrade(self->req_)) return self->Accept();
            self->Answer();
        });
    }

    void Answer() {
        // Without a handler the defaults stand: status 200 and an empty body.
        HttpReply reply;
        if (st_.owner->http) reply = st_.owner->http(std::string(req_.target()));
        if (reply.stall) {  // keeps the connection, never writes
            // No operation is pending from here on, so without this reference the session would be
            // destroyed and the client would see a disconnect instead of silence.
            st_.held.push_back(this->shared_from_this());
            return;
        }
        // Shared with the write handler, because the message must stay alive until the
        // asynchronous write is finished. The 11 stands for HTTP/1.1.
        auto res =
            std::make_shared<http::response<http::string_body>>(static_cast<http::status>(reply.status), 11);
        res->set(http::field::content_type, "application/json");
        res->body() = reply.body;
        res->prepare_payload();
        auto self = this->shared_from_this();
        http::async_write(stream_, *res, [self, res](error_code, std::size_t) {
            error_code ignored;
            // One reply per connection: the socket is shut down instead of waiting for another
            // request.
            beast::get_lowest_layer(self->stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        });
    }

    void Accept() {
        ws_.emplace(std::move(stream_));
        auto self = this->shared_from_this();
        // The upgrade request has already been read from the socket, so it is passed in instead of
        // being read again. It is a member, so it outlives the operation.
        ws_->async_accept(req_, [self](error_code ec) {
            if (ec) return;
            // Must come before the calls below, since CloseWs would otherwise postpone itself
            // again.
            self->opened_ = true;
            if (self->closeWhenOpen_) return self->CloseWs();
            if (!self->out_.empty()) self->WriteNext();
            self->ReadFrame();
        });
    }

    void ReadFrame() {
        auto self = this->shared_from_this();
        ws_->async_read(frame_, [self](error_code ec, std::size_t) {
            if (ec) {
                // From here on Send and CloseWs do nothing for this session.
                self->dead_ = true;
                return;
            }
            std::string text = beast::buffers_to_string(self->frame_.data());
            // Beast appends to the buffer, so without this the next frame's text would begin with
            // this one.
            self->frame_.consume(self->frame_.size());
            {
                // Released before onFrame runs, so the callback can call Received without a
                // deadlock.
                std::lock_guard lock(self->st_.mutex);
                self->st_.received.push_back(text);
            }
            if (self->st_.owner->onFrame)
                for (auto& r : self->st_.owner->onFrame(text))
                    self->Send(std::move(r), false);
            self->ReadFrame();
        });
    }

    // The front entry stays queued while it is written, because the write refers to its bytes;
    // appending to a deque does not move them. The handler removes it and starts the next.
    void WriteNext() {
        auto self = this->shared_from_this();
        ws_->binary(out_.front().second);
        ws_->async_write(asio::buffer(out_.front().first), [self](error_code ec, std::size_t) {
            if (ec) return self->out_.clear();
            self->out_.pop_front();
            if (!self->out_.empty()) self->WriteNext();
        });
    }

    LoopbackServer::State& st_;
    Stream<Tls> stream_;
    std::optional<websocket::stream<Stream<Tls>>> ws_;
    beast::flat_buffer buffer_, frame_;
    http::request<http::string_body> req_;
    std::deque<std::pair<std::string, bool>> out_;
    bool dead_ = false, opened_ = false, closeWhenOpen_ = false;
};

// Accepts one connection and then arms itself again. An error, such as the acceptor being closed
// by KillAll, ends the chain.
void AcceptNext(LoopbackServer::State* st, std::atomic<int>& accepted) {
    st->acceptor.async_accept([st, &accepted](error_code ec, tcp::socket socket) {
        if (ec) return;
        ++accepted;
        auto mode = st->owner->mode.load();
        if (mode == LoopbackServer::Mode::CloseAtOnce) {
            socket.close(ec);
        } else if (mode == LoopbackServer::Mode::Stall) {
            // Held open and never read: the client waits on a server that accepted.
            auto held = std::make_shared<tcp::socket>(std::move(socket));
            // The timer's handler owns the socket and the timer itself, which keeps the connection
            // open for an hour or until the io_context is destroyed.
            auto timer = std::make_shared<asio::steady_timer>(st->io, std::chrono::hours(1));
            timer->async_wait([held, timer](error_code) {});
        } else if (st->tls) {
            auto s = std::make_shared<Session<true>>(*st, std::move(socket), *st->tls);
            st->conns.push_back(s);
            s->Run();
        } else {
            auto s = std::make_shared<Session<false>>(*st, std::move(socket));
            st->conns.push_back(s);
            s->Run();
        }
        AcceptNext(st, accepted);
    });
}

template <class Fn>
void ForEachConn(LoopbackServer::State& st, Fn fn) {
    // Removes expired sessions along the way; erase returns the next entry, so the iterator moves
    // forward in just one of the two branches.
    for (auto it = st.conns.begin(); it != st.conns.end();) {
        if (auto c = it->lock()) {
            fn(*c);
            ++it;
        } else {
            it = st.conns.erase(it);
        }
    }
}

}  // namespace

LoopbackServer::LoopbackServer(const Tls* tls) : state_(std::make_unique<State>()), tls_(tls != nullptr) {
    state_->owner = this;
    if (tls) {
        state_->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        state_->tls->use_certificate_chain(asio::buffer(tls->certPem));
        state_->tls->use_private_key(asio::buffer(tls->keyPem), asio::ssl::context::pem);
    }
    // Port 0 lets the system choose a free port, so several servers can run side by side. The
    // chosen number is read back after binding.
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
    state_->acceptor.open(ep.protocol());
    state_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    state_->acceptor.bind(ep);
    state_->acceptor.listen();
    port_ = state_->acceptor.local_endpoint().port();
    // Must come before the thread starts: run returns at once when the io_context has no work.
    AcceptNext(state_.get(), accepted_);
    state_->thread = std::thread([st = state_.get()] {
        st->io.run();
        // Frees the state OpenSSL keeps for this thread before the thread ends.
        OPENSSL_thread_stop();
    });
}

// Stopping the thread first; destroying the context then closes every socket its handlers hold.
LoopbackServer::~LoopbackServer() {
    // Makes run return without waiting for pending operations. After the join no other thread
    // touches the state, so the held sessions can be released here.
    state_->io.stop();
    state_->thread.join();
    state_->held.clear();
}

std::string LoopbackServer::WsUrl(const std::string& path) const {
    return std::string(tls_ ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackServer::HttpUrl(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::SendToAll(const std::string& text, bool binary) {
    // The text is copied into the posted handler, so the caller's string may go away before the
    // frame is sent.
    asio::post(state_->io, [st = state_.get(), text, binary] {
        ForEachConn(*st, [&](Conn& c) { c.Send(text, binary); });
    });
}

void LoopbackServer::CloseAll() {
    asio::post(state_->io, [st = state_.get()] { ForEachConn(*st, [](Conn& c) { c.CloseWs(); }); });
}

void LoopbackServer::KillAll() {
    asio::post(state_->io, [st = state_.get()] {
        error_code ignored;
        // Closed in the same handler as the sessions, so a client that reconnects at once finds no
        // listener.
        st->acceptor.close(ignored);
        ForEachConn(*st, [](Conn& c) { c.Kill(); });
    });
}

std::vector<std::string> LoopbackServer::Received() const {
    // Returns a copy made under the lock, since the server's thread may be adding a frame at the
    // same moment.
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

TestCertificate TestCertificate::Make(const std::string& subjectAltNames) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) throw std::runtime_error("cannot make a test key");
    // The field counts from zero, so 2 means version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    // The mask keeps 31 bits, so the serial is not negative even where long has 32 bits:
    // 0xffffffff becomes 2147483647.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::random_device{}() & 0x7fffffff));
    // Valid from a minute ago until an hour from now, so a small clock difference does not make it
    // not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("blockpuzzle test"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // Added before signing, because the signature covers the extensions. CA:TRUE and keyCertSign
    // let a client use this same certificate as its trusted root.
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, subjectAltNames},
          std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")},
          std::pair{NID_key_usage, std::string("critical,digitalSignature,keyCertSign")}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        if (!ext) throw std::runtime_error("bad certificate extension");
        // X509_add_ext stores a copy, so the extension is still ours to free.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
    auto pem = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        long n = BIO_get_mem_data(bio, &data);
        // The data belongs to the BIO and has no terminating zero, so it is copied by length
        // before the BIO is freed.
        std::string out(data, static_cast<std::size_t>(n));
        BIO_free(bio);
        return out;
    };
    TestCertificate c;
    c.certPem = pem([&](BIO* b) { PEM_write_bio_X509(b, cert); });
    // No cipher and no passphrase: the key is written unencrypted, so the server can load it
    // without a password callback.
    c.keyPem = pem([&](BIO* b) { PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(cert);
    EVP_PKEY_free(key);
    return c;
}

}  // namespace nettest
