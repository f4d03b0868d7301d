#pragma once
// The game's start against the reference server, both in this process: the server on a loopback
// port with its own thread and clock, the game with its data folder, desktop layer, real HTTP and
// WebSocket clients, and an injected real-time clock for the re-login throttle. Every wait is
// bounded in frames and in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "AuthorCode.h"
#include "Backend.h"
#include "Clock.h"
#include "Server.h"
#include "ServerConfig.h"
#include "Store.h"
#include "app/GameLogin.h"
#include "app/SdkLogin.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "events/EventManager.h"
#include "events/NotificationCenter.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "net/TCP.h"
#include "platform/DesktopLayer.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "sdk/SDKNotificationCenter.h"
#include "support/RunUntil.h"
#include "support/TestEnvironment.h"
#include "support/VerifiedPlay.h"
#include "util/Singleton.h"

namespace e2e {

// The reference server; it can stop and come back on the same port with the same accounts.
class ReferenceServer {
  public:
    ReferenceServer()
        : store(":memory:"),
          codes("an-end-to-end-secret-of-enough-length", [this] { return now; }),
          backend(store, codes, bpserver::ServerConfig::Load(BP_SERVER_DATA "/server.json"),
                  [this] { return now; }) {}
    ~ReferenceServer() { Stop(); }

    void Start() {
        Stop();
        bpserver::ListenOptions o;
        o.port = port;  // 0 the first time: a free one, kept for the comebacks
        _server = std::make_unique<bpserver::Server>(backend, o);
        _server->Listen();
        port = _server->Port();
        _thread = std::thread([s = _server.get()] { s->Run(); });
    }
    void Stop() {
        if (!_server) return;
        _server->Stop();
        _thread.join();
        _server.reset();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    bool Running() const { return _server != nullptr; }

    std::int64_t now = bpserver::SystemSeconds();
    std::uint16_t port = 0;
    bpserver::Store store;
    bpserver::AuthorCodes codes;
    bpserver::Backend backend;

  private:
    std::unique_ptr<bpserver::Server> _server;
    std::thread _thread;
};

class GameStart : public ::testing::Test {
  protected:
    ~GameStart() override { Quit(); }

    // One start of the game: what Main does, then the login in the background. `beforeLogin` runs
    // just before it, so that what it registers runs ahead of the flow's own handlers.
    void Boot(const std::function<void()>& beforeLogin = {}) {
        prefs = std::make_shared<engine::PreferenceStore>(data.path() / engine::kPrefsFileName);
        prefs->Load();
        engine::PlayerPrefs::Use(prefs);
        engine::Resources::SetRoot(BP_SOURCE_ASSETS);
        eng = std::make_unique<engine::Engine>();
        eng->rethrowExceptions = true;
        platform::Settings s;
        s.serverUrl = server.Url();
        platform::SetSettings(s);
        platform::SetNativeLayer(platform::MakeDesktopLayer({.dataDir = data.path(), .seed = 7}));
        platform::SetReachabilitySource([this] { return reachable; });
        TCP::SetRealtimeSource([this] { return now; });
        if (beforeLogin) beforeLogin();
        GameLogin::Instance().LoginForSdk();
    }

    // The end of the process: everything written, every singleton gone.
    void Quit() {
        if (!eng) return;
        TCP::Shutdown();
        engine::PlayerPrefs::Flush();
        platform::GetNativeLayer().Flush();
        testsupport::RestartProcess();
        platform::SetNativeLayer(nullptr);
        platform::SetNativeMessageReceiver(nullptr);
        eng.reset();
        engine::PlayerPrefs::Use(nullptr);
        prefs.reset();
    }

    // A data folder as on a new device: nothing saved (the game quit first).
    void FreshFolder() {
        Quit();
        engine::PlayerPrefs::Use(nullptr);
        std::filesystem::remove_all(data.path());
        std::filesystem::create_directories(data.path());
    }

    // Two links of the login chain a test may act at, as soon as the earlier link answered.
    enum class Link { AfterSdkLogin, AfterSocketOpened };
    // Call inside Boot's `beforeLogin`, so that `fn` runs ahead of the flow's own handler.
    void AtLink(Link link, std::function<void()> fn) {
        if (link == Link::AfterSdkLogin)
            Script::Sdk::SDKNotificationCenter::defaultCenter().addEventLisener(
                "LOGIN_SUCCESS", this,
                Script::Sdk::SDKNotificationDelegate::From(
                    [fn](const Script::Sdk::SDKNotification&) { fn(); }));
        else
            EventManager::Instance().RegisterListener(Utils::TCPEventType::TCP_OPENED,
                                                      Action::From([fn](const Payload&) { fn(); }), this);
    }
    void NotAtLinks() {
        Script::Sdk::SDKNotificationCenter::defaultCenter().removeEventLisener("LOGIN_SUCCESS", this);
        EventManager::Instance().RemoveListener(this);
    }

    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds maxReal = testsupport::kRealTimeCap) {
        return testsupport::RunUntil(
            done, [this] { eng->Frame(1.0f / 60); }, 20000000, maxReal);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            eng->Frame(1.0f / 60);
    }
    bool Bound() { return GameLogin::Instance().HasBindUser(); }
    // A request the server answers: whatever the game sent before it has been handled, as one
    // connection's messages are handled in order. The server's store is read only once it stopped.
    bool ServerCaughtUp() {
        bool answered = false;
        NetworkManager::Instance().Request(ProtocolCmd::redenvelope_balance, Json::object(),
                                           [&](const Json&) { answered = true; });
        return RunUntil([&] { return answered; });
    }
    // As if `user`'s journal had replayed up to `level`. The store is written while the server is
    // stopped: a running one goes down and comes back, and the game binds again after the re-login
    // throttle (a test waits for it as after any outage).
    void VerifiedLevel(std::int64_t user, std::int64_t level) {
        const bool running = server.Running();
        server.Stop();
        if (running && TCP::IsConnected()) EXPECT_TRUE(RunUntil([] { return !TCP::IsConnected(); }));
        testsupport::RecordVerifiedLevel(server.store, server.backend.Config().Cash(), user, level,
                                         server.now);
        if (!running) return;
        server.Start();
        now += 11;
    }
    bool Settled() {
        const auto s = GameLogin::Instance().state();
        return s == GameLogin::State::Bound || s == GameLogin::State::Failed;
    }

    // Everything the analytics and attribution sinks wrote.
    std::string AnalyticsText() {
        platform::GetNativeLayer().Flush();
        std::string all;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(data.path() / "analytics", ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            std::ifstream in(it->path());
            std::stringstream ss;
            ss << in.rdbuf();
            all += ss.str();
        }
        return all;
    }

    ReferenceServer server;
    testsupport::TempDir data;
    std::shared_ptr<engine::PreferenceStore> prefs;
    std::unique_ptr<engine::Engine> eng;
    bool reachable = true;
    double now = 0;
};

}  // namespace e2e
