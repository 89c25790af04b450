// What the rest of the Linux layer asks of its gdi32 fonts (font.cpp).
#pragma once

namespace platform_linux {

// Starts fontconfig's init (its configuration and font cache read) on a thread of its own, so
// that it overlaps the window's opening; the first font created waits for it.
void StartFontconfig();

// Lets go of FreeType and fontconfig, their state (fontconfig's configuration and the font caches
// it maps) and the libraries themselves, where no font is live: the game makes its fonts once, for
// its atlases, and deletes them before its first frame. A font asked for later makes them again.
// Called once the first frame is shown (between two fonts made one after the other it would only
// make fontconfig start twice).
void ReleaseFontsIfUnused();

}  // namespace platform_linux
