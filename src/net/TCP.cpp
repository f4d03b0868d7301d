#include "net/TCP.h"

#include <utility>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/NetIdentity.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "net/ProtocolConfig.h"
#include "platform/Reachability.h"
#include "platform/WebSocket.h"

BP_REGISTER_COMPONENT(TCP, engine::Component) {}

namespace Utils {
namespace {

std::function<double()>& Realtime() {
    static engine::Injected<std::function<double()>> source;
    return source;
}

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

}  // namespace

void TCP::SetRealtimeSource(std::function<double()> source) {
    Realtime() = std::move(source);
}

double TCP::RealtimeNow() {
    return Realtime() ? Realtime()() : engine::Time::realtimeSinceStartup();
}

void TCP::Connect(const std::string& url) {
    if (webSocket) {
        // Silenced first: the old socket's close must not reach the game as this connection's.
        webSocket->Detach();
        webSocket->Close();
        webSocket.reset();
    }
    Instance();  // the component drives the heartbeat
    webSocket = std::make_unique<platform::WebSocket>(url);
    webSocket->SetHandlers({OnOpen, OnMessage, OnClosed, OnError, OnErrorDescription});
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
        waitCmd = data;
        if (!isConnecting) Post(TCPEventType::TCP_RELOAD);
    }
    engine::Debug::Log("send msg fail : TCP is not connected");
}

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
    if (!heartBeatSwitch || now - lastCheckTime <= kHeartbeatSeconds) return;
    lastCheckTime = now;
    if (IsConnected()) SendHeartBeat();
}

void TCP::OnOpen() {
    isConnecting = false;
    engine::Debug::Log("socket is open");
    StartCheckTime();
    Post(TCPEventType::TCP_OPENED);
}

void TCP::OnMessage(const std::string& text) {
    Json reply = Json::parse(text, nullptr, false);
    if (!reply.is_object()) {
        engine::Debug::LogError("TCP reply is not a JSON object, dropped");
        return;
    }
    auto result = reply.find("result");
    if (result == reply.end()) return;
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
    isConnecting = false;
    engine::Debug::Log("{} socket closed {} (code {})", TAG, message, code);
    Close();
    StopCheckTime();
    Post(TCPEventType::TCP_CLOSE);
}

void TCP::OnError(const std::string& error) {
    isConnecting = false;
    engine::Debug::LogError("TCP socket error: {}", error);
    Close();
    StopCheckTime();
    Post(TCPEventType::TCP_ERROR, error);
}

void TCP::OnErrorDescription(const std::string& reason) {
    engine::Debug::LogWarning("webScoket error:" + reason);
}

}  // namespace Utils
