#pragma once
// One seedable generator for the whole game, so a seed plus the input replays a run.
#include <cstdint>

namespace engine {

class Random {
  public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // Whole number in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Whole number in [a, b], both ends possible.
    static int RangeInclusive(int a, int b);
    // Real number in [a, b]; either end may come.
    static float Range(float a, float b);
    // Real number in [0, 1].
    static float Value();
    static uint64_t Next();
};

}  // namespace engine
