/*
 * Converts between UTF-8 bytes and code points. SequenceAt is the single judge of what is well
 * formed: Decode replaces what it rejects, and IsValid stops at it. DropLast and Length work on
 * decoded code points, so they never split a character's bytes.
 */
#include "engine/Utf8.h"

namespace engine::utf8 {

namespace {
// Length of the valid sequence at s[i], or 0 when malformed.
size_t SequenceAt(std::string_view s, size_t i, char32_t& cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // The smallest code point that needs this many bytes; anything below it is an overlong form.
    size_t n;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past the Unicode range. The bytes C0 80 decode
    // to 0, below the minimum of 0x80, and so are malformed.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
}  // namespace

std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        size_t n = SequenceAt(s, i, cp);
        if (n == 0) {
            out.push_back(0xFFFD);
            // Skipping one byte lets decoding resume at the next possible start: E2 82 41 gives
            // U+FFFD, U+FFFD, 'A'.
            ++i;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
    return out;
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: the top bits give 3, the low six give 0x29.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Encode(const std::vector<char32_t>& cps) {
    std::string out;
    for (char32_t c : cps)
        Append(out, c);
    return out;
}

// Malformed bytes in the part that is kept come back encoded as U+FFFD. Empty input stays empty.
std::string DropLast(std::string_view s) {
    auto cps = Decode(s);
    if (!cps.empty()) cps.pop_back();
    return Encode(cps);
}

size_t Length(std::string_view s) {
    return Decode(s).size();
}

bool IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t n = SequenceAt(s, i, cp);
        if (!n) return false;
        i += n;
    }
    return true;
}

}  // namespace engine::utf8
