// loadgen: opens N WebSocket sessions to a blockpuzzle-server on loopback, logs each in as a guest
// and binds it, then sends a bounded mix of requests at a fixed total rate with heartbeats, stops by
// itself and prints the reply latency percentiles.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
using Json = nlohmann::json;

namespace {

// Rate is shared by the sessions: with the defaults, 2000 sessions at 2000 requests/s, one session
// sends once per second.
struct Settings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8765;
    int sessions = 2000;
    double rate = 2000;     // requests per second over all sessions
    double duration = 20;   // seconds of load after every session is bound
    long requests = 0;      // stop once this many replies arrived (0: run for the whole duration)
    double heartbeat = 10;  // seconds between heartbeats of one session
    int parallelConnects = 200;
};

// The bind exchange is counted in neither sent nor replies. badReplies is a part of replies,
// skipped counts request slots that were lost, and errors counts connections lost after their bind
// was answered. When the load starts, bound plus failedBinds equals the number of sessions.
struct Stats {
    std::vector<std::uint32_t> latencyUs;
    long sent = 0, replies = 0, errors = 0, skipped = 0, badReplies = 0, heartbeats = 0;
    int bound = 0, failedBinds = 0;
};

struct Login {
    std::int64_t userId = 0;
    std::string authorCode;
};

// Logs the guests in one after another over a single kept-alive connection, before a WebSocket is
// opened, so this work stays out of the measured latencies. Entry i of the result belongs to the
// client with index i. Device ids depend only on that index, so a second run sends the same ones.
// One failed login throws and ends the whole run.
std::vector<Login> GuestLogins(const Settings& s) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(asio::ip::make_address(s.host), s.port));
    std::vector<Login> out;
    for (int i = 0; i < s.sessions; ++i) {
        http::request<http::string_body> req{http::verb::post, "/account/guest", 11};
        req.set(http::field::host, s.host);
        req.set(http::field::content_type, "application/json");
        req.body() =
            Json{{"deviceId", "loadgen-" + std::to_string(i)}, {"appId", 20446}, {"clientId", "loadgen"}}
                .dump();
        req.prepare_payload();
        stream.expires_after(std::chrono::seconds(10));
        http::write(stream, req);
        beast::flat_buffer buf;
        http::response<http::string_body> res;
        http::read(stream, buf, res);
        // With exceptions turned off, a malformed body gives a discarded value, which is not an
        // object and so takes the same failure path as a bad status.
        const Json body = Json::parse(res.body(), nullptr, false);
        if (res.result() != http::status::ok || !body.is_object())
            throw std::runtime_error("guest login failed");
        out.push_back(Login{body.value("userId", std::int64_t{0}), body.value("authorCode", std::string())});
    }
    return out;
}

class Client;

// State shared by the clients. Handlers run only on the thread inside ioc.run(), so the counters
// and flags need no lock. ioc is declared before clients and endTimer because their sockets and
// timers are built on it.
struct Run {
    Settings settings;
    asio::io_context ioc{1};
    Stats stats;
    std::vector<std::shared_ptr<Client>> clients;
    std::vector<Login> logins;
    std::size_t nextConnect = 0;
    // Connections begun whose bind is not yet decided; ConnectMore keeps this at or below
    // parallelConnects.
    int connecting = 0;
    // Counts failed sessions as well as bound ones, so a session that cannot bind does not hold up
    // the start of the load.
    int settled = 0;
    // Close handshakes still under way; the one that brings this to zero ends the run.
    int closing = 0;
    bool loadRunning = false;
    // Makes Stop take effect once and keeps read errors caused by the closing out of the error
    // count.
    bool stopping = false;
    SteadyClock::time_point loadStart, loadEnd;
    asio::steady_timer endTimer{ioc};

    void ConnectMore();
    void OnSettled();
    void StartLoad();
    void Stop();
};

