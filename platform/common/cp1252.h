// Windows-1252, the code page of the game's "A" calls, to Unicode: for the real layer's font
// rasteriser (one character per byte) and for the texts it hands the desktop as UTF-8 (window
// captions, message boxes).
#pragma once

#include <cstdint>
#include <string>

// Every byte maps to one character: 0x80-0x9F per the code page, with the five codes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) kept as their C1 control characters; the rest is
// Latin-1, which is Unicode's first 256 points.
uint32_t Cp1252ToCodePoint(unsigned char byte);

// A NUL-terminated Windows-1252 string as UTF-8; null gives "".
std::string Cp1252ToUtf8(const char* text);
