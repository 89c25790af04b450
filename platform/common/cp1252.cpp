/*
 * Looks up bytes 0x80 to 0x9F in a 32-entry table, passes the others through unchanged, and packs
 * each resulting code point into UTF-8 by hand.
 */
#include "platform/common/cp1252.h"

uint32_t Cp1252ToCodePoint(unsigned char byte) {
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Byte 0x85 reads kHigh[5], 0x2026.
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

std::string Cp1252ToUtf8(const char* text) {
    std::string utf8;
    if (text == nullptr) return utf8;
    for (const char* p = text; *p != 0; ++p) {
        // Every code point here is below 0x10000: one to three bytes.
        const uint32_t code = Cp1252ToCodePoint(static_cast<unsigned char>(*p));
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            // Five bits, then six: 0xE9 becomes C3 A9.
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Four bits, then six and six: byte 0x80 maps to 0x20AC and becomes E2 82 AC.
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}
