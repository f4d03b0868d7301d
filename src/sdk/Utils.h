#pragma once
// Text helpers of the bridge: Base64 and URL encoding of callback strings.
#include <stdexcept>
#include <string>

namespace sdkMediaInterface {

// Malformed Base64 or URL escapes.
class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Utils {
  public:
    // Base64 → bytes → text in `code_type` ("utf-8" when empty). Throws FormatError on bad Base64;
    // when only the bytes are not text in that encoding, answers `code` unchanged.
    static std::string base64Decode(const std::string& code_type, const std::string& code);
    // Text → bytes in `code_type` → Base64; `code` unchanged when the encoding is not known.
    static std::string base64Encode(const std::string& code_type, const std::string& code);
    // URL decoding ("+" is a space, %XX a UTF-8 byte); throws FormatError on a broken escape.
    static std::string utf8Decode(const std::string& str);
    static std::string utf8Encode(const std::string& code);
    static std::string createUUID() { return ""; }
    static std::string getLocalUUID() { return ""; }
    static void initUUID() {}
};

}  // namespace sdkMediaInterface
