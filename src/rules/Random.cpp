/*
 * Produces the repeatable number stream: Seed or SetState fills the four words, Next advances
 * them, and Below draws through Next, sometimes more than once.
 */
#include "rules/Random.h"

namespace rules {

namespace {
constexpr uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

void Random::Seed(uint64_t seed) {
    for (uint64_t& w : _s)
        w = SplitMix64(seed);
}

void Random::SetState(const State& s) {
    if (s == State{}) {
        Seed(0);
        return;
    }
    _s = s;
}

uint64_t Random::Next() {
    const uint64_t result = Rotl(_s[1] * 5, 7) * 9;
    // Taken before the xors below change _s[1]; the order of these steps is part of the sequence.
    const uint64_t t = _s[1] << 17;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 45);
    return result;
}

uint64_t Random::Below(uint64_t bound) {
    if (bound == 0) return 0;
    // 2^64 mod bound: the values below it would make the low remainders more likely.
    const uint64_t threshold = (0 - bound) % bound;
    // For a bound of 6 the threshold is 4: 0 to 3 are redrawn, leaving a count divisible by 6.
    for (;;) {
        const uint64_t r = Next();
        if (r >= threshold) return r % bound;
    }
}

}  // namespace rules
