/*
 * Checks bounded reads over one five-byte block: bytes come out in block order, requests beyond
 * the end yield zeros, and Position stops at the block's size. A reader carries Position and
 * Exhausted from call to call, so each scenario builds its own. Exhausted means that a request
 * went beyond the data, not that the data is used up.
 */
#include "audio/stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const uint8_t kBlock[] = {0x00, 0x00, 0x01, 0x2C, 0xAB};

}  // namespace

TEST(StreamHelper, ReadsBytesInBlockOrderWithoutConversion) {
    TStreamHelper reader(kBlock, sizeof kBlock);
    uint8_t length[4] = {};
    reader.Read(length, 0);
    EXPECT_EQ(reader.Position, 0u);

    reader.Read(length, 4);
    EXPECT_EQ(std::vector<uint8_t>(length, length + 4), (std::vector<uint8_t>{0, 0, 1, 0x2C}));
    EXPECT_EQ(reader.ReadByte(), 0xAB);
    EXPECT_EQ(reader.Position, 5u);
    EXPECT_FALSE(reader.Exhausted);
}

TEST(StreamHelper, ReadPastTheEndGivesZerosStopsAtTheEndAndMarksExhausted) {
    struct Case {
        uint32_t start;  // bytes read first
        uint32_t count;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {3, 2, {0x2C, 0xAB}},              // exactly to the end: not exhausted
        {3, 4, {0x2C, 0xAB, 0x00, 0x00}},  // two bytes short
        {5, 3, {0x00, 0x00, 0x00}},        // already at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", count " << c.count);
        TStreamHelper reader(kBlock, sizeof kBlock);
        std::vector<uint8_t> skipped(c.start);
        reader.Read(skipped.data(), c.start);
        // The 0xEE filling shows that Read itself writes the padding zeros.
        std::vector<uint8_t> buffer(c.count, 0xEE);
        reader.Read(buffer.data(), c.count);
        EXPECT_EQ(buffer, c.expected);
        EXPECT_EQ(reader.Position, 5u);
        // Start 3, count 2 gives 5 > 5, false; count 4 gives 7 > 5, true.
        EXPECT_EQ(reader.Exhausted, c.start + c.count > sizeof kBlock);
        // One byte more is too many in each case, even after the exact fit.
        EXPECT_EQ(reader.ReadByte(), 0);
        EXPECT_TRUE(reader.Exhausted);
        EXPECT_EQ(reader.Position, 5u);
    }
}

TEST(StreamHelper, SkipIsBoundedByTheBlock) {
    TStreamHelper reader(kBlock, sizeof kBlock);
    reader.Skip(4);
    EXPECT_EQ(reader.ReadByte(), 0xAB);
    EXPECT_FALSE(reader.Exhausted);

    TStreamHelper far(kBlock, sizeof kBlock);
    // The largest 32-bit count must still stop at 5.
    far.Skip(0xFFFFFFFF);
    EXPECT_EQ(far.Position, 5u);
    EXPECT_TRUE(far.Exhausted);
}

TEST(StreamHelper, EmptyBlockReadsOnlyZeros) {
    TStreamHelper reader(nullptr, 0);
    EXPECT_EQ(reader.ReadByte(), 0);
    EXPECT_EQ(reader.Position, 0u);
    EXPECT_TRUE(reader.Exhausted);
}
