#pragma once
// Item counts of the saved record, keyed by item name.
#include <map>

#include <nlohmann/json.hpp>

#include "player/GameItemType.h"

#include "engine/Json.h"

class ItemData {
  public:
    std::map<GameItemType, int> itemcount = Zeros();     // held now
    std::map<GameItemType, int> itemGetTimes = Zeros();  // ever received

    // {"itemcount": {...}, "itemGetTimes": {...}}, items in type order.
    Json ToJson() const;
    // Tolerant: a missing item reads 0; an unknown item name is dropped (logged).
    static ItemData FromJson(const Json& node);

  private:
    static std::map<GameItemType, int> Zeros();
};
