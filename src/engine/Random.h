#pragma once
// The engine's global uniform random generator. The game never seeds it; tests and --seed do.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    static void InitState(uint64_t seed);
    static std::mt19937_64& Generator();
};

}  // namespace engine
