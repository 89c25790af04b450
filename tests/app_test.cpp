/*
 * Pins IntToStr's plain decimal output, with a leading minus below zero.
 */
#include <gtest/gtest.h>

#include "render/text.h"

TEST(IntToStr, WritesDecimalDigits) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-17), "-17");
}
