#pragma once
// Counters of the current day, emptied when a record saved on an earlier day is loaded.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Json.h"

class DaliyData {
  public:
    nlohmann::ordered_map<std::string, int> intData;     // per-day counters, e.g. "item_get_TrashBin"
    nlohmann::ordered_map<std::string, Json> arrayData;  // per-day lists, each a JSON array

    // {"intData": {...}, "arrayData": {...}}, entries in the order they were added.
    Json ToJson() const;
    // Tolerant: a value of the wrong kind is dropped (logged).
    static DaliyData FromJson(const Json& node);
};
