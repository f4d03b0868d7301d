// loadgen: opens N WebSocket sessions to a blockpuzzle-server on loopback, logs each in as a guest
// and binds it, then loads them and prints the reply latency percentiles. Stops by itself.
//
// Two modes:
//   open loop (default): every session sends on a fixed schedule whatever its earlier requests are
//     doing (requests pipeline on the socket), so a slow server cannot slow the load down; a reply's
//     latency counts from the moment its request was due, not from when it went out.
//   saturation (--saturate): every session keeps --inflight requests outstanding, sending the next
//     as soon as a reply comes: the replies per second are the server's throughput.
// Sessions are spread over --threads event loops, each with its own sockets and histogram, so the
// tool's own cost does not cap what it measures.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
using Json = nlohmann::json;

namespace {

// Filled in main, then copied into Shared before the threads start. The clients keep a reference
// to that copy, so it must not change while they run.
struct Settings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8765;
    int sessions = 2000;
    int threads = 4;
    // With the defaults, 2000 sessions at 2000 requests/s, one session sends once a second.
    double rate = 2000;        // requests per second over all sessions (open loop)
    bool saturate = false;     // closed loop at full speed instead of a rate
    int inflight = 1;          // requests outstanding per session when saturating
    int maxOutstanding = 256;  // open loop: a session this far behind skips its due request
    double duration = 20;      // seconds of load after every session is bound
    long requests = 0;         // stop once this many replies arrived (0: run for the whole duration)
    double heartbeat = 10;     // seconds between heartbeats of one session
    // A total over all event loops: with 4 threads each loop has at most 50 sessions connecting or
    // binding at a time.
    int parallelConnects = 200;
    bool json = false;  // the summary as one JSON object
};

// Latencies in microseconds, log-linear: 64 buckets per power of two (under 1.6 % error), so
// millions of replies cost a few kilobytes per thread and merge by adding.
class Histogram {
  public:
    // Must stay a power of two, and the 6 in Index is its logarithm: changing one means changing
    // the other.
    static constexpr int kSub = 64;
    // 64 * 40 = 2560 buckets. The first 64 hold exact values, the other 39 groups cover powers 0
    // to 38, up to 2^45 microseconds.
    static constexpr int kPowers = 40;

    void Add(std::uint64_t us) {
        ++_counts[Index(us)];
        ++_total;
        _max = std::max(_max, us);
    }
    // The bucket edges are the same in every histogram, so adding counts gives what one shared
    // histogram would have held.
    void Merge(const Histogram& o) {
        for (std::size_t i = 0; i < _counts.size(); ++i)
            _counts[i] += o._counts[i];
        _total += o._total;
        _max = std::max(_max, o._max);
    }
    std::uint64_t Total() const { return _total; }
    std::uint64_t Max() const { return _max; }
    // The upper edge of the bucket that holds the p-th percentile, never above the largest value.
    std::uint64_t Percentile(double p) const {
        if (_total == 0) return 0;
        // Rounded up, so a percentile names a reply that exists: p99 of 10 replies is rank 9.9,
        // taken as the 10th, the largest.
        const auto rank = static_cast<std::uint64_t>(std::ceil(p / 100.0 * static_cast<double>(_total)));
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < _counts.size(); ++i) {
            seen += _counts[i];
            // A rank of 0 would match the first bucket even when it is empty, hence at least 1.
            // The cap matters for sparse data: a lone 1000 falls in a bucket that ends at 1007,
            // and 1000 is reported.
            if (seen >= std::max<std::uint64_t>(rank, 1)) return std::min(UpperEdge(i), _max);
        }
        return _max;
    }

  private:
    // Keeps the top seven bits of the value. For 1000, power is 9 - 6 = 3, 1000 >> 3 = 125, sub is
    // 61, and the index is 3 * 64 + 64 + 61 = 317.
    static std::size_t Index(std::uint64_t v) {
        // Small values are their own index. This also keeps 0 away from __builtin_clzll, which is
        // undefined for it.
        if (v < kSub) return static_cast<std::size_t>(v);
        const int power = 63 - __builtin_clzll(v) - 6;  // v >> power lies in [64, 128)
        const auto sub = static_cast<std::size_t>((v >> power) - kSub);
        // Values past the last group are counted in the last bucket instead of writing outside the
        // array; _max still holds their true size.
        return std::min<std::size_t>(static_cast<std::size_t>(power) * kSub + kSub + sub, kSub * kPowers - 1);
    }
    // The inverse of Index, giving the largest value a bucket takes. For 317, power is 3 and sub
    // 61, so the edge is (126 << 3) - 1 = 1007.
    static std::uint64_t UpperEdge(std::size_t i) {
        if (i < kSub) return i;
        const std::size_t power = (i - kSub) / kSub;
        const std::size_t sub = (i - kSub) % kSub;
        return ((static_cast<std::uint64_t>(kSub + sub + 1)) << power) - 1;
    }
    std::array<std::uint64_t, kSub * kPowers> _counts{};
    std::uint64_t _total = 0, _max = 0;
};

