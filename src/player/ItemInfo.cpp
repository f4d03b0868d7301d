/*
 * Converts reward lists to event payloads and back, keeping the order of the entries.
 */
#include "player/ItemInfo.h"

Payload ItemInfo::ToPayload(const std::vector<ItemInfo>& list) {
    Payload::Array out;
    out.reserve(list.size());
    for (const ItemInfo& i : list)
        out.emplace_back(Payload::Array{static_cast<int>(i.type), i.count});
    return Payload(std::move(out));
}

std::vector<ItemInfo> ItemInfo::FromPayload(const Payload& payload) {
    std::vector<ItemInfo> out;
    if (!payload.IsArray()) return out;
    for (const Payload& e : payload.AsArray()) {
        // The size is tested before the elements are touched. From [[1,2],[1]] only the first
        // entry survives, as item 1 with count 2.
        if (!e.IsArray() || e.AsArray().size() < 2 || !e.AsArray()[0].IsInt() || !e.AsArray()[1].IsInt())
            continue;
        out.push_back({static_cast<GameItemType>(e.AsArray()[0].AsInt()), e.AsArray()[1].AsInt()});
    }
    return out;
}
