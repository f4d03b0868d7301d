#pragma once
// The game-server connection. Until the WebSocket session exists the game is always offline.
class TCP {
  public:
    static bool IsConnected() { return false; }
};