// One per worker, changed on that worker's thread without locks. main merges them after the
// threads are joined.
struct Stats {
    Histogram latency;
    // Binds and heartbeats are not in `sent`, nor binds in `replies`. `badReplies` is a part of
    // `replies`; `errors` counts connections lost after their bind was settled.
    long sent = 0, replies = 0, errors = 0, skipped = 0, badReplies = 0, heartbeats = 0;
    int bound = 0, failedBinds = 0;
    // A new counter has to be added here as well, or the summary will miss it.
    void Merge(const Stats& o) {
        latency.Merge(o.latency);
        sent += o.sent;
        replies += o.replies;
        errors += o.errors;
        skipped += o.skipped;
        badReplies += o.badReplies;
        heartbeats += o.heartbeats;
        bound += o.bound;
        failedBinds += o.failedBinds;
    }
};

struct Login {
    std::int64_t userId = 0;
    std::string authorCode;
};

// Logs the sessions in one after another over a single connection, before any worker exists, so
// this cost stays out of the measured load. A failure throws, and main ends with 1. Entry i of the
// result belongs to session i.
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
        // Parsing without exceptions turns bad JSON into a value that is not an object, so the
        // error below can report the HTTP status.
        const Json body = Json::parse(res.body(), nullptr, false);
        if (res.result() != http::status::ok || !body.is_object())
            throw std::runtime_error("guest login failed (status " + std::to_string(res.result_int()) + ")");
        out.push_back(Login{body.value("userId", std::int64_t{0}), body.value("authorCode", std::string())});
    }
    return out;
}

// What the threads share: the settings, the logins, and when the load starts and stops.
struct Shared {
    // The settings and logins are written before the threads start and only read afterwards, so
    // they need no lock.
    Settings settings;
    std::vector<Login> logins;
    // Sessions whose bind has ended, well or badly. Failures count too, or one dead session would
    // hold up the start for good.
    std::atomic<int> settled{0};
    // Counted over all threads for --requests; the per-worker counters in Stats cannot show when
    // the total is reached.
    std::atomic<long> replies{0};
    std::atomic<bool> stopRequested{false};
    // Guards loadStart and loadEnd, and keeps stopAll from overtaking a startAll that is still
    // posting.
    std::mutex startMutex;
    // The zero time point means that the moment has not come.
    SteadyClock::time_point loadStart{}, loadEnd{};
    std::function<void()> startAll;  // posts the start to every worker
    std::function<void()> stopAll;   // posts the stop to every worker
};

// Worker and Client refer to each other, so the Worker methods that use a Client are defined after
// both.
class Client;

// One event loop and the sessions it owns.
struct Worker {
    // Once the thread runs, the fields other than `shared` belong to that thread. Other threads
    // reach a worker by posting to its ioc, which is why nothing here is locked.
    Worker(Shared& s, int i) : shared(s), index(i) {}
    Shared& shared;
    int index;
    asio::io_context ioc{1};
    Stats stats;
    std::vector<std::shared_ptr<Client>> clients;
    std::size_t nextConnect = 0;
    // Sessions started but not settled: TCP connect, handshake and bind together. ConnectMore
    // raises it and OnSettled lowers it.
    int connecting = 0;
    // Close handshakes still pending. The one that brings it to 0 calls Finished.
    int closing = 0;
    bool loadRunning = false;
    bool stopping = false;
    // Used twice: first for the length of the load, then, from Stop on, for the 5-second grace.
    asio::steady_timer endTimer{ioc};

