#pragma once
// The rules a simulation plays: the game's generator and tables from a generator document (the
// packaged one, or a layer copied from the operator file), or the reference rules.
#include <string>
#include <variant>

#include "rules/Game.h"

namespace sim {

// The reference rules: pieces drawn independently by fixed weights out of 42, a move scores one
// point per cell plus 5 r (r + 1) for r lines cleared, no refill guarantee, no levels or rewards.
rules::Config ReferenceConfig();

// A generator document as the game reads it ({"weightMap": [...], "scoreArr": [...]}, or a layer
// {"id": ..., "value": {...}}) made into the game's rules: its weights and line bonus, the refill
// guarantee, the board of 10 x 10. Shapes may be named by value or by name. The error says what is
// wrong in one line: the text does not parse, a shape is unknown, no weight is positive.
struct ParsedConfig {
    rules::Config config;
    std::string error;  // empty when it parsed
};
ParsedConfig ParseGeneratorConfig(const std::string& text);

}  // namespace sim
