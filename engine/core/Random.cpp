/*
 * Draws numbers from one shared generator. Each draw advances it, so repeating a run takes the
 * same seed and the same order of calls.
 */
#include "engine/core/Random.h"

namespace engine {

// Without a call to Seed the sequence is that of seed 1, matching seed_ below.
std::mt19937_64 Random::engine_{1};
std::uint64_t Random::seed_ = 1;

void Random::Seed(std::uint64_t seed) {
    seed_ = seed;
    engine_.seed(seed);
}

std::uint64_t Random::CurrentSeed() { return seed_; }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range returns without drawing, so it does not advance the sequence.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the -1: Range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(engine_);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(engine_);
}

float Random::Value() { return Range(0.0f, 1.0f); }

// Draws made through this reference advance the same sequence as Range.
std::mt19937_64& Random::Engine() { return engine_; }

}  // namespace engine
