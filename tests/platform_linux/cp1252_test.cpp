// The caption's conversion: the game's Windows-1252 text as UTF-8 for the desktop.
#include "platform/common/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptionText, Cp1252BecomesUtf8) {
    const struct {
        const char* cp1252;
        const char* utf8;
    } cases[] = {
        {"Plumvane FPS: 60", "Plumvane FPS: 60"},
        {"\x80", "\xE2\x82\xAC"},                                              // euro sign
        {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},                                      // S and Y with marks
        {"\x91\x94", "\xE2\x80\x98\xE2\x80\x9D"},                              // curly quotes
        {"\x99", "\xE2\x84\xA2"},                                              // trade mark
        {"\xA0\xE9\xFF", "\xC2\xA0\xC3\xA9\xC3\xBF"},                          // Latin-1 half
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << "for " << c.cp1252;
    }
}

}  // namespace
