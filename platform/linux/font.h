// What the rest of the Linux layer asks of its gdi32 fonts (font.cpp).
#pragma once

namespace platform_linux {

// Starts fontconfig's init (its configuration and font cache read) on a thread of its own, so
// that it overlaps the window's opening; the first font created waits for it.
void StartFontconfig();

}  // namespace platform_linux
