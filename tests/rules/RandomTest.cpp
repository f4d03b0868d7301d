#include "rules/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using rules::Random;

// Published reference outputs: SplitMix64 from 0, and xoshiro256** from the state {1, 2, 3, 4}.
TEST(RulesRandomTest, TheTwoAlgorithmsGiveTheirReferenceOutputs) {
    uint64_t sm = 0;
    const uint64_t splitmix[] = {0xe220a8397b1dcdafULL, 0x6e789e6aa1b965f4ULL, 0x06c45d188009454fULL,
                                 0xf88bb8a8724c81ecULL};
    for (uint64_t want : splitmix)
        EXPECT_EQ(rules::SplitMix64(sm), want);

    Random x;
    x.SetState({1, 2, 3, 4});
    const uint64_t xoshiro[] = {11520ULL, 0ULL, 1509978240ULL, 1215971899390074240ULL};
    for (uint64_t want : xoshiro)
        EXPECT_EQ(x.Next(), want);
}

// A seed is four SplitMix64 outputs; these values pin the whole chain, bounded draws included, so a
// change of algorithm (or of the draw) shows here first.
TEST(RulesRandomTest, FixedSeedsGiveFixedNumbers) {
    struct Case {
        uint64_t seed;
        std::array<uint64_t, 4> state;
        uint64_t first;
        std::array<uint64_t, 8> belowTen;
    };
    const Case cases[] = {
        {0,
         {0xe220a8397b1dcdafULL, 0x6e789e6aa1b965f4ULL, 0x06c45d188009454fULL, 0xf88bb8a8724c81ecULL},
         0x99ec5f36cb75f2b4ULL,
         {2, 8, 2, 7, 8, 4, 3, 7}},
        {42,
         {0xbdd732262feb6e95ULL, 0x28efe333b266f103ULL, 0x47526757130f9f52ULL, 0x581ce1ff0e4ae394ULL},
         0x15780b2e0c2ec716ULL,
         {2, 9, 3, 6, 4, 4, 7, 8}},
        {~uint64_t{0},
         {0xe4d971771b652c20ULL, 0xe99ff867dbf682c9ULL, 0x382ff84cb27281e9ULL, 0x6d1db36ccba982d2ULL},
         0x8f5520d52a7ead08ULL,
         {9, 6, 7, 2, 3, 2, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Random r(c.seed);
        EXPECT_EQ(r.GetState(), c.state);
        EXPECT_EQ(r.Next(), c.first);
        std::array<uint64_t, 8> below{};
        for (uint64_t& b : below)
            b = r.Below(10);
        EXPECT_EQ(below, c.belowTen);
    }
}

TEST(RulesRandomTest, TheStateIsPlainIntegersThatResumeTheSequence) {
    Random a(7);
    for (int i = 0; i < 5; ++i)
        a.Next();
    const Random::State saved = a.GetState();
    std::vector<uint64_t> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(a.Below(1000 + static_cast<uint64_t>(i)));
    Random b(99);
    b.SetState(saved);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(b.Below(1000 + static_cast<uint64_t>(i)), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(a, b);

    Random zero(5);
    zero.SetState({0, 0, 0, 0});  // a state xoshiro never reaches
    EXPECT_EQ(zero, Random(0));
}

TEST(RulesRandomTest, BoundedDrawsStayInRangeAndRejectTheUnevenTail) {
    Random r(3);
    EXPECT_EQ(r.Below(0), 0u);
    EXPECT_EQ(r.Below(1), 0u);
    for (uint64_t bound : {2ULL, 3ULL, 7ULL, 1000ULL, (1ULL << 63) + 1, ~0ULL}) {
        for (int i = 0; i < 200; ++i)
            ASSERT_LT(r.Below(bound), bound) << bound;
    }
    // For a bound just above half the range nearly half the raw values are rejected; the draw then
    // takes a further raw value, so it consumes more than one on average.
    Random raw(11), bounded(11);
    const uint64_t bound = (1ULL << 63) + 1;
    int extra = 0;
    for (int i = 0; i < 64; ++i) {
        bounded.Below(bound);
        raw.Next();
        while (raw != bounded) {
            raw.Next();
            ++extra;
            ASSERT_LT(extra, 10000);
        }
    }
    EXPECT_GT(extra, 10);
    // Every value of a small bound comes up about equally often.
    std::array<int, 6> counts{};
    for (int i = 0; i < 60000; ++i)
        ++counts[static_cast<size_t>(r.Below(6))];
    for (int n : counts)
        EXPECT_NEAR(n, 10000, 500);
}

}  // namespace
