/*
 * Wraps the platform codec for callback strings: a failed decode becomes a FormatError, while an
 * encoding other than UTF-8 hands the input back.
 */
#include "sdk/Utils.h"

#include <algorithm>
#include <cctype>

#include "platform/Codec.h"

namespace sdkMediaInterface {
namespace {
// Only UTF-8 is spoken on this platform.
bool IsUtf8Name(std::string name) {
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.empty() || name == "utf-8" || name == "utf8";
}
}  // namespace

std::string Utils::base64Decode(const std::string& code_type, const std::string& code) {
    std::string bytes;
    if (!platform::Base64DecodeTo(code, bytes)) throw FormatError("not Base64");
    // Checked after decoding, so bad Base64 throws even when the encoding name is unknown.
    if (!IsUtf8Name(code_type) || !platform::IsUtf8(bytes)) return code;
    return bytes;
}

std::string Utils::base64Encode(const std::string& code_type, const std::string& code) {
    if (!IsUtf8Name(code_type)) return code;
    return platform::Base64Encode(code);
}

// The codec decodes in place, hence the working copy.
std::string Utils::utf8Decode(const std::string& str) {
    std::string text = str;
    if (!platform::UrlDecodeInPlace(text)) throw FormatError("broken URL escape");
    return text;
}

std::string Utils::utf8Encode(const std::string& code) {
    return platform::UrlEncode(code);
}

}  // namespace sdkMediaInterface
