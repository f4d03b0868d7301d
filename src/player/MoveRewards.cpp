/*
 * Works out what a move earned on the gift bar, enters it in the owed ledger and returns the same
 * rewards to the caller. One Owe walks the levels between the state before the move and the
 * record's current one; the other copies the results out of a rules outcome. Both then replace the
 * record's gift states with those of the level the move ended in. Use one of them per move, since
 * both append to the ledger and a second call could owe the same reward twice.
 */
#include "player/MoveRewards.h"

#include <algorithm>
#include <cmath>

#include "player/ChestConfigModel.h"
#include "player/LevelScoreModel.h"
#include "player/OwedRewards.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"

bool MoveRewards::CashLevel(int level) {
    return RedPaperConfigModel::Instance().CheckLevelHallCanShowRedPaper(level);
}

// Rates {0.3, 0.6, 1.0} become {0.3, 0.6} on a cash level. Only the last can go, so the other box
// numbers stay the same. The cap applies to the layout alone; the cash test uses the real level.
std::vector<float> MoveRewards::BarRates(int level) {
    auto rates = ChestConfigModel::Instance().GetChestRateArray(std::min(level, kLevelLayoutCap));
    std::vector<float> r = rates ? *rates : std::vector<float>{};
    if (CashLevel(level) && !r.empty() && std::fabs(r.back() - 1.0f) < 0.01f) r.pop_back();
    return r;
}

// With level starts at 100 and 300, a total of 150 gives 50 / 200 = 0.25. Equal or falling starts
// give 0, which avoids dividing by zero.
float MoveRewards::Progress(int level, int total) {
    auto& levels = LevelScoreModel::Instance();
    const int b = levels.GetCurrentStartLevelScore(level);
    const int c = levels.GetCurrentStartLevelScore(level + 1);
    if (c <= b) return 0;
    return std::clamp(static_cast<float>(total - b) / static_cast<float>(c - b), 0.0f, 1.0f);
}

MoveRewards::Earned MoveRewards::Owe(int levelBefore, int totalBefore, const ShownBox& shown) {
    auto& data = PlayerDataModel::Instance().data();
    const int levelAfter = data.currentLevel;
    Earned earned;
    if (data.totalscore <= totalBefore && levelAfter == levelBefore) return earned;
    std::vector<int> states;
    // A move from level 4 to 6 fills 4 and 5 and leaves 6 partly filled. States are reset on each
    // pass, so after the loop they describe the last level.
    for (int level = levelBefore; level <= levelAfter; ++level) {
        const std::vector<float> rates = BarRates(level);
        // A level the move completed is filled to its end; the last one to where the score stands.
        const float to = level < levelAfter ? 1.0f : Progress(level, data.totalscore);
        states.assign(rates.size(), 0);
        // Stored states belong to the starting level only; without them, boxes opened by earlier
        // moves would be owed again.
        if (level == levelBefore && data.giftStates)
            for (size_t i = 0; i < states.size() && i < data.giftStates->size(); ++i)
                states[i] = (*data.giftStates)[i];
        // The small margin absorbs float rounding: a box at 0.5 opens from a fill just above
        // 0.499.
        for (size_t i = 0; i < rates.size(); ++i) {
            // The bar's own test of a box the fill has reached.
            if (states[i] == 1 || !(rates[i] - 0.001f < to && to < 1.001f)) continue;
            states[i] = 1;
            const int box = static_cast<int>(i);
            std::optional<std::vector<ItemInfo>> items = shown ? shown(level, box) : std::nullopt;
            // A box with no reward in either source still counts as opened, with an empty gift.
            if (!items)
                items = ChestConfigModel::Instance().GetChestReward(std::min(level, kLevelLayoutCap), box);
            const std::vector<ItemInfo> gift = items ? *items : std::vector<ItemInfo>{};
            OwedRewards::OweItems(gift, level, box);
            earned.items.insert(earned.items.end(), gift.begin(), gift.end());
            ++earned.boxes;
        }
        if (level < levelAfter) {
            OwedRewards::OweLevel(level);
            earned.levels.push_back(level);
            if (CashLevel(level)) {
                OwedRewards::OwePacket(level);
                earned.packets.push_back(level);
            }
        }
    }
    // A new level starts its bar afresh; one without boxes has no states.
    if (levelAfter != levelBefore) {
        data.giftStates = states.empty() ? std::nullopt : std::optional<std::vector<int>>(states);
    } else if (!states.empty()) {
        data.giftStates = states;
    }
    return earned;
}

// Order is kept and nothing is filtered here; OweItems drops unknown types and counts below one.
std::vector<ItemInfo> MoveRewards::Items(const std::vector<rules::ItemGrant>& grants) {
    std::vector<ItemInfo> items;
    items.reserve(grants.size());
    for (const rules::ItemGrant& g : grants)
        items.push_back({static_cast<GameItemType>(g.type), g.count});
    return items;
}

MoveRewards::Earned MoveRewards::Owe(const rules::State& after, const rules::Outcome& o) {
    Earned earned;
    for (const rules::BoxOpened& box : o.boxes) {
        const std::vector<ItemInfo> gift = Items(box.items);
        OwedRewards::OweItems(gift, box.level, box.index);
        earned.items.insert(earned.items.end(), gift.begin(), gift.end());
        ++earned.boxes;
    }
    // The end level is excluded because it is still being played: from 4 to 6, levels 4 and 5 are
    // owed.
    for (int level = o.levelBefore; level < o.levelAfter; ++level) {
        OwedRewards::OweLevel(level);
        earned.levels.push_back(level);
    }
    for (const rules::PacketEarned& p : o.packets) {
        OwedRewards::OwePacket(p.level);
        earned.packets.push_back(p.level);
    }
    auto& data = PlayerDataModel::Instance().data();
    // Sized by BarRates, so a cash level's red packet gets no state of its own.
    std::vector<int> states(BarRates(after.level).size(), 0);
    // Bit i stands for box i: a mask of 5 on a three-box bar gives {1, 0, 1}.
    for (size_t i = 0; i < states.size() && i < 32; ++i)
        states[i] = after.giftOpened >> i & 1 ? 1 : 0;
    // A new level starts its bar afresh; one without boxes has no states.
    if (o.levelAfter != o.levelBefore) {
        data.giftStates = states.empty() ? std::nullopt : std::optional<std::vector<int>>(states);
    } else if (!states.empty()) {
        data.giftStates = states;
    }
    return earned;
}