// One session: Connect, Bind, the bind reply in OnReply, then timed requests and heartbeats until
// Close. Handlers hold a shared pointer to the client, so it lives as long as an operation is
// pending. One read is kept pending, and writes go out one at a time through _queue.
class Client : public std::enable_shared_from_this<Client> {
  public:
    Client(Run& run, int index) : _run(run), _index(index), _ws(run.ioc), _timer(run.ioc), _beat(run.ioc) {}

    void Connect() {
        auto self = shared_from_this();
        // This single deadline covers both the TCP connect and the WebSocket handshake. It is
        // lifted once the handshake is done, as it would otherwise cut off the long-lived session.
        beast::get_lowest_layer(_ws).expires_after(std::chrono::seconds(10));
        beast::get_lowest_layer(_ws).async_connect(
            tcp::endpoint(asio::ip::make_address(_run.settings.host), _run.settings.port),
            [self](beast::error_code ec) {
                if (ec) return self->Fail();
                // Turns off Nagle's algorithm, so small frames are sent at once and the delay does
                // not show up as server latency.
                beast::get_lowest_layer(self->_ws).socket().set_option(tcp::no_delay(true));
                self->_ws.async_handshake(self->_run.settings.host, "/ws", [self](beast::error_code e) {
                    if (e) return self->Fail();
                    beast::get_lowest_layer(self->_ws).expires_never();
                    self->Bind();
                });
            });
    }

    // Also called for sessions that failed to bind; their timers fire once, see _open false and
    // stop. The period uses the configured session count: 2000 sessions at 500 requests/s give 4 s
    // each. Failed sessions therefore lower the real total rate and do not push their share onto
    // the others.
    void StartLoad(SteadyClock::duration firstDelay) {
        _period = std::chrono::duration_cast<SteadyClock::duration>(
            std::chrono::duration<double>(_run.settings.sessions / _run.settings.rate));
        _next = SteadyClock::now() + firstDelay;
        ScheduleRequest();
        // The first heartbeat is shifted by the same delay as the requests, so the sessions do not
        // all beat at the same moment.
        _beat.expires_after(std::chrono::duration_cast<SteadyClock::duration>(
                                std::chrono::duration<double>(_run.settings.heartbeat)) +
                            firstDelay);
        ScheduleBeat();
    }

    void Close() {
        _timer.cancel();
        _beat.cancel();
        if (!_open) return;
        // With _open false, WriteNext sends nothing further, so texts still queued are dropped,
        // and timer handlers already due return early.
        _open = false;
        auto self = shared_from_this();
        ++_run.closing;
        // No stream deadline here: one cannot be set while a read and a write are both pending, and
        // the run's own 5-second end abandons whatever has not closed.
        _ws.async_close(websocket::close_code::normal, [self](beast::error_code) {
            // Cancelling completes the timer's wait, and its handler stops the context whatever
            // the error code is. Stop closes the clients in one loop before handlers can run
            // again, so the count cannot reach zero too early.
            if (--self->_run.closing == 0) self->_run.endTimer.cancel();  // all closed: end now
        });
    }

  private:
    void Bind() {
        // Must come before Send, because WriteNext refuses to write while _open is false.
        _open = true;
        const auto& login = _run.logins[static_cast<std::size_t>(_index)];
        Json params = {{"gameId", 20446},
                       {"userId", login.userId},
                       {"clientId", "loadgen"},
                       {"authorCode", login.authorCode}};
        Send(Json{{"cmd", "bind_user"}, {"version", "1.0.216"}, {"params", params}}.dump(), true);
        Read();
    }

    // Handles failures at each stage. Before the session is settled it counts as a failed bind and
    // lets the next connection begin; later it counts as one connection error. When a read and a
    // write both fail, the second call finds _open false and adds nothing.
    void Fail() {
        if (!_settled) {
            _settled = true;
            ++_run.stats.failedBinds;
            _run.OnSettled();
        } else if (_open) {
            ++_run.stats.errors;
        }
        // These lines stay after OnSettled: if this was the last session to settle, that call has
        // just started the load and armed this client's timers, which are cancelled here.
        _open = false;
        _timer.cancel();
        _beat.cancel();
    }

