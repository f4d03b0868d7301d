#pragma once
// Minimal UTF-8 helpers: decoding with replacement of malformed bytes, and appending code points.
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

// The code points of `s`; each malformed byte becomes U+FFFD.
std::vector<char32_t> Decode(std::string_view s);
void Append(std::string& out, char32_t cp);
std::string Encode(const std::vector<char32_t>& cps);
// `s` without its last code point.
std::string DropLast(std::string_view s);
size_t Length(std::string_view s);
bool IsValid(std::string_view s);

}  // namespace engine::utf8
