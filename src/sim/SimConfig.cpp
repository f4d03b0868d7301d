/*
 * Builds the rules for a simulation, either from constants or from the text of a generator
 * document. ParseGeneratorConfig goes through the document in order and stops at the first fault,
 * returning an empty configuration with a message that reads on after the file's name. Weights are
 * required, while the score table is optional.
 */
#include "sim/SimConfig.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "rules/Shape.h"

namespace sim {

namespace {

constexpr int32_t kAnyScore = std::numeric_limits<int32_t>::max();

// r (r + 1) * 5 for r = 1 … 20: more lines than one move can clear on a 10 x 10 board.
std::vector<int32_t> ReferenceBonus() {
    // Entry r - 1 holds the bonus for r lines: 10, 30, 60 and so on up to 2100.
    std::vector<int32_t> bonus;
    for (int r = 1; r <= 20; ++r)
        bonus.push_back(5 * r * (r + 1));
    return bonus;
}

}  // namespace

rules::Config ReferenceConfig() {
    using rules::ShapeId;
    rules::Config c;
    // The weights add up to 42, so R4 with its 6 comes in one draw out of seven. Changing one
    // weight shifts the chance of every shape.
    const std::pair<ShapeId, int32_t> weights[] = {
        {ShapeId::R1, 2},   {ShapeId::H2, 3},   {ShapeId::V2, 3},   {ShapeId::H3, 3},   {ShapeId::V3, 3},
        {ShapeId::L3LU, 2}, {ShapeId::L3LB, 2}, {ShapeId::L3RU, 2}, {ShapeId::L3RB, 2}, {ShapeId::H4, 2},
        {ShapeId::V4, 2},   {ShapeId::R4, 6},   {ShapeId::H5, 2},   {ShapeId::V5, 2},   {ShapeId::L5LU, 1},
        {ShapeId::L5LB, 1}, {ShapeId::L5RU, 1}, {ShapeId::L5RB, 1}, {ShapeId::R9, 2},
    };
    for (const auto& [id, w] : weights)
        c.weights.push_back({id, {{w, kAnyScore}}});
    c.lineBonus = ReferenceBonus();
    c.refill.guarantee = false;
    return c;
}

ParsedConfig ParseGeneratorConfig(const std::string& text) {
    ParsedConfig out;
    // The last argument turns exceptions off; a syntax error gives a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return {{}, "is not JSON"};
    // Unwraps a layer. The assignment takes its argument by value, so the inner object is copied
    // before the outer one that holds it is released.
    if (doc.is_object() && doc.contains("value") && doc["value"].is_object()) doc = doc["value"];
    if (!doc.is_object() || !doc.contains("weightMap") || !doc["weightMap"].is_array())
        return {{}, "has no \"weightMap\" list"};
    bool positive = false;
    for (const auto& row : doc["weightMap"]) {
        if (!row.is_object()) return {{}, "has a \"weightMap\" entry that is not an object"};
        // `row` is const, and reading a missing key of a const object is undefined, hence the test
        // first. A missing id becomes null and is reported below as an unknown shape.
        const auto& id = row.contains("id") ? row["id"] : nlohmann::json();
        int index = -1;
        if (id.is_number_integer()) index = rules::ShapeIndex(id.get<int64_t>());
        if (id.is_string())
            for (int i = 0; i < rules::kShapeCount; ++i)
                if (rules::kShapes[static_cast<size_t>(i)].name == id.get<std::string>()) index = i;
        if (index < 0) return {{}, "names an unknown shape: " + id.dump()};
        rules::WeightRow w{rules::kShapes[static_cast<size_t>(index)].id, {}};
        if (row.contains("weight") && row["weight"].is_array()) {
            for (const auto& pair : row["weight"]) {
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() ||
                    !pair[1].is_number_integer())
                    return {{}, "has a weight of " + id.dump() + " that is not a [weight, score] pair"};
                // Compared as 64-bit numbers before narrowing, so a weight of 3000000000 is
                // refused instead of wrapping. -1 is accepted, -2 is not.
                const auto weight = pair[0].get<int64_t>(), bound = pair[1].get<int64_t>();
                if (weight < -1 || weight > kAnyScore || bound < std::numeric_limits<int32_t>::min() ||
                    bound > kAnyScore)
                    return {{}, "has a weight of " + id.dump() + " out of range"};
                positive = positive || weight > 0;
                w.pairs.push_back({static_cast<int32_t>(weight), static_cast<int32_t>(bound)});
            }
        }
        out.config.weights.push_back(std::move(w));
    }
    if (!positive) return {{}, "has no positive weight"};
    if (doc.contains("scoreArr") && doc["scoreArr"].is_array()) {
        for (const auto& row : doc["scoreArr"]) {
            // A missing or non-integer number counts as 0, so the row still takes its place and
            // later rows keep their line counts.
            const auto num = [&](const char* key) -> int64_t {
                return row.is_object() && row.contains(key) && row[key].is_number_integer()
                           ? row[key].get<int64_t>()
                           : 0;
            };
            // Clamped before narrowing: 2000000000 + 1000000000 becomes 2147483647.
            const int64_t bonus = num("baseScore") + num("extraScore");
            out.config.lineBonus.push_back(static_cast<int32_t>(std::clamp<int64_t>(bonus, 0, kAnyScore)));
        }
    }
    return out;
}

}  // namespace sim
