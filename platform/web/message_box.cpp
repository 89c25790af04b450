// user32's MessageBoxA in a page: the caption and text as a line in the page and on its console.
// Not implemented: buttons (it returns IDOK at once).
#include <string>

#include "platform/common/cp1252.h"
#include "platform/web/web_platform.h"

using namespace platform_web;

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    std::string title = Cp1252ToUtf8(caption != nullptr ? caption : "Error");
    std::string message = Cp1252ToUtf8(text != nullptr ? text : "");
    plumvane_page_report((title + ": " + message).c_str());
    return 1;  // IDOK
}