    void Read() {
        auto self = shared_from_this();
        _ws.async_read(_in, [self](beast::error_code ec, std::size_t) {
            if (ec) {
                // Once the client is closed or the run is stopping, a read error is expected and
                // not counted.
                if (self->_open && !self->_run.stopping) self->Fail();
                return;
            }
            self->OnReply();
            self->Read();
        });
    }

    void OnReply() {
        // Taken before parsing, so the tool's own JSON work is not part of the latency.
        const auto now = SteadyClock::now();
        const Json reply = Json::parse(beast::buffers_to_string(_in.data()), nullptr, false);
        // async_read appends to the buffer, so a frame left in it would be glued to the next one.
        _in.consume(_in.size());
        const bool ok =
            reply.is_object() && reply.contains("result") && reply["result"].value("code", -1) == 0;
        // The first frame on the connection is taken as the bind answer, and a non-zero or absent
        // code counts as a failed bind.
        if (!_settled) {
            _settled = true;
            if (ok) {
                ++_run.stats.bound;
            } else {
                ++_run.stats.failedBinds;
            }
            _awaiting = false;
            _run.OnSettled();
            return;
        }
        // A frame that arrives while no request is outstanding is not counted. Replies are not
        // matched by cmd; having at most one timed request in flight is what ties a reply to
        // _sentAt.
        if (!_awaiting) return;
        _awaiting = false;
        ++_run.stats.replies;
        // Replies grow by one at a time, so equality cannot miss the limit. Stop only begins the
        // closing, and this last reply is still recorded below.
        if (_run.settings.requests > 0 && _run.stats.replies == _run.settings.requests) _run.Stop();
        if (!ok) ++_run.stats.badReplies;
        // Microseconds in 32 bits reach about 71 minutes, well beyond the 600 s that --duration
        // allows.
        _run.stats.latencyUs.push_back(static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(now - _sentAt).count()));
    }

    // Builds the next request of a fixed cycle of eight, so each session runs the same sequence
    // from its own starting time. The counter moves only when a request is really built; a skipped
    // slot does not use up a step.
    std::string NextRequest() {
        static const char* groups[] = {"ad_config",        "ad_insert_config", "ad_reward_config",
                                       "difficult_config", "chest_config",     "level_score_config01",
                                       "rate_config"};
        const long n = _count++;
        Json params = {{"gameId", 20446},
                       {"userId", _run.logins[static_cast<std::size_t>(_index)].userId},
                       {"clientId", "loadgen"}};
        std::string cmd;
        switch (n % 8) {
            case 0:
                cmd = "profile_get_game_info";
                break;
            case 1:
                cmd = "profile_rule";
                // The group changes once per cycle: n = 1 takes index 0, n = 9 index 1, and n = 57
                // is back at index 0.
                params["group"] = groups[(n / 8) % 7];
                break;
            case 2:
                cmd = "redenvelope_balance";
                break;
            case 3:
                cmd = "profile_sync";
                params["server"] = {{"userID", params["userId"]},
                                    {"score", n},
                                    {"highscore", n},
                                    {"totalscore", n * 10},
                                    {"currentLevel", 1 + n / 40}};
                break;
            case 4:
                cmd = "tool_ad_count";
                params["type"] = "reward";
                break;
            case 5:
                cmd = "profile_setup";
                break;
            case 6:
                cmd = "level_set_level";
                params["level"] = n / 40;
                break;
            default:
                cmd = "redenvelope_withdraw_log";
                break;
        }
        return Json{{"cmd", cmd}, {"version", "1.0.216"}, {"params", params}}.dump();
    }

    // Slots are absolute times, so a late handler does not shift those that follow: with a 1 s
    // period, a slot due at 10.0 that runs at 10.3 is still followed by one at 11.0.
    void ScheduleRequest() {
        _timer.expires_at(_next);
        auto self = shared_from_this();
        _timer.async_wait([self](beast::error_code ec) {
            if (ec || !self->_open || !self->_run.loadRunning) return;
            if (self->_awaiting) {
                ++self->_run.stats.skipped;  // the previous reply is late: this slot is lost
            } else {
                self->Send(self->NextRequest(), true);
            }
            self->_next += self->_period;
            self->ScheduleRequest();
        });
    }

    // Waits on the expiry its caller has already set: StartLoad sets the first, the handler below
    // each later one.
    void ScheduleBeat() {
        auto self = shared_from_this();
        _beat.async_wait([self](beast::error_code ec) {
            if (ec || !self->_open || !self->_run.loadRunning) return;
            const auto userId = self->_run.logins[static_cast<std::size_t>(self->_index)].userId;
            // Sent as a frame that expects no reply, so it neither starts the latency clock nor
            // blocks the next request slot.
            self->Send(Json{{"cmd", "heart_beat"},
                            {"params", {{"userId", userId}, {"gameId", 9999}, {"clientId", "loadgen"}}}}
                           .dump(),
                       false);
            ++self->_run.stats.heartbeats;
            self->_beat.expires_after(std::chrono::duration_cast<SteadyClock::duration>(
                std::chrono::duration<double>(self->_run.settings.heartbeat)));
            self->ScheduleBeat();
        });
    }

    // A WebSocket stream allows one write at a time, so text that arrives during a write waits
    // here and is picked up when that write completes.
    void Send(std::string text, bool expectsReply) {
        _queue.push_back({std::move(text), expectsReply});
        if (!_writing) WriteNext();
    }

    void WriteNext() {
        if (_queue.empty() || !_open) return;
        _writing = true;
        // Moved into a member because the write only refers to the bytes; _out must stay untouched
        // until the handler has run.
        _out = std::move(_queue.front());
        _queue.pop_front();
        // The latency clock starts when the frame is handed to the socket, so time spent queued
        // behind a heartbeat is not included. The bind goes through here before _settled is true
        // and is therefore left out of sent.
        if (_out.second) {
            _awaiting = true;
            _sentAt = SteadyClock::now();
            if (_settled) ++_run.stats.sent;
        }
        auto self = shared_from_this();
        _ws.async_write(asio::buffer(_out.first), [self](beast::error_code ec, std::size_t) {
            self->_writing = false;
            if (ec) return self->Fail();
            self->WriteNext();
        });
    }

    Run& _run;
    int _index;
    websocket::stream<beast::tcp_stream> _ws;
    asio::steady_timer _timer;
    asio::steady_timer _beat;
    beast::flat_buffer _in;
    std::deque<std::pair<std::string, bool>> _queue;
    std::pair<std::string, bool> _out;
    bool _writing = false, _awaiting = false, _open = false, _settled = false;
    SteadyClock::time_point _sentAt, _next;
    SteadyClock::duration _period{};
    long _count = 0;
};

