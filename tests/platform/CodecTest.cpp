// The bridge's in-place decoders agree with the copying ones, reuse the buffer they are given and
// refuse what those refuse.
#include "platform/Codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(CodecInPlaceTest, Base64IntoABufferReplacesItsContentAndKeepsItsRoom) {
    std::string buffer(4096, 'x');
    // No case decodes to more than 3000 bytes, so the 4096 given here are enough for all of them,
    // and data() moves only if the decoder allocates anew.
    const char* room = buffer.data();
    for (const std::string& s : std::vector<std::string>{
             "", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3), std::string(3000, 'q')}) {
        ASSERT_TRUE(platform::Base64DecodeTo(platform::Base64Encode(s), buffer)) << s;
        EXPECT_EQ(buffer, s);
        EXPECT_EQ(buffer.data(), room) << "decoded into the buffer it had";
    }
    // The refusals cover a length that is no multiple of four, too much padding, data going on
    // after the padding, a line break and a character outside the alphabet.
    for (const char* bad : {"Zm9", "Zm9=v", "Z===", "Zm8=Zm8=", "Zm\n9v", "Zm9v!A=="})
        EXPECT_FALSE(platform::Base64DecodeTo(bad, buffer)) << bad;
}

TEST(CodecInPlaceTest, UrlDecodingInPlaceMatchesTheCopyingDecoder) {
    struct Case {
        std::string in;
        std::optional<std::string> out;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"plain", "plain"},
        {"a+b%26%C3%A9", "a b&\xc3\xa9"},
        {"%7B%22cmd%22%3A%22x%22%7D", R"({"cmd":"x"})"},
        {"%G1", std::nullopt},
        {"abc%", std::nullopt},
        {"abc%4", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string text = c.in;
        // The text is compared only after a success, so the test leaves open what a refused decode
        // does to the string it was given.
        const bool ok = platform::UrlDecodeInPlace(text);
        EXPECT_EQ(ok, c.out.has_value());
        EXPECT_EQ(platform::UrlDecode(c.in), c.out);
        if (ok) EXPECT_EQ(text, *c.out);
    }
}

}  // namespace
