/*
 * Parses JSON text under a nesting limit and reads single fields from the result leniently. The
 * field readers accept any value: a non-object, such as the discarded result of a failed parse,
 * and a missing key both give nullopt, empty text or false. Callers can therefore read optional
 * fields without checking first, but cannot tell an absent field from an unusable one.
 */
#include "Json.h"

#include <charconv>
#include <cmath>

namespace bpserver {

Json ParseBounded(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets inside strings are not nesting: {"a":"[[["} has depth 1. Tracking escapes keeps
        // \" from ending the string early.
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) return Json(Json::value_t::discarded);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    // With exceptions switched off, malformed text also yields a discarded value.
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

std::optional<std::int64_t> IntOf(const Json& obj, const char* key) {
    if (!obj.is_object()) return std::nullopt;
    const auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Below 9.0e15, under 2^53, a double holds whole numbers exactly. So 3.0 reads as 3, while
        // 3.5 gives nothing.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return static_cast<std::int64_t>(d);
        return std::nullopt;
    }
    if (it->is_string()) {
        const auto& s = it->get_ref<const std::string&>();
        std::int64_t v = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && ptr == s.data() + s.size() && !s.empty()) return v;
    }
    return std::nullopt;
}

std::optional<double> NumberOf(const Json& obj, const char* key) {
    if (!obj.is_object()) return std::nullopt;
    const auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    double v = 0;
    if (it->is_number()) {
        v = it->get<double>();
    } else if (it->is_string()) {
        const auto& s = it->get_ref<const std::string&>();
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // from_chars accepts the texts "inf" and "nan", so finiteness is checked after both branches.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::string TextOf(const Json& obj, const char* key) {
    if (!obj.is_object()) return {};
    const auto it = obj.find(key);
    if (it == obj.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return it->dump();
    return {};
}

bool TruthOf(const Json& obj, const char* key) {
    if (!obj.is_object()) return false;
    const auto it = obj.find(key);
    if (it == obj.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) return it->get<std::int64_t>() == 1;
    if (it->is_string()) {
        std::string s = it->get<std::string>();
        // tolower is undefined for negative values, hence the cast through unsigned char.
        for (auto& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s == "true" || s == "1";
    }
    return false;
}

}  // namespace bpserver