    int ParallelConnects() const {
        // At least 1, since a limit of 0 would leave a worker's sessions unconnected and the load
        // would not start.
        return std::max(1, shared.settings.parallelConnects / shared.settings.threads);
    }
    void ConnectMore();
    void OnSettled();
    void StartLoad(SteadyClock::time_point start);
    void Stop();
    void Finished() {  // the last session closed: end now rather than at the grace's end
        if (stopping) endTimer.cancel();
    }
};

// One session: Connect, Bind, then StartLoad once all sessions have settled, and Close at the end.
// Everything runs on the worker's loop. Replies carry no id, so they are matched to requests by
// order alone: _awaiting must get its entries in the order the texts are queued.
class Client : public std::enable_shared_from_this<Client> {
  public:
    Client(Worker& w, int session)
        : _w(w), _s(w.shared.settings), _session(session), _ws(w.ioc), _timer(w.ioc), _beat(w.ioc) {}

    void Connect() {
        auto self = shared_from_this();
        // One deadline for the connect and the WebSocket handshake together.
        beast::get_lowest_layer(_ws).expires_after(std::chrono::seconds(10));
        beast::get_lowest_layer(_ws).async_connect(
            tcp::endpoint(asio::ip::make_address(_s.host), _s.port), [self](beast::error_code ec) {
                if (ec) return self->Fail();
                beast::get_lowest_layer(self->_ws).socket().set_option(tcp::no_delay(true));
                self->_ws.async_handshake(self->_s.host, "/ws", [self](beast::error_code e) {
                    if (e) return self->Fail();
                    // From here a read is pending nearly all the time, so a stream deadline would
                    // end a quiet session. Bind brings its own timer instead.
                    beast::get_lowest_layer(self->_ws).expires_never();
                    self->Bind();
                });
            });
    }

