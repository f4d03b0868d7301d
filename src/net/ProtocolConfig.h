#pragma once
// The protocol table, read once from "Configs/Protocols": for each protocol key, the command put
// into the request, its default parameters, and the bus name that announces its replies.
#include <nlohmann/json.hpp>
#include "engine/Json.h"

#include "util/Singleton.h"

class ProtocolConfig : public Singleton<ProtocolConfig> {
  public:
    using Json = ::Json;
    ProtocolConfig();

    const Json& Protocols() const { return jsProtocols; }
    // The entry under `key`, or null when the table has none (or it lacks a textual "cmd" and "notice").
    const Json* Find(const std::string& key) const;

  private:
    Json jsProtocols = Json::object();
};
