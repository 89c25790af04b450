// The program's icon on Linux. A Windows build carries its icon as the module's resource
// "MAINICON"; here the same picture (assets/icons/png/plumvane-64.png) is embedded at build time
// and decoded on first use, and LoadIconA and CreateWindowExA hand it to SDL.
#pragma once

#include <SDL.h>

#include <cstdint>

// The PNG's bytes, generated from the committed file at build time.
extern const uint8_t IconPng[];
extern const uint32_t IconPngSize;

namespace platform_linux {

// The icon resource of that name (compared without regard to case, as Win32 does), or null for
// any other name, an integer resource id, null, or a picture that cannot be decoded. The surface
// lives until the program ends and is the same on every call: do not free it.
SDL_Surface* LoadEmbeddedIcon(const char* name);

}  // namespace platform_linux
