/*
 * Writes the day's counters and lists as two JSON objects and reads them back. The two halves are
 * read independently, so a damaged one is logged and stays empty while the other still loads, and
 * inside a half a bad entry is dropped alone.
 */
#include "player/DaliyData.h"

#include "engine/Log.h"
#include "util/NodelEx.h"

Json DaliyData::ToJson() const {
    Json ints = Json::object();
    for (const auto& [key, n] : intData)
        ints[key] = n;
    Json arrays = Json::object();
    for (const auto& [key, list] : arrayData)
        arrays[key] = list;
    return Json{{"intData", std::move(ints)}, {"arrayData", std::move(arrays)}};
}

DaliyData DaliyData::FromJson(const Json& node) {
    DaliyData daily;
    if (const Json* ints = NodelEx::Get(node, "intData")) {
        if (ints->is_object()) {
            for (const auto& [key, value] : ints->items()) {
                // A string passes this check too and is left to GetInt to turn into a number.
                if (!value.is_number() && !value.is_string()) {
                    engine::Debug::LogWarning("record: daily counter {} is not a number, dropped", key);
                    continue;
                }
                daily.intData[key] = NodelEx::GetInt(&value);
            }
        } else {
            engine::Debug::LogWarning("record: daliyData.intData is not an object");
        }
    }
    if (const Json* arrays = NodelEx::Get(node, "arrayData")) {
        if (arrays->is_object()) {
            for (const auto& [key, value] : arrays->items()) {
                // ToArray refuses (with an empty list) elements nested too deep to copy safely.
                auto elements = value.is_array() ? NodelEx::ToArray<Json>(&value) : std::vector<Json>{};
                // Comparing sizes tells a refusal from a list that really is empty: a refused
                // two-element array comes back with 0 elements and is dropped, while [] gives 0
                // and 0 and is kept.
                if (!value.is_array() || elements.size() != value.size()) {
                    engine::Debug::LogWarning("record: daily list {} is not a usable array, dropped", key);
                    continue;
                }
                daily.arrayData[key] = Json(std::move(elements));
            }
        } else {
            engine::Debug::LogWarning("record: daliyData.arrayData is not an object");
        }
    }
    return daily;
}
