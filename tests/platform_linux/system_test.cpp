// Without a display: window creation fails with a reason GetLastError can word, and a message
// box, which cannot be shown, writes its title and text to standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/layer_fixture.h"

namespace {

// A display number nobody serves.
std::string UnservedDisplay() {
    int n = 199;
    struct stat info {};
    while (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &info) == 0) ++n;
    // Appended rather than ":" + ...: GCC 12 warns falsely (-Wrestrict) on that form.
    return std::string(":").append(std::to_string(n));
}

TEST(NoDisplay, WindowFailsWithAReasonAndMessageBoxWritesToStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("DISPLAY", UnservedDisplay().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EXIT(
        {
            HWND window = CreateWindowExA(0, "static", "None", kGameStyle, 0, 0, 900, 520, nullptr,
                                          nullptr, nullptr, nullptr);
            std::fprintf(stderr, "%s\n", LastErrorText().c_str());
            std::exit(window == nullptr ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "DISPLAY=:");
    EXPECT_EXIT(std::exit(MessageBoxA(nullptr, "No window here", "Layer test", MB_ICONERROR)),
                ::testing::ExitedWithCode(1), "Layer test: No window here");
}

}  // namespace
