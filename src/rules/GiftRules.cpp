/*
 * Picks the chests a level's bar shows and draws what a chest grants, taking the reward entries in
 * order from the caller's random stream.
 */
#include "rules/GiftRules.h"

#include <algorithm>
#include <cmath>

namespace rules {

GiftRules::Bar GiftRules::BarChests(int level, bool endsInPacket) const {
    const int layout = std::min(level, kLayoutCap);
    // The cap is not the list's length: level 1500 reads layout 1201, and a shorter list gives an
    // empty bar.
    if (layout < 1 || static_cast<size_t>(layout) > levels.size()) return {};
    const std::vector<Chest>& chests = levels[static_cast<size_t>(layout - 1)];
    int count = static_cast<int>(chests.size());
    // With a packet at the end, a last chest at 0.995 is dropped and one at 0.98 stays.
    if (endsInPacket && count > 0 && std::fabs(chests.back().rate - 1.0f) < 0.01f) --count;
    return {chests.data(), std::min(count, kMaxChests)};
}

int GiftRules::DrawChoice(const std::vector<RewardChoice>& choices, Random& random) {
    if (choices.empty()) return -1;
    const int i = DrawWeighted(
        choices, [](const RewardChoice& c) { return c.weight; }, random);
    return i < 0 ? 0 : i;
}

std::vector<ItemGrant> GiftRules::DrawReward(const Chest& chest, Random& random) {
    std::vector<ItemGrant> out;
    for (const auto& entry : chest.reward) {
        const int i = DrawChoice(entry, random);
        if (i < 0) continue;
        out.push_back({entry[static_cast<size_t>(i)].type, entry[static_cast<size_t>(i)].count});
    }
    return out;
}

}  // namespace rules
