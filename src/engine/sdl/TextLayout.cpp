/*
 * Splits text into paragraphs at newlines, cuts each paragraph into pieces, and packs the pieces
 * into lines as long as they fit. The pieces keep their trailing spaces, which matter inside a
 * line but are left out when it is measured or written. Each paragraph gets its own builder, and
 * all of them append to the same result, so lines come out in reading order.
 */
#include "engine/sdl/TextLayout.h"

#include "engine/Utf8.h"

namespace engine {

namespace {

// Hangul syllables (from 0xAC00) and fullwidth forms (from 0xFF00) are included, so a line may
// break between those as well.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

std::string TrimTrailingSpaces(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Pieces that may not be split unless they alone are too wide: a word with the spaces after it,
// or one CJK character with the spaces after it.
std::vector<std::vector<char32_t>> Segments(const std::vector<char32_t>& cps) {
    std::vector<std::vector<char32_t>> out;
    std::vector<char32_t> cur;
    bool inSpaces = false;
    for (char32_t c : cps) {
        bool space = c == U' ' || c == U'\t' || c == U'\r';
        // With X and Y as CJK characters, "ab XYc" becomes "ab ", "X", "Y" and "c".
        if (!space && (inSpaces || IsCjk(c) || (!cur.empty() && IsCjk(cur.back())))) {
            if (!cur.empty()) out.push_back(std::move(cur));
            // A moved-from vector has no promised content, so it is cleared before reuse.
            cur.clear();
        }
        inSpaces = space;
        cur.push_back(c);
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

class LineBuilder {
  public:
    LineBuilder(int maxWidth, const TextLayout::Measure& measure, std::vector<TextLine>& out)
        : maxWidth_(maxWidth), measure_(measure), out_(out) {}

    void Add(const std::vector<char32_t>& segment) {
        std::string piece = utf8::Encode(segment);
        if (Fits(line_ + piece)) {
            line_ += piece;
            return;
        }
        if (!line_.empty()) Flush();
        if (Fits(piece)) {
            line_ = piece;
            return;
        }
        // A word wider than the line: as many characters per line as fit, at least one.
        for (char32_t c : segment) {
            // With 10-pixel characters and a limit of 30, "abcdefg" writes "abc" and "def"; "g"
            // stays open for the next piece.
            std::string one;
            utf8::Append(one, c);
            if (!line_.empty() && !Fits(line_ + one)) Flush();
            line_ += one;
        }
    }

    // Writes a line even when nothing is left in it, which is how a blank paragraph keeps its
    // height.
    void Flush() {
        std::string text = TrimTrailingSpaces(std::move(line_));
        line_.clear();
        int width = text.empty() ? 0 : measure_(text);
        out_.push_back({std::move(text), width});
    }

  private:
    bool Fits(const std::string& s) const {
        if (maxWidth_ <= 0) return true;
        std::string trimmed = TrimTrailingSpaces(s);
        return trimmed.empty() || measure_(trimmed) <= maxWidth_;
    }

    int maxWidth_;
    const TextLayout::Measure& measure_;
    std::vector<TextLine>& out_;
    std::string line_;
};

}  // namespace

std::vector<TextLine> TextLayout::Wrap(std::string_view text, int maxWidth, const Measure& measure) {
    std::vector<TextLine> lines;
    const std::vector<char32_t> cps = utf8::Decode(text);
    size_t start = 0;
    // The <= lets the end of the text open a last paragraph: "" gives one line, and "a\n" gives
    // two.
    while (start <= cps.size()) {
        size_t end = start;
        while (end < cps.size() && cps[end] != U'\n')
            ++end;
        LineBuilder builder(maxWidth, measure, lines);
        std::vector<char32_t> paragraph(cps.begin() + static_cast<long>(start),
                                        cps.begin() + static_cast<long>(end));
        for (const auto& segment : Segments(paragraph))
            builder.Add(segment);
        builder.Flush();
        start = end + 1;
    }
    return lines;
}

}  // namespace engine
