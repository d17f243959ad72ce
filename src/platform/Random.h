#pragma once
// The one seedable source of randomness; game rules draw from it so tests can fix the sequence.
#include <cstdint>
#include <random>

namespace engine {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed = 0x5eed5eedULL) : _gen(seed) {}
    void Seed(std::uint64_t seed) { _gen.seed(seed); }
    // Integer in [minInclusive, maxExclusive); answers minInclusive for an empty range.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(_gen);
    }
    // Float in [minInclusive, maxInclusive].
    float RangeF(float minInclusive, float maxInclusive) {
        if (maxInclusive <= minInclusive) return minInclusive;
        return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(_gen);
    }
    float Value() { return RangeF(0.0f, 1.0f); }
    std::mt19937_64& Generator() { return _gen; }

private:
    std::mt19937_64 _gen;
};

RandomSource& Random();

}  // namespace engine
