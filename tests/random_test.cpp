// The program-wide generator: repeatable from its seed, and uniform over each range it draws.
#include "game/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(Random, SameSeedGivesSameSequenceAndOtherSeedsDiffer) {
    // Reseeding on each call makes a sequence depend on its seed alone, not on earlier draws. Both
    // forms of Random are covered, eight values each.
    auto draw = [](uint32_t seed) {
        RandomSeed(seed);
        std::vector<double> values;
        for (int i = 0; i < 8; ++i) values.push_back(Random());
        for (int i = 0; i < 8; ++i) values.push_back(Random(1000));
        return values;
    };
    EXPECT_EQ(draw(1234), draw(1234));
    EXPECT_NE(draw(1234), draw(1235));
    EXPECT_NE(draw(0), draw(0xFFFFFFFFu));
}

TEST(Random, BoundedDrawIsUniformOverItsRange) {
    // With a fixed seed the counts are the same on every run, so the tolerance cannot fail by
    // chance now and then.
    RandomSeed(77);
    for (int32_t n : {1, 2, 3, 5, 10, 20}) {
        const int draws = 60000;
        std::vector<int> counts(n, 0);
        for (int i = 0; i < draws; ++i) {
            const int32_t r = Random(n);
            // Asserted before the count, since r indexes a vector of n elements.
            ASSERT_GE(r, 0) << n;
            ASSERT_LT(r, n) << n;
            ++counts[r];
        }
        // 60,000 draws: each count is within a few percent of its share.
        for (int c : counts) EXPECT_NEAR(c, draws / n, draws / n * 0.05) << "n = " << n;
    }
    // At the widest range, an overflow in scaling would show up as a negative or too large value.
    for (int i = 0; i < 1000; ++i) {
        const int32_t r = Random(INT32_MAX);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, INT32_MAX);
    }
    // An empty or negative range yields 0.
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-3), 0);
}

TEST(Random, RealDrawIsUniformOverTheHalfOpenUnitInterval) {
    RandomSeed(5);
    const int draws = 100000;
    std::vector<int> tenths(10, 0);
    for (int i = 0; i < draws; ++i) {
        const double r = Random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        // Truncation picks the tenth: 0.37 lands in 3, and r below 1 keeps the index at most 9.
        ++tenths[static_cast<int>(r * 10)];
    }
    for (int c : tenths) EXPECT_NEAR(c, draws / 10, draws / 10 * 0.05);
}

}  // namespace