    // `offset` spreads the sessions' schedules over one period, so the total rate is even.
    void StartLoad(SteadyClock::time_point start, SteadyClock::duration offset) {
        // A session whose connection is already lost sends nothing.
        if (!_open) return;
        if (_s.saturate) {
            // Starts the chains: OnReply sends one request per reply, so the number outstanding
            // stays at --inflight.
            for (int i = 0; i < _s.inflight; ++i)
                SendRequest(SteadyClock::now());
        } else {
            // Time between two requests of one session: 2000 sessions at 500 requests/s gives 4 s.
            _period = std::chrono::duration_cast<SteadyClock::duration>(
                std::chrono::duration<double>(_s.sessions / _s.rate));
            _next = start + offset;
            ScheduleRequest();
        }
        // The offset spreads the first heartbeats as well. When saturating it is 0, so they start
        // together.
        _beat.expires_at(
            start + offset +
            std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(_s.heartbeat)));
        ScheduleBeat();
    }

    void Close() {
        _timer.cancel();
        _beat.cancel();
        if (!_open) return;
        // Cleared before the close starts, so that the read it ends is not counted as a connection
        // error and WriteNext takes nothing more from the queue.
        _open = false;
        auto self = shared_from_this();
        ++_w.closing;
        // No stream deadline here: one cannot be set while a read and a write are both pending, and
        // the worker's own 5-second end abandons whatever has not closed.
        _ws.async_close(websocket::close_code::normal, [self](beast::error_code) {
            if (--self->_w.closing == 0) self->_w.Finished();
        });
    }

  private:
    std::int64_t UserId() const { return _w.shared.logins[static_cast<std::size_t>(_session)].userId; }

    void Bind() {
        // Must come before Send, because WriteNext sends nothing while _open is false.
        _open = true;
        const auto& login = _w.shared.logins[static_cast<std::size_t>(_session)];
        Json params = {{"gameId", 20446},
                       {"userId", login.userId},
                       {"clientId", "loadgen"},
                       {"authorCode", login.authorCode}};
        // The bind takes a place in the queue too, and OnReply treats the first reply as its
        // result.
        _awaiting.push_back(SteadyClock::now());
        Send(Json{{"cmd", "bind_user"}, {"version", "1.0.216"}, {"params", params}}.dump());
        Read();
        // A bind that is never answered must not hold the start of the load forever.
        _timer.expires_after(std::chrono::seconds(10));
        _timer.async_wait([self = shared_from_this()](beast::error_code ec) {
            // Cancelling does not recall a handler that is already queued, so _settled is checked
            // as well as the error.
            if (ec || self->_settled) return;
            self->Fail();
        });
    }

    // Ends the session at any stage and may be called more than once. Closing the socket makes the
    // pending read and write fail as well; _settled and _open keep those from being counted again.
    void Fail() {
        if (!_settled) {
            _settled = true;
            ++_w.stats.failedBinds;
            // This may call startAll, which only posts, so StartLoad runs later and finds _open
            // already false.
            _w.OnSettled();
        } else if (_open) {
            ++_w.stats.errors;
        }
        _open = false;
        _timer.cancel();
        _beat.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().close(ignored);
    }

    void Read() {
        auto self = shared_from_this();
        _ws.async_read(_in, [self](beast::error_code ec, std::size_t) {
            if (ec) {
                // An error after Close or during the stop is the expected end of the read loop,
                // not a lost connection.
                if (self->_open && !self->_w.stopping) self->Fail();
                return;
            }
            self->OnReply();
            self->Read();
        });
    }

    void OnReply() {
        // Taken before the text is copied and searched, so that work is not part of the latency.
        const auto now = SteadyClock::now();
        // Only the code matters here; a full parse would make the tool's cost grow with the reply.
        const std::string text = beast::buffers_to_string(_in.data());
        _in.consume(_in.size());
        // A plain text match: "code" must come first in "result", with no spaces, and any other
        // shape counts as an error reply.
        const bool ok = text.find(R"("result":{"code":0)") != std::string::npos;
        if (_awaiting.empty()) return;  // nothing asked: not a reply of ours
        const auto dueAt = _awaiting.front();
        _awaiting.pop_front();
        if (!_settled) {
            _settled = true;
            _timer.cancel();
            if (ok) {
                ++_w.stats.bound;
            } else {
                ++_w.stats.failedBinds;
            }
            _w.OnSettled();
            // The bind reply ends here and enters neither the reply count nor the latencies.
            return;
        }
        ++_w.stats.replies;
        if (!ok) ++_w.stats.badReplies;
        // A negative difference turned unsigned would become a huge latency, so it is held at 0.
        _w.stats.latency.Add(static_cast<std::uint64_t>(std::max<std::int64_t>(
            0, std::chrono::duration_cast<std::chrono::microseconds>(now - dueAt).count())));
        const long total = _w.shared.replies.fetch_add(1, std::memory_order_relaxed) + 1;
        // fetch_add gives each reply its own total, so exactly one reply on one thread meets the
        // limit. Relaxed order is enough because no other data depends on the counter.
        if (_s.requests > 0 && total == _s.requests) _w.shared.stopAll();
        // Stop clears loadRunning, which ends the chain of requests.
        if (_s.saturate && _w.loadRunning) SendRequest(now);
    }

    // Goes round eight commands in a fixed order. _count belongs to the session, so each session
    // sends the same sequence from 0.
    std::string NextRequest() {
        static const char* groups[] = {"ad_config",        "ad_insert_config", "ad_reward_config",
                                       "difficult_config", "chest_config",     "level_score_config01",
                                       "rate_config"};
        const long n = _count++;
        Json params = {{"gameId", 20446}, {"userId", UserId()}, {"clientId", "loadgen"}};
        std::string cmd;
        switch (n % 8) {
            case 0:
                cmd = "profile_get_game_info";
                break;
            case 1:
                cmd = "profile_rule";
                // Moves to the next group once per round: n = 1 takes the first, n = 9 the second,
                // n = 57 the first again. The 7 is the length of `groups`.
                params["group"] = groups[(n / 8) % 7];
                break;
            case 2:
                cmd = "redenvelope_balance";
                break;
            case 3:
                cmd = "profile_sync";
                // Scores grow with each sync, 3, 11, 19 and so on, while the level rises every 40
                // requests: 1 at n = 3, 2 at n = 43.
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
                // The level below the one last synced: n = 46 sends 1 after n = 43 synced level 2.
                params["level"] = n / 40;
                break;
            default:
                cmd = "redenvelope_withdraw_log";
                break;
        }
        return Json{{"cmd", cmd}, {"version", "1.0.216"}, {"params", params}}.dump();
    }

    void SendRequest(SteadyClock::time_point dueAt) {
        // Recorded when the request is queued, not when it is written, so time spent waiting
        // behind other writes is part of the latency.
        _awaiting.push_back(dueAt);
        ++_w.stats.sent;
        Send(NextRequest());
    }

    void ScheduleRequest() {
        // An absolute time, so delays in the handler do not add up and slow the schedule.
        _timer.expires_at(_next);
        auto self = shared_from_this();
        _timer.async_wait([self](beast::error_code ec) {
            if (ec || !self->_open || !self->_w.loadRunning) return;
            // Every slot that has come due goes out now, timed from when it was due: a late loop
            // shows up in the latencies instead of quietly lowering the rate.
            const auto now = SteadyClock::now();
            // With a period of 1 s and a loop 2.5 s late, three requests go out now, timed from
            // 2.5, 1.5 and 0.5 s ago.
            while (self->_next <= now) {
                if (self->_awaiting.size() >= static_cast<std::size_t>(self->_s.maxOutstanding)) {
                    // A skipped slot is dropped and counted, not sent later. This bounds the
                    // queues when the server stalls.
                    ++self->_w.stats.skipped;
                } else {
                    self->SendRequest(self->_next);
                }
                // Moves on for skipped slots too; without that the loop would not end.
                self->_next += self->_period;
            }
            self->ScheduleRequest();
        });
    }

    // The caller sets the expiry of _beat first; this only waits for it.
    void ScheduleBeat() {
        auto self = shared_from_this();
        _beat.async_wait([self](beast::error_code ec) {
            if (ec || !self->_open || !self->_w.loadRunning) return;
            // Sent without an entry in _awaiting, as no reply is expected. An entry here would
            // pair every later reply with the wrong request.
            self->Send(
                Json{{"cmd", "heart_beat"},
                     {"params", {{"userId", self->UserId()}, {"gameId", 9999}, {"clientId", "loadgen"}}}}
                    .dump());
            ++self->_w.stats.heartbeats;
            // Counted from now, so a late heartbeat is not caught up as a late request is.
            self->_beat.expires_after(std::chrono::duration_cast<SteadyClock::duration>(
                std::chrono::duration<double>(self->_s.heartbeat)));
            self->ScheduleBeat();
        });
    }

    // A WebSocket stream allows one pending write, so texts wait in _queue and the end of one
    // write starts the next.
    void Send(std::string text) {
        _queue.push_back(std::move(text));
        if (!_writing) WriteNext();
    }

    void WriteNext() {
        if (_queue.empty() || !_open) return;
        _writing = true;
        // The write refers to this memory until it completes, so the text is kept in a member and
        // not in a local.
        _out = std::move(_queue.front());
        _queue.pop_front();
        auto self = shared_from_this();
        _ws.text(true);
        _ws.async_write(asio::buffer(_out), [self](beast::error_code ec, std::size_t) {
            self->_writing = false;
            if (ec) return self->Fail();
            self->WriteNext();
        });
    }

    Worker& _w;
    const Settings& _s;
    int _session;
    websocket::stream<beast::tcp_stream> _ws;
    asio::steady_timer _timer;
    asio::steady_timer _beat;
    beast::flat_buffer _in;
    std::deque<std::string> _queue;
    std::string _out;
    std::deque<SteadyClock::time_point> _awaiting;  // when each outstanding request was due, in order
    // _open holds from Bind until Close or Fail; _settled is set once the bind's outcome is
    // counted and stays set.
    bool _writing = false, _open = false, _settled = false;
    SteadyClock::time_point _next;
    SteadyClock::duration _period{};
    long _count = 0;
};

