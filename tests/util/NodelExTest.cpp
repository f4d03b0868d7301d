/*
 * Checks the lenient reading of JSON nodes. Get walks a path of object keys and returns a pointer
 * to the node or null, and the typed getters turn that node into a value, falling back to zero,
 * false or empty text instead of failing. The array readers differ: GetIntArray judges the first
 * element and converts the rest leniently, while ToArray gives up the whole array and logs when an
 * element does not fit. The tables pair a small document with the expected value of its key "v".
 */
#include "util/NodelEx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "support/LogCapture.h"

namespace {

// The tables read the value of "v" in a document text; "{}" means the key is missing.
struct NumberCase {
    const char* doc;
    double expected;
};

Json Doc(const char* text) {
    return Json::parse(text);
}

TEST(NodelExGet, FollowsObjectKeysOnly) {
    const Json j = Doc(R"({"a": {"b": {"c": 5}, "s": "text", "n": null, "arr": [{"c": 1}]}})");
    ASSERT_NE(NodelEx::Get(j, "a", "b", "c"), nullptr);
    EXPECT_EQ(*NodelEx::Get(j, "a", "b", "c"), 5);
    // Comparing addresses shows that Get returns the node inside the document, not a copy, so the
    // pointer is good just as long as the document is. Keys of different string types can be mixed
    // in one path.
    EXPECT_EQ(NodelEx::Get(&j, std::string("a"), std::string_view("b")), &j["a"]["b"]);

    EXPECT_EQ(NodelEx::Get(j, "a", "x"), nullptr);         // missing key
    EXPECT_EQ(NodelEx::Get(j, "a", "s", "c"), nullptr);    // through a string
    EXPECT_EQ(NodelEx::Get(j, "a", "arr", "c"), nullptr);  // through an array
    EXPECT_EQ(NodelEx::Get(j, "a", "n"), nullptr);         // a JSON null is none
    EXPECT_EQ(NodelEx::Get(j, "a", "n", "c"), nullptr);
    EXPECT_EQ(NodelEx::Get(nullptr, "a"), nullptr);                            // missing start node
    EXPECT_EQ(NodelEx::Get(j, std::span<const std::string_view>{}), nullptr);  // empty path
    EXPECT_EQ(NodelEx::Get(j, ""), nullptr);
}

TEST(NodelExNumbers, GetInt) {
    struct Case {
        const char* doc;
        int expected;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Text and numbers follow different rules. Text must be a whole integer that fits, otherwise
    // the result is 0. A fractional number is cut toward zero and saturates at the limits, while
    // an integer beyond 32 bits wraps: 4294967297 is 2^32 + 1 and gives 1. So 2147483648 gives 0
    // as text and the smallest int as a number.
    const Case cases[] = {
        {R"({"v": 12})", 12},
        {R"({"v": -12})", -12},
        {R"({"v": "12"})", 12},
        {R"({"v": " \t12\n"})", 12},
        {R"({"v": "+7"})", 7},
        {R"({"v": "-7"})", -7},
        {R"({"v": "12a"})", 0},
        {R"({"v": "3.5"})", 0},  // integer text only
        {R"({"v": "1e3"})", 0},
        {R"({"v": "0x10"})", 0},
        {R"({"v": "+-7"})", 0},
        {R"({"v": "- 7"})", 0},
        {R"({"v": ""})", 0},
        {R"({"v": "2147483648"})", 0},  // does not fit
        {R"({"v": 3.9})", 3},
        {R"({"v": -3.9})", -3},
        {R"({"v": 1e10})", kMax},  // saturates
        {R"({"v": -1e10})", kMin},
        {R"({"v": 2147483648})", kMin},  // a long keeps its low 32 bits
        {R"({"v": 4294967297})", 1},
        {R"({"v": -4294967297})", -1},
        {R"({"v": 18446744073709551615})", -1},
        {R"({"v": true})", 0},
        {R"({"v": [1]})", 0},
        {R"({"v": {"a": 1}})", 0},
        {R"({"v": null})", 0},
        {R"({})", 0},
    };
    for (const auto& c : cases) {
        // The parsed document is a temporary that lives until the end of this statement. That is
        // enough because the getter returns a plain value; a pointer from Get would dangle
        // afterwards.
        EXPECT_EQ(NodelEx::GetInt(Doc(c.doc), "v"), c.expected) << c.doc;
    }
}

TEST(NodelExNumbers, Getlong) {
    struct Case {
        const char* doc;
        std::int64_t expected;
    };
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through double would
    // give ...992 and fail. 18446744073709551615 is 2^64 - 1, whose 64 bits read as signed are -1,
    // whereas 1e19 is a floating number and saturates.
    const Case cases[] = {
        {R"({"v": 9007199254740993})", 9007199254740993},
        {R"({"v": "9007199254740993"})", 9007199254740993},  // parsed as an integer, not via double
        {R"({"v": " -9223372036854775808 "})", kMin},
        {R"({"v": "9223372036854775808"})", 0},
        {R"({"v": 9223372036854775807})", kMax},
        {R"({"v": 18446744073709551615})", -1},
        {R"({"v": 1e19})", kMax},
        {R"({"v": -1e19})", kMin},
        {R"({"v": -2.5})", -2},
        {R"({"v": "2.5"})", 0},
        {R"({"v": false})", 0},
        {R"({})", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NodelEx::Getlong(Doc(c.doc), "v"), c.expected) << c.doc;
}

TEST(NodelExNumbers, GetDoubleAndGetFloat) {
    // The integer -9007199254740993 does become a double here and is rounded to the nearest one,
    // ...992. Text is read with a point whatever the locale, so "1,5" gives 0, and text too large
    // for a double, such as "1e400", also gives 0 and not infinity.
    const NumberCase cases[] = {
        {R"({"v": 1.5})", 1.5},
        {R"({"v": 7})", 7},
        {R"({"v": -9007199254740993})", -9007199254740992.0},
        {R"({"v": "1.5"})", 1.5},
        {R"({"v": " -2.5e3 "})", -2500},
        {R"({"v": "+0.25"})", 0.25},
        {R"({"v": ".5"})", 0.5},
        {R"({"v": "1,5"})", 0},  // invariant notation
        {R"({"v": "+-1"})", 0},
        {R"({"v": "abc"})", 0},
        {R"({"v": "1e400"})", 0},
        {R"({"v": true})", 0},
        {R"({"v": null})", 0},
        {R"({})", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NodelEx::GetDouble(Doc(c.doc), "v"), c.expected) << c.doc;
        EXPECT_EQ(NodelEx::GetFloat(Doc(c.doc), "v"), static_cast<float>(c.expected)) << c.doc;
    }
    // A number that fits a double but not a float becomes infinity, unlike text that is out of
    // range, which gives 0.
    EXPECT_TRUE(std::isinf(NodelEx::GetFloat(Doc(R"({"v": 1e300})"), "v")));
}

TEST(NodelExNumbers, NonFiniteDoublesHaveDefinedIntegers) {
    // JSON text has no way to write these values, so the nodes are built from doubles. A plain C++
    // cast of NaN or infinity to an integer is undefined, so the getters must handle them first:
    // NaN gives 0 and the infinities give the limits.
    const Json nan(std::numeric_limits<double>::quiet_NaN());
    const Json inf(std::numeric_limits<double>::infinity());
    const Json negInf(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(NodelEx::GetInt(&nan), 0);
    EXPECT_EQ(NodelEx::Getlong(&nan), 0);
    EXPECT_EQ(NodelEx::GetInt(&inf), std::numeric_limits<int>::max());
    EXPECT_EQ(NodelEx::Getlong(&negInf), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(std::isnan(NodelEx::GetDouble(&nan)));
}

TEST(NodelExBool, OnlyBooleansAndTheTextTrue) {
    struct Case {
        const char* doc;
        bool expected;
    };
    // Surrounding white space and letter case are ignored, but the word must be complete. Numbers
    // do not count as booleans, so both 1 and "1" are false.
    const Case cases[] = {
        {R"({"v": true})", true},      {R"({"v": false})", false},
        {R"({"v": "True"})", true},    {R"({"v": "true"})", true},
        {R"({"v": " tRUE\t"})", true}, {R"({"v": "TRUE\r\n"})", true},
        {R"({"v": "yes"})", false},    {R"({"v": "true1"})", false},
        {R"({"v": "t rue"})", false},  {R"({"v": "False"})", false},
        {R"({"v": 1})", false},        {R"({"v": "1"})", false},
        {R"({"v": null})", false},     {R"({})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NodelEx::GetBool(Doc(c.doc), "v"), c.expected) << c.doc;
}

TEST(NodelExString, ValueOrTextForm) {
    struct Case {
        const char* doc;
        const char* expected;
    };
    // A string comes back without quotes, while other values come back as compact JSON. A null and
    // a missing key both give empty text, so a caller cannot tell them from a string that is
    // empty.
    const Case cases[] = {
        {R"({"v": "abc"})", "abc"},
        {R"({"v": ""})", ""},
        {R"({"v": 12})", "12"},
        {R"({"v": -1.5})", "-1.5"},
        {R"({"v": true})", "true"},
        {R"({"v": {"b": 1, "a": [1, "x"]}})", R"({"b":1,"a":[1,"x"]})"},  // document order kept
        {R"({"v": null})", ""},
        {R"({})", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NodelEx::GetString(Doc(c.doc), "v"), c.expected) << c.doc;
    EXPECT_EQ(NodelEx::GetString(nullptr), "");
}

TEST(NodelExString, BrokenOrDeepNodesNeverThrowOrCrash) {
    Json bad = Json::object();
    bad["s"] = std::string("\xff\xfe");  // not UTF-8: the writer would throw by default
    std::string text;
    EXPECT_NO_THROW(text = NodelEx::GetString(&bad));
    // Just the six characters before the broken bytes are compared; what the bytes themselves turn
    // into is left open.
    EXPECT_EQ(text.substr(0, 6), R"({"s":")");

    Json deep = Json::array();
    Json* at = &deep;
    // Each round puts one array into the innermost one and moves on to it, for 100001 levels in
    // all. The pointer stays valid because an array gets no second element after its first, so its
    // storage is not moved.
    for (int i = 0; i < 100000; ++i)
        at = &at->emplace_back(Json::array());
    EXPECT_EQ(NodelEx::GetString(&deep), "");  // too deep to write out or copy
    const Json holder = Json::array({Json::array()});
    Json wrapped = Json::array();
    // Moved, not copied, since copying would go down through all the levels. ToArray<Json> has to
    // copy elements into its result and so must refuse this one. The shallow `holder` below still
    // works, which shows that depth is what is refused, not nesting.
    wrapped.push_back(std::move(deep));
    EXPECT_TRUE(NodelEx::ToArray<Json>(&wrapped).empty());
    EXPECT_EQ(NodelEx::ToArray<Json>(&holder).size(), 1u);
}

TEST(NodelExIntArray, FirstElementMustBeAnInt) {
    struct Case {
        const char* doc;
        std::vector<int> expected;
    };
    // The first element decides: if it is not a number that fits an int, the result is empty.
    // Later elements convert as in GetInt, so 2.7 gives 2, "3" gives 3, "x" and true give 0, and
    // 4294967297 wraps to 1. None of them is skipped, so positions are kept.
    const Case cases[] = {
        {R"({"v": [1, 2, 3]})", {1, 2, 3}},
        {R"({"v": [1, 2.7, "3", "x", true, 4294967297]})", {1, 2, 3, 0, 0, 1}},
        {R"({"v": [1.5, 2]})", {}},
        {R"({"v": ["1", 2]})", {}},
        {R"({"v": [3000000000, 1]})", {}},  // a long is not an int
        {R"({"v": []})", {}},
        {R"({"v": "1,2"})", {}},
        {R"({"v": {"0": 1}})", {}},
        {R"({})", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NodelEx::GetIntArray(Doc(c.doc), "v"), c.expected) << c.doc;
    EXPECT_EQ(NodelEx::GetIntArray(Doc(R"({"a": {"b": [4]}})"), "a", "b"), std::vector<int>{4});
}

TEST(NodelExToArray, ConvertsEveryElement) {
    const Json ints = Doc("[1, 2.9, 3]");
    // Numbers convert to the requested type, so 2.9 is cut to 2 for int and kept for double.
    // Asking for Json accepts elements of mixed kinds.
    EXPECT_EQ(NodelEx::ToArray<int>(&ints), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(NodelEx::ToArray<double>(&ints), (std::vector<double>{1, 2.9, 3}));
    const Json texts = Doc(R"(["a", "b"])");
    EXPECT_EQ(NodelEx::ToArray<std::string>(&texts), (std::vector<std::string>{"a", "b"}));
    const Json mixed = Doc(R"([{"k": 1}, 2])");
    EXPECT_EQ(NodelEx::ToArray<Json>(&mixed).size(), 2u);
}

TEST(NodelExToArray, WrongShapesLogAndGiveEmpty) {
    testsupport::LogCapture log;
    const Json object = Doc(R"({"a": 1})");
    EXPECT_TRUE(NodelEx::ToArray<int>(&object).empty());
    EXPECT_TRUE(NodelEx::ToArray<int>(nullptr).empty());
    EXPECT_EQ(log.Count("json must be array"), 2);

    // Cleared so that the count below covers just the three calls that follow.
    log.Clear();
    const Json mixed = Doc(R"(["a", 1])");
    // One element of the wrong kind empties the whole result: the 1 for strings, the "a" for ints.
    // Each call logs one line, however many elements do not fit. GetIntArray would have turned a
    // bad later element into 0 instead.
    EXPECT_TRUE(NodelEx::ToArray<std::string>(&mixed).empty());
    EXPECT_TRUE(NodelEx::ToArray<int>(&mixed).empty());
    EXPECT_TRUE(NodelEx::ToArray<bool>(&mixed).empty());
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
}

}  // namespace
