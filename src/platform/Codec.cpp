/*
 * Converts bytes to and from Base64 and form-encoded text, and checks UTF-8. The functions keep no
 * state between calls; the decoders that return an optional wrap the ones that write into a
 * caller's string. Where the final length is not known in advance, the buffer is sized for the
 * largest result, filled through a moving position and then cut to what was written.
 */
#include "platform/Codec.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time with an entry for every byte value, so any character cast to unsigned can
// index it. Characters outside the alphabet, "=" included, give -1.
constexpr std::array<int8_t, 256> DecodeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kDecode = DecodeTable();

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string Base64Encode(std::string_view bytes) {
    // Sized once and written through a pointer: the native layer encodes every callback.
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                     uint8_t(bytes[i + 2]);
        *o++ = kAlphabet[(n >> 18) & 63];
        *o++ = kAlphabet[(n >> 12) & 63];
        *o++ = kAlphabet[(n >> 6) & 63];
        *o++ = kAlphabet[n & 63];
    }
    // One or two bytes are left over, and their missing low bits count as zero. "Ma" gives n =
    // 0x4D6100, hence the indexes 19, 22 and 4, and the result "TWE=".
    if (size_t rest = bytes.size() - i; rest > 0) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        *o++ = kAlphabet[(n >> 18) & 63];
        *o++ = kAlphabet[(n >> 12) & 63];
        if (rest == 2) *o = kAlphabet[(n >> 6) & 63];  // else the padding stays
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::string out;
    if (!Base64DecodeTo(text, out)) return std::nullopt;
    return out;
}

// `text` must not view the buffer of `out`, which is overwritten while `text` is read. Empty text
// succeeds with an empty result; after a failure `out` may hold partial data.
bool Base64DecodeTo(std::string_view text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    out.resize(text.size() / 4 * 3);
    char* o = out.data();
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // Padding counts only in the last two places of the final group. Anywhere else "="
            // falls through to the checks below and fails, as in "TW=E".
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) return false;  // data after padding
            v[k] = kDecode[static_cast<unsigned char>(c)];
            if (v[k] < 0) return false;
        }
        uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        *o++ = static_cast<char>((n >> 16) & 0xff);
        // One "=" leaves two bytes in the group, two leave one.
        if (pad < 2) *o++ = static_cast<char>((n >> 8) & 0xff);
        if (pad < 1) *o++ = static_cast<char>(n & 0xff);
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return true;
}

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Three characters per byte is the worst case. "a b/" becomes "a+b%2F", which fills 6 of the
    // 12 reserved.
    std::string out(text.size() * 3, '\0');
    char* o = out.data();
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '*') {
            *o++ = static_cast<char>(c);
        } else if (c == ' ') {
            *o++ = '+';
        } else {
            *o++ = '%';
            *o++ = kHex[c >> 4];
            *o++ = kHex[c & 15];
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::optional<std::string> UrlDecode(std::string_view text) {
    std::string out(text);
    if (!UrlDecodeInPlace(out)) return std::nullopt;
    return out;
}

// Writing in place works because `o` never passes `i`: each step reads one or three characters and
// writes one.
bool UrlDecodeInPlace(std::string& text) {
    const size_t n = text.size();
    char* s = text.data();
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (c == '+') {
            s[o++] = ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" fails here, while "%41" passes and gives
            // 4 * 16 + 1 = 65, "A".
            if (i + 2 >= n) return false;
            int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            s[o++] = static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            s[o++] = c;
        }
    }
    text.resize(o);
    return true;
}

bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes; a stray continuation
        // byte or a lead from 0xF8 up gives -1.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + static_cast<size_t>(n) >= s.size()) return false;
        // The mask keeps the lead byte's payload bits. For E2 82 AC, n is 2 and the mask 0x0f, so
        // cp goes 2, 130, 8364 (U+20AC).
        uint32_t cp = n == 0 ? c : c & (0x3f >> n);
        for (int k = 1; k <= n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Rejects code points written longer than needed (C0 80 gives 0, below 0x80), those above
        // U+10FFFF, and surrogates.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

}  // namespace platform
