// bare_ws_server: the yardstick of the server's load test. One thread of Boost.Beast answering
// loadgen's guest logins and every WebSocket request with a small fixed JSON reply, and nothing
// else: no database, no parsing. The reference server's figures are read as ratios to this one's.
//   bare_ws_server --port 8799
#include <CLI/CLI.hpp>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <iostream>
#include <memory>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Reads and writes take strict turns, so one write at most is pending. The handlers' shared
// pointer keeps the object alive; after an error no new operation starts, the last reference goes
// and the socket closes.
class Ws : public std::enable_shared_from_this<Ws> {
  public:
    explicit Ws(tcp::socket s) : _ws(std::move(s)) {}
    void Start(http::request<http::string_body> req) {
        _ws.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->Read();
        });
    }

  private:
    void Read() {
        _ws.async_read(_in, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return;
            // A heartbeat gets no reply: loadgen keeps no entry for it, so an answer would be
            // taken for the reply to another request.
            const bool beat =
                beast::buffers_to_string(self->_in.data()).find("heart_beat") != std::string::npos;
            // async_read appends to the buffer. Left in place, one heartbeat would match in every
            // later message.
            self->_in.consume(self->_in.size());
            if (beat) return self->Read();
            self->_ws.text(true);
            self->_ws.async_write(asio::buffer(kReply), [self](beast::error_code e, std::size_t) {
                if (!e) self->Read();
            });
        });
    }
    // loadgen searches for the exact text "result":{"code":0, so this spelling and key order
    // matter. Static storage outlives the pending write.
    static constexpr std::string_view kReply = R"({"cmd":"reply","result":{"code":0}})";
    websocket::stream<beast::tcp_stream> _ws;
    beast::flat_buffer _in;
};

class Http : public std::enable_shared_from_this<Http> {
  public:
    explicit Http(tcp::socket s) : _stream(std::move(s)) {}
    void Read() {
        // Each request is parsed into an empty message, as the connection is reused for the next
        // one.
        _req = {};
        http::async_read(_stream, _buf, _req, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return;
            if (websocket::is_upgrade(self->_req)) {
                // The socket moves to the Ws, and returning without another Read lets this object
                // go.
                std::make_shared<Ws>(self->_stream.release_socket())->Start(std::move(self->_req));
                return;
            }
            self->_res = {http::status::ok, 11};
            self->_res.set(http::field::content_type, "application/json");
            // Ids count from 1 on each connection. loadgen makes its logins over one connection,
            // so they stay distinct there.
            self->_res.body() = R"({"code":0,"userId":)" + std::to_string(++self->_users) +
                                R"(,"token":"t","authorCode":"c"})";
            self->_res.keep_alive(self->_req.keep_alive());
            self->_res.prepare_payload();
            http::async_write(self->_stream, self->_res, [self](beast::error_code e, std::size_t) {
                if (!e) self->Read();
            });
        });
    }

  private:
    beast::tcp_stream _stream;
    beast::flat_buffer _buf;
    http::request<http::string_body> _req;
    http::response<http::string_body> _res;
    std::int64_t _users = 0;
};

void Accept(tcp::acceptor& acceptor) {
    acceptor.async_accept([&acceptor](beast::error_code ec, tcp::socket s) {
        if (!ec) {
            // Small replies go out at once instead of waiting to be merged, which would distort
            // the latencies.
            s.set_option(tcp::no_delay(true), ec);
            std::make_shared<Http>(std::move(s))->Read();
        }
        // Accepting goes on after a failed attempt too. The acceptor is held by reference and must
        // outlive the loop.
        Accept(acceptor);
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::uint16_t port = 8799;
    CLI::App app{"bare_ws_server: a bare one-thread Beast WebSocket server, the load test's yardstick"};
    app.add_option("--port", port, "TCP port on 127.0.0.1")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    asio::io_context ioc{1};
    tcp::acceptor acceptor(ioc, {asio::ip::make_address("127.0.0.1"), port});
    asio::signal_set signals(ioc, SIGINT, SIGTERM);
    signals.async_wait([&](beast::error_code, int) { ioc.stop(); });
    Accept(acceptor);
    // The acceptor already listens here, so a script may connect once it sees the line. With
    // --port 0 this shows the port the system chose.
    std::cout << "bare_ws_server listening on 127.0.0.1:" << acceptor.local_endpoint().port() << std::endl;
    ioc.run();
}
