/*
 * Reads values out of JSON leniently: a missing node, a wrong type or unreadable text gives zero,
 * false or an empty result instead of an exception. Get walks a path of keys to a node, and the
 * typed getters convert whatever node they receive. The numeric getters share ToNumber, which
 * picks a conversion by the node's stored type, while a depth check guards the conversion of
 * nested nodes to text.
 */
#include "util/NodelEx.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace {

using value_t = Json::value_t;

constexpr int kMaxDepth = 512;  // far beyond any configuration or reply

// A JSON null counts the same as no node at all, so callers need not tell the two apart.
bool IsMissing(const Json* node) {
    return !node || node->is_null() || node->is_discarded();
}

// The blanks that number and boolean parsing skip around the text.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

template <class T>
T FromChars(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    std::from_chars_result r{};
    if constexpr (std::is_integral_v<T>) {
        r = std::from_chars(text.data(), end, value);
    } else {
        r = std::from_chars(text.data(), end, value, std::chars_format::general);
    }
    // The whole text must be consumed: "12abc" gives 0, not 12. A value out of range also gives 0,
    // not the nearest limit.
    return r.ec == std::errc{} && r.ptr == end ? value : T{0};
}

// [blanks][+|-]digits[blanks]; anything else (a fraction, an exponent, overflow) is 0.
template <class T>
T ParseInteger(std::string_view text) {
    text = Trim(text);
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);  // from_chars takes only '-'
    // After a stripped '+' a '-' is no longer accepted as a sign, so "+-5" fails the digit test
    // and gives 0.
    const size_t firstDigit = !plus && !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= firstDigit || !IsDigit(text[firstDigit])) return 0;
    return FromChars<T>(text);
}

// [blanks][+|-]number[blanks] in invariant notation; from_chars takes no '+'.
template <class T>
T ParseReal(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would lose its plus and parse as -5.
        if (!text.empty() && text.front() == '-') return 0;
    }
    return FromChars<T>(text);
}

// Drops the fraction and saturates, because casting a double outside the integer's range is
// undefined. For int, -2.7 gives -2 and 3e9 gives 2147483647.
template <class I>
I TruncateReal(double d) {
    if (std::isnan(d)) return 0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<I>::min());  // -2^(n-1), exact
    // Compares with 2^(n-1) because the 64-bit maximum has no exact double; it would round up to
    // 2^63 and let that value through to the cast.
    if (d >= -lowest) return std::numeric_limits<I>::max();
    if (d <= lowest) return std::numeric_limits<I>::min();
    return static_cast<I>(d);
}

// Integers keep their low bits when narrowed (two's complement), as the server's longs did.
template <class R, class I>
R FromInteger(I v) {
    if constexpr (std::is_same_v<R, int>) {
        // Going through the unsigned type keeps the low 32 bits: 4294967297 becomes 1 and
        // 3000000000 becomes -1294967296. Fractional numbers saturate instead, in TruncateReal.
        return static_cast<int>(static_cast<std::uint32_t>(v));
    } else {
        return static_cast<R>(v);
    }
}

template <class R>
R ToNumber(const Json* node) {
    if (IsMissing(node)) return 0;
    switch (node->type()) {
        case value_t::number_integer:
            return FromInteger<R>(node->get<std::int64_t>());
        case value_t::number_unsigned:
            return FromInteger<R>(node->get<std::uint64_t>());
        case value_t::number_float:
            if constexpr (std::is_integral_v<R>) {
                return TruncateReal<R>(node->get<double>());
            } else {
                return static_cast<R>(node->get<double>());
            }
        case value_t::string:
            if constexpr (std::is_integral_v<R>) {
                return ParseInteger<R>(node->get_ref<const std::string&>());
            } else {
                return ParseReal<R>(node->get_ref<const std::string&>());
            }
        // Booleans, arrays and objects have no numeric reading here, so even true gives 0.
        default:
            return 0;
    }
}

bool IsIntNode(const Json& node) {
    // Unsigned nodes must be handled first, since is_number_integer is true for them too. Read as
    // signed, 18446744073709551615 would become -1 and pass the range test.
    if (node.is_number_unsigned()) return node.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    if (!node.is_number_integer()) return false;
    const auto v = node.get<std::int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

bool NestsDeeperThan(const Json& root, int limit) {
    // An explicit stack replaces recursion, so measuring a very deep document cannot exhaust the
    // call stack. The root counts as depth 1, which makes [[1]] depth 2.
    std::vector<std::pair<const Json*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > limit) return true;
        if (node->is_structured()) {
            for (const Json& child : *node) {
                // Scalars add no depth, so leaving them out keeps the stack small for long flat
                // arrays.
                if (child.is_structured()) stack.emplace_back(&child, depth + 1);
            }
        }
    }
    return false;
}

}  // namespace

const Json* NodelEx::Get(Node node, std::span<const std::string_view> path) {
    const Json* at = node.ptr;
    // An empty path yields null, not the starting node.
    if (IsMissing(at) || path.empty()) return nullptr;
    for (std::string_view key : path) {
        // Arrays cannot be stepped through, and a null or scalar partway along the path ends the
        // search here.
        if (!at->is_object()) return nullptr;
        auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return IsMissing(at) ? nullptr : at;
}

int NodelEx::GetInt(const Json* node) {
    return ToNumber<int>(node);
}
std::int64_t NodelEx::Getlong(const Json* node) {
    return ToNumber<std::int64_t>(node);
}
double NodelEx::GetDouble(const Json* node) {
    return ToNumber<double>(node);
}
float NodelEx::GetFloat(const Json* node) {
    return ToNumber<float>(node);
}

std::string NodelEx::GetString(const Json* node) {
    if (IsMissing(node)) return {};
    // Strings come back as they are, without the quotes and escapes that dump would add.
    if (node->is_string()) return node->get_ref<const std::string&>();
    // dump recurses once per nesting level, so the depth is checked before it runs.
    if (TooDeep(*node)) return {};
    // Compact, on one line. The replace handler substitutes invalid UTF-8, where the default one
    // would throw.
    return node->dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool NodelEx::GetBool(const Json* node) {
    if (IsMissing(node)) return false;
    if (node->is_boolean()) return node->get<bool>();
    // Numbers are not truthy: 1 gives false, while the text " TRUE " gives true.
    if (!node->is_string()) return false;
    std::string_view text = Trim(node->get_ref<const std::string&>());
    constexpr std::string_view kTrue = "true";
    if (text.size() != kTrue.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != kTrue[i]) return false;
    }
    return true;
}

std::vector<int> NodelEx::GetIntArray(const Json* node) {
    // Only the first element decides whether this is an int array: ["1", 2] gives an empty result.
    if (IsMissing(node) || !node->is_array() || node->empty() || !IsIntNode(node->front())) return {};
    std::vector<int> out;
    out.reserve(node->size());
    // Later elements are converted, not checked, so the length is kept: [1, "2", 2.9, null] gives
    // 1, 2, 2, 0.
    for (const Json& element : *node)
        out.push_back(GetInt(&element));
    return out;
}

bool NodelEx::TooDeep(const Json& node) {
    return node.is_structured() && NestsDeeperThan(node, kMaxDepth);
}

void NodelEx::LogNotArray() {
    engine::Debug::LogError("json must be array");
}

void NodelEx::LogBadElement(size_t index, const Json& element) {
    // type_name reports "number" for integers and fractions alike, so the log does not tell them
    // apart.
    engine::Debug::LogError("json array element {} has the wrong type: {}", index, element.type_name());
}