// Connect only starts the work and returns, so this fills the free places at once. OnSettled calls
// it again for each place that frees up.
void Worker::ConnectMore() {
    while (connecting < ParallelConnects() && nextConnect < clients.size()) {
        ++connecting;
        clients[nextConnect++]->Connect();
    }
}

void Worker::OnSettled() {
    --connecting;
    // fetch_add returns the old value, so just one thread sees the full number and the start is
    // posted once.
    if (shared.settled.fetch_add(1) + 1 == shared.settings.sessions) shared.startAll();
    ConnectMore();
}

void Worker::StartLoad(SteadyClock::time_point start) {
    loadRunning = true;
    // When saturating, a period of 0 makes every offset 0 and the sessions begin together.
    const double period = shared.settings.saturate ? 0.0 : shared.settings.sessions / shared.settings.rate;
    const auto count = static_cast<double>(shared.settings.sessions);
    for (const auto& c : clients) {
        // The sessions of all workers interleave: session i is due i/N of a period after the start.
        const int session = static_cast<int>(&c - clients.data()) * shared.settings.threads + index;
        c->StartLoad(start, std::chrono::duration_cast<SteadyClock::duration>(
                                std::chrono::duration<double>(period * session / count)));
    }
    endTimer.expires_at(start + std::chrono::duration_cast<SteadyClock::duration>(
                                    std::chrono::duration<double>(shared.settings.duration)));
    // Each worker has such a timer; the first to fire stops them all, and stopAll ignores the
    // rest. A cancelled wait comes with an error and stops nothing.
    endTimer.async_wait([this](beast::error_code ec) {
        if (!ec) shared.stopAll();
    });
}

