// The real server under abuse on loopback: slow sockets, sockets that never bind, too many
// connections from one address. Deadlines are shortened to one second to keep the run short.
#include <atomic>

#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

namespace http = beast::http;
using tcp = net::ip::tcp;

ServerConfig QuickDeadlines(std::int64_t perAddress) {
    auto config = DefaultConfig();
    config.MutableLimits().preBindSeconds = 1;
    config.MutableLimits().connectionsPerAddress = perAddress;
    return config;
}

// Sockets that send a request one byte at a time, every 100 ms, until the server closes them or
// `limit` passes; on a thread of their own.
class Drip {
  public:
    Drip(std::uint16_t port, int count, std::chrono::seconds limit)
        : _timer(_ioc), _end(Clock::now() + limit) {
        for (int i = 0; i < count; ++i) {
            auto& s = _sockets.emplace_back(std::make_unique<tcp::socket>(_ioc));
            beast::error_code ec;
            s->connect({net::ip::make_address("127.0.0.1"), port}, ec);
            if (!ec) WatchClose(*s);
        }
        Tick();
        _thread = std::thread([this] { _ioc.run(); });
    }
    ~Drip() {
        net::post(_ioc, [this] { _ioc.stop(); });
        _thread.join();
    }
    int Closed() const { return _closed.load(); }

  private:
    using Clock = std::chrono::steady_clock;
    void WatchClose(tcp::socket& s) {
        s.async_read_some(net::buffer(_sink), [this, &s](beast::error_code ec, std::size_t) {
            if (ec) {
                ++_closed;
                beast::error_code ignored;
                s.close(ignored);
                return;
            }
            WatchClose(s);
        });
    }
    void Tick() {
        if (Clock::now() >= _end) return;
        static constexpr std::string_view kRequest =
            "GET /game_info?user_id=1 HTTP/1.1\r\nHost: x\r\nX-Pad: ";
        for (auto& s : _sockets) {
            if (!s->is_open()) continue;
            beast::error_code ignored;
            s->write_some(net::buffer(kRequest.substr(std::min(_sent, kRequest.size() - 1), 1)), ignored);
        }
        ++_sent;
        _timer.expires_after(std::chrono::milliseconds(100));
        _timer.async_wait([this](beast::error_code ec) {
            if (!ec) Tick();
        });
    }
    net::io_context _ioc;
    std::vector<std::unique_ptr<tcp::socket>> _sockets;
    net::steady_timer _timer;
    Clock::time_point _end;
    std::size_t _sent = 0;
    std::array<char, 512> _sink{};
    std::atomic<int> _closed{0};
    std::thread _thread;
};

TEST(Abuse, DripFedSocketsLoseTheirSlotsAndAWellBehavedClientGetsIn) {
    Parts parts(QuickDeadlines(0));
    ListenOptions options;
    options.maxConnections = 20;
    LoopbackServer server(parts.backend, options);
    Drip drip(server.Port(), 40, std::chrono::seconds(15));

    // While the slots are held, a newcomer is told at once to come back, not queued.
    const auto full = HttpCall(server.Port(), http::verb::get, "/game_info?user_id=1");
    EXPECT_EQ(full.status, 503u);
    EXPECT_EQ(full.retryAfter, "10");

    // Within the deadline the drip-fed sockets are cut and the slots come free again.
    net::io_context ioc;
    net::steady_timer pause(ioc);
    HttpReply served;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (served.status != 200u && std::chrono::steady_clock::now() < giveUp) {
        served = HttpCall(server.Port(), http::verb::get, "/game_info?user_id=1");
        if (served.status == 200u) break;
        pause.expires_after(std::chrono::milliseconds(100));
        Await(ioc, [&](auto h) { pause.async_wait(h); });
    }
    EXPECT_EQ(served.status, 200u);
    EXPECT_GE(drip.Closed(), 20) << "every drip-fed socket that held a slot was closed";
}

TEST(Abuse, ASocketThatNeverBindsIsClosedAndABoundOneStays) {
    Parts parts(QuickDeadlines(0));
    LoopbackServer server(parts.backend);
    WsClient bound(server.Port());
    WsClient idle(server.Port());
    ASSERT_TRUE(bound.opened && idle.opened);
    const Json login = parts.Guest();
    ASSERT_EQ(bound.Request("bind_user",
                            {{"userId", login["userId"]}, {"authorCode", login["authorCode"]}})["code"],
              0);
    // A reply that is no bind does not count: the deadline is for binding.
    EXPECT_EQ(idle.Request("redenvelope_balance")["code"], ReplyCode::NotBound);
    EXPECT_FALSE(idle.Read());
    EXPECT_NE(idle.lastError, net::error::timed_out)
        << "closed by the server at the deadline, not just silent";
    EXPECT_EQ(bound.Request("redenvelope_balance")["code"], 0) << "a bound session outlives the deadline";
}

TEST(Abuse, ConnectionsPerAddressAreLimitedWithoutTouchingTheOthers) {
    Parts parts(QuickDeadlines(2));
    LoopbackServer server(parts.backend);
    WsClient first(server.Port());
    WsClient second(server.Port());
    ASSERT_TRUE(first.opened && second.opened);
    const auto third = HttpCall(server.Port(), http::verb::get, "/game_info?user_id=1");
    EXPECT_EQ(third.status, 429u);
    EXPECT_EQ(third.retryAfter, "10");
    EXPECT_EQ(Json::parse(third.body)["info"], "TOO_MANY_CONNECTIONS");
    EXPECT_EQ(first.Request("profile_setup")["code"], ReplyCode::NotBound);
    EXPECT_EQ(second.Request("profile_setup")["code"], ReplyCode::NotBound);
}

}  // namespace
}  // namespace bpserver::testing
