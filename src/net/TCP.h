#pragma once
// The game-server connection: one WebSocket, its heartbeat, and its events on the game's bus.
//
// Almost all state is static, so sending works without the component; the component (created by
// Connect) drives the heartbeat and the reply deadlines every frame. Socket events arrive on the main
// thread between frames; "tcp_opened", "tcp_close", "tcp_error" and "tcp_load" announce them.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include "engine/Json.h"
#include "engine/ProcessState.h"

#include <nlohmann/json.hpp>

#include "events/Action.h"
#include "net/ProtocolCmd.h"
#include "platform/WebSocket.h"
#include "util/SceneSingleton.h"

namespace Utils {

struct TCPEventType {
    static constexpr auto TCP_OPENED = "tcp_opened";
    static constexpr auto TCP_CLOSE = "tcp_close";
    static constexpr auto TCP_ERROR = "tcp_error";
    static constexpr auto TCP_RELOAD = "tcp_load";
    static constexpr auto BIND_USER = ProtocolCmd::bind_user;  // its reply, posted under the command
};

class TCP : public SceneSingleton<TCP> {
    BP_TYPE(TCP)
  public:
    using Json = ::Json;
    static constexpr const char* TAG = "TCP client";
    static constexpr int kCodeReconnect = 500001;
    static constexpr double kHeartbeatSeconds = 10;
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};
    static inline engine::ProcessWide<std::chrono::milliseconds> connectTimeout =
        kConnectTimeout;  // tests shorten it

    static void Connect(const std::string& url);
    static void SendMsg(const Json& data);
    static bool IsConnected();
    static void Close();
    static void CheckUnfinished();
    // At exit, before the network thread stops: the socket must not outlive it.
    static void Shutdown();
    static void registerMessage(const std::string& msg, const Action& handler, Target scope);
    static void RemoveListener(Target scope);
    static void StartCheckTime() { heartBeatSwitch = true; }
    static void StopCheckTime() { heartBeatSwitch = false; }
    static void SendHeartBeat();

    // The wall clock's elapsed seconds (engine::WallClock::Elapsed), which every network timer uses;
    // setting a source injects it there. An empty function restores the steady clock.
    static void SetRealtimeSource(std::function<double()> source);
    static double RealtimeNow();

    static const std::optional<Json>& WaitCmd() { return waitCmd; }
    static bool IsConnecting() { return isConnecting; }
    static bool HeartBeatOn() { return heartBeatSwitch; }

    void Update() override;

    double lastCheckTime = 0;

  private:
    static void OnOpen();
    // A reply of some kilobytes is parsed on the background thread and handled at the next frame
    // boundary; the socket's later events wait behind it.
    static void OnMessage(const std::string& text);
    static void OnReply(Json reply);
    static void OnClosed(int code, const std::string& message);
    static void OnError(const std::string& error);
    static void OnErrorDescription(const std::string& reason);

    static inline engine::ProcessWide<std::unique_ptr<platform::WebSocket>> webSocket;
    static inline engine::ProcessWide<std::optional<Json>> waitCmd;
    static inline engine::ProcessWide<bool> isConnecting = false;
    static inline engine::ProcessWide<bool> heartBeatSwitch = false;
};

}  // namespace Utils

using Utils::TCP;