// Fills the free connection places. It is called once from main and then after each settled
// session, so a new connect begins as an earlier one finishes and the server does not get them all
// at once.
void Run::ConnectMore() {
    while (connecting < settings.parallelConnects && nextConnect < clients.size()) {
        ++connecting;
        clients[nextConnect++]->Connect();
    }
}

// Each client must call this exactly once, which _settled ensures. A second call would upset
// connecting and could carry settled past the equality that starts the load.
void Run::OnSettled() {
    --connecting;
    ++settled;
    if (settled == settings.sessions) return StartLoad();
    ConnectMore();
}

void Run::StartLoad() {
    std::printf("bound %d of %d sessions (%d failed); sending %.0f requests/s for %.0f s\n", stats.bound,
                settings.sessions, stats.failedBinds, settings.rate, settings.duration);
    loadRunning = true;
    loadStart = SteadyClock::now();
    const double period = settings.sessions / settings.rate;
    // With 4 sessions at 2 requests/s the period is 2 s and the sessions start at 0, 0.5, 1 and
    // 1.5 s, which makes one request every half second.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // Spread the sessions over one period so the total rate is even.
        clients[i]->StartLoad(std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(
            period * static_cast<double>(i) / static_cast<double>(clients.size()))));
    }
    endTimer.expires_after(
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(settings.duration)));
    endTimer.async_wait([this](beast::error_code) { Stop(); });
}

