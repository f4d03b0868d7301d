#pragma once
// The login flow: native login, the game server's address, the socket, and the account binding.
// Every link starts when the previous one answers; the game plays offline until the binding.
#include <string>

#include "engine/Json.h"
#include "engine/Object.h"
#include "events/Payload.h"
#include "util/Singleton.h"

namespace Script::Sdk {
class SDKNotification;
}
namespace engine {
class GameObject;
}

class GameLogin : public Singleton<GameLogin> {
  public:
    enum class State { Idle, SdkLoginPending, HelloPending, Connecting, BindPending, Bound, Failed };

    static constexpr double kReloginSeconds = 10;
    static constexpr int kHelloTimeoutMs = 10000;

    GameLogin() = default;
    ~GameLogin();

    // Starts or restarts the whole chain. Never waits: each link answers on a later frame.
    void LoginForSdk();
    // Whether the server has bound the player's account in this process.
    bool HasBindUser() const { return _hasBindUser; }
    void BindUser(int game_userId, const std::string& sessionId);
    // The game server's address in a game-info answer: its "host", else "ws://" ip ":" port; "" for none.
    static std::string ServerAddress(const Json& hello);

    State state() const { return _state; }
    // Per frame: a chain that failed is tried again at most once per kReloginSeconds of real time,
    // while the network is reachable, so the account binds once the server is back.
    void Tick();

    // Real time of the last re-login.
    double lastReloadTime = 0;

  private:
    void Start();
    void OnSdkSuccess(const Json& r);
    void SendHello();
    void OnHello(int status, bool answered, const std::string& body);
    void OnTcpOpened();
    void OnTcpLoad();
    void OnTcpError(const Payload& error);
    void OnTcpClose();
    void OnBindUser(const Payload& message);
    void OnGetGoogleIdSuccess(const Script::Sdk::SDKNotification& n);
    void Fail(State from);
    bool Relogin();

    bool _started = false;
    bool _hasBindUser = false;
    State _state = State::Idle;
    engine::Ref<engine::GameObject> _ticker;
};
