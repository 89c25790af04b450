// State and helpers shared among the browser layer's files, and the page's side of the layer
// (library_page.js) as the C functions it provides. Game code never includes this.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/errors.h"
#include "platform/common/message_queue.h"
#include "platform/common/window.h"
#include "platform/win32.h"

// The page's functions, implemented in JavaScript.
extern "C" {
// Takes the canvas (the page sizes it to the screen), listens for input, resizes and the page's
// close. False when the page has no canvas.
int plumvane_page_open();
// The canvas's drawing buffer in pixels: the window's client size.
int plumvane_page_client_width();
int plumvane_page_client_height();
void plumvane_page_title(const char* utf8);
int plumvane_page_width();
int plumvane_page_height();
// The next input gathered by the page as a window message; 0 when there is none.
int plumvane_page_next_input(UINT* message, WPARAM* wParam, LPARAM* lParam);
// Shows the text in the page and on its console.
void plumvane_page_report(const char* utf8);
// Waits at least the time given and at least until the browser's next frame; the program's
// stack is put aside (Asyncify) while the browser runs.
void plumvane_sleep(double milliseconds);

// WebGL on the canvas; 0 on failure with the reason written into reason.
int plumvane_gl_create(char* reason, int size);
void plumvane_gl_current(int current);
void plumvane_gl_delete();

// A face by family, weight and slant; its ascent and descent per pixel of em size.
int plumvane_font_open(const char* family, int weight, int italic, double* ascent, double* descent);
void plumvane_font_size(int font, double pixelsPerEm);
void plumvane_font_close(int font);
double plumvane_font_advance(int font, uint32_t codePoint);
// The character's coverage (0-255) in a width x height box whose baseline starts at
// (originX, baselineY).
void plumvane_font_coverage(int font, uint32_t codePoint, uint8_t* coverage, int width, int height,
                            int originX, int baselineY);

int plumvane_midi_open();
void plumvane_midi_send(uint32_t message);
void plumvane_midi_reset();
}

// What an HWND points to: the page's one canvas.
struct HWND__ : platform_common::WindowCore {};

namespace platform_web {

using namespace platform_common;

// The page's one window, or null.
HWND PageWindow();

}  // namespace platform_web
