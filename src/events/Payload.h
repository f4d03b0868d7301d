#pragma once
// The one dynamically typed payload every event carries: absent, an integer (also a boxed enum value),
// a boolean, a 3-component vector, a string, an array of payloads or a JSON value.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

#include "engine/Json.h"

// A listener that reads a payload as the wrong type gets this; it ends the dispatch.
class PayloadTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Payload {
public:
    using Array = std::vector<Payload>;

    Payload() = default;
    Payload(int v) : value_(v) {}                       // NOLINT: boxing is implicit, as the posts read
    Payload(bool v) : value_(v) {}                      // NOLINT
    Payload(engine::Vector3 v) : value_(v) {}           // NOLINT
    Payload(std::string v) : value_(std::move(v)) {}    // NOLINT
    Payload(const char* v) : value_(std::string(v)) {}  // NOLINT
    Payload(Array v) : value_(std::make_shared<const Array>(std::move(v))) {}  // NOLINT
    Payload(Json v) : value_(std::make_shared<const Json>(std::move(v))) {}    // NOLINT
    template <class E>
        requires std::is_enum_v<E>
    Payload(E e) : value_(static_cast<int>(e)) {}  // NOLINT

    // int[][] as an array of integer arrays.
    static Payload FromIntArrays(const std::vector<std::vector<int>>& rows);

    bool IsNone() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsInt() const { return std::holds_alternative<int>(value_); }
    bool IsBool() const { return std::holds_alternative<bool>(value_); }
    bool IsVector3() const { return std::holds_alternative<engine::Vector3>(value_); }
    bool IsString() const { return std::holds_alternative<std::string>(value_); }
    bool IsArray() const { return std::holds_alternative<std::shared_ptr<const Array>>(value_); }
    bool IsJson() const { return std::holds_alternative<std::shared_ptr<const Json>>(value_); }

    // Conversions back to the event's payload type; the wrong type throws PayloadTypeError.
    int AsInt() const;
    bool AsBool() const;
    engine::Vector3 AsVector3() const;
    const std::string& AsString() const;
    const Array& AsArray() const;
    const Json& AsJson() const;
    std::vector<std::vector<int>> AsIntArrays() const;
    template <class E>
        requires std::is_enum_v<E>
    E AsEnum() const {
        return static_cast<E>(AsInt());
    }

    // Text form for logs.
    std::string ToString() const;

private:
    std::variant<std::monostate, int, bool, engine::Vector3, std::string, std::shared_ptr<const Array>,
                 std::shared_ptr<const Json>>
        value_;
};
