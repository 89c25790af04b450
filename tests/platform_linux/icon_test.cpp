// The Linux layer's copy of the program's icon resource, as SDL surfaces it for the window.
// No display needed.
#include "platform/linux/icon.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/win32.h"

namespace {

using platform_linux::LoadEmbeddedIcon;

// LoadIconA hands out the compiled-in icon for the program's own resource name only.
TEST(EmbeddedIcon, OnlyTheProgramsOwnIconLoads) {
    HINSTANCE program = GetModuleHandleA(nullptr);
    struct Case {
        const char* label;
        HINSTANCE instance;
        const char* name;
        bool loads;
    };
    // Integer ids such as IDI_APPLICATION (32512) arrive as small "pointers": never read.
    const Case cases[] = {
        {"the resource name", program, "MAINICON", true},
        {"any case", program, "MainIcon", true},
        {"another name", program, "OTHERICON", false},
        {"a longer name", program, "MAINICON2", false},
        {"empty", program, "", false},
        {"null", program, nullptr, false},
        {"an integer id", program, MAKEINTRESOURCEA(32512), false},
        {"a null instance, meaning the system's icons", nullptr, "MAINICON", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadIconA(c.instance, c.name) != nullptr, c.loads) << c.label;
    }
    EXPECT_EQ(LoadIconA(program, "MAINICON"), LoadIconA(program, "mainicon"));
}

// Reading the pixels back through the surface's own format catches a mislabelled byte order.
TEST(EmbeddedIcon, IsTheBirdOnItsSkyTile) {
    SDL_Surface* icon = LoadEmbeddedIcon("MAINICON");
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->w, 64);
    ASSERT_EQ(icon->h, 64);
    ASSERT_EQ(icon->format->BytesPerPixel, 4);

    struct Probe {
        const char* what;
        int x, y;
        Uint8 r, g, b, a;
    };
    const Probe probes[] = {
        {"outside the rounded tile", 0, 0, 0, 0, 0, 0},
        {"sky", 32, 4, 79, 190, 255, 255},
        {"body", 32, 40, 250, 201, 40, 255},
    };
    for (const Probe& p : probes) {
        auto* row = static_cast<const Uint8*>(icon->pixels) + p.y * icon->pitch;
        Uint32 pixel = reinterpret_cast<const Uint32*>(row)[p.x];
        Uint8 r, g, b, a;
        SDL_GetRGBA(pixel, icon->format, &r, &g, &b, &a);
        EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{p.r, p.g, p.b, p.a}))
            << p.what;
    }
}

}  // namespace
