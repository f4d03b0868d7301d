/*
 * Walks the login as a chain of callbacks, with _state naming the link being awaited. LoginForSdk
 * leads to the SDK's answer, then to an HTTP hello that yields the server address, then to the
 * socket, and once that opens to a bind_user request whose reply ends in Bound. A link that
 * reports failure puts the flow in Failed, and the per-frame Tick turns that into a throttled
 * restart from the top. _hasBindUser, once true, stays true through later reconnects, while _state
 * does not.
 */
#include "app/GameLogin.h"

#include <exception>

#include "analytics/AFClientLog.h"
#include "analytics/BIClientLog.h"
#include "app/SdkLogin.h"
#include "config/LayerConfigModel.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "net/TCP.h"
#include "platform/Attribution.h"
#include "platform/CrashReporter.h"
#include "platform/Http.h"
#include "platform/Reachability.h"
#include "player/GameSeeds.h"
#include "player/JournalUpload.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "sdk/SDKBaseInfo.h"
#include "sdk/SDKEventType.h"
#include "sdk/SDKInterface.h"
#include "sdk/SDKNotificationCenter.h"
#include "util/GlobalFunc.h"
#include "util/NodelEx.h"

using engine::PlayerPrefs;
using Script::BI::BIClientLog;
using Script::Sdk::SDKBaseInfo;
using Script::Sdk::SDKInterface;
using Script::Sdk::SDKNotificationCenter;

namespace {

constexpr int kSocketOpenEvent = 99990050;
constexpr int kGoogleIdEvent = 202491174;
constexpr int kGoogleIdSentEvent = 202491175;
constexpr std::size_t kHelloMaxBytes = 64 * 1024;

// Gives the flow its frames; kept across scene changes.
class GameLoginTicker : public engine::Component {
    BP_TYPE(GameLoginTicker)
  public:
    void Update() override {
        if (GameLogin::HasInstance()) GameLogin::Instance().Tick();
    }
};

std::string UserIdText() {
    return std::to_string(SDKBaseInfo::UserInfo::userId);
}

}  // namespace

// Undoes only what Start set up: an instance that was merely asked HasBindUser has no listeners to
// remove. The owner given here is the one passed at registration.
GameLogin::~GameLogin() {
    if (_started) {
        if (EventManager::HasInstance()) TCP::RemoveListener(this);
        SDKNotificationCenter::defaultCenter().removeEventLisener(
            Script::Sdk::SDKEventType::Get_GOOLEID_SUCCESS, this);
    }
    if (_ticker && engine::Engine::Current()) engine::Destroy(_ticker.get());
}

// What the first LoginForSdk sets up, so that merely asking HasBindUser costs nothing.
void GameLogin::Start() {
    // Set first, so that later logins skip the registrations and the destructor knows there are
    // listeners to remove.
    _started = true;
    BIClientLog::GAME_SHELL_INIT();
    TCP::registerMessage(Utils::TCPEventType::BIND_USER, Action::Bind(this, &GameLogin::OnBindUser), this);
    TCP::registerMessage(Utils::TCPEventType::TCP_OPENED, Action::Bind(this, &GameLogin::OnTcpOpened), this);
    TCP::registerMessage(Utils::TCPEventType::TCP_RELOAD, Action::Bind(this, &GameLogin::OnTcpLoad), this);
    TCP::registerMessage(Utils::TCPEventType::TCP_ERROR, Action::Bind(this, &GameLogin::OnTcpError), this);
    TCP::registerMessage(Utils::TCPEventType::TCP_CLOSE, Action::Bind(this, &GameLogin::OnTcpClose), this);
    SDKNotificationCenter::defaultCenter().addEventLisener(
        Script::Sdk::SDKEventType::Get_GOOLEID_SUCCESS, this,
        Script::Sdk::SDKNotificationDelegate::Bind(this, &GameLogin::OnGetGoogleIdSuccess));
    // Their own listeners must exist before the first binding.
    LayerConfigModel::Instance();
    RedPaperConfigModel::Instance();
    PlayerDataModel::Instance();
    GameSeeds::Instance();
    JournalUpload::Instance();
    // The ticker outlives scene changes. With no current engine none is made, and a failed chain
    // then restarts only through TCP_RELOAD, another LoginForSdk or a Tick from elsewhere.
    if (engine::Engine::Current()) {
        engine::GameObject* ticker = engine::GameObject::Create("GameLogin");
        ticker->MarkDontDestroyOnLoad();
        ticker->AddComponent<GameLoginTicker>();
        _ticker = ticker;
    }
}

