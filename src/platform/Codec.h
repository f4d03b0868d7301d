#pragma once
// Text codecs shared by the native layer (which encodes its callbacks) and the bridge (which decodes).
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string Base64Encode(std::string_view bytes);
// Standard alphabet with padding; whitespace is not allowed. Empty when the text is not Base64.
std::optional<std::string> Base64Decode(std::string_view text);
// The same into `out`, reusing its buffer (its old content is replaced); false when not Base64.
bool Base64DecodeTo(std::string_view text, std::string& out);
// application/x-www-form-urlencoded: unreserved characters stay, a space becomes "+", the rest %XX.
std::string UrlEncode(std::string_view text);
// "+" becomes a space, %XX a byte; empty when an escape is malformed.
std::optional<std::string> UrlDecode(std::string_view text);
// The same in place (the decoded text is never longer); false, leaving `text` unspecified, when an
// escape is malformed.
bool UrlDecodeInPlace(std::string& text);
// Whether the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

}  // namespace platform
