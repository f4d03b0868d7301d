#pragma once
// Red packets: which levels end in one, and what the local mode pays. Amounts are whole cents.
#include <cstdint>
#include <vector>

#include "rules/LevelTable.h"

namespace rules {

struct CashRules {
    static constexpr int kMasterStartLevel = 1200;  // past the list, packets come every masterSpace
    static constexpr int kNoNextLevel = 9999;
    static constexpr int kNoPrevLevel = -1;

    bool on = false;                    // the switch is on and the campaign is not over for this player
    std::vector<uint8_t> levelFlags;    // [level] = 1: a packet waits at the end of that level
    int levelCount = 0;                 // entries of the level table (the search bound)
    int masterSpace = 0;                // spacing of packet levels once the player is past level 1200
    bool localMode = false;             // "new_redenvelope"
    int levelMax = 100;                 // the local mode's last level
    int64_t moneyMaxCents = 1800;       // the local mode stops before the balance reaches this
    std::vector<int64_t> localAmounts;  // the n-th opened packet pays the n-th amount

    // Whether a packet ends `level`; above 1200 (by the player's level) every masterSpace levels.
    bool CarriesPacket(int level, int playerLevel) const;
    int FindNext(int level) const;  // the first packet level at or after it, or 9999
    int FindPrev(int level) const;  // the last packet level before it, or -1
    bool IsLocal(int playerLevel) const { return localMode && levelMax >= playerLevel; }
    // The local amount of the packet opened after `opened` others on `balance`: 0 past the list,
    // for a negative amount, and once the balance would reach the cap.
    int64_t LocalAmount(int opened, int64_t balanceCents) const;

    // Total scores at which the next and the previous packet level complete.
    int NextPacketScore(const LevelTable& levels, int playerLevel) const;
    int PrevPacketScore(const LevelTable& levels, int playerLevel) const;

    bool operator==(const CashRules&) const = default;
};

}  // namespace rules