void Run::Stop() {
    // Needed when the reply limit ends the run early: re-arming endTimer below cancels the
    // duration wait, and that wait's handler calls Stop a second time.
    if (stopping) return;
    stopping = true;
    loadEnd = SteadyClock::now();
    loadRunning = false;
    for (auto& c : clients)
        c->Close();
    // Whatever has not closed in 5 s is abandoned: the tool always ends.
    endTimer.expires_after(std::chrono::seconds(5));
    endTimer.async_wait([this](beast::error_code) { ioc.stop(); });
}

// Expects ascending microseconds and returns milliseconds, taking the nearest rank without
// interpolation. With 10 values, p50 gives 4.5 + 0.5, index 5, and p99 gives 8.91 + 0.5, cut to
// index 9. An empty list gives 0.
double Percentile(const std::vector<std::uint32_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    CLI::App app{"loadgen: WebSocket load for blockpuzzle-server (loopback)"};
    app.add_option("--host", s.host, "server address (loopback)")->capture_default_str();
    app.add_option("--port", s.port, "server port")->capture_default_str();
    app.add_option("--sessions", s.sessions, "concurrent bound sessions")
        ->check(CLI::Range(1, 20000))
        ->capture_default_str();
    app.add_option("--rate", s.rate, "requests per second over all sessions")
        ->check(CLI::Range(1.0, 100000.0))
        ->capture_default_str();
    app.add_option("--duration", s.duration, "seconds of load")
        ->check(CLI::Range(0.1, 600.0))
        ->capture_default_str();
    app.add_option("--requests", s.requests, "stop after this many replies (0: run for --duration)")
        ->check(CLI::Range(0L, 100000000L));
    app.add_option("--heartbeat", s.heartbeat, "seconds between heartbeats")
        ->check(CLI::Range(0.1, 600.0))
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    // The address must be numeric, since make_address looks up no names. The check comes before
    // the first connection is made.
    if (const auto a = asio::ip::make_address(s.host); !a.is_loopback()) {
        std::cerr << "loadgen only talks to loopback addresses\n";
        return 1;
    }
    // Each session needs a descriptor, and a common soft limit is far below the 20000 sessions
    // allowed. The soft limit is raised to the hard one; if that fails the run goes on, and
    // connects beyond the limit count as failed binds.
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    try {
        Run run;
        run.settings = s;
        run.logins = GuestLogins(s);
        // Index i ties the client to logins[i]. The whole list is built before the first connect,
        // as ConnectMore and StartLoad go by its size.
        for (int i = 0; i < s.sessions; ++i)
            run.clients.push_back(std::make_shared<Client>(run, i));
        // Room for the expected replies, 40016 with the defaults, so the vector does not have to
        // grow and copy during the measurement.
        run.stats.latencyUs.reserve(static_cast<std::size_t>(s.rate * s.duration) + 16);
        run.ConnectMore();
        // Returns when the endTimer handler set in Stop stops the context.
        run.ioc.run();
        const double seconds =
            std::chrono::duration<double>(SteadyClock::now() - run.loadStart).count() - 0.0;
        auto lat = run.stats.latencyUs;
        std::sort(lat.begin(), lat.end());
        const auto& st = run.stats;
        std::printf(
            "requests sent %ld, replies %ld (%.0f/s), error replies %ld, late slots skipped %ld, "
            "heartbeats %ld, connection errors %ld\n",
            st.sent, st.replies, static_cast<double>(st.replies) / std::max(seconds, 1e-6), st.badReplies,
            st.skipped, st.heartbeats, st.errors);
        std::printf("latency ms: p50 %.3f  p90 %.3f  p99 %.3f  p99.9 %.3f  max %.3f\n", Percentile(lat, 50),
                    Percentile(lat, 90), Percentile(lat, 99), Percentile(lat, 99.9),
                    lat.empty() ? 0.0 : lat.back() / 1000.0);
        // Success needs every session bound and at least one reply. Error replies and lost
        // connections are printed but do not change the exit code.
        return st.bound == s.sessions && st.replies > 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "loadgen: " << e.what() << "\n";
        return 1;
    }
}
