#pragma once
// The gift bar: chests at fractions of each level's progress, each granting items drawn by weight.
#include <cstdint>
#include <vector>

#include "rules/Random.h"

namespace rules {

enum class Item : int32_t { ChangeItem = 0, TrashBin = 1 };

struct ItemGrant {
    Item type = Item::ChangeItem;
    int32_t count = 0;
    bool operator==(const ItemGrant&) const = default;
};

// One alternative of a chest's reward entry.
struct RewardChoice {
    Item type = Item::ChangeItem;
    int32_t count = 0;
    int32_t weight = 0;
    bool operator==(const RewardChoice&) const = default;
};

struct Chest {
    float rate = 0;                                 // where it sits: a fraction of the level, 1 = the end
    std::vector<std::vector<RewardChoice>> reward;  // one item per entry, one alternative drawn each
    bool operator==(const Chest&) const = default;
};

struct GiftRules {
    static constexpr int kLayoutCap = 1201;  // levels beyond use this level's chests
    static constexpr int kMaxChests = 32;    // per level; the rest are not shown

    std::vector<std::vector<Chest>> levels;  // [level - 1]

    // The chests of a level's bar (a view into `levels`); a level that ends in a red packet drops a
    // last chest at the end of the bar (within 0.01 of it), as the packet takes that place.
    struct Bar {
        const Chest* chests = nullptr;
        int count = 0;
    };
    Bar BarChests(int level, bool endsInPacket) const;
    // Whether a chest at `rate` is open at this fill of the bar.
    static bool OpenAt(float rate, float progress) { return rate - 0.001f < progress && progress < 1.001f; }
    // One alternative by weight (negative weights count 0); the first when they sum to nothing, -1
    // for an empty list.
    static int DrawChoice(const std::vector<RewardChoice>& choices, Random& random);
    static std::vector<ItemGrant> DrawReward(const Chest& chest, Random& random);

    bool operator==(const GiftRules&) const = default;
};

}  // namespace rules
