#pragma once
// The one seeded random source of the game (--seed): colours, scenes, shuffles and the
// simulated services draw from it, so a headless run with the same seed repeats exactly.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void Seed(std::uint64_t seed);
    static std::uint64_t CurrentSeed();
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1]
    static std::mt19937_64& Engine();

private:
    static std::mt19937_64 engine_;
    static std::uint64_t seed_;
};

}  // namespace engine
