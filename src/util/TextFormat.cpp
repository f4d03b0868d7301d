/*
 * Copies the pattern in one pass and swaps numbered placeholders for their arguments; inserted
 * text is not scanned again, so braces inside an argument stay literal.
 */
#include "util/TextFormat.h"

namespace TextFormat {

std::string Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i);
            // One to three characters may stand between the braces, which bounds the index at 999:
            // "{12}" has a distance of 3 and qualifies, "{}" and "{1234}" are copied as written.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                size_t index = 0;
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < '0' || pattern[k] > '9') {
                        digits = false;
                        break;
                    }
                    index = index * 10 + static_cast<size_t>(pattern[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += args[index];
                    // The loop's own increment then steps past the closing brace.
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace TextFormat
