#pragma once
// Requests to the game server and the routing of its replies. There is no request id: a reply is
// announced on the bus under its command (and action), and a request's callback is a once-only
// listener on its protocol's notice.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "events/Action.h"
#include "util/Singleton.h"

#include "engine/Json.h"

class NetworkManager : public Singleton<NetworkManager> {
  public:
    using Callback = std::function<void(const Json& result)>;
    // A callback whose reply has not come by then is dropped, so that the notice can take a new one.
    static constexpr double kReplyTimeoutSeconds = 30;

    // Sends `protoKey` with `param` (an object, or null for none); `action` gets the reply's result.
    // An unknown key sends nothing. While disconnected the request is parked (see TCP::SendMsg).
    void Request(const std::string& protoKey, const Json& param = nullptr, Callback action = {});
    void RegisterListener(const std::string& protocol, const Action& action, Target target,
                          bool isOnce = false);
    void RemoveListener(Target target);
    // Routes one reply: its reply key with the whole reply, then the table's notice with "result".
    void OnResponse(const Json& response);
    Json CreateCmd(const Json& protocol, const Json& customParams) const;

    // Drops the callbacks whose replies are overdue at real time `now` (seconds).
    void ExpireCallbacks(double now);
    std::size_t PendingCallbacks() const { return _pending.size(); }

  private:
    // The callback the bus holds for a notice (it keeps one per owner), until it fires or expires.
    struct Pending {
        std::string notice;
        uint64_t id;
        double deadline;
    };
    uint64_t _nextId = 0;
    std::vector<Pending> _pending;
};
