// The program's icon on Linux. A Windows build carries its icon as the module's resource
// "MAINICON"; here the same picture (assets/icons/png/plumvane-64.png) is decoded at build time
// (tools/icon_pixels) and compiled in as pixels, and LoadIconA and CreateWindowExA hand it to SDL.
#pragma once

#include <SDL.h>

#include <cstdint>

// The picture's R, G, B, A bytes, rows from the top, generated from the committed file.
extern const int IconWidth;
extern const int IconHeight;
extern const uint8_t IconPixels[];

namespace platform_linux {

// The icon resource of that name (compared without regard to case, as Win32 does), or null for
// any other name, an integer resource id or null. The surface lives until the program ends and
// is the same on every call: do not free it.
SDL_Surface* LoadEmbeddedIcon(const char* name);

}  // namespace platform_linux
