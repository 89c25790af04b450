// user32's MessageBoxA for the tests: logged with its owner, type, caption and text; answers IDOK.
#include <string>

#include "platform/fake/fake_platform.h"

using namespace platform_fake;

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Observe([&] {
        return ObservedCall{
            "MessageBoxA",
            {Id(owner), type},
            std::string(caption != nullptr ? caption : "") + "|" + (text != nullptr ? text : "")};
    });
    return 1;
}
