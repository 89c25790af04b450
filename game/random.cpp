// The program-wide generator: xoshiro256** with its state filled by splitmix64 from the seed,
// so that one 32-bit seed always gives the same sequence.
#include "game/random.h"

namespace {

struct TRandomState {
    uint64_t S[4];
};

uint64_t SplitMix64(uint64_t& x) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Splitmix64 never yields four zero words in a row, so the state is never the all-zero one.
TRandomState Seeded(uint32_t seed) {
    TRandomState state{};
    uint64_t x = seed;
    for (uint64_t& word : state.S) word = SplitMix64(x);
    return state;
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// Seeded with 0 until RandomSeed runs, so an unseeded draw is still well defined.
TRandomState State = Seeded(0);

uint64_t Next() {
    uint64_t* s = State.S;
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

}  // namespace

void RandomSeed(uint32_t seed) {
    State = Seeded(seed);
}

int32_t Random(int32_t n) {
    if (n <= 0) return 0;
    // Lemire's multiply-and-shift on the high 32 bits, rejecting the few products that would
    // make the low values more likely than the rest.
    const uint32_t range = static_cast<uint32_t>(n);
    uint64_t product = (Next() >> 32) * range;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < range) {
        const uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = (Next() >> 32) * range;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int32_t>(product >> 32);
}

double Random() {
    // The top 53 bits, each value a multiple of 2^-53.
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}