void Worker::Stop() {
    if (stopping) return;
    stopping = true;
    loadRunning = false;
    endTimer.cancel();
    for (auto& c : clients)
        c->Close();
    // Whatever has not closed in 5 s is abandoned: the tool always ends.
    endTimer.expires_after(std::chrono::seconds(5));
    // Runs on expiry and on cancel alike, so Finished can end the loop early. The explicit stop is
    // needed because abandoned reads would keep run() going.
    endTimer.async_wait([this](beast::error_code) { ioc.stop(); });
    // With no session open, no close handler will call Finished, so the loop is ended here.
    if (closing == 0) endTimer.cancel();
}

void PrintSummary(const Settings& s, const Stats& st, double seconds) {
    const auto& h = st.latency;
    // The floor avoids a division by zero when the load did not start and `seconds` is 0.
    const double perSecond = static_cast<double>(st.replies) / std::max(seconds, 1e-6);
    auto ms = [](std::uint64_t us) { return static_cast<double>(us) / 1000.0; };
    if (s.json) {
        const Json out = {{"mode", s.saturate ? "saturate" : "rate"},
                          {"threads", s.threads},
                          {"sessions", s.sessions},
                          {"bound", st.bound},
                          {"failed_binds", st.failedBinds},
                          {"sent", st.sent},
                          {"replies", st.replies},
                          {"replies_per_second", perSecond},
                          {"error_replies", st.badReplies},
                          {"skipped", st.skipped},
                          {"heartbeats", st.heartbeats},
                          {"connection_errors", st.errors},
                          {"seconds", seconds},
                          {"latency_ms",
                           {{"p50", ms(h.Percentile(50))},
                            {"p90", ms(h.Percentile(90))},
                            {"p99", ms(h.Percentile(99))},
                            {"p999", ms(h.Percentile(99.9))},
                            {"max", ms(h.Max())}}}};
        std::printf("%s\n", out.dump().c_str());
        return;
    }
    std::printf(
        "requests sent %ld, replies %ld (%.0f/s), error replies %ld, late slots skipped %ld, "
        "heartbeats %ld, connection errors %ld\n",
        st.sent, st.replies, perSecond, st.badReplies, st.skipped, st.heartbeats, st.errors);
    std::printf("latency ms: p50 %.3f  p90 %.3f  p99 %.3f  p99.9 %.3f  max %.3f\n", ms(h.Percentile(50)),
                ms(h.Percentile(90)), ms(h.Percentile(99)), ms(h.Percentile(99.9)), ms(h.Max()));
}

}  // namespace

