#pragma once
// The one random source of the rules: xoshiro256** (Blackman and Vigna, 2018) seeded through
// SplitMix64, with an unbiased bounded draw of our own. Both algorithms are fixed integer arithmetic,
// so a seed gives the same numbers on every machine and standard library. The whole state is four
// plain integers that can be saved and put back.
#include <array>
#include <cstdint>

namespace rules {

// SplitMix64: the state advances by the golden-ratio constant; each call returns one mixed value.
uint64_t SplitMix64(uint64_t& state);

class Random {
  public:
    using State = std::array<uint64_t, 4>;

    Random() { Seed(0); }
    explicit Random(uint64_t seed) { Seed(seed); }

    // The four state words are four successive SplitMix64 outputs from `seed`.
    void Seed(uint64_t seed);
    const State& GetState() const { return _s; }
    // An all-zero state (which xoshiro never leaves) is taken as Seed(0).
    void SetState(const State& s);

    uint64_t Next();  // the next 64 bits
    // Uniform in [0, bound); 0 for a bound of 0. Rejects the low end of the 64-bit range so that
    // every value is equally likely (as arc4random_uniform does).
    uint64_t Below(uint64_t bound);

    bool operator==(const Random&) const = default;

  private:
    State _s{};
};

// One index drawn by weight: r below the sum of the weights (negative ones count 0), then the first
// item whose running total passes r. -1 when no weight is above 0.
template <class Items, class WeightOf>
int DrawWeighted(const Items& items, WeightOf weightOf, Random& random) {
    int64_t sum = 0;
    for (const auto& item : items) {
        const int64_t w = weightOf(item);
        sum += w > 0 ? w : 0;
    }
    if (sum <= 0) return -1;
    const auto r = static_cast<int64_t>(random.Below(static_cast<uint64_t>(sum)));
    int64_t total = 0;
    int i = 0;
    for (const auto& item : items) {
        const int64_t w = weightOf(item);
        total += w > 0 ? w : 0;
        if (total > r) return i;
        ++i;
    }
    return -1;  // not reached: the running total ends at the sum
}

}  // namespace rules
