// The server connection: a request and its reply dispatched on the main thread over loopback, and a
// game frame while the server stalls against one offline.
#include <benchmark/benchmark.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <filesystem>
#include <memory>
#include <thread>

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "net/NetworkManager.h"
#include "net/TCP.h"
#include "platform/Reachability.h"
#include "util/Singleton.h"

namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
constexpr float kStep = 1.0f / 60;

// Answers every frame with {"cmd":"profile_setup","result":{"code":0}}; or, stalled, accepts and
// never says a word.
class BenchServer {
  public:
    explicit BenchServer(bool stall) : stall_(stall) {
        acceptor_.open(tcp::v4());
        // Port 0 lets the system pick a free port, which Url() reads back from the acceptor. The
        // socket is already listening when the constructor returns, so a client may connect at
        // once.
        acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        // Queued before the thread starts, because run() returns as soon as it has no work
        // pending.
        Accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~BenchServer() {
        // An accept is normally still pending, so run() would not return by itself. The join comes
        // before the members are destroyed, since the handlers use them through `this`.
        io_.stop();
        thread_.join();
    }
    std::string Url() const {
        return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/ws";
    }

  private:
    void Accept() {
        acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket s) {
            if (ec) return;
            if (stall_) {
                // Destroying the socket would close the connection, and the client would see an
                // ending instead of silence.
                held_.push_back(std::move(s));
            } else {
                auto ws = std::make_shared<websocket::stream<tcp::socket>>(std::move(s));
                // The handler's copy of `ws` keeps the stream alive; Echo passes it from one read
                // to the next. After an error no read is queued, so the last copy goes and the
                // connection closes.
                ws->async_accept([this, ws](boost::system::error_code e) {
                    if (!e) Echo(ws, std::make_shared<boost::beast::flat_buffer>());
                });
            }
            Accept();
        });
    }
    void Echo(std::shared_ptr<websocket::stream<tcp::socket>> ws,
              std::shared_ptr<boost::beast::flat_buffer> buf) {
        ws->async_read(*buf, [this, ws, buf](boost::system::error_code ec, std::size_t) {
            if (ec) return;
            // The request's content is ignored, but it has to leave the buffer or the next message
            // would be appended to it.
            buf->consume(buf->size());
            ws->text(true);
            ws->write(asio::buffer(std::string(R"({"cmd":"profile_setup","result":{"code":0}})")));
            Echo(ws, buf);
        });
    }
    bool stall_;
    // Declared before the acceptor and the held sockets, which run on it and so must be destroyed
    // first.
    asio::io_context io_{1};
    tcp::acceptor acceptor_{io_};
    std::vector<tcp::socket> held_;
    std::thread thread_;
};

struct Session {
    std::filesystem::path dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_net_data";
    std::unique_ptr<engine::Engine> eng;

    explicit Session(bool gameScene) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Resources::SetRoot(BP_BUILD_ASSETS);
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(dir / "prefs.json"));
        engine::Random::InitState(1);
        platform::SetReachabilitySource([] { return true; });
        eng = std::make_unique<engine::Engine>();
        // Loaded before the first frame, so that the frame below already runs the scene and its
        // start-up stays out of the measurement.
        if (gameScene) eng->scenes().LoadSceneNow("classicgame");
        eng->Frame(kStep);
    }
    ~Session() {
        // The tweens are reached through the engine, so they are cleared while it still exists.
        // The folder is removed last, after PlayerPrefs has been told to let go of the store
        // inside it.
        eng->tweens().Clear();
        eng.reset();
        engine::ProcessState::Reset();
        platform::SetReachabilitySource(nullptr);
        engine::PlayerPrefs::Use(nullptr);
        std::filesystem::remove_all(dir);
    }
};

void BM_NetRequestAndReplyDispatched(benchmark::State& state) {
    BenchServer server(false);
    Session s(false);
    TCP::Connect(server.Url());
    while (!TCP::IsConnected())
        s.eng->Frame(0);
    for (auto _ : state) {
        bool answered = false;
        // The callback writes to a local by reference, which holds because the loop below does not
        // leave the iteration until the callback has run.
        NetworkManager::Instance().Request("profile_setup", nullptr, [&](const Json&) { answered = true; });
        while (!answered)
            s.eng->Frame(0);
    }
}
// Real time, because the server answers on its own thread and the main thread's CPU time would
// miss that part of the wait.
BENCHMARK(BM_NetRequestAndReplyDispatched)->Unit(benchmark::kMicrosecond)->UseRealTime();

void GameFrames(benchmark::State& state, bool stalled) {
    // Declared before the session so that it is destroyed after it: the stalled server still holds
    // its sockets while the engine shuts down.
    std::unique_ptr<BenchServer> server;
    Session s(true);
    if (stalled) {
        server = std::make_unique<BenchServer>(true);
        TCP::connectTimeout = std::chrono::hours(1);  // the attempt hangs for the whole run
        TCP::Connect(server->Url());
    }
    int i = 0;
    // With a step of 1/60 s, a request goes out once per simulated second: at frames 60, 120, 180
    // and so on.
    for (auto _ : state) {
        // The game keeps asking, as its models do; every request waits in the parked slot.
        if (++i % 60 == 0) NetworkManager::Instance().Request("profile_setup");
        s.eng->Frame(kStep);
    }
}
void BM_GameFrameOffline(benchmark::State& state) {
    GameFrames(state, false);
}
void BM_GameFrameServerStalled(benchmark::State& state) {
    GameFrames(state, true);
}
BENCHMARK(BM_GameFrameOffline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameServerStalled)->Unit(benchmark::kMicrosecond);

}  // namespace
