// The recording fake: a layer like platform/linux and platform/web on the same platform/common
// (message queue, window bookkeeping, GDI text), supplying its hooks with windows that are only
// records, box-shaped glyphs and a clock that moves when told. Every Win32 and GL call the game
// makes is logged with its arguments in order, and a test has the controls it needs (clock,
// screen and client size, message queue, failures). Tests link this instead of platform/linux
// and libGL.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gl.h"
#include "platform/win32.h"

namespace fake {

// One call: its name, its integer and handle arguments, its real arguments and its text.
struct Call {
    std::string Name;
    std::vector<int64_t> Ints;
    std::vector<double> Reals;
    std::string Text;
};

// Forgets everything: calls, classes, windows, queue, errors, clock, GL, fonts, DCs, bitmaps and
// MIDI state.
void Reset();
// Recording is on after Reset; a soak or a benchmark switches it off to keep memory flat.
void SetRecording(bool on);
const std::vector<Call>& Calls();
std::vector<Call> CallsNamed(const std::string& name);
// The names of the calls recorded so far, in order: the shape of a sequence at a glance.
std::vector<std::string> CallNames();
size_t CountCalls(const std::string& name);
void ClearCalls();
void Record(Call call);
bool Recording();

// ---- kernel32 ----
void SetTicks(uint64_t milliseconds);
uint64_t Ticks();
// Runs inside every Sleep, after the clock has advanced by its argument: the place for a test
// to script the next frame (post input, clear Game->Running).
void OnSleep(std::function<void(DWORD)> hook);

// ---- user32 ----
void SetScreenSize(int width, int height);
// The client area every window reports from GetClientRect (default 884 x 481).
void SetClientSize(int width, int height);
// While set, RegisterClassExA fails as Win32's does when a class of that name exists already.
void FailClassRegistration(bool fail);
// The next CreateWindowExA / wglCreateContext fails with this reason ("" for none).
void FailWindowCreation(const std::string& reason);
void FailContextCreation(const std::string& reason);
HWND LastWindow();
// Queues a message as the system would post it (hwnd 0 is a thread message).
void Post(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void PostQuit();
size_t QueuedMessages();
// The texts passed to SetWindowTextA, in order.
std::vector<std::string> Captions();

// ---- GL ----
struct Vertex {
    float X, Y;
    float R, G, B, A;  // the current colour
    float S, T;        // the current texture coordinate
};
struct Texture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Texels;  // RGBA as uploaded
    std::map<GLenum, GLint> Parameters;
};
// Every glVertex2f since the last Reset or ClearVertices, with the state current for it.
const std::vector<Vertex>& Vertices();
void ClearVertices();
const std::map<GLuint, Texture>& Textures();
// Errors that glGetError will return, first in first out.
void PushGlError(GLenum error);
GLint UnpackAlignment();

// ---- winmm ----
// Every message midiOutShortMsg accepted, in order.
std::vector<uint32_t> MidiMessages();
// The next midiOutOpen fails with this code (0 for success).
void FailMidiOpen(MMRESULT code);

}  // namespace fake
