#pragma once
// Fills "{0}", "{1}", ... in a word-table text. Placeholders without an argument stay as written, so a
// damaged table never throws.
#include <string>
#include <string_view>
#include <vector>

namespace TextFormat {

std::string Format(std::string_view pattern, const std::vector<std::string>& args);
inline std::string Format(std::string_view pattern, const std::string& arg0) {
    return Format(pattern, std::vector<std::string>{arg0});
}

}  // namespace TextFormat
