// user32's MessageBoxA on SDL2.
//
// Implemented: an SDL message box with the error, warning or information icon, its texts
// converted from Windows-1252; where no box can be shown, the title and text go to stderr.
// Not implemented: button sets (there is only OK, and it always returns IDOK).
#include <cstdio>
#include <string>

#include "platform/common/cp1252.h"
#include "platform/linux/linux_platform.h"

using namespace platform_linux;

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string message = Cp1252ToUtf8(text != nullptr ? text : "");
    std::string title = Cp1252ToUtf8(caption != nullptr ? caption : "Error");
    Uint32 icon = SDL_MESSAGEBOX_INFORMATION;
    switch (type & 0xF0) {
        case MB_ICONERROR:
            icon = SDL_MESSAGEBOX_ERROR;
            break;
        case 0x30:  // MB_ICONWARNING
            icon = SDL_MESSAGEBOX_WARNING;
            break;
        default:
            break;
    }
    HWND parent = LiveWindow(owner);
    // SDL needs no video subsystem for this; with no display it fails at once and the text
    // goes to the terminal instead.
    if (SDL_ShowSimpleMessageBox(icon, title.c_str(), message.c_str(),
                                 parent != nullptr ? parent->sdl : nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
        std::fflush(stderr);
    }
    return 1;  // IDOK
}
