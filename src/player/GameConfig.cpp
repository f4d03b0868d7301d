/*
 * Reads the weight rows and the bonus table from JSON, hands them to the rules core in its own
 * types, and writes them back. Parse checks the text and FromJson reads the rows. The two tables
 * treat damage differently: a weight row carries its shape id and can be dropped, while a bonus
 * row means something only by its position and has to stay. RulesWeights and LineBonus keep the
 * order of the rows they convert.
 */
#include "player/GameConfig.h"

#include "engine/Log.h"
#include "rules/LevelTable.h"
#include "util/NodelEx.h"

namespace {

// A string is tried as a shape name first and then as a number in text form, so both ways of
// writing an id work. Other kinds, such as a bool or an array, are no id.
std::optional<MatrixType> ReadShapeId(const Json* id) {
    if (!id) return std::nullopt;
    if (id->is_string()) {
        const auto& text = id->get_ref<const std::string&>();
        if (auto byName = MatrixTypeFromName(text)) return byName;
    }
    if (!id->is_number() && !id->is_string()) return std::nullopt;
    return MatrixTypeFromValue(NodelEx::Getlong(id));
}

// The index serves only the log message. A row without a pair list is kept with no weights, and a
// bad pair costs only itself. Elements after the second in a pair are ignored.
Weight ReadWeightRow(const Json& row, MatrixType id, size_t index) {
    Weight w;
    w.id = id;
    w.desc = NodelEx::GetString(row, "desc");
    const Json* pairs = NodelEx::Get(row, "weight");
    if (!pairs || !pairs->is_array()) return w;
    for (const Json& pair : *pairs) {
        if (!pair.is_array() || pair.size() < 2 || !pair[0].is_number() || !pair[1].is_number()) {
            engine::Debug::LogWarning("GameConfig: weight row {} has a pair that is not two numbers: {}",
                                      index, NodelEx::GetString(&pair));
            continue;
        }
        w.weight.push_back({NodelEx::GetInt(&pair[0]), NodelEx::GetInt(&pair[1])});
    }
    return w;
}

}  // namespace

GameConfig GameConfig::FromJson(const Json& node) {
    GameConfig config;
    if (const Json* rows = NodelEx::Get(node, "weightMap"); rows && rows->is_array()) {
        for (size_t i = 0; i < rows->size(); ++i) {
            const Json& row = (*rows)[i];
            // A row that is no object takes the same path as one with an unknown id: logged and
            // dropped.
            auto id = row.is_object() ? ReadShapeId(NodelEx::Get(row, "id")) : std::nullopt;
            if (!id) {
                engine::Debug::LogWarning("GameConfig: weight row {} names no shape, dropped: {}", i,
                                          NodelEx::GetString(&row));
                continue;
            }
            config.weightMap.push_back(ReadWeightRow(row, *id, i));
        }
    }
    if (const Json* rows = NodelEx::Get(node, "scoreArr"); rows && rows->is_array()) {
        // A damaged row stays as zeros: the table is indexed by position.
        for (const Json& row : *rows) {
            // Only a warning: the row is added all the same. If the second of three rows is
            // damaged, clearing two lines pays 0 and the third row still stands at [2] for three
            // lines.
            if (!row.is_object()) engine::Debug::LogWarning("GameConfig: bonus row is not an object");
            config.scoreArr.push_back({NodelEx::GetInt(row, "num"), NodelEx::GetInt(row, "baseScore"),
                                       NodelEx::GetInt(row, "extraScore")});
        }
    }
    return config;
}

std::optional<GameConfig> GameConfig::Parse(std::string_view text) {
    Json node = Json::parse(text, nullptr, false);
    if (node.is_discarded() || !node.is_object()) return std::nullopt;
    return FromJson(node);
}

// The cast carries the number over unchanged, so MatrixType and rules::ShapeId must give each
// shape the same value.
std::vector<rules::WeightRow> GameConfig::RulesWeights(const std::vector<Weight>& rows) {
    std::vector<rules::WeightRow> out;
    out.reserve(rows.size());
    for (const Weight& w : rows) {
        rules::WeightRow row{static_cast<rules::ShapeId>(w.id), {}};
        for (const auto& p : w.weight)
            row.pairs.push_back({p[0], p[1]});
        out.push_back(std::move(row));
    }
    return out;
}

// Base and extra are paid together: 100 and 20 give 120. SaturatingAdd is used because a plain sum
// of two very large configured ints would overflow, which is undefined.
std::vector<int32_t> GameConfig::LineBonus() const {
    std::vector<int32_t> out;
    out.reserve(scoreArr.size());
    for (const ScoreRange& s : scoreArr)
        out.push_back(rules::SaturatingAdd(s.baseScore, s.extraScore));
    return out;
}

// Ids are written as numbers, which ReadShapeId accepts. Rows and pairs dropped on reading are
// gone from this output.
Json GameConfig::ToJson() const {
    Json rows = Json::array();
    for (const Weight& w : weightMap) {
        Json pairs = Json::array();
        for (const auto& p : w.weight)
            pairs.push_back(Json::array({p[0], p[1]}));
        rows.push_back(Json{{"id", static_cast<int>(w.id)}, {"weight", std::move(pairs)}, {"desc", w.desc}});
    }
    Json bonus = Json::array();
    for (const ScoreRange& s : scoreArr)
        bonus.push_back(Json{{"num", s.num}, {"baseScore", s.baseScore}, {"extraScore", s.extraScore}});
    return Json{{"weightMap", std::move(rows)}, {"scoreArr", std::move(bonus)}};
}

std::string GameConfig::ToJsonText() const {
    return ToJson().dump(-1, ' ', false, Json::error_handler_t::replace);
}
