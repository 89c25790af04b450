// Without a display: window creation fails with a reason GetLastError can word, and a message
// box, which cannot be shown, fails with 0 and writes nothing.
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

// The box fails as Win32's does, with 0, and leaves reporting to the caller: a program that
// writes its reason and then shows it in a box says it once on a terminal without a display.
TEST(NoDisplay, WindowAndMessageBoxFailWithAReasonAndWriteNothing) {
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
    EXPECT_EXIT(
        {
            int result = MessageBoxA(nullptr, "No window here", "Layer test", MB_ICONERROR);
            std::fprintf(stderr, "reason: %s\n", LastErrorText().c_str());
            std::exit(result);
        },
        ::testing::ExitedWithCode(0), "reason: no message box can be shown \\([^)]");
}

}  // namespace
