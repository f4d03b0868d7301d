#pragma once
// Names a parameterised case so that its CTest name is readable and the same in every build: the
// parameter's `name`, or the parameter itself when it is a text or a number. A parameter of any
// other kind needs a name of its own (gtest would print its bytes, pointers included).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <type_traits>

namespace testsupport {

inline std::string IdentifierOf(const std::string& text) {
    std::string out;
    bool upper = true;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;  // "at once" -> "AtOnce", "content/homeBtn" -> "ContentHomeBtn"
        }
    }
    return out.empty() ? "Empty" : out;
}

struct ParamName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        const P& p = info.param;
        if constexpr (requires { std::string(p.name); }) {
            return IdentifierOf(p.name);
        } else if constexpr (std::is_convertible_v<P, std::string>) {
            return IdentifierOf(p);
        } else {
            static_assert(std::is_arithmetic_v<P> || std::is_enum_v<P>,
                          "name this parameter's cases with a generator of their own");
            return IdentifierOf(std::to_string(static_cast<long long>(p)));
        }
    }
};

}  // namespace testsupport
