/*
 * Loads the word table when the singleton is built and answers lookups with an empty string on
 * failure.
 */
#include "ui/Word.h"

#include "engine/Log.h"
#include "util/NodelEx.h"
#include "util/ResourceManager.h"

Word::Word() {
    auto text = ResourceManager::LoadText("Configs/Word");
    if (!text) return;
    // With exceptions off, malformed text yields a discarded value, which the object check
    // catches.
    data = Json::parse(*text, nullptr, false);
    if (!data.is_object()) {
        engine::Debug::LogError("Configs/Word is not a JSON object");
        data = Json::object();
    }
}

std::string Word::GetWord(const std::string& key) {
    const Json* node = NodelEx::Get(Instance().data, key);
    return node && node->is_string() ? node->get<std::string>() : std::string();
}
