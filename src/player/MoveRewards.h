#pragma once
// What one move earned on the gift bar: the boxes its points passed, the levels it completed and the
// red packets at their ends. The move enters them all as owed before its save, so the bar's animation
// only shows them; the record's gift states become those of the level the move ends in.
#include <functional>
#include <optional>
#include <vector>

#include "player/ItemInfo.h"
#include "rules/Game.h"

struct MoveRewards {
    // The items a box of the bar on screen holds (the rules' draw for it); none for a bar that is
    // not built, whose boxes are drawn here.
    using ShownBox = std::function<std::optional<std::vector<ItemInfo>>(int level, int box)>;

    struct Earned {
        int boxes = 0;
        std::vector<ItemInfo> items;
        std::vector<int> levels;   // completed
        std::vector<int> packets;  // their levels
    };

    // The record already holds the move's score and level; `levelBefore` and `totalBefore` are
    // what it held before. Changes the record's gift states and the owed ledger, saves nothing.
    static Earned Owe(int levelBefore, int totalBefore, const ShownBox& shown = {});

    // The same from a move of the rules core: the boxes it opened with the items it drew, the levels
    // it passed and their packets; the record's gift states become `after`'s open chests. Saves nothing.
    static Earned Owe(const rules::State& after, const rules::Outcome& outcome);
    static std::vector<ItemInfo> Items(const std::vector<rules::ItemGrant>& grants);

    // The chest fractions of a level's bar; a cash level's red packet takes the end of the bar.
    static std::vector<float> BarRates(int level);
    // How far `total` is through `level`, from 0 to 1.
    static float Progress(int level, int total);
    static bool CashLevel(int level);
    static constexpr int kLevelLayoutCap = 1201;  // levels beyond use this level's boxes
};
