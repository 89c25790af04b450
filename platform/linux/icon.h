// The program's icons on Linux. A Windows build carries its icon as the module's resource
// "MAINICON"; here the same picture is compiled in as pixels, and LoadIconA and CreateWindowExA
// hand it to SDL.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform_linux {

constexpr int kIconSize = 64;
// The bird on its sky tile, rows from the top, each pixel 0xRRGGBBAA (icon_pixels.cpp).
extern const uint32_t kIconPixels[kIconSize * kIconSize];

// The icon resource of that name (compared without regard to case, as Win32 does), or null for
// any other name, an integer resource id or null. The surface lives until the program ends and
// is the same on every call: do not free it.
SDL_Surface* LoadEmbeddedIcon(const char* name);

}  // namespace platform_linux
