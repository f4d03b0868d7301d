/*
 * Decides which levels end in a red packet, how much the local mode pays, and at which total
 * scores the next and previous packets lie. The level flags answer up to LevelTable::kEndLevel;
 * for a player past it, a fixed spacing or the level's own scores take over.
 */
#include "rules/CashRules.h"

#include <algorithm>

namespace rules {

bool CashRules::CarriesPacket(int level, int playerLevel) const {
    if (!on) return false;
    if (playerLevel > LevelTable::kEndLevel) {
        if (masterSpace < 1) return false;
        // With masterSpace 5, levels 1200, 1205 and 1210 carry one. The check above keeps the
        // remainder from dividing by zero.
        return (int64_t{level} - kMasterStartLevel) % masterSpace == 0;
    }
    return level >= 1 && static_cast<size_t>(level) < levelFlags.size() &&
           levelFlags[static_cast<size_t>(level)];
}

int CashRules::FindNext(int level) const {
    for (int l = std::max(level, 0); l <= levelCount; ++l)
        if (static_cast<size_t>(l) < levelFlags.size() && levelFlags[static_cast<size_t>(l)]) return l;
    return kNoNextLevel;
}

int CashRules::FindPrev(int level) const {
    // 64-bit, so that subtracting 1 from the lowest int can't overflow; a level past the list
    // starts at its last entry.
    for (int64_t l = std::min<int64_t>(int64_t{level} - 1, static_cast<int64_t>(levelFlags.size()) - 1);
         l >= 0; --l)
        if (levelFlags[static_cast<size_t>(l)]) return static_cast<int>(l);
    return kNoPrevLevel;
}

int64_t CashRules::LocalAmount(int opened, int64_t balanceCents) const {
    if (opened < 0 || static_cast<size_t>(opened) >= localAmounts.size()) return 0;
    const int64_t amount = localAmounts[static_cast<size_t>(opened)];
    // Reaching the cap already counts as too much: with 1700 held and a cap of 1800, 99 is paid
    // and 100 isn't.
    if (amount < 0 || moneyMaxCents <= balanceCents + amount) return 0;
    return amount;
}

int CashRules::NextPacketScore(const LevelTable& levels, int playerLevel) const {
    if (playerLevel > LevelTable::kEndLevel) return levels.Completed(playerLevel);
    const int p = FindNext(playerLevel);
    if (p > LevelTable::kEndLevel) return SaturatingAdd(levels.EndScore(), levels.EndLevelScore());
    return levels.Completed(p);
}

int CashRules::PrevPacketScore(const LevelTable& levels, int playerLevel) const {
    if (playerLevel > LevelTable::kEndLevel) return levels.StartScore(playerLevel);
    const int p = FindPrev(playerLevel);
    if (p < 1) return 0;
    return levels.Completed(p);
}

}  // namespace rules
