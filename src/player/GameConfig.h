#pragma once
// The game configuration record: the generator's weight rows and the line-clear bonus table.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "player/MatrixType.h"
#include "rules/Generator.h"

#include "engine/Json.h"

// The weights of one shape: pairs [weight, score bound] in ascending order of bound.
struct Weight {
    MatrixType id = MatrixType::R1;
    std::vector<std::array<int, 2>> weight;
    std::string desc;  // for the people who edit the configuration
};

// One row of the bonus table: entry k applies to a move that clears k + 1 lines.
struct ScoreRange {
    int num = 0;  // carried in the data only
    int baseScore = 0;
    int extraScore = 0;
};

class GameConfig {
  public:
    std::vector<Weight> weightMap;  // row order is the draw order
    std::vector<ScoreRange> scoreArr;

    // Tolerant: a row whose shape is unknown and a pair that is not two numbers are dropped (and
    // logged); missing or mistyped values read as 0, "" or an empty list.
    static GameConfig FromJson(const Json& node);
    // None when the text is not a JSON object.
    static std::optional<GameConfig> Parse(std::string_view text);

    // As the rules core takes them: the weight rows, and the bonus of k + 1 lines at [k].
    static std::vector<rules::WeightRow> RulesWeights(const std::vector<Weight>& rows);
    std::vector<rules::WeightRow> RulesWeights() const { return RulesWeights(weightMap); }
    std::vector<int32_t> LineBonus() const;

    // Shape ids as numbers; key order "weightMap", "scoreArr".
    Json ToJson() const;
    std::string ToJsonText() const;
};
