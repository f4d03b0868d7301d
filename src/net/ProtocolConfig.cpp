/*
 * Loads the protocol table in the constructor and answers lookups from memory. If the resource is
 * missing or is not a JSON object, the table stays empty and Find returns null for every key.
 */
#include "net/ProtocolConfig.h"

#include "engine/Log.h"
#include "util/ResourceManager.h"

ProtocolConfig::ProtocolConfig() {
    auto text = ResourceManager::LoadText("Configs/Protocols");
    if (!text) return;
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object() test below.
    Json doc = Json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        engine::Debug::LogError("Configs/Protocols is not a JSON object");
        return;
    }
    jsProtocols = std::move(doc);
}

const ProtocolConfig::Json* ProtocolConfig::Find(const std::string& key) const {
    auto it = jsProtocols.find(key);
    if (it == jsProtocols.end() || !it->is_object()) return nullptr;
    // NetworkManager::Request takes "notice" as a string without checking it, so an entry that
    // lacks one must not get out.
    auto notice = it->find("notice");
    if (notice == it->end() || !notice->is_string() || notice->get_ref<const std::string&>().empty())
        return nullptr;
    auto cmd = it->find("cmd");
    if (cmd == it->end() || !cmd->is_string()) return nullptr;
    return &*it;
}
