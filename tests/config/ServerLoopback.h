#pragma once
// The reference game server in the test's process, on a free loopback port, and a device of the game
// that logs in to it: a preference store of its own (its data folder), the guest or token login, the
// WebSocket and "bind_user", then what a bound account starts. The login chain of the game itself is
// not used here; these tests are about what the models do once the account is bound.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Backend.h"
#include "Server.h"
#include "engine/BackgroundWork.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/WallClock.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/BoundAccount.h"
#include "net/NetIdentity.h"
#include "net/NetworkManager.h"
#include "net/TCP.h"
#include "platform/Http.h"
#include "platform/Reachability.h"
#include "player/PlayerDataModel.h"
#include "support/EventWatcher.h"
#include "support/RunUntil.h"
#include "support/TestEnvironment.h"
#include "support/VerifiedPlay.h"
#include "util/NodelEx.h"
#include "util/Singleton.h"

namespace configtest {

inline std::int64_t FixedSeconds() {
    return 1'800'000'000;
}

// The operator's file of the reference server, changed by `edit`, with the tables of its folder.
inline bpserver::ServerConfig OperatorFile(const std::function<void(bpserver::Json&)>& edit = {},
                                           const std::filesystem::path& files = BP_SERVER_DATA "/files") {
    bpserver::Json doc = bpserver::Json::parse(std::ifstream(BP_SERVER_DATA "/server.json"));
    if (edit) edit(doc);
    return bpserver::ServerConfig::FromJson(doc, files);
}

class GameServer {
  public:
    explicit GameServer(bpserver::ServerConfig config)
        : _codes("a-test-secret-of-enough-length", FixedSeconds),
          _backend(_store, _codes, std::move(config), FixedSeconds) {
        Start();
        _backend.SetPublicAddress("127.0.0.1", _port, false);
    }
    ~GameServer() { Stop(); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    std::string WsUrl() const { return "ws://127.0.0.1:" + std::to_string(_port) + "/ws"; }
    // Read between requests only: the server's thread is idle then.
    bpserver::Store& store() { return _store; }
    // As if `userId`'s journal had replayed up to `level`: written while the server is stopped, which
    // closes the open connections; it is back on the same port at once.
    void VerifiedLevel(std::int64_t userId, std::int64_t level) {
        Stop();
        testsupport::RecordVerifiedLevel(_store, _backend.Config().Cash(), userId, level, FixedSeconds());
        Start();
    }

  private:
    void Start() {
        bpserver::ListenOptions o;
        o.port = _port;  // 0 the first time: a free one, kept for the comebacks
        _server = std::make_unique<bpserver::Server>(_backend, o);
        _server->Listen();
        _port = _server->Port();
        _thread = std::thread([s = _server.get()] { s->Run(); });
    }
    void Stop() {
        _server->Stop();
        _thread.join();
        _server.reset();
    }
    bpserver::Store _store{":memory:"};
    bpserver::AuthorCodes _codes;
    bpserver::Backend _backend;
    std::uint16_t _port = 0;
    std::unique_ptr<bpserver::Server> _server;
    std::thread _thread;
};

class ServerLoopbackTest : public ::testing::Test {
  protected:
    ServerLoopbackTest() {
        engine::Resources::SetRoot(BP_SOURCE_ASSETS);
        engine::WallClock::Fix(1622520000.0, 8 * 3600);
        eng.rethrowExceptions = true;
        platform::SetReachabilitySource([] { return true; });
        TCP::SetRealtimeSource([] { return 0.0; });
        NetIdentity::SetSource([this] {
            NetIdentity id;
            id.userId = userId;
            id.clientId = "desk";
            return id;
        });
        BoundAccount::SetSourceForTesting([this] { return bound; });
        CountRequests();
        UseDevice();
    }
    ~ServerLoopbackTest() override {
        TCP::Close();
        BoundAccount::SetSourceForTesting(nullptr);
        platform::SetReachabilitySource(nullptr);
        platform::SetHttpTransport(nullptr);
        TCP::SetRealtimeSource(nullptr);
        NetIdentity::SetSource(nullptr);
    }

