/*
 * Compares Json with nlohmann's ordered_json, which serves as the reference. One test parses
 * generated objects of several sizes, the other applies the same random edits to both documents.
 * Both compare the dumped text, which covers order and values together, and then ask for single
 * keys, since a lookup could go wrong while the text is still right.
 */
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The library's own ordered document is the oracle: same order, same answers, same text.
using Oracle = nlohmann::ordered_json;

// Scatters the numbers so that document order differs from sorted order: Key(1) is "k7919" and
// Key(13) is "k2944", because 102947 - 100003 = 2944. The factor and the modulus share no divisor,
// so keys do not repeat for i below 100003.
std::string Key(int i) {
    return "k" + std::to_string(i * 7919 % 100003);
}

TEST(JsonTest, ObjectsOfEverySizeKeepDocumentOrderAndFindEveryKey) {
    for (int n : {0, 1, 11, 12, 13, 40, 1201}) {
        std::string text = "{";
        for (int i = 0; i < n; ++i)
            text += (i ? "," : "") + ("\"" + Key(i) + "\":" + std::to_string(i));
        // A repeated key keeps its first place and takes the last value, as the library's document does.
        if (n > 0) text += ",\"" + Key(0) + "\":-1";
        text += "}";
        const Json doc = Json::parse(text);
        const Oracle oracle = Oracle::parse(text);
        ASSERT_EQ(doc.dump(), oracle.dump()) << n;
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(doc.contains(Key(i))) << n << " " << i;
            // For key 0 both sides must give -1, the value of the repeated member.
            EXPECT_EQ(doc.at(Key(i)).get<int>(), oracle.at(Key(i)).get<int>());
        }
        EXPECT_FALSE(doc.contains("missing"));
        EXPECT_EQ(doc.find("missing"), doc.end());
        EXPECT_EQ(doc.count(std::string_view("missing")), 0u);
    }
}

TEST(JsonTest, RandomEditsAnswerLikeTheLibrarysOrderedDocument) {
    // The fixed seed repeats the same edits on each run, so a failing step can be reproduced.
    std::mt19937 rng(12345);
    Json doc = Json::object();
    Oracle oracle = Oracle::object();
    for (int step = 0; step < 4000; ++step) {
        // With just 60 keys over 4000 steps, edits often meet keys that exist already or were
        // erased before.
        const std::string k = "key" + std::to_string(rng() % 60);
        switch (rng() % 6) {
            case 0:
            case 1:
                doc[k] = step;
                oracle[k] = step;
                break;
            case 2:
                EXPECT_EQ(doc.erase(k), oracle.erase(k));
                break;
            case 3:
                // Unlike the assignment above, emplace leaves the value of an existing key alone.
                doc.emplace(k, step);
                oracle.emplace(k, step);
                break;
            case 4: {
                auto it = doc.find(k);
                auto jt = oracle.find(k);
                ASSERT_EQ(it == doc.end(), jt == oracle.end()) << k;
                if (it != doc.end()) {
                    EXPECT_EQ(*it, Json(*jt));
                    if (rng() % 4 == 0) {
                        // Erases through the iterator instead of the key. Both iterators are
                        // invalid afterwards and are not used again.
                        doc.erase(it);
                        oracle.erase(jt);
                    }
                }
                break;
            }
            default:
                // Reached in about 1 of 300 steps, so the documents have time to grow between
                // clears.
                if (rng() % 50 == 0) {
                    doc.clear();
                    oracle.clear();
                } else {
                    Json copy = doc;  // a copy answers from its own index
                    EXPECT_EQ(copy.contains(k), oracle.contains(k));
                    // Goes into the copy alone. If it leaked into `doc`, the comparison of the
                    // dumps below would fail.
                    copy.update(Json{{"extra", 1}});
                    EXPECT_TRUE(copy.contains("extra"));
                }
        }
        ASSERT_EQ(doc.dump(), oracle.dump()) << "step " << step;
        ASSERT_EQ(doc.contains(k), oracle.contains(k)) << "step " << step;
    }
}

}  // namespace
