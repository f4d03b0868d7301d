/*
 * Writes a journal entry as one line of text and reads it back. Decode cuts the line into tokens
 * from the front and gives up at the first bad one, so a caller gets a whole entry or none.
 */
#include "rules/JournalLine.h"

#include <charconv>

namespace rules {

std::string JournalLine::Encode() const {
    std::string s = std::to_string(seq);
    s += ' ';
    s += kind;
    for (std::int64_t v : f) {
        s += ' ';
        s += std::to_string(v);
    }
    return s;
}

namespace {

// The next token separated by spaces; empty at the end.
std::string_view Token(std::string_view& rest) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const auto end = rest.find(' ');
    const std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return token;
}

template <class T>
bool Whole(std::string_view token, T& v) {
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    // The number must use up the token: "12x" stops early and fails, as does a value out of T's
    // range.
    return ec == std::errc() && end == token.data() + token.size();
}

}  // namespace

std::optional<JournalLine> JournalLine::Decode(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    JournalLine e;
    const std::string_view seq = Token(line);
    const std::string_view kind = Token(line);
    if (seq.empty() || seq[0] == '-' || !Whole(seq, e.seq) || kind.size() != 1 ||
        kKinds.find(kind[0]) == std::string_view::npos)
        return std::nullopt;
    e.kind = kind[0];
    // Token skips runs of spaces, so an empty token can only mean the end of the line.
    for (std::string_view token = Token(line); !token.empty(); token = Token(line)) {
        std::int64_t v = 0;
        // The size is tested before the push, so field 64 is accepted and a 65th refuses the line.
        if (e.f.size() >= kMaxFields || !Whole(token, v)) return std::nullopt;
        e.f.push_back(v);
    }
    return e;
}

}  // namespace rules