    // Another device, or the same one started again: the models are created afresh from its store.
    void UseDevice(int device = 0) {
        if (TCP::IsConnected()) TCP::Close();
        Frames(3);
        bound = false;
        engine::PlayerPrefs::Flush();  // what was saved reaches the disk
        testsupport::RestartProcess();
        // The reset also drops the frozen clock; without it the frames spun while a reply is on
        // its way over loopback would run the reply timeouts out on a loaded machine.
        TCP::SetRealtimeSource([] { return 0.0; });
        rec.posts.clear();
        auto& folder = device == 0 ? _device0 : _device1;
        auto store = std::make_shared<engine::PreferenceStore>(folder.path() / "prefs.sqlite3");
        store->Load();
        engine::PlayerPrefs::Use(std::move(store));
    }

    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds maxReal = testsupport::kRealTimeCap) {
        return testsupport::RunUntil(
            done, [this] { eng.Frame(1.0f / 60); }, 20000000, maxReal);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            eng.Frame(1.0f / 60);
    }
    // Frames until the bus has seen `n` posts of `name` and no download is on its way.
    bool WaitFor(const std::string& name, int n) {
        // Downloads answered, and what they brought read in the background and installed.
        return RunUntil(
            [&] { return rec.Count(name) >= n && _inFlight == 0 && engine::BackgroundWork::Pending() == 0; });
    }
    // The replies a bind starts: the record's, and the eight of the layered configuration.
    bool WaitForBindReplies(int binds = 1) {
        return WaitFor("Notice_profile_rule", 7 * binds) && WaitFor("Notice_profile_setup", binds) &&
               WaitFor("Notice_profile_get_game_info", binds);
    }

    bpserver::Json Post(GameServer& server, const std::string& path, const std::string& body) {
        bpserver::Json reply;
        bool done = false;
        platform::HttpRequest r;
        r.method = "POST";
        r.url = server.Url(path);
        r.body = body;
        platform::SendHttp(std::move(r), [&](const platform::HttpResponse& res) {
            reply = bpserver::Json::parse(res.body, nullptr, false);
            done = true;
        });
        EXPECT_TRUE(RunUntil([&] { return done; }));
        return reply;
    }

    // A guest account: its token and user id.
    struct Account {
        std::int64_t userId = 0;
        std::string token;
    };
    Account NewGuest(GameServer& server) {
        const auto r =
            Post(server, "/account/guest", R"({"deviceId":"dev","appId":20446,"clientId":"desk"})");
        return {r.value("userId", std::int64_t{0}), r.value("token", std::string())};
    }

    // Logs the current device in to `account` and binds it as the login flow does; true when bound.
    bool Bind(GameServer& server, const Account& account) {
        const auto login =
            Post(server, "/account/token",
                 bpserver::Json{
                     {"token", account.token}, {"deviceId", "dev"}, {"appId", 20446}, {"clientId", "desk"}}
                     .dump());
        if (login.value("code", -1) != 0) return false;
        userId = static_cast<int>(account.userId);
        auto& bus = EventManager::Instance();
        int opened = 0;
        bus.RegisterListener(Utils::TCPEventType::TCP_OPENED, Action::From([&](const Payload&) { ++opened; }),
                             this);
        TCP::Connect(server.WsUrl());
        const bool open = RunUntil([&] { return opened > 0; });
        bus.RemoveListener(this);
        if (!open) return false;
        bool replied = false;
        NetworkManager::Instance().Request(
            "bind_user", Json{{"authorCode", login.value("authorCode", "")}}, [&](const Json& result) {
                replied = true;
                if (NodelEx::GetInt(result, "code") != 0) return;
                bound = true;
                PlayerDataModel::Instance().Parse(result);
                EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_ON_BINDUSER_FINISH);
            });
        return RunUntil([&] { return replied; }) && bound;
    }

    // Counts every HTTP request and sends it on over the real client.
    void CountRequests() {
        platform::SetHttpTransport([this](platform::HttpRequest r, platform::HttpCallback cb) {
            requests.push_back(r.url);
            ++_inFlight;
            eng.Post([this, r = std::move(r), cb = std::move(cb)]() mutable {
                platform::SetHttpTransport(nullptr);
                platform::SendHttp(std::move(r),
                                   [this, cb = std::move(cb)](const platform::HttpResponse& res) {
                                       cb(res);
                                       --_inFlight;
                                   });
                CountRequests();
            });
        });
    }
    int Requests(const std::string& url) const {
        int n = 0;
        for (const auto& u : requests)
            n += u == url;
        return n;
    }

    engine::Engine eng;
    int userId = 0;
    bool bound = false;
    std::vector<std::string> requests;
    testsupport::EventRecorder rec;

  private:
    int _inFlight = 0;
    testsupport::TempDir _device0, _device1;
};

}  // namespace configtest
