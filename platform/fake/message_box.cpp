// user32's MessageBoxA for the tests: logged with its owner, type, caption and text; answers IDOK.
#include <string>

#include "platform/fake/fake.h"
#include "platform/fake/fake_internal.h"

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    fake::Record(
        {"MessageBoxA", {fake::detail::Id(owner), type}, {}, std::string(caption) + "|" + text});
    return 1;
}
