/*
 * Records what a window procedure receives and lets a test choose its answers to the creation
 * messages. That state is global, so SetUp resets it before registering the class, and Make notes
 * its windows for TearDown. PumpUntil and Drain take messages without dispatching them, while
 * Xclose asks an outside tool.
 */
#include "tests/support/layer_fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({window, message});
    if (message == WM_NCCREATE) return ncCreateResult;
    // The window goes while its creation is still under way; createResult is returned all the
    // same.
    if (message == WM_CREATE && destroyOnCreate) DestroyWindow(window);
    if (message == WM_CREATE) return createResult;
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<UINT> ReceivedMessages() {
    std::vector<UINT> messages;
    for (const Received& r : received) messages.push_back(r.message);
    return messages;
}

std::string LastErrorText() {
    char buffer[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, GetLastError(), 0, buffer, sizeof buffer, nullptr);
    return std::string(buffer, length);
}

XcloseResult Xclose(const std::string& arguments) {
    const char* tool = std::getenv("XCLOSE");
    if (tool == nullptr) return {-1, "XCLOSE is not set"};
    // Only the tool's path is quoted; the shell splits the arguments, so a caller quotes titles
    // with spaces.
    std::string command = std::string("'") + tool + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    int status = pclose(pipe);
    if (!output.empty() && output.back() == '\n') output.pop_back();
    // A tool ended by a signal gives -1, as one that could not be started does.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::vector<MSG> PumpUntil(UINT message, ULONGLONG timeoutMs) {
    std::vector<MSG> taken;
    ULONGLONG end = GetTickCount64() + timeoutMs;
    MSG msg{};
    // The queue is read before the clock, so a timeout of 0 still takes what is waiting.
    do {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(msg);
            if (msg.message == message) return taken;
        }
        Sleep(5);
    } while (GetTickCount64() < end);
    return taken;
}

void Drain() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void LayerTest::SetUp() {
    received.clear();
    ncCreateResult = TRUE;
    createResult = 0;
    destroyOnCreate = false;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "Recording";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
}

void LayerTest::TearDown() {
    for (HWND window : made_) {
        // Skips windows the test has already destroyed and the null of a failed creation.
        if (IsWindow(window)) DestroyWindow(window);
    }
    // Comes after the windows are destroyed, since a class still in use cannot be unregistered.
    UnregisterClassA("Recording", nullptr);
    Drain();
}

HWND LayerTest::Make(const char* title, const char* className, DWORD style, LPVOID param) {
    HWND window = CreateWindowExA(0, className, title, style, 100, 50, 900, 520, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), param);
    made_.push_back(window);
    return window;
}
