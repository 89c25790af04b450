// The icon resource "MAINICON" for the Linux layer: the compiled-in pixels as an SDL surface that
// SDL_SetWindowIcon can take.
#include "platform/linux/icon.h"

#include <strings.h>

#include <memory>

namespace platform_linux {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const {
        SDL_FreeSurface(surface);
    }
};

}  // namespace

SDL_Surface* LoadEmbeddedIcon(const char* name) {
    // Win32 passes integer resource ids (such as the system icons) as "pointers" below 0x10000.
    if (reinterpret_cast<uintptr_t>(name) <= 0xFFFF || strcasecmp(name, "MAINICON") != 0) {
        return nullptr;
    }
    // The surface only reads the pixels: SDL_SetWindowIcon copies them, nothing draws into them.
    static const std::unique_ptr<SDL_Surface, SurfaceDeleter> icon(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(IconPixels), IconWidth, IconHeight,
                                           32, IconWidth * 4, SDL_PIXELFORMAT_RGBA32));
    return icon.get();
}

}  // namespace platform_linux
