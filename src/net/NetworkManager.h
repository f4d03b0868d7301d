#pragma once
// Requests to the game server, routed by command name.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "util/Singleton.h"

#include "engine/Json.h"

class NetworkManager : public Singleton<NetworkManager> {
  public:
    using Callback = std::function<void(const Json& result)>;

    // Sends `protoKey` with `params` (an object, or null for none); `action` gets the reply's result.
    // Until the server connection exists, nothing is sent, the request is logged and the callback
    // is never called.
    void Request(const std::string& protoKey, const Json& params = nullptr, Callback action = {});
};
