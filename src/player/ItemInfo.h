#pragma once
// One granted reward of a gift box: an item and how many.
#include <vector>

#include "events/Payload.h"
#include "player/GameItemType.h"

struct ItemInfo {
    GameItemType type = GameItemType::ChangeItem;
    int count = 0;

    bool operator==(const ItemInfo&) const = default;

    // A reward list travels to windows as an array of [type, count] pairs.
    static Payload ToPayload(const std::vector<ItemInfo>& list);
    // Entries that are not [int, int] pairs are skipped.
    static std::vector<ItemInfo> FromPayload(const Payload& payload);
};
