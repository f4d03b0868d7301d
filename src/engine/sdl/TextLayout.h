#pragma once
// Breaks a label's text into lines that fit its width. Independent of any font library: the caller
// measures runs, so the rules are testable with a fake measure.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextLine {
    std::string text;  // without trailing spaces
    int width = 0;     // as measured
};

class TextLayout {
  public:
    using Measure = std::function<int(std::string_view utf8)>;

    // Lines at every '\n', and wherever the next word would pass `maxWidth` (no limit when <= 0):
    // after spaces, between CJK characters, and inside a word only when the word alone is too wide.
    // Malformed UTF-8 is replaced, never split inside a character.
    static std::vector<TextLine> Wrap(std::string_view text, int maxWidth, const Measure& measure);
};

}  // namespace engine
