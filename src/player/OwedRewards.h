#pragma once
// What the player has earned but not yet seen arrive: gift items, red packets, completed levels and a
// revive. The move (or the ad's reward callback) that earns something enters it here, and the same
// save that stores the move writes it, so however a run ends nothing is lost. Animations and windows
// only show what is owed; taking it off the ledger and into the record happens in one save, so
// nothing is paid twice. A start pays what an earlier run still owed.
//
// Every call changes the preference store only; the caller's PlayerDataModel::Save() commits it with
// the record. Stored text that cannot be read is kept aside and reads as nothing owed.
#include <optional>
#include <vector>

#include "player/ItemInfo.h"

class OwedRewards {
  public:
    // JSON list of [type, count] (earlier versions) or [type, count, level, box] for a gift box.
    static constexpr const char* ITEMS_KEY = "PENDING_GIFT_ITEMS";
    static constexpr const char* PACKETS_KEY = "OWED_RED_PACKETS";  // JSON list of levels
    static constexpr const char* LEVELS_KEY = "OWED_LEVELS";        // JSON list of levels completed
    static constexpr const char* REVIVE_KEY = "OWED_REVIVE";        // the score a revive restores

    static constexpr int kNoBox = -1;

    struct Gift {
        ItemInfo item;
        int level = kNoBox;  // the gift box's level and index on its bar; kNoBox for other gifts
        int box = kNoBox;
        bool operator==(const Gift&) const = default;
    };

    // Items.
    static void OweItems(const std::vector<ItemInfo>& items, int level = kNoBox, int box = kNoBox);
    // Takes up to `count` items of the type off the ledger, oldest first; answers how many were owed.
    static int TakeItems(GameItemType type, int count);
    static std::vector<Gift> Gifts();
    // The items a gift box still owes; none when it owes nothing.
    static std::optional<std::vector<ItemInfo>> BoxItems(int level, int box);

    // Red packets, one per cash level completed.
    static void OwePacket(int level);
    static bool PacketOwed(int level);
    static int PacketsOwed();
    static bool TakePacket();  // the oldest; false when none was owed

    // Completed levels whose end of the bar has not been shown.
    static void OweLevel(int level);
    static bool TakeLevel(int level);
    static std::vector<int> Levels();

    // A revive the ad paid for.
    static void OweRevive(int score);
    static std::optional<int> TakeRevive();

    static bool Empty();
};
