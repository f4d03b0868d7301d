/*
 * Converts the two per-item count maps to JSON objects keyed by item name, and reads them back one
 * at a time, so a damaged map does not affect the other.
 */
#include "player/ItemData.h"

#include <string>

#include "engine/Log.h"
#include "util/NodelEx.h"

namespace {

// Names serve as keys, so the enum's numbers can change without breaking saved records; the names
// themselves cannot.
Json CountsToJson(const std::map<GameItemType, int>& counts) {
    Json out = Json::object();
    for (const auto& [type, n] : counts)
        out[std::string(GameItemTypeName(type))] = n;
    return out;
}

// Overwrites only the items found in the record; the other entries of `counts` stay as the caller
// set them.
void ReadCounts(const Json& node, const char* key, std::map<GameItemType, int>& counts) {
    const Json* map = NodelEx::Get(node, key);
    if (!map) return;
    if (!map->is_object()) {
        engine::Debug::LogWarning("record: items.{} is not an object", key);
        return;
    }
    for (const auto& [name, value] : map->items()) {
        auto type = GameItemTypeFromName(name);
        if (!type) {
            engine::Debug::LogWarning("record: unknown item {} in items.{} dropped", name, key);
            continue;
        }
        counts[*type] = NodelEx::GetInt(&value);
    }
}

}  // namespace

// Gives each known item an entry, so one the map would otherwise lack is there with 0.
std::map<GameItemType, int> ItemData::Zeros() {
    std::map<GameItemType, int> zeros;
    for (GameItemType t : kGameItemTypes)
        zeros[t] = 0;
    return zeros;
}

Json ItemData::ToJson() const {
    return Json{{"itemcount", CountsToJson(itemcount)}, {"itemGetTimes", CountsToJson(itemGetTimes)}};
}

ItemData ItemData::FromJson(const Json& node) {
    ItemData items;
    ReadCounts(node, "itemcount", items.itemcount);
    ReadCounts(node, "itemGetTimes", items.itemGetTimes);
    return items;
}
