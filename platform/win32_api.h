// The subset of the Win32 API that Plumvane calls, declared for the builds that do not use the
// real Windows headers: the Linux build (platform/linux, on SDL2, FreeType + fontconfig and
// FluidSynth), the browser build (platform/web, on Emscripten and the page) and the tests
// (platform/fake, a recording stand-in). The GL calls are listed in platform/gl_api.h.
//
// Written from what the game needs of each call: names, types, struct layouts and constant
// values are those of the Win32 API, declared only as far as the game uses them. Each call
// carries a line on what the game relies on. Game code includes platform/win32.h, never this
// file directly.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Basic types -------------------------------------------------------------------------------

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef uint16_t ATOM;
typedef uint64_t ULONGLONG;
typedef intptr_t LONG_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;
typedef UINT MMRESULT;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;

#define TRUE 1
#define FALSE 0
#define WINAPI
#define CALLBACK

// Handles are distinct pointer types, so that one kind cannot be passed for another.
#define PLUMVANE_DECLARE_HANDLE(name) \
    struct name##__;                  \
    typedef struct name##__* name
PLUMVANE_DECLARE_HANDLE(HWND);
PLUMVANE_DECLARE_HANDLE(HDC);
PLUMVANE_DECLARE_HANDLE(HGLRC);
PLUMVANE_DECLARE_HANDLE(HINSTANCE);
PLUMVANE_DECLARE_HANDLE(HICON);
PLUMVANE_DECLARE_HANDLE(HCURSOR);
PLUMVANE_DECLARE_HANDLE(HBRUSH);
PLUMVANE_DECLARE_HANDLE(HMENU);
PLUMVANE_DECLARE_HANDLE(HFONT);
PLUMVANE_DECLARE_HANDLE(HBITMAP);
PLUMVANE_DECLARE_HANDLE(HMIDIOUT);
#undef PLUMVANE_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;
typedef void* HANDLE;
typedef HMIDIOUT* LPHMIDIOUT;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define MAKEINTRESOURCEA(i) ((LPSTR)(uintptr_t)(WORD)(i))

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

// ---- kernel32: clock, sleep, module, errors ----------------------------------------------------

// Milliseconds since an arbitrary start, monotonic; never goes back.
ULONGLONG WINAPI GetTickCount64();
// The low 32 bits of GetTickCount64 (wraps after about 49 days).
DWORD WINAPI GetTickCount();
// Sleeps at least the given number of milliseconds.
void WINAPI Sleep(DWORD milliseconds);
// With a null name: the program's own module. Only passed back into the API.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
// The code kept by the last call that failed on this thread.
DWORD WINAPI GetLastError();

#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
// With FORMAT_MESSAGE_FROM_SYSTEM: the text of an error code from GetLastError, written into
// buffer (at most size bytes with the terminating zero). Returns the length written, 0 if none.
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                            LPSTR buffer, DWORD size, void* arguments);

// ---- user32: window class, window, messages ----------------------------------------------------

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020

#define WS_OVERLAPPED 0x00000000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_THICKFRAME 0x00040000L
#define WS_SYSMENU 0x00080000L
#define WS_CAPTION 0x00C00000L
#define WS_VISIBLE 0x10000000L
#define WS_POPUP 0x80000000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

#define SW_SHOWNORMAL 1
#define GWLP_USERDATA (-21)
#define PM_REMOVE 0x0001
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define IDC_ARROW MAKEINTRESOURCEA(32512)

#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_MBUTTONDOWN 0x0207

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define VK_MENU 0x12
#define VK_F10 0x79

#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Registers a class by name; 0 when a class of that name is already registered.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
// A null handle where the module has no icon of that name.
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName);

// Creates the window, sending WM_NCCREATE and WM_CREATE to its procedure before it returns.
// Width and height are the outer size, frame included. 0 on failure; the reason is kept for
// GetLastError and FormatMessageA.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY (and WM_NCDESTROY); afterwards IsWindow is false for the handle.
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI ShowWindow(HWND window, int command);
BOOL WINAPI BringWindowToTop(HWND window);
// The pointer-sized user-data slot: 0 until written.
LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index);
// The default processing the game relies on: WM_CLOSE destroys the window; everything else 0.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Never blocks: takes the next message (PM_REMOVE) or returns FALSE when the queue is empty.
// WM_QUIT comes as a thread message (hwnd 0).
BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL WINAPI TranslateMessage(const MSG* msg);
// Calls the procedure of the message's window with the message; returns its result.
LRESULT WINAPI DispatchMessageA(const MSG* msg);

// The drawable size in pixels; 0 x 0 while minimised.
BOOL WINAPI GetClientRect(HWND window, RECT* rect);
// SM_CXSCREEN / SM_CYSCREEN: the primary display's size in pixels.
int WINAPI GetSystemMetrics(int index);
// The caption, as Windows-1252 text.
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- gdi32 and WGL: pixel format, context, buffer swap -----------------------------------------

#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};

HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);
// 0 when no format fits; otherwise a 1-based format index.
int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
BOOL WINAPI SwapBuffers(HDC dc);
// 0 when no context can be made; the reason is kept as with CreateWindowExA.
HGLRC WINAPI wglCreateContext(HDC dc);
BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context);
// Deleting the current context leaves none current.
BOOL WINAPI wglDeleteContext(HGLRC context);

// ---- gdi32: font rasterising into a bitmap -----------------------------------------------------

#define MM_TEXT 1
#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define ANTIALIASED_QUALITY 4
#define VARIABLE_PITCH 2
#define DIB_RGB_COLORS 0
#define BI_RGB 0L
#define TA_NOUPDATECP 0
#define TA_LEFT 0
#define TA_TOP 0
#define ETO_OPAQUE 0x0002

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// With a null dc: a memory DC for the screen, with no bitmap of its own to draw into.
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
int WINAPI SetMapMode(HDC dc, int mode);
// A positive height is the character-cell height in pixels (ascent + descent).
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName);
// 32 bits per pixel, BI_RGB; a negative height gives top-down rows. The pixels come zeroed and
// stay valid until the bitmap is deleted.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD offset);
// Makes a font or bitmap current in the DC; returns the object it replaced.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
UINT WINAPI SetTextAlign(HDC dc, UINT align);
// Width: the sum of the characters' advances in whole pixels; height: the cell height.
BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
// Draws Windows-1252 text into the DC's bitmap with the cell's top at y; coverage blends the
// text colour over the background colour. ETO_OPAQUE first fills the text's box.
BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                        UINT length, const int* dx);

// ---- winmm: MIDI output ------------------------------------------------------------------------

#define MIDI_MAPPER ((UINT)-1)
#define CALLBACK_NULL 0x00000000L
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6

// On success the handle is written; on failure an error code is returned and the handle is
// left untouched. An output may finish opening after the return (the Linux one loads its
// soundfont on a thread): a failure found then cannot be returned; the output stays silent, says
// why in one line, and answers later calls with MMSYSERR_NODRIVER until it is closed.
MMRESULT WINAPI midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback,
                            DWORD_PTR instance, DWORD flags);
// Silences every note on every channel.
MMRESULT WINAPI midiOutReset(HMIDIOUT handle);
// Status in bits 0-7, first data byte in 8-15, second in 16-23; sounds at once, or as soon as
// an output still opening is ready, in the order sent.
MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD message);
MMRESULT WINAPI midiOutClose(HMIDIOUT handle);
