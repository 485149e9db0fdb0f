// The generator's own seeded random source, so every run draws the same pixels.
#pragma once

#include <cstdint>

namespace kvz::art {

// SplitMix64: small, fast and identical on every platform, unlike rand() or <random>'s distributions.
class Prng {
public:
    explicit Prng(std::uint64_t seed)
        : state_(seed)
    {
    }

    std::uint64_t Next()
    {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), from the top 53 bits.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

    // Uniform integer in [0, n).
    int Below(int n) { return static_cast<int>(Unit() * n); }

    // Uniform in [lo, hi).
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    std::uint64_t state_;
};

} // namespace kvz::art
