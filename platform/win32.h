// The one header through which game code reaches the Win32 subset: the real API on Windows,
// our own declarations elsewhere (platform/linux and platform/web implement them, platform/fake
// records them).
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// <mmsystem.h> needs the types <windows.h> declares: keep this order.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on
// user32's DrawText macro would rename the game's own DrawText methods in some files and not in
// others; the game never calls user32's DrawText.
#undef DrawText
#else
#include "platform/win32_api.h"
#endif
