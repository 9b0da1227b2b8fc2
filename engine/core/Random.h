#pragma once
// One seedable generator for the whole game, so a seed plus the input replays a run.
#include <cstdint>

namespace engine {

// A generator of its own, for a part of the game whose draws must not shift the game's (the ad networks draw
// from one seeded off the game's seed, so an ad that loads or not leaves the level as it would have played).
class RandomStream {
  public:
    explicit RandomStream(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t Next();
    // Real number in [0, 1].
    float Value();

  private:
    uint64_t s_[4]{};
};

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
