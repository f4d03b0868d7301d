/*
 * Reads typed values back out of a payload and turns payloads into text. The single-value
 * accessors accept exactly one stored type, without converting, and otherwise throw through
 * WrongType, which puts the payload's text into the message. AsIntArrays is more lenient and takes
 * either nested payload arrays, as FromIntArrays builds them, or JSON.
 */
#include "events/Payload.h"

#include <fmt/format.h>

#include <limits>

namespace {

// Being noreturn lets accessors end with this call and no return value. AsInt on a true payload
// reports "payload is not an integer: true".
[[noreturn]] void WrongType(const char* wanted, const Payload& p) {
    throw PayloadTypeError(fmt::format("payload is not {}: {}", wanted, p.ToString()));
}

// One row of int[][] carried as JSON, as a server reply or Payload(Json(rows)) gives it.
std::vector<int> JsonIntRow(const Json& row, const Payload& whole) {
    // Errors print the whole payload rather than the bad row, so the message shows its context.
    if (!row.is_array()) WrongType("an array of integer arrays", whole);
    std::vector<int> out;
    out.reserve(row.size());
    for (const Json& v : row) {
        // Unsigned values are compared as uint64_t, because the largest one read as int64_t would
        // turn into -1 and pass. The signed branch excludes them explicitly, since
        // is_number_integer is true for them too. Fractions and values outside int, such as
        // 3000000000, are rejected.
        if (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t{std::numeric_limits<int>::max()}) {
            out.push_back(static_cast<int>(v.get<uint64_t>()));
        } else if (v.is_number_integer() && !v.is_number_unsigned() &&
                   v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                   v.get<int64_t>() <= std::numeric_limits<int>::max()) {
            out.push_back(static_cast<int>(v.get<int64_t>()));
        } else {
            WrongType("an array of integer arrays", whole);
        }
    }
    return out;
}

}  // namespace

Payload Payload::FromIntArrays(const std::vector<std::vector<int>>& rows) {
    Array outer;
    outer.reserve(rows.size());
    for (const auto& row : rows) {
        Array inner(row.begin(), row.end());
        // Empty rows are kept as empty arrays, so row positions survive the way back through
        // AsIntArrays.
        outer.emplace_back(std::move(inner));
    }
    return Payload(std::move(outer));
}

int Payload::AsInt() const {
    if (auto* v = std::get_if<int>(&value_)) return *v;
    WrongType("an integer", *this);
}

bool Payload::AsBool() const {
    if (auto* v = std::get_if<bool>(&value_)) return *v;
    WrongType("a boolean", *this);
}

engine::Vector3 Payload::AsVector3() const {
    if (auto* v = std::get_if<engine::Vector3>(&value_)) return *v;
    WrongType("a vector", *this);
}

const std::string& Payload::AsString() const {
    if (auto* v = std::get_if<std::string>(&value_)) return *v;
    WrongType("a string", *this);
}

const Payload::Array& Payload::AsArray() const {
    // The first star reaches the shared pointer, the second the array. The returned reference is
    // valid only while something still holds that array.
    if (auto* v = std::get_if<std::shared_ptr<const Array>>(&value_)) return **v;
    WrongType("an array", *this);
}

const Json& Payload::AsJson() const {
    if (auto* v = std::get_if<std::shared_ptr<const Json>>(&value_)) return **v;
    WrongType("JSON", *this);
}

std::vector<std::vector<int>> Payload::AsIntArrays() const {
    std::vector<std::vector<int>> rows;
    if (IsJson()) {
        const Json& j = AsJson();
        if (!j.is_array()) WrongType("an array of integer arrays", *this);
        rows.reserve(j.size());
        for (const Json& row : j)
            rows.push_back(JsonIntRow(row, *this));
        return rows;
    }
    if (!IsArray()) WrongType("an array of integer arrays", *this);
    const Array& outer = AsArray();
    rows.reserve(outer.size());
    for (const Payload& row : outer) {
        // Checked here rather than left to AsArray, whose error would name and print just the row.
        if (!row.IsArray()) WrongType("an array of integer arrays", *this);
        std::vector<int> r;
        r.reserve(row.AsArray().size());
        for (const Payload& v : row.AsArray()) {
            if (!v.IsInt()) WrongType("an array of integer arrays", *this);
            r.push_back(v.AsInt());
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

std::string Payload::ToString() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const engine::Vector3& v) const {
            return fmt::format("({}, {}, {})", v.x, v.y, v.z);
        }
        // Strings are printed without quotes, so the text "null" looks the same as an empty
        // payload.
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const std::shared_ptr<const Array>& a) const {
            std::string out = "[";
            for (size_t i = 0; i < a->size(); ++i) {
                if (i) out += ", ";
                // Nested arrays recurse, giving for example "[[1, 2], [3]]".
                out += (*a)[i].ToString();
            }
            return out + "]";
        }
        std::string operator()(const std::shared_ptr<const Json>& j) const {
            // The replace handler substitutes invalid UTF-8 instead of throwing, so WrongType can
            // still build its message from such a payload.
            return j->dump(-1, ' ', false, Json::error_handler_t::replace);
        }
    };
    return std::visit(Visitor{}, value_);
}
