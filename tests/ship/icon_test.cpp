// The Linux layer's copy of the program's icon resource, as SDL surfaces it for the window.
#include "platform/linux/icon.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using platform_linux::LoadEmbeddedIcon;

TEST(EmbeddedIcon, AnswersToTheProgramsIconNameOnly) {
    struct Case {
        const char* label;
        const char* name;
        bool found;
    };
    // Integer ids such as IDI_APPLICATION (32512) arrive as small "pointers": never read.
    const Case cases[] = {
        {"the resource name", "MAINICON", true},
        {"any case", "MainIcon", true},
        {"another name", "MAINICON2", false},
        {"empty", "", false},
        {"null", nullptr, false},
        {"an integer id", reinterpret_cast<const char*>(uintptr_t{32512}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadEmbeddedIcon(c.name) != nullptr, c.found) << c.label;
    }
    EXPECT_EQ(LoadEmbeddedIcon("MAINICON"), LoadEmbeddedIcon("mainicon"));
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