void GameLogin::LoginForSdk() {
    if (!_started) Start();
    _state = State::SdkLoginPending;
    SdkLogin::Instance().Login([this](const Json& r) { OnSdkSuccess(r); },
                               [this](const Json&) { Fail(State::SdkLoginPending); });
}

// Moves to Failed only while the flow still stands at `from`, so a late failure of one link cannot
// knock down a chain that has moved on: Fail(HelloPending) while Bound changes nothing.
void GameLogin::Fail(State from) {
    if (_state == from) _state = State::Failed;
}

void GameLogin::OnSdkSuccess(const Json&) {
    BIClientLog::GAME_LOGIN_SUCCESS();
    platform::CrashReporter::SetUserId(UserIdText());
    SendHello();
}

void GameLogin::SendHello() {
    _state = State::HelloPending;
    platform::HttpRequest request;
    request.url = SDKBaseInfo::SystemInfo::hello + "?user_id=" + UserIdText();
    request.timeout = std::chrono::milliseconds(kHelloTimeoutMs);
    request.maxBytes = kHelloMaxBytes;
    // The callback captures nothing and looks the instance up again, so an answer that comes after
    // the flow is destroyed is dropped. Answered means no error text and a non-zero status; a 500
    // therefore counts as answered and is turned down in OnHello.
    platform::SendHttp(std::move(request), [](const platform::HttpResponse& r) {
        if (GameLogin::HasInstance())
            GameLogin::Instance().OnHello(r.status, r.error.empty() && r.status != 0, r.body);
    });
}

// Sorts the hello three ways: no answer is logged as 404, a status outside 200 to 299 is logged
// with its own number, and the rest goes on to the address. The first two fail the chain.
void GameLogin::OnHello(int status, bool answered, const std::string& body) {
    if (!answered) {
        BIClientLog::GAME_HELLO(false, 404);
        engine::Debug::LogWarning("hello: no answer; the game stays offline");
        return Fail(State::HelloPending);
    }
    const bool success = status >= 200 && status < 300;
    BIClientLog::GAME_HELLO(success, status);
    if (!success) {
        engine::Debug::LogWarning("hello: status {}; the game stays offline", status);
        return Fail(State::HelloPending);
    }
    // Parsed without exceptions: a malformed body gives a discarded value, which is not an object,
    // so the address comes back empty and the chain fails below.
    const std::string address = ServerAddress(Json::parse(body, nullptr, false));
    if (address.empty()) {
        engine::Debug::LogError("hello: the answer names no server");
        return Fail(State::HelloPending);
    }
    if (_state == State::HelloPending) _state = State::Connecting;
    TCP::Connect(address);
}

std::string GameLogin::ServerAddress(const Json& hello) {
    if (!hello.is_object()) return "";
    // The presence of "host" decides: when the key is there, ip and port are not read at all.
    // Otherwise both of them are needed.
    if (hello.contains("host")) return NodelEx::GetString(hello, "host");
    const std::string ip = NodelEx::GetString(hello, "ip");
    const std::string port = NodelEx::GetString(hello, "port");
    return ip.empty() || port.empty() ? "" : "ws://" + ip + ":" + port;
}

void GameLogin::OnTcpOpened() {
    SDKInterface::sendBiLog(kSocketOpenEvent, std::nullopt);
    // Set before the request goes out, so that an error reply finds the state its Fail call
    // expects.
    _state = State::BindPending;
    BindUser(0, "");
}

void GameLogin::BindUser(int game_userId, const std::string& sessionId) {
    Json params = Json::object();
    params["userId"] = SDKBaseInfo::UserInfo::userId;
    params["gameId"] = SDKBaseInfo::SystemInfo::appId;
    params["clientId"] = SDKBaseInfo::SystemInfo::clientId;
    params["authorCode"] = SDKBaseInfo::UserInfo::authorCode;
    // Zero and an empty string stand for no earlier user or session, and the field is then left
    // out. The login flow itself passes exactly these.
    if (game_userId != 0) params["old_user_id"] = game_userId;
    if (!sessionId.empty()) params["old_session_id"] = sessionId;
    const std::string snsId = PlayerPrefs::GetString(PlayerDataModel::SNS_ID_KEY);
    // The platform type is sent only together with a stored sns id.
    if (!snsId.empty()) {
        params["snsId"] = snsId;
        params["type"] = PlayerPrefs::GetString("KEY_PLATFORM_TYPE");
    }
    NetworkManager::Instance().Request(ProtocolCmd::bind_user, params);
}

