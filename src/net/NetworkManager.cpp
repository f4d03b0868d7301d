#include "net/NetworkManager.h"

#include "engine/Log.h"

void NetworkManager::Request(const std::string& protoKey, const Json& params, Callback action) {
    (void)params;
    (void)action;
    engine::Debug::LogWarning("send msg fail : no server connection yet, {} not sent", protoKey);
}
