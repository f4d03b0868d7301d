/*
 * Converts the whole map of preferences to JSON text and back. Writing sends keys and strings
 * through PutText, which picks plain text or hex, and GetText undoes that choice on reading.
 * FromJson is strict: it checks the version and the outer shape first, then each entry, and
 * returns a map only when everything fits. One bad entry therefore rejects the whole document
 * instead of yielding part of the values.
 */
#include "engine/prefs/JsonFormat.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/Utf8.h"

namespace engine::prefs {

namespace {

// Written by ToJson and demanded by FromJson, so raising it makes documents with the former number
// unreadable.
constexpr int kFormatVersion = 1;

using Json = nlohmann::ordered_json;

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // A plain char may be negative, and shifting it would then give an index outside the
        // digits. Byte 0xC3 becomes 195, which gives 'c' and '3'.
        auto b = static_cast<unsigned char>(ch);
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

// Reverses ToHex: "c3" gives 12 * 16 + 3 = 195. Capital digits are refused, as ToHex does not
// write them.
std::string FromHex(std::string_view hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw std::runtime_error("hex text with a character other than 0-9a-f");
    };
    if (hex.size() % 2 != 0) throw std::runtime_error("hex text of odd length");
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2)
        out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
    return out;
}

void PutText(Json& entry, const char* field, const std::string& text) {
    if (utf8::IsValid(text))
        entry[field] = text;
    else
        entry[std::string(field) + "Hex"] = ToHex(text);
}

// The text stored under `field` or its hex twin; nullopt when neither is present.
std::optional<std::string> GetText(const Json& entry, const std::string& field) {
    // The plain name is looked up first. If both are present the hex twin is left unread, and the
    // field count in FromJson then rejects the entry.
    for (const std::string& name : {field, field + "Hex"}) {
        if (!entry.contains(name)) continue;
        const Json& value = entry.at(name);
        if (!value.is_string()) throw std::runtime_error("\"" + name + "\" is not a JSON string");
        const auto& text = value.get_ref<const std::string&>();
        return name == field ? text : FromHex(text);
    }
    return std::nullopt;
}

int GetIntValue(const Json& value) {
    // The parser stores non-negative integers as unsigned. Comparing them as uint64_t keeps huge
    // ones from wrapping into range: 2147483647 passes, 2147483648 throws.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)) return value.get<int>();
    } else if (value.is_number_integer()) {
        auto v = value.get<int64_t>();
        if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
    } else {
        throw std::runtime_error("\"int\" is not an integer");
    }
    throw std::runtime_error("\"int\" is out of range");
}

// Accepts a number written without a fraction too, so 3 under "float" comes back as the double
// 3.0.
double GetFloatValue(const Json& value) {
    if (!value.is_number()) throw std::runtime_error("\"float\" is not a number");
    double v = value.get<double>();
    if (!std::isfinite(v)) throw std::runtime_error("\"float\" is not finite");
    return v;
}

}  // namespace

std::string ToJson(const std::map<std::string, Value>& values) {
    // Explicitly an array, so that an empty map is written as [] and not as null, which FromJson
    // would refuse.
    Json entries = Json::array();
    for (const auto& [key, value] : values) {
        Json entry;
        PutText(entry, "key", key);
        if (const auto* text = std::get_if<std::string>(&value))
            PutText(entry, "string", *text);
        else if (const auto* number = std::get_if<int>(&value))
            entry["int"] = *number;
        else
            entry["float"] = std::get<double>(value);
        entries.push_back(std::move(entry));
    }
    Json doc;
    doc["version"] = kFormatVersion;
    doc["values"] = std::move(entries);
    // Strict makes dump throw on invalid UTF-8 instead of altering it; PutText has already turned
    // such text into hex.
    return doc.dump(-1, ' ', false, Json::error_handler_t::strict);
}

std::map<std::string, Value> FromJson(const std::string& text) {
    Json doc = Json::parse(text);
    if (!doc.is_object()) throw std::runtime_error("the document is not a JSON object");
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || *version != kFormatVersion)
        throw std::runtime_error("unknown or missing \"version\" (this build reads version " +
                                 std::to_string(kFormatVersion) + ")");
    auto entries = doc.find("values");
    if (entries == doc.end() || !entries->is_array()) throw std::runtime_error("\"values\" is not an array");
    if (doc.size() != 2) throw std::runtime_error("unexpected fields beside \"version\" and \"values\"");

    std::map<std::string, Value> values;
    size_t index = 0;
    for (const auto& entry : *entries) {
        try {
            if (!entry.is_object()) throw std::runtime_error("not a JSON object");
            auto key = GetText(entry, "key");
            if (!key) throw std::runtime_error("no \"key\"");
            Value value;
            if (auto string = GetText(entry, "string"))
                value = std::move(*string);
            else if (entry.contains("int"))
                value = GetIntValue(entry.at("int"));
            else if (entry.contains("float"))
                value = GetFloatValue(entry.at("float"));
            else
                throw std::runtime_error("no \"string\", \"int\" or \"float\" value");
            // One key and one value make two fields. An entry with "key", "int" and "float" has
            // three and is refused, although the chain above has already picked the int.
            if (entry.size() != 2) throw std::runtime_error("unexpected fields");
            // Keys are compared after decoding, so a "key" and a "keyHex" that stand for the same
            // bytes count as duplicates.
            if (!values.emplace(std::move(*key), std::move(value)).second)
                throw std::runtime_error("the key appears twice");
        } catch (const std::exception& e) {
            // Adds the position, counted from 0, to whatever went wrong: a fault in the second
            // entry reads "entry 1: ...".
            throw std::runtime_error("entry " + std::to_string(index) + ": " + e.what());
        }
        ++index;
    }
    return values;
}

}  // namespace engine::prefs
