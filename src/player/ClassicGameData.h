#pragma once
// The saved player record. Written with its keys in declaration order; read in any order, where a
// missing key keeps the initial value and a damaged one is read tolerantly or dropped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "player/DaliyData.h"
#include "player/ItemData.h"
#include "util/IntGrid.h"
#include "util/IsoDateTime.h"

#include "engine/Json.h"

class ClassicGameData {
  public:
    static constexpr int kSlotCount = 3;

    std::string key;  // the preference key it was last saved under
    std::string abSN = "default";
    int userID = 0;
    std::string name = "guest";
    std::string sessionID;
    std::string locationName;
    int todayTime = 0;  // local day number of the last day the hall was entered
    float amountTotal = 0;
    int LocalMoneyTimes = 0;
    std::optional<IntGrid> chessboard;           // row 0 = bottom; none = start a new game
    std::optional<std::vector<int>> slotbricks;  // shape value per slot, 0 = empty
    int score = 0;
    int highscore = 0;
    int totalscore = 0;
    int currentLevel = 1;
    std::optional<std::vector<int>> giftStates;
    ItemData items;
    DaliyData daliyData;
    IsoDateTime saveTime;  // local midnight of the last save; the zero date until then

    Json ToJson() const;
    std::string ToJsonText() const;

    // Tolerant reading of a JSON object. A board is kept at the size stored (one that is no grid of
    // ints reads as a board of no cells), for the board to refuse; a slot value that is no shape reads
    // 0; a level below 1 reads 1. Everything dropped or changed is logged.
    static ClassicGameData FromJson(const Json& object);
    // None when the text is not a JSON object.
    static std::optional<ClassicGameData> Parse(std::string_view text);
};
