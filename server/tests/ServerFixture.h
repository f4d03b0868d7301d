#pragma once
// Shared pieces of the server tests: a backend on an in-memory database with a clock the test sets,
// a real server on a free loopback port, and small blocking clients whose every wait is bounded.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Backend.h"
#include "Crypto.h"
#include "Server.h"

extern char** environ;

namespace bpserver::testing {

inline constexpr std::int64_t kStart = 1'800'000'000;
inline constexpr const char* kSecret = "a-test-secret-of-enough-length";

struct FakeClock {
    std::int64_t now = kStart;
    // The returned Clock reads now through this, so a later change of now is seen at the next
    // call. The FakeClock must stay where it is for as long as the Clock is in use.
    Clock AsClock() {
        return [this] { return now; };
    }
};

inline ServerConfig DefaultConfig() {
    return ServerConfig::Load(BP_SERVER_DATA "/server.json");
}

// The database of one test. With BP_SERVER_TEST_PG naming the state file of the test cluster
// (pg-cluster.sh), a schema of its own in that PostgreSQL, dropped at the end; else SQLite in memory.
class ScratchDatabase {
  public:
    ScratchDatabase() {
        const char* state = std::getenv("BP_SERVER_TEST_PG");
        if (state == nullptr || *state == 0) return;
        std::ifstream in(state);
        std::getline(in, _server);
        if (_server.empty()) {
            ADD_FAILURE() << "the PostgreSQL test cluster is not running (no URL in " << state << ")";
            throw std::runtime_error("no PostgreSQL test cluster");
        }
        _schema = "t" + RandomHex(8);
        _admin = Database::Open(_server);
        Run("DO $$BEGIN EXECUTE format('CREATE SCHEMA %I', current_setting('bp.schema')); END$$");
    }
    ~ScratchDatabase() {
        if (_admin)
            Run("DO $$BEGIN EXECUTE format('DROP SCHEMA %I CASCADE', current_setting('bp.schema')); END$$");
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool Postgres() const { return !_schema.empty(); }
    // What Store opens: this test's schema, or SQLite in memory.
    std::string Target() const {
        return Postgres() ? _server + "&options=-csearch_path%3D" + _schema + "&application_name=" + _schema
                          : std::string(":memory:");
    }
    // Ends every connection of this test's stores from the server's side, as a restart would.
    void Disconnect() {
        auto st = _admin->Prepare(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = ?");
        st.Bind(1, std::string_view(_schema));
        while (st.Step()) {
        }
    }

  private:
    // The schema's name travels as a bound parameter, quoted by the server itself.
    void Run(const char* sql) {
        auto set = _admin->Prepare("SELECT set_config('bp.schema', ?, false)");
        set.Bind(1, std::string_view(_schema));
        while (set.Step()) {
        }
        _admin->Exec(sql);
    }
    std::string _server;
    std::string _schema;
    std::unique_ptr<Database> _admin;
};

struct Parts {
    ScratchDatabase scratch;
    FakeClock clock;
    Store store;
    AuthorCodes codes;
    Backend backend;
    // `db` empty: this test's scratch database (both back ends); a file path: that SQLite file.
    explicit Parts(ServerConfig config = DefaultConfig(), const std::string& db = "")
        : store(db.empty() ? scratch.Target() : db),
          codes(kSecret, clock.AsClock()),
          backend(store, codes, std::move(config), clock.AsClock()) {}

    // The HTTP status is dropped and only the body comes back; a body that is not JSON makes the
    // parse throw and fails the test.
    Json Http(const char* method, const std::string& target, const std::string& body = "") {
        return Json::parse(backend.HandleHttp(method, target, body).body);
    }
    Json Guest() {
        return Http("POST", "/account/guest", R"({"deviceId":"dev","appId":20446,"clientId":"cli"})");
    }

    // One command through the router; the reply's "result".
    Json Command(SessionState& s, const std::string& cmd, Json params = Json::object()) {
        const Json request = {{"cmd", cmd}, {"version", "1.0.216"}, {"params", std::move(params)}};
        const auto reply = backend.HandleCommand(s, request.dump());
        // A null Json stands for "the backend gave no reply", which a test can tell apart from a
        // result object.
        if (!reply) return Json();
        const Json r = Json::parse(*reply);
        EXPECT_EQ(r["cmd"], cmd);
        return r["result"];
    }
    // A guest logged in and bound on `s`; its user id.
    std::int64_t BoundGuest(SessionState& s) {
        const Json login = Guest();
        const Json r =
            Command(s, "bind_user", {{"userId", login["userId"]}, {"authorCode", login["authorCode"]}});
        EXPECT_EQ(r["code"], 0);
        return login["userId"].get<std::int64_t>();
    }
};

// A campaign where levels 2, 4 and 6 carry packets of 0.50, 0.40 and 0.30; a withdrawal takes 0.70.
struct PacketRules {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bp-multi-" + RandomHex(6));
    PacketRules() {
        std::filesystem::create_directories(dir);
        Json table = Json::object();
        for (int l = 1; l <= 10; ++l)
            table[std::to_string(l)] = {{"levelHallRedPaper", l % 2 == 0 && l <= 6 ? 1 : 0}};
        std::ofstream(dir / "Table.json") << table.dump();
    }
    ~PacketRules() { std::filesystem::remove_all(dir); }
    ServerConfig Config() const {
        const Json setting = {{"is_open", "1"},
                              {"amount_max", "0.70"},
                              {"money_max", "5"},
                              {"level_max", "100"},
                              {"redbag_open_list", {0.5, 0.4, 0.3}},
                              {"config", {{"file", "Table.json"}}}};
        return ServerConfig::FromJson(Json{{"redenvelope_setting", setting},
                                           {"instances", {"ws://a.example:8765/ws", "wss://b.example/ws"}}},
                                      dir);
    }
};

// The account as if its journal had replayed up to `level`: a packet owed for every red-packet level
// below it. For tests of the ledger that are not about the replay.
inline void VerifiedLevel(Parts& p, std::int64_t userId, std::int64_t level) {
    VerifiedRow row;
    row.level = level;
    row.packetsOwed = p.backend.Config().Cash().PacketsAllowed(level);
    row.replay = VerifiedAccount{}.ReplayText();
    p.store.SaveVerified(userId, row, p.clock.now);
}

namespace net = boost::asio;
namespace beast = boost::beast;

inline constexpr auto kWait = std::chrono::seconds(5);
// For a request that does much work in a sanitizer build on a busy machine (a journal replay).
inline constexpr auto kLongWait = std::chrono::seconds(60);

// Runs one asynchronous operation to its end or for at most `wait`.
template <class Start>
beast::error_code Await(net::io_context& ioc, Start&& start,
                        std::chrono::steady_clock::duration wait = kWait) {
    beast::error_code result = net::error::timed_out;
    bool done = false;
    start([&](beast::error_code ec, auto&&...) {
        result = ec;
        done = true;
    });
    ioc.restart();
    ioc.run_for(wait);
    if (!done) {
        ioc.stop();
        ioc.restart();
    }
    return result;
}

class LoopbackServer {
  public:
    explicit LoopbackServer(Backend& backend, ListenOptions options = {}, std::function<void()> reload = {})
        : _server(backend, WithFreePort(options)) {
        if (reload) _server.OnReload(std::move(reload));
        _server.Listen();
        _thread = std::thread([this] { _server.Run(); });
    }
    ~LoopbackServer() { Stop(); }
    // Stops it and waits for its thread: the test may then read the store the server writes, without
    // sharing a database connection with a request still in flight.
    void Stop() {
        if (!_thread.joinable()) return;
        _server.Stop();
        _thread.join();
    }
    std::uint16_t Port() const { return _server.Port(); }
    Server& Get() { return _server; }

  private:
    static ListenOptions WithFreePort(ListenOptions o) {
        // Port 0 asks the system for a free port, so tests running side by side do not collide.
        // The options are a copy and the caller's stay unchanged.
        o.port = 0;
        return o;
    }
    Server _server;
    std::thread _thread;
};

// The real server executable on a free loopback port, with the test secret; SIGKILLed at the end
// of the test whatever happens in it.
class ServerProcess {
  public:
    explicit ServerProcess(const std::string& db, std::vector<std::string> extra = {}) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string config = std::string(BP_SERVER_DATA) + "/server.json";
        std::vector<const char*> argv = {BP_SERVER_EXE, "--db",     db.c_str(),    "--port",
                                         "0",           "--config", config.c_str()};
        for (const auto& arg : extra)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        ::setenv("BP_SERVER_SECRET", kSecret, 1);
        if (posix_spawn(&_pid, BP_SERVER_EXE, &actions, nullptr, const_cast<char**>(argv.data()), environ) !=
            0)
            _pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c = 0;
        while (_pid > 0 && line.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1)
            line += c;
        ::close(out[0]);
        const std::string prefix = "listening on http://127.0.0.1:";
        if (const auto at = line.find(prefix); at != std::string::npos)
            _port = static_cast<std::uint16_t>(std::atoi(line.c_str() + at + prefix.size()));
    }
    ~ServerProcess() { Kill(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t Port() const { return _port; }  // 0: it did not start
    // SIGKILL and wait; true when the process died of it.
    bool Kill() {
        if (_pid <= 0) return false;
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = 0;
        return WIFSIGNALED(status);
    }

  private:
    pid_t _pid = 0;
    std::uint16_t _port = 0;
};

struct HttpReply {
    unsigned status = 0;
    std::string body;
    std::string retryAfter;
};

inline HttpReply HttpCall(std::uint16_t port, beast::http::verb verb, const std::string& target,
                          const std::string& body = "", const std::string& authorization = "") {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    if (Await(ioc, [&](auto h) { stream.async_connect({net::ip::make_address("127.0.0.1"), port}, h); }))
        return {};
    beast::http::request<beast::http::string_body> req{verb, target, 11};
    req.set(beast::http::field::host, "127.0.0.1");
    if (!authorization.empty()) req.set(beast::http::field::authorization, authorization);
    req.body() = body;
    req.prepare_payload();
    if (Await(ioc, [&](auto h) { beast::http::async_write(stream, req, h); })) return {};
    beast::flat_buffer buf;
    beast::http::response_parser<beast::http::string_body> res;
    res.body_limit(64 * 1024 * 1024);
    if (Await(ioc, [&](auto h) { beast::http::async_read(stream, buf, res, h); })) return {};
    return {res.get().result_int(), res.get().body(),
            std::string(res.get()[beast::http::field::retry_after])};
}

class WsClient {
  public:
    explicit WsClient(std::uint16_t port) : _ws(_ioc) {
        auto& tcp = beast::get_lowest_layer(_ws);
        // The handshake is tried only after the connect succeeded. A refusal does not throw; it
        // leaves opened false for the test to check.
        opened = !Await(_ioc, [&](auto h) {
            tcp.async_connect({net::ip::make_address("127.0.0.1"), port}, h);
        }) && !Await(_ioc, [&](auto h) { _ws.async_handshake("127.0.0.1", "/ws", h); });
        _ws.read_message_max(1024 * 1024);
    }

    bool SendText(const std::string& text) {
        _ws.text(true);
        return !Await(_ioc, [&](auto h) { _ws.async_write(net::buffer(text), h); });
    }
    // The next frame, or nothing when the connection closed or stayed silent for `wait`.
    std::optional<Json> Read(std::chrono::steady_clock::duration wait = kWait) {
        beast::flat_buffer buf;
        lastError = Await(
            _ioc, [&](auto h) { _ws.async_read(buf, h); }, wait);
        if (lastError) return std::nullopt;
        return Json::parse(beast::buffers_to_string(buf.data()));
    }
    Json Request(const std::string& cmd, Json params = Json::object(),
                 std::chrono::steady_clock::duration wait = kWait) {
        params["gameId"] = 20446;
        SendText(Json{{"cmd", cmd}, {"version", "1.0.216"}, {"params", params}}.dump());
        auto r = Read(wait);
        return r ? (*r)["result"] : Json();
    }

    bool opened = false;
    beast::error_code lastError;  // of the last Read: timed_out when the server stayed silent

  private:
    net::io_context _ioc;
    beast::websocket::stream<beast::tcp_stream> _ws;
};

}  // namespace bpserver::testing
