#pragma once
// JSON helpers shared by the server's handlers: ordered objects (replies keep their key order) and
// lenient reads of values a client may send as numbers or as text.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bpserver {

using Json = nlohmann::ordered_json;

// Parses `text` only when it is no deeper than `maxDepth`: deep nesting is refused before the parser
// (and later dumps) could recurse on it. A discarded value on any failure.
Json ParseBounded(std::string_view text, int maxDepth = 32);

std::optional<std::int64_t> IntOf(const Json& obj, const char* key);  // number or whole-number text
std::optional<double> NumberOf(const Json& obj, const char* key);     // number or numeric text, finite
std::string TextOf(const Json& obj, const char* key);                 // text as is, numbers printed, else ""
bool TruthOf(const Json& obj, const char* key);                       // true, "true"/"True", or 1

}  // namespace bpserver
