#include "engine/core/Random.h"

namespace engine {
namespace {
// xoshiro256** with splitmix64 seeding: small, fast and the same on every platform.
struct Gen {
    RandomStream stream;
    uint64_t seed = 0;
};
Gen& G() {
    static Gen g = [] {
        Gen x;
        return x;
    }();
    return g;
}
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
struct Init {
    Init() { Random::Seed(1); }
} init;

// 24 random bits over 2^24 - 1 so that both 0 and 1 can come.
float UnitValue(uint64_t bits) {
    return static_cast<float>(bits >> 40) / static_cast<float>((1u << 24) - 1);
}
}  // namespace

void RandomStream::Seed(uint64_t seed) {
    uint64_t x = seed;
    for (auto& v : s_) v = SplitMix(x);
}

uint64_t RandomStream::Next() {
    auto& s = s_;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

float RandomStream::Value() {
    return UnitValue(Next());
}

void Random::Seed(uint64_t seed) {
    auto& g = G();
    g.seed = seed;
    g.stream.Seed(seed);
}

uint64_t Random::CurrentSeed() {
    return G().seed;
}

uint64_t Random::Next() {
    return G().stream.Next();
}

namespace {
// Whole number in [lo, lo + span), span >= 1. Rejection sampling keeps every value equally likely.
int64_t Below(int64_t lo, uint64_t span) {
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = Random::Next();
    } while (r >= limit);
    return lo + static_cast<int64_t>(r % span);
}
}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return static_cast<int>(
        Below(minInclusive, static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive)));
}

int Random::RangeInclusive(int a, int b) {
    if (b < a) return a;
    // In 64 bits, so that b = INT_MAX does not overflow.
    return static_cast<int>(Below(a, static_cast<uint64_t>(static_cast<int64_t>(b) - a + 1)));
}

float Random::Value() {
    return UnitValue(Next());
}

float Random::Range(float a, float b) {
    return a + (b - a) * Value();
}

}  // namespace engine
