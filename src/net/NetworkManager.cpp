/*
 * Turns a protocol key into a command sent over TCP, and a reply back into bus notices. Request
 * looks the key up in ProtocolConfig, hangs the callback on the entry's notice and sends what
 * CreateCmd builds; OnResponse later posts that notice, which fires the callback. _pending records
 * the callbacks still waiting, and TCP::Update calls ExpireCallbacks each frame to clear the
 * overdue ones.
 */
#include "net/NetworkManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/NetIdentity.h"
#include "net/ProtocolConfig.h"
#include "net/TCP.h"

void NetworkManager::Request(const std::string& protoKey, const Json& param, Callback action) {
    const Json* entry = ProtocolConfig::Instance().Find(protoKey);
    if (!entry) return;
    if (action) {
        const auto& notice = (*entry)["notice"].get_ref<const std::string&>();
        const bool taken = std::any_of(_pending.begin(), _pending.end(),
                                       [&](const Pending& p) { return p.notice == notice; });
        const uint64_t id = ++_nextId;
        Action once = Action::From([this, id, action = std::move(action)](const Payload& p) {
            // The record is erased before the callback runs, so a new Request made inside it finds
            // the notice free in _pending. A payload that is not JSON reaches the callback as an
            // empty object.
            std::erase_if(_pending, [id](const Pending& q) { return q.id == id; });
            action(p.IsJson() ? p.AsJson() : Json::object());
        });
        // While the notice holds a callback, the bus ignores this one (with its warning).
        EventManager::Instance().RegisterListener(notice, once, this, true);
        if (!taken) {
            TCP::Instance();  // its tick expires overdue callbacks
            _pending.push_back({notice, id, TCP::RealtimeNow() + kReplyTimeoutSeconds});
        }
    }
    TCP::SendMsg(CreateCmd(*entry, param));
}

void NetworkManager::RegisterListener(const std::string& protocol, const Action& action, Target target,
                                      bool isOnce) {
    EventManager::Instance().RegisterListener(protocol, action, target, isOnce);
}

void NetworkManager::RemoveListener(Target target) {
    EventManager::Instance().RemoveListener(target);
}

void NetworkManager::OnResponse(const Json& response) {
    std::string action;
    if (auto r = response.find("result"); r != response.end() && r->is_object()) {
        if (auto a = r->find("action"); a != r->end() && a->is_string()) action = a->get<std::string>();
    }
    // A reply with cmd "redenvelope" and action "open" gets the key "redenvelope_open"; without a
    // textual action the key is the cmd alone. value() throws if cmd is present but not a string,
    // which TCP::OnMessage rules out beforehand.
    std::string key = response.value("cmd", std::string());
    if (!action.empty()) key += "_" + action;
    EventManager::Instance().DispatchNotice(key, Payload(response));
    if (const Json* entry = ProtocolConfig::Instance().Find(key)) {
        // operator[] on a const object requires the key to exist; TCP::OnMessage passes on only
        // replies that have a "result".
        const Json& result = response["result"];
        EventManager::Instance().DispatchNotice((*entry)["notice"].get<std::string>(), Payload(result));
    }
}

Json NetworkManager::CreateCmd(const Json& protocol, const Json& customParams) const {
    const NetIdentity id = NetIdentity::Current();
    // Filled in three layers where the later one wins: the table's defaults, the identity, then
    // the caller's values. A caller that passes "userId" therefore overrides the identity's.
    Json params = Json::object();
    if (auto p = protocol.find("params"); p != protocol.end() && p->is_object()) params = *p;
    params["gameId"] = id.appId;
    params["userId"] = id.userId;
    params["clientId"] = id.clientId;
    if (customParams.is_object())
        for (const auto& [k, v] : customParams.items())
            params[k] = v;
    Json cmd = Json::object();
    cmd["cmd"] = protocol.value("cmd", std::string());
    cmd["version"] = QoConst::NowVersion;
    cmd["params"] = std::move(params);
    return cmd;
}

void NetworkManager::ExpireCallbacks(double now) {
    if (_pending.empty()) return;
    // Callbacks with time left move to the front and the rest are overdue. One registered at 100
    // has its deadline at 130 and is dropped by a tick at exactly 130.
    auto overdue = std::stable_partition(_pending.begin(), _pending.end(),
                                         [now](const Pending& p) { return p.deadline > now; });
    std::vector<Pending> expired(std::make_move_iterator(overdue), std::make_move_iterator(_pending.end()));
    _pending.erase(overdue, _pending.end());
    for (const auto& p : expired) {
        EventManager::Instance().RemoveListener(p.notice, Action(), this);
        engine::Debug::LogWarning("no reply on {} in time; its callback is dropped", p.notice);
    }
}
