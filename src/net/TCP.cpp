/*
 * Holds the game server's WebSocket and passes its events to the bus and its replies to
 * NetworkManager. SendMsg sends at once when connected; otherwise it parks the message, unless it
 * is a heartbeat, in waitCmd, from where CheckUnfinished sends it again. Open, close, error and
 * message events share gBehind and gConnection: the first keeps later events behind a reply still
 * being parsed, the second lets work queued for an earlier connection be dropped. Update runs the
 * reply deadlines, the outbox and the heartbeat.
 */
#include "net/TCP.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/BackgroundWork.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/WallClock.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/NetIdentity.h"
#include "net/NetworkManager.h"
#include "net/Outbox.h"
#include "net/ProtocolCmd.h"
#include "net/ProtocolConfig.h"
#include "platform/Reachability.h"
#include "platform/WebSocket.h"

BP_REGISTER_COMPONENT(TCP, engine::Component) {}

namespace Utils {
namespace {

void Post(const char* name, const Payload& payload = {}) {
    EventManager::Instance().DispatchNotice(name, payload);
}

// "code" comes as a number or as decimal text.
bool IsReconnectCode(const TCP::Json& result) {
    auto it = result.find("code");
    if (it == result.end()) return false;
    if (it->is_number_integer()) return it->get<long long>() == TCP::kCodeReconnect;
    if (it->is_string()) return it->get_ref<const std::string&>() == std::to_string(TCP::kCodeReconnect);
    return false;
}

// Replies from this size on are parsed on the background thread; the frame only handles them.
constexpr size_t kParseOffFrameBytes = 4096;
// Socket events routed through the background thread and not handled yet: while there are any, the
// events after them queue behind, so the game sees them in the socket's order.
engine::ProcessWide<int> gBehind = 0;
// A new connection: what the old one still had on its way is dropped.
engine::ProcessWide<uint64_t> gConnection = 0;

// Runs the handler at once when nothing is waiting. Otherwise it queues a job with no work of its
// own, just to take a place behind the pending replies; this relies on BackgroundWork installing
// results in the order they were submitted.
void InOrder(std::function<void()> handle) {
    if (gBehind == 0) return handle();
    ++gBehind;
    engine::BackgroundWork::Run(
        [connection = gConnection.Value(), handle = std::move(handle)]() -> engine::BackgroundWork::Install {
            return [connection, handle] {
                // Must come before the decrement: Connect has already reset gBehind to 0, so a
                // stale job counting itself off would leave -1 and upset the tests against 0.
                if (connection != gConnection) return;
                // Counted off before the handler runs, because a listener it reaches may call
                // Connect, which resets the counter.
                --gBehind;
                handle();
            };
        });
}

}  // namespace

void TCP::SetRealtimeSource(std::function<double()> source) {
    engine::WallClock::SetElapsedProvider(std::move(source));
}

double TCP::RealtimeNow() {
    return engine::WallClock::Elapsed();
}

void TCP::Connect(const std::string& url) {
    ++gConnection;
    gBehind = 0;
    if (webSocket) {
        // Silenced first: the old socket's close must not reach the game as this connection's.
        webSocket->Detach();
        webSocket->Close();
        webSocket.reset();
    }
    Instance();  // the component drives the heartbeat
    webSocket = std::make_unique<platform::WebSocket>(url);
    webSocket->SetHandlers({OnOpen, OnMessage, OnClosed, OnError, OnErrorDescription});
    // Set before the attempt starts, so that a handler called during it can clear the flag without
    // being overwritten.
    isConnecting = true;
    webSocket->Connect(connectTimeout);
}

bool TCP::IsConnected() {
    return platform::IsNetworkReachable() && webSocket && webSocket->IsOpen();
}

void TCP::SendMsg(const Json& data) {
    if (IsConnected()) {
        webSocket->Send(data.dump());
        return;
    }
    const auto cmd = data.find("cmd");
    const bool heartbeat = cmd != data.end() && cmd->is_string() &&
                           cmd->get_ref<const std::string&>() == ProtocolCmd::heart_beat;
    if (!heartbeat) {
        // There is one slot: a message parked later replaces the earlier one. While a connection
        // attempt is running, no reload is requested.
        waitCmd = data;
        if (!isConnecting) Post(TCPEventType::TCP_RELOAD);
    }
    engine::Debug::Log("send msg fail : TCP is not connected");
}

// The notice goes out even when there is no socket. The closed socket object stays until Connect
// or Shutdown removes it.
void TCP::Close() {
    Post(QoConst::Event::NOTICE_CONNECTON_CLOSE);
    if (!webSocket) return;
    webSocket->Close();
    isConnecting = false;
    StopCheckTime();
}

void TCP::Shutdown() {
    if (webSocket) webSocket->Detach();
    webSocket.reset();
    isConnecting = false;
    StopCheckTime();
}

void TCP::CheckUnfinished() {
    if (!waitCmd) return;
    Json cmd = std::move(*waitCmd);
    // Emptied before sending, since SendMsg may park the same message again and a later reset
    // would discard it.
    waitCmd.reset();
    SendMsg(cmd);  // still offline: parked again rather than lost
}

void TCP::registerMessage(const std::string& msg, const Action& handler, Target scope) {
    if (ProtocolConfig::Instance().Protocols().contains(msg))
        engine::Debug::Log("register network msg:" + msg);
    EventManager::Instance().RegisterListener(msg, handler, scope, false);
}

void TCP::RemoveListener(Target scope) {
    EventManager::Instance().RemoveListener(scope);
}

void TCP::SendHeartBeat() {
    const NetIdentity id = NetIdentity::Current();
    Json beat = {{"cmd", ProtocolCmd::heart_beat},
                 {"params", {{"userId", id.userId}, {"gameId", 9999}, {"clientId", id.clientId}}}};
    SendMsg(beat);
}

void TCP::Update() {
    const double now = RealtimeNow();
    NetworkManager::Instance().ExpireCallbacks(now);
    if (Outbox::HasInstance()) Outbox::Instance().Tick(now);
    // With lastCheckTime at 20, a frame at 30 still returns and the first one after 30 goes on.
    // The time is stored even when offline, so the next try is again more than ten seconds away.
    if (!heartBeatSwitch || now - lastCheckTime <= kHeartbeatSeconds) return;
    lastCheckTime = now;
    if (IsConnected()) SendHeartBeat();
}

void TCP::OnOpen() {
    InOrder([] {
        isConnecting = false;
        engine::Debug::Log("socket is open");
        StartCheckTime();
        Post(TCPEventType::TCP_OPENED);
    });
}

void TCP::OnMessage(const std::string& text) {
    // A 100-byte reply is normally handled right here, but after a 5000-byte one still being
    // parsed gBehind is 1 and it queues too. Malformed text does not throw: the parser yields a
    // discarded value, which OnReply rejects as a non-object.
    if (text.size() < kParseOffFrameBytes && gBehind == 0) return OnReply(Json::parse(text, nullptr, false));
    ++gBehind;
    engine::BackgroundWork::Run(
        [connection = gConnection.Value(), text]() -> engine::BackgroundWork::Install {
            auto reply = std::make_shared<Json>(Json::parse(text, nullptr, false));
            return [connection, reply] {
                if (connection != gConnection) return;
                --gBehind;
                OnReply(std::move(*reply));
            };
        });
}

void TCP::OnReply(Json reply) {
    if (!reply.is_object()) {
        engine::Debug::LogError("TCP reply is not a JSON object, dropped");
        return;
    }
    auto result = reply.find("result");
    if (result == reply.end()) return;
    // Tested before the command, so a reconnect reply needs no "cmd". The connection is closed
    // before listeners hear the reload notice.
    if (result->is_object() && IsReconnectCode(*result)) {
        Close();
        Post(TCPEventType::TCP_RELOAD);
        return;
    }
    if (!reply.contains("cmd") || !reply["cmd"].is_string()) {
        engine::Debug::LogError("TCP reply without a command, dropped");
        return;
    }
    NetworkManager::Instance().OnResponse(reply);
}

void TCP::OnClosed(int code, const std::string& message) {
    InOrder([code, message] {
        isConnecting = false;
        engine::Debug::Log("{} socket closed {} (code {})", TAG, message, code);
        Close();
        // Close returns before stopping the heartbeat when there is no socket, so it is switched
        // off here as well.
        StopCheckTime();
        Post(TCPEventType::TCP_CLOSE);
    });
}

void TCP::OnError(const std::string& error) {
    InOrder([error] {
        isConnecting = false;
        engine::Debug::LogError("TCP socket error: {}", error);
        Close();
        StopCheckTime();
        Post(TCPEventType::TCP_ERROR, error);
    });
}

// Only logs, so it does not wait its turn through InOrder.
void TCP::OnErrorDescription(const std::string& reason) {
    engine::Debug::LogWarning("webScoket error:" + reason);
}

}  // namespace Utils
