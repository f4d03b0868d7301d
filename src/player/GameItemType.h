#pragma once
// The two items: one replaces the three offered pieces, one deletes a piece. Stored by name.
#include <array>
#include <optional>
#include <string_view>

enum class GameItemType : int {
    ChangeItem = 0,
    TrashBin = 1,
};

inline constexpr std::array<GameItemType, 2> kGameItemTypes = {GameItemType::ChangeItem,
                                                               GameItemType::TrashBin};

// "ChangeItem", "TrashBin"; "" for a value that is no item.
constexpr std::string_view GameItemTypeName(GameItemType type) {
    switch (type) {
        case GameItemType::ChangeItem:
            return "ChangeItem";
        case GameItemType::TrashBin:
            return "TrashBin";
    }
    return "";
}

constexpr std::optional<GameItemType> GameItemTypeFromName(std::string_view name) {
    for (GameItemType t : kGameItemTypes)
        if (GameItemTypeName(t) == name) return t;
    return std::nullopt;
}
