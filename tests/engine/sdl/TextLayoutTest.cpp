#include "engine/sdl/TextLayout.h"

#include <gtest/gtest.h>

#include "engine/Utf8.h"

using namespace engine;

namespace {

// Every character is 10 pixels wide.
int Measure(std::string_view s) {
    return static_cast<int>(utf8::Length(s)) * 10;
}

std::vector<std::string> Lines(std::string_view text, int width) {
    std::vector<std::string> out;
    for (auto& l : TextLayout::Wrap(text, width, Measure))
        out.push_back(l.text);
    return out;
}

TEST(TextLayoutTest, BreaksAtSpacesNewlinesCjkAndInsideOverlongWords) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hello world", 0, {"hello world"}},         // no limit
        {"hello world", 200, {"hello world"}},       // fits
        {"hello world", 80, {"hello", "world"}},     // at the space, trailing space dropped
        {"a b c d", 30, {"a b", "c d"}},             // greedy
        {"one\ntwo", 200, {"one", "two"}},           // explicit break
        {"one\n\ntwo", 200, {"one", "", "two"}},     // empty line kept
        {"abcdefghij", 40, {"abcd", "efgh", "ij"}},  // a word wider than the line
        {"你好世界", 20, {"你好", "世界"}},          // CJK breaks between characters
        {"ok 你好", 40, {"ok 你", "好"}},
        {"", 100, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lines(c.text, c.width), c.lines);
    }
}

TEST(TextLayoutTest, WidthsAreMeasuredAndMalformedUtf8IsReplacedNotSplit) {
    auto lines = TextLayout::Wrap("ab cd", 30, Measure);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].width, 20);
    // A stray continuation byte becomes U+FFFD; each output line is valid UTF-8.
    for (auto& l : TextLayout::Wrap("ab\x80\xff"
                                    "cdef",
                                    20, Measure))
        EXPECT_TRUE(utf8::IsValid(l.text)) << l.text;
}

}  // namespace
