/*
 * Checks LazyJsonObject, which takes the text of one JSON object and hands out members by key,
 * against a full parse of the same text. ExpectLikeTheParser does the comparing, first for
 * handwritten texts with awkward layout and then for generated documents. The last test covers
 * refused input, which must leave the earlier content in place, as well as replacing and clearing.
 */
#include "engine/LazyJson.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using engine::LazyJsonObject;

namespace {

// Every member answers as the fully parsed document does.
void ExpectLikeTheParser(const std::string& text) {
    SCOPED_TRACE(text);
    LazyJsonObject lazy;
    ASSERT_TRUE(lazy.Assign(text));
    const Json whole = Json::parse(text);
    // A repeated key appears once here, with its last value, so Find has to return that one.
    for (const auto& [key, value] : whole.items()) {
        const Json* found = lazy.Find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, value) << key;
        // Compares pointers, not values: a second Find must return the very same Json object.
        EXPECT_EQ(lazy.Find(key), found) << "parsed once, then kept";
    }
    EXPECT_EQ(lazy.Find("no such key"), nullptr);
    // Asked after the single lookups, so members already parsed must not disturb the whole
    // document.
    EXPECT_EQ(lazy.Document(), whole);
}

TEST(LazyJsonTest, MembersReadAsTheParserReadsThem) {
    const std::vector<std::string> texts = {
        R"({})",
        R"({"1":[{"rate":0.35,"reward":[[{"id":1,"count":1,"weight":1}]]}],"2":[]})",
        " \r\n\t{ \"a\" :\t1 ,\n\"b\":\"x}\\\"]{\" , \"c\" : { \"d\" : [ 1 , { \"e\" : \"]\" } ] } , "
        "\"n\":null } \n",
        R"({"esc\"aped\u0041":true,"plain":false,"\u00e9t\u00e9":"summer"})",
        R"({"k":1,"k":2,"other":[1,2,3],"k":[3]})",  // a repeated key: the last value
        "\xEF\xBB\xBF{\"bom\":-1.5e3}",
        R"({"deep":[[[[[{"x":"[[[{"}]]]]],"after":"}"})",
    };
    for (const auto& text : texts)
        ExpectLikeTheParser(text);
}

Json RandomValue(std::mt19937& rng, int depth) {
    // JSON escapes and the characters a scan could trip over.
    const char* pieces[] = {"a", R"(\")", R"(\\)", "{",         "}",     "[",     "]",
                            ",", ":",     " ",     R"(\u00e9)", R"(\n)", R"(\t)", "x"};
    // Joins up to five pieces. Each is parsed as a JSON string first, so the piece with an escaped
    // quote adds a plain quote character, which dump() then has to escape again.
    auto text = [&] {
        std::string s;
        for (unsigned n = rng() % 6; n > 0; --n)
            s += Json::parse("\"" + std::string(pieces[rng() % std::size(pieces)]) + "\"").get<std::string>();
        return s;
    };
    // Arrays and objects are cases 4 and 5. Beyond depth 3 just the four scalar cases can be
    // drawn, which ends the recursion.
    switch (depth > 3 ? rng() % 4 : rng() % 6) {
        case 0:
            return static_cast<int>(rng() % 2000) - 1000;
        case 1:
            return text();
        case 2:
            return rng() % 2 == 0 ? Json(nullptr) : Json(rng() % 2 == 0);
        case 3:
            // Eighths are exact in binary, for example 999 / 8 = 124.875, so printing and parsing
            // cannot change the value.
            return static_cast<double>(rng() % 1000) / 8.0;
        case 4: {
            Json a = Json::array();
            for (unsigned n = rng() % 4; n > 0; --n)
                a.push_back(RandomValue(rng, depth + 1));
            return a;
        }
        default: {
            Json o = Json::object();
            for (unsigned n = rng() % 4; n > 0; --n)
                o[text()] = RandomValue(rng, depth + 1);
            return o;
        }
    }
}

TEST(LazyJsonTest, RandomDocumentsInAnyLayoutReadAsTheParserReadsThem) {
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        Json doc = Json::object();
        for (unsigned n = rng() % 12; n > 0; --n)
            doc["k" + std::to_string(rng() % 20) + (rng() % 3 == 0 ? "\"}" : "")] = RandomValue(rng, 0);
        // Gives -1 to 2. At 0 the dump has line breaks but no indentation.
        const int indent = static_cast<int>(rng() % 4) - 1;  // -1: compact
        ExpectLikeTheParser(doc.dump(indent, rng() % 2 == 0 ? ' ' : '\t'));
    }
}

TEST(LazyJsonTest, OnlyOneWholeObjectIsTaken) {
    LazyJsonObject lazy;
    // Loads content first, so that each refusal below can be shown to leave it alone.
    ASSERT_TRUE(lazy.Assign(std::string(R"({"keep":1})")));
    for (const char* bad : {"", "{broken", R"({"a":1} trailing)", "[1,2]", "\"text\"", "12", R"({"a":})",
                            R"({"a":1,})", "{\"a\":\"unterminated}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(lazy.Assign(std::string(bad)));
        ASSERT_NE(lazy.Find("keep"), nullptr) << "a refused text changes nothing";
    }
    EXPECT_FALSE(lazy.Assign(Json::array()));
    ASSERT_TRUE(lazy.Assign(Json{{"parsed", 2}}));
    // A successful Assign replaces everything instead of merging, so the old key is gone.
    EXPECT_EQ(lazy.Find("keep"), nullptr);
    ASSERT_NE(lazy.Find("parsed"), nullptr);
    EXPECT_EQ(*lazy.Find("parsed"), 2);
    lazy.Clear();
    EXPECT_TRUE(lazy.empty());
    EXPECT_TRUE(lazy.Document().is_null());
}

}  // namespace
