// The Linux layer on a real X server (Xvfb, no window manager): a recording window class, a
// fixture that registers it and destroys what a test made, and helpers to pump the queue and to
// ask support/xclose (named by XCLOSE) what the desktop sees.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/linux_platform.h"

// The game's own style: popup, visible, overlapped window.
constexpr DWORD kGameStyle = 0x90CF0008;

// What RecordingProc has been sent, and what it answers to the creation messages.
struct Received {
    HWND window;
    UINT message;
};
inline std::vector<Received> received;
inline LRESULT ncCreateResult = TRUE;
inline LRESULT createResult = 0;
// The procedure destroys its window while handling WM_CREATE.
inline bool destroyOnCreate = false;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
std::vector<UINT> ReceivedMessages();

// GetLastError's reason, as FormatMessageA words it.
std::string LastErrorText();

struct XcloseResult {
    int status;
    std::string output;
};
// Runs support/xclose on the test's display, e.g. Xclose("-prefix title Caf").
XcloseResult Xclose(const std::string& arguments);

// Takes messages until one of the given kind comes, for at most timeoutMs; returns all taken.
std::vector<MSG> PumpUntil(UINT message, ULONGLONG timeoutMs);
void Drain();

// Registers the class "Recording" (procedure RecordingProc) before each test; afterwards
// destroys the windows Make made, unregisters the class and empties the queue.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND Make(const char* title, const char* className = "Recording", DWORD style = kGameStyle,
              LPVOID param = nullptr);

private:
    std::vector<HWND> made_;
};
