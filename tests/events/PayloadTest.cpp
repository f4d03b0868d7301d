/*
 * Checks the boxed value that events carry: what goes in can be read back, and a read as another
 * type throws instead of converting. Integer rows are the exception worth knowing, since they can
 * be read from nested arrays or from JSON, with each element checked.
 */
#include "events/Payload.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

enum class Kind { A, B, PlayError = 7 };

TEST(Payload, ReadsBackWhatWasBoxed) {
    // The empty row must survive as a row, and the negative number must keep its sign.
    const std::vector<std::vector<int>> rows{{1, 2}, {}, {-3}};
    EXPECT_EQ(Payload::FromIntArrays(rows).AsIntArrays(), rows);
    EXPECT_EQ(Payload(Json(rows)).AsIntArrays(), rows);
    EXPECT_EQ(Payload(Kind::PlayError).AsEnum<Kind>(), Kind::PlayError);
    // An enum is also readable as its underlying number, here 7.
    EXPECT_EQ(Payload(Kind::PlayError).AsInt(), 7);
    EXPECT_EQ(Payload("tcp").AsString(), "tcp");
    EXPECT_EQ(Payload(engine::Vector3(1, 2, 3)).AsVector3(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(Payload(Json{{"cmd", "bind_user"}}).AsJson()["cmd"], "bind_user");
}

TEST(Payload, WrongTypeThrowsPayloadTypeError) {
    // Bool and int do not stand in for each other. The JSON rows fail on a fraction, on
    // 4294967296, which is 2^32 and too large for a 32-bit int, and on the largest unsigned 64-bit
    // value.
    const std::function<void()> reads[] = {
        [] { (void)Payload().AsInt(); },
        [] { (void)Payload(true).AsInt(); },
        [] { (void)Payload(1).AsBool(); },
        [] { (void)Payload(1).AsString(); },
        [] { (void)Payload("x").AsJson(); },
        [] { (void)Payload(Json(1)).AsArray(); },
        [] {
            (void)Payload(Payload::Array{1, true}).AsIntArrays();
        },
        [] {
            (void)Payload(Payload::Array{Payload::Array{1, true}}).AsIntArrays();
        },
        [] { (void)Payload(Json::parse("[[1, 2.5]]")).AsIntArrays(); },
        [] { (void)Payload(Json::parse("[[4294967296]]")).AsIntArrays(); },
        [] { (void)Payload(Json::parse("[[18446744073709551615]]")).AsIntArrays(); },
    };
    for (size_t i = 0; i < std::size(reads); ++i)
        EXPECT_THROW(reads[i](), PayloadTypeError) << "read " << i;
}

TEST(Payload, TextFormForLogs) {
    EXPECT_EQ(Payload().ToString(), "null");
    EXPECT_EQ(Payload(Payload::Array{Payload(engine::Vector3(1, 2, 0)), 5, true}).ToString(),
              "[(1, 2, 0), 5, true]");
    EXPECT_EQ(Payload(Json{{"a", 1}}).ToString(), R"({"a":1})");
}

}  // namespace