// Returns 0 for a good run, 1 for a failed one and 2 for refused arguments. The logins are made
// first, then the workers and their clients; the threads run to their end before the results are
// merged.
int main(int argc, char** argv) {
    Settings s;
    CLI::App app{"loadgen: WebSocket load for blockpuzzle-server (loopback only)"};
    app.add_option("--host", s.host, "server address (loopback)")->capture_default_str();
    app.add_option("--port", s.port, "server port")->capture_default_str();
    app.add_option("--sessions", s.sessions, "concurrent bound sessions")
        ->check(CLI::Range(1, 20000))
        ->capture_default_str();
    app.add_option("--threads", s.threads, "event loops the sessions are spread over")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    auto* rate = app.add_option("--rate", s.rate, "requests per second over all sessions (open loop)")
                     ->check(CLI::Range(1.0, 1000000.0))
                     ->capture_default_str();
    auto* saturate =
        app.add_flag("--saturate", s.saturate, "closed loop at full speed: measures the server's throughput");
    // A fixed rate and full speed contradict each other, so giving both is refused.
    saturate->excludes(rate);
    app.add_option("--inflight", s.inflight, "with --saturate: requests outstanding per session")
        ->check(CLI::Range(1, 64))
        ->needs(saturate)
        ->capture_default_str();
    app.add_option("--max-outstanding", s.maxOutstanding,
                   "open loop: a session with this many replies owed skips its next due request")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--duration", s.duration, "seconds of load")
        ->check(CLI::Range(0.1, 600.0))
        ->capture_default_str();
    app.add_option("--requests", s.requests, "stop after this many replies (0: run for --duration)")
        ->check(CLI::Range(0L, 100000000L));
    app.add_option("--heartbeat", s.heartbeat, "seconds between heartbeats")
        ->check(CLI::Range(0.1, 600.0))
        ->capture_default_str();
    app.add_flag("--json", s.json, "print the summary as one JSON object");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is 0; every refused command line is 2, apart from a run that failed (1).
        return app.exit(e) == 0 ? 0 : 2;
    }
    beast::error_code addressError;
    // Takes a numeric address only: a name such as localhost does not parse and is refused too.
    if (const auto a = asio::ip::make_address(s.host, addressError); addressError || !a.is_loopback()) {
        std::cerr << "loadgen only talks to loopback addresses\n";
        return 2;
    }
    // Gives each loop at least one session. A loop without work would return from run() at once.
    s.threads = std::min(s.threads, s.sessions);
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        // Each session needs a socket, and the usual soft limit may be too low for thousands. This
        // is a best effort: if it is not enough, the connects fail and show up as failed binds.
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    try {
        Shared shared;
        shared.settings = s;
        shared.logins = GuestLogins(s);
        // Clients hold references to their Worker, so each one is allocated on its own and stays
        // put when the vector grows.
        std::vector<std::unique_ptr<Worker>> workers;
        for (int t = 0; t < s.threads; ++t)
            workers.push_back(std::make_unique<Worker>(shared, t));
        for (int i = 0; i < s.sessions; ++i) {
            // Worker::StartLoad computes session numbers from this order, so the two must change
            // together.
            Worker& w = *workers[static_cast<std::size_t>(i % s.threads)];
            w.clients.push_back(std::make_shared<Client>(w, i));
        }
        shared.startAll = [&] {
            // Held until every worker has its start. stopAll takes the same lock before posting,
            // so no worker can get its Stop ahead of its StartLoad, even when --requests is
            // reached at once.
            std::lock_guard lock(shared.startMutex);
            shared.loadStart = SteadyClock::now();
            for (auto& w : workers)
                asio::post(w->ioc, [w = w.get(), start = shared.loadStart] { w->StartLoad(start); });
        };
        shared.stopAll = [&] {
            // Several end timers and the reply limit may all ask for the stop; the first one does
            // it.
            if (shared.stopRequested.exchange(true)) return;
            {
                std::lock_guard lock(shared.startMutex);
                // Taken before the sessions close, so the closing time does not lower the replies
                // per second.
                shared.loadEnd = SteadyClock::now();
            }
            for (auto& w : workers)
                asio::post(w->ioc, [w = w.get()] { w->Stop(); });
        };
        std::vector<std::thread> threads;
        for (auto& w : workers) {
            threads.emplace_back([w = w.get()] {
                // Has to come before run(): the pending connects are the work that keeps the loop
                // from returning.
                w->ConnectMore();
                w->ioc.run();
            });
        }
        for (auto& t : threads)
            t.join();
        Stats total;
        for (auto& w : workers)
            total.Merge(w->stats);
        double seconds = 0;
        {
            std::lock_guard lock(shared.startMutex);
            if (shared.loadStart != SteadyClock::time_point{}) {
                const auto end =
                    shared.loadEnd == SteadyClock::time_point{} ? SteadyClock::now() : shared.loadEnd;
                seconds = std::chrono::duration<double>(end - shared.loadStart).count();
            }
        }
        // Left out with --json, so that standard output holds nothing but the object.
        if (!s.json)
            std::printf(
                "bound %d of %d sessions (%d failed) over %d threads; %s for %.1f s\n", total.bound,
                s.sessions, total.failedBinds, s.threads,
                s.saturate ? "saturating"
                           : ("sending " + std::to_string(static_cast<long>(s.rate)) + " requests/s").c_str(),
                seconds);
        PrintSummary(s, total, seconds);
        // Success needs every session bound and at least one reply. Error replies and lost
        // connections are in the summary but do not change the exit code.
        return total.bound == s.sessions && total.replies > 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "loadgen: " << e.what() << "\n";
        return 1;
    }
}
