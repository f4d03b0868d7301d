#pragma once
// Names of an enumeration's values, for fields that templates write by name. Specialise next to the
// enumeration, so that every file sees the same names.
#include <utility>
#include <vector>

namespace engine {

template <class E>
struct EnumNames {
    static const std::vector<std::pair<const char*, E>>& values() {
        static const std::vector<std::pair<const char*, E>> none;
        return none;
    }
};

#define BP_ENUM_NAMES(E, ...)                                                   \
    template <>                                                                 \
    struct EnumNames<E> {                                                       \
        static const std::vector<std::pair<const char*, E>>& values() {         \
            static const std::vector<std::pair<const char*, E>> v{__VA_ARGS__}; \
            return v;                                                           \
        }                                                                       \
    };

}  // namespace engine
