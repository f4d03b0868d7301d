#pragma once
// Tolerant reads of configuration and server replies: a missing or mistyped value reads as 0,
// false, an empty string or an empty array, and no input throws. A JSON null counts as missing.
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Json.h"

// One or more object keys.
template <class... Keys>
concept JsonPath = sizeof...(Keys) > 0 && (std::convertible_to<const Keys&, std::string_view> && ...);

class NodelEx {
  public:
    // A start node given by reference or by pointer (null = missing).
    class Node {
      public:
        Node(const Json* p) : ptr(p) {}   // NOLINT: both forms read the same at call sites
        Node(const Json& j) : ptr(&j) {}  // NOLINT
        const Json* ptr;
    };

    // The node the keys lead to, or null when the start node is missing, the path is empty, a
    // node on the way is not an object or a key is missing.
    static const Json* Get(Node node, std::span<const std::string_view> path);
    template <class... Keys>
    requires JsonPath<Keys...>
    static const Json* Get(Node node, const Keys&... path) {
        const std::string_view keys[] = {std::string_view(path)...};
        return Get(node, std::span<const std::string_view>(keys));
    }

    // Numbers: integers (a long keeps its low 32 bits as an int), doubles truncated towards zero
    // (NaN gives 0, out-of-range values saturate), strings parsed in invariant notation; anything
    // else is 0.
    static int GetInt(const Json* node);
    static std::int64_t Getlong(const Json* node);
    static double GetDouble(const Json* node);
    static float GetFloat(const Json* node);
    // A string's value, any other node's JSON text, "" when missing (or nested over 512 deep).
    static std::string GetString(const Json* node);
    // A boolean's value, or a string reading "true" in any letter case; numbers are false.
    static bool GetBool(const Json* node);
    // Empty unless the node is an array whose first element is an int.
    static std::vector<int> GetIntArray(const Json* node);

    template <class... Keys>
    requires JsonPath<Keys...>
    static int GetInt(Node node, const Keys&... path) { return GetInt(Get(node, path...)); }
    template <class... Keys>
    requires JsonPath<Keys...>
    static std::int64_t Getlong(Node node, const Keys&... path) { return Getlong(Get(node, path...)); }
    template <class... Keys>
    requires JsonPath<Keys...>
    static double GetDouble(Node node, const Keys&... path) { return GetDouble(Get(node, path...)); }
    template <class... Keys>
    requires JsonPath<Keys...>
    static float GetFloat(Node node, const Keys&... path) { return GetFloat(Get(node, path...)); }
    template <class... Keys>
    requires JsonPath<Keys...>
    static std::string GetString(Node node, const Keys&... path) { return GetString(Get(node, path...)); }
    template <class... Keys>
    requires JsonPath<Keys...>
    static bool GetBool(Node node, const Keys&... path) { return GetBool(Get(node, path...)); }
    template <class... Keys>
    requires JsonPath<Keys...>
    static std::vector<int> GetIntArray(Node node, const Keys&... path) {
        return GetIntArray(Get(node, path...));
    }

    // Every element converted to T. Not an array: the error "json must be array" and an empty
    // list. An element of another kind (a string for a number, ...) is logged and gives an
    // empty list too, as does a JSON element nested over 512 deep. Numbers convert by the rules
    // above.
    template <class T>
    static std::vector<T> ToArray(const Json* node) {
        std::vector<T> out;
        if (!node || !node->is_array()) {
            LogNotArray();
            return out;
        }
        out.reserve(node->size());
        size_t index = 0;
        for (const Json& element : *node) {
            std::optional<T> value = Convert<T>(element);
            if (!value) {
                LogBadElement(index, element);
                return {};
            }
            out.push_back(std::move(*value));
            ++index;
        }
        return out;
    }

  private:
    static void LogNotArray();
    static void LogBadElement(size_t index, const Json& element);
    // Copying and writing JSON recurse once per level; nodes nested this deep are refused.
    static bool TooDeep(const Json& node);

    template <class T>
    static std::optional<T> Convert(const Json& e) {
        if constexpr (std::is_same_v<T, Json>) {
            if (TooDeep(e)) return std::nullopt;
            return e;
        } else if constexpr (std::is_same_v<T, bool>) {
            if (e.is_boolean()) return e.get<bool>();
            return std::nullopt;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (e.is_string()) return e.get_ref<const std::string&>();
            return std::nullopt;
        } else if constexpr (std::is_arithmetic_v<T>) {
            static_assert(std::is_same_v<T, int> || std::is_same_v<T, std::int64_t> ||
                              std::is_same_v<T, double> || std::is_same_v<T, float>,
                          "ToArray reads int, int64_t, double or float numbers");
            if (!e.is_number()) return std::nullopt;
            if constexpr (std::is_same_v<T, int>) {
                return GetInt(&e);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return Getlong(&e);
            } else if constexpr (std::is_same_v<T, double>) {
                return GetDouble(&e);
            } else {
                return GetFloat(&e);
            }
        } else {
            // Records mapped field by field by the JSON library.
            try {
                return e.get<T>();
            } catch (const Json::exception&) {
                return std::nullopt;
            }
        }
    }
};