// Completes the chain. A message that is not JSON, or has no object under "result", is ignored and
// leaves the state alone; a non-zero code fails the binding and closes the socket.
void GameLogin::OnBindUser(const Payload& message) {
    if (!message.IsJson()) return;
    const Json& reply = message.AsJson();
    const Json* res = NodelEx::Get(reply, "result");
    if (!res || !res->is_object()) return;
    const int code = NodelEx::GetInt(*res, "code");
    if (code != 0) {
        engine::Debug::LogError("bind_user failed with code {}", code);
        Fail(State::BindPending);
        TCP::Close();
        return;
    }
    // Both are set before the finish notice goes out below, so a listener that asks HasBindUser
    // gets true.
    _hasBindUser = true;
    _state = State::Bound;
    // The player model writes what the reply says about the player into its record.
    auto& player = PlayerDataModel::Instance();
    // Parsed before the reports below, which take locationName from the record.
    player.Parse(*res);
    const auto& data = player.data();

    const bool isCreate = NodelEx::GetBool(*res, "is_create");
    const int sdkUser = SDKBaseInfo::UserInfo::userId;
    if (isCreate) {
        Script::BI::AFClientLog::AF_REGISTRATION(sdkUser);
        // Only a newly created account stores the current local day number here; for an existing
        // one the stored day is left as it is.
        PlayerPrefs::SetInt(SdkLogin::YesterDayKey, GlobalFunc::CurrentLocalDays());
        PlayerPrefs::Save();
    } else {
        Script::BI::AFClientLog::AF_LOGIN(sdkUser);
    }
    BIClientLog::GAME_BIND_USER(isCreate, data.locationName);
    platform::CrashReporter::SetUserId(UserIdText());
    const std::string afId = platform::Attribution::GetDeviceId();
    if (afId.empty()) {
        engine::Debug::LogError("the attribution SDK has no device id");
    } else {
        BIClientLog::BINDAFID(afId);
        BIClientLog::BINDGAAFID(afId);
    }
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_ON_BINDUSER_FINISH);
    // The answer comes back through the Get_GOOLEID_SUCCESS event registered in Start, and so
    // reaches OnGetGoogleIdSuccess.
    SDKInterface::GetGoogleID();
}

// Needs a player record with a non-zero userID, since the ids are saved to that profile. Unlike
// the hello, this parse throws on malformed text, and the catch turns that into a log line.
void GameLogin::OnGetGoogleIdSuccess(const Script::Sdk::SDKNotification& n) {
    if (!PlayerDataModel::HasInstance() || PlayerDataModel::Instance().data().userID == 0 ||
        n.UserInfo.empty())
        return;
    try {
        const Json payload = Json::parse(n.UserInfo);
        const std::string googleId = NodelEx::GetString(payload, "googleId");
        const std::string deviceId = NodelEx::GetString(payload, "deviceId");
        BIClientLog::BI_COMMON(kGoogleIdEvent, {googleId});
        NetworkManager::Instance().Request(
            ProtocolCmd::profile_save_uuid,
            Json{{"uuid", deviceId}, {"googleId", googleId}, {"deviceId", deviceId}},
            [googleId](const Json&) { BIClientLog::BI_COMMON(kGoogleIdSentEvent, {googleId}); });
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("GetGoogleIdSuccess error") + e.what());
    }
}

bool GameLogin::Relogin() {
    if (!platform::IsNetworkReachable()) return false;
    const double now = TCP::RealtimeNow();
    // The gap must be more than ten seconds: after a restart at 100, a call at 110 is refused and
    // one at 110.5 goes ahead. The time is stored only when a restart goes ahead, so refused
    // calls, which Tick can make on every frame, do not push the next one back.
    if (now - lastReloadTime <= kReloginSeconds) return false;
    lastReloadTime = now;
    LoginForSdk();
    return true;
}

void GameLogin::OnTcpLoad() {
    // Restarts from whatever state the flow is in, under the same throttle as Tick.
    Relogin();
}

void GameLogin::Tick() {
    if (_state == State::Failed) Relogin();
}

void GameLogin::OnTcpError(const Payload& error) {
    engine::Debug::LogWarning("login: the socket failed: {}", error.IsString() ? error.AsString() : "");
    OnTcpClose();
}

// A bound session that loses its socket binds again by itself (throttled), so that what waits for
// the server goes out without waiting for a request to fail first.
void GameLogin::OnTcpClose() {
    // At most one of these matches, since the first hit leaves the state at Failed.
    // SdkLoginPending and HelloPending are left out because a restarted chain in those states has
    // not reached its own socket yet, and the closing of an earlier one must not fail it.
    Fail(State::Connecting);
    Fail(State::BindPending);
    Fail(State::Bound);
}
