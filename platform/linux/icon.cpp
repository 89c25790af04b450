// The icon resource "MAINICON" for the Linux layer: the embedded PNG decoded once with libpng
// into an SDL surface that SDL_SetWindowIcon can take. libpng is loaded for that and let go.
#include "platform/linux/icon.h"

#include <png.h>
#include <strings.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/linux/library.h"

namespace platform_linux {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const {
        SDL_FreeSurface(surface);
    }
};

struct DecodedIcon {
    std::vector<uint8_t> pixels;  // R, G, B, A bytes, rows from the top
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface;
};

DecodedIcon Decode() {
    DecodedIcon icon;
    Library png;
    decltype(&png_image_begin_read_from_memory) begin = nullptr;
    decltype(&png_image_finish_read) finish = nullptr;
    decltype(&png_image_free) release = nullptr;
    if (!png.Open("libpng16.so.16") || !png.Find("png_image_begin_read_from_memory", begin) ||
        !png.Find("png_image_finish_read", finish) || !png.Find("png_image_free", release)) {
        std::fprintf(stderr, "plumvane: the window has no icon: %s\n", png.Error().c_str());
        std::fflush(stderr);
        return icon;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!begin(&image, IconPng, IconPngSize)) return icon;
    image.format = PNG_FORMAT_RGBA;
    icon.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!finish(&image, nullptr, icon.pixels.data(), 0, nullptr)) {
        release(&image);
        return icon;
    }
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    // The surface only reads the pixels: SDL_SetWindowIcon copies them, nothing draws into them.
    icon.surface.reset(SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), width, height, 32,
                                                          width * 4, SDL_PIXELFORMAT_RGBA32));
    return icon;
}

}  // namespace

SDL_Surface* LoadEmbeddedIcon(const char* name) {
    // Win32 passes integer resource ids (such as the system icons) as "pointers" below 0x10000.
    if (reinterpret_cast<uintptr_t>(name) <= 0xFFFF || strcasecmp(name, "MAINICON") != 0) {
        return nullptr;
    }
    static const DecodedIcon icon = Decode();
    return icon.surface.get();
}

}  // namespace platform_linux
