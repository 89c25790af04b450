// The Linux platform layer on a real X server (Xvfb, no window manager): classes and windows,
// the message queue, the GL context, the caption and the quit signals. run_with_xvfb.sh starts
// the server; XCLOSE names the tool that reads and closes windows as the desktop would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/cp1252.h"
#include "platform/gl.h"
#include "platform/linux/linux_platform.h"

namespace {

// The game's own style: popup, visible, overlapped window.
constexpr DWORD kGameStyle = 0x90CF0008;
// In a key message, this lParam bit tells that the key was already down before: set for a repeat
// and for a release.
constexpr LPARAM kPreviousState = LPARAM{1} << 30;
// Set when the key is being released. LPARAM{1} makes the shift happen in LPARAM's own width, so
// that bit 31 is not shifted into an int's sign.
constexpr LPARAM kTransition = LPARAM{1} << 31;
// A message number nothing sends: pumping for it takes everything that comes.
constexpr UINT kNoMessage = 0xFFFF;

struct Received {
    HWND window;
    UINT message;
};
// Shared by RecordingProc and the tests, since a window procedure is a plain function and has no
// test object to write to. SetUp resets it together with the two answers below.
std::vector<Received> received;
// What RecordingProc answers to the two creation messages. A test changes them to refuse a window;
// TRUE and 0 let creation go on.
LRESULT ncCreateResult = TRUE;
LRESULT createResult = 0;

// Records a message before handling it, so refused creations and the messages sent from within
// DefWindowProcA show up in order. Nested calls append after their cause: WM_CLOSE, then
// WM_DESTROY.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({window, message});
    if (message == WM_NCCREATE) return ncCreateResult;
    if (message == WM_CREATE) return createResult;
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<UINT> ReceivedMessages() {
    std::vector<UINT> messages;
    for (const Received& r : received) messages.push_back(r.message);
    return messages;
}

// Must be called before anything else can change the last error. When no text is found the length
// is 0 and the result is empty, which the tests take as a missing reason.
std::string LastErrorText() {
    char buffer[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, GetLastError(), 0, buffer, sizeof buffer, nullptr);
    return std::string(buffer, length);
}

// status is the tool's exit code, or -1 when it could not be started or did not exit normally.
struct XcloseResult {
    int status;
    std::string output;
};

// Runs tools/xclose on the test's display, e.g. Xclose("-prefix title Caf").
XcloseResult Xclose(const std::string& arguments) {
    const char* tool = std::getenv("XCLOSE");
    if (tool == nullptr) return {-1, "XCLOSE is not set"};
    // The tool's path is quoted against spaces, while the arguments go to the shell as they stand:
    // a caller quotes a title with spaces itself. Error output is dropped, so a failure shows in
    // the status.
    std::string command = std::string("'") + tool + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    int status = pclose(pipe);
    // Takes off one final newline so that tests can compare the output with a plain string.
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Takes messages until one of the given kind comes, for at most timeoutMs; returns all taken.
std::vector<MSG> PumpUntil(UINT message, ULONGLONG timeoutMs) {
    // The wanted message, if it came, is the last element. After a timeout the last element is
    // some other message, or the vector is empty, so callers check for both before using back().
    std::vector<MSG> taken;
    ULONGLONG end = GetTickCount64() + timeoutMs;
    MSG msg{};
    // Tests the time after the queue is emptied, so even a timeout of 0 looks at the queue once.
    do {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(msg);
            if (msg.message == message) return taken;
        }
        Sleep(5);
    } while (GetTickCount64() < end);
    return taken;
}

// Takes messages off the queue without dispatching them, so no window procedure sees them.
void Drain() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Gives each test a registered class whose procedure records, and cleans up the windows made
// through Make, including those left behind by a failed assertion.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        ncCreateResult = TRUE;
        createResult = 0;
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = "Recording";
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
    }

    void TearDown() override {
        // The list also holds null handles from refused creations and windows the test has already
        // destroyed; IsWindow filters both out.
        for (HWND window : made_) {
            if (IsWindow(window)) DestroyWindow(window);
        }
        // Comes after the windows are gone, since Win32 does not unregister a class that still has
        // windows. The queue is emptied last, so that messages caused by the destruction don't
        // reach the next test.
        UnregisterClassA("Recording", nullptr);
        Drain();
    }

    HWND Make(const char* title, const char* className = "Recording", DWORD style = kGameStyle,
              LPVOID param = nullptr) {
        HWND window = CreateWindowExA(0, className, title, style, 100, 50, 900, 520, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), param);
        made_.push_back(window);
        return window;
    }

private:
    std::vector<HWND> made_;
};

// A built-in class can be neither registered again nor removed. A removed class frees its name:
// creating a window of it fails with a reason, and the same name can be registered once more.
TEST_F(LayerTest, ClassRegistryRefusesTakenNamesAndKeepsTheBuiltInClass) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "RECORDING";  // class names ignore case
    EXPECT_EQ(RegisterClassExA(&windowClass), 0);
    EXPECT_EQ(GetLastError(), 1410u);
    windowClass.lpszClassName = "static";
    EXPECT_EQ(RegisterClassExA(&windowClass), 0);
    EXPECT_FALSE(UnregisterClassA("static", nullptr));

    EXPECT_TRUE(UnregisterClassA("Recording", nullptr));
    EXPECT_FALSE(UnregisterClassA("Recording", nullptr));
    EXPECT_EQ(Make("Unregistered"), nullptr);
    EXPECT_FALSE(LastErrorText().empty());
    // Puts the class back under the name that TearDown unregisters.
    windowClass.lpszClassName = "Recording";
    EXPECT_NE(RegisterClassExA(&windowClass), 0);
}

TEST(Icons, OnlyTheProgramsOwnIconLoads) {
    HINSTANCE program = GetModuleHandleA(nullptr);
    const struct {
        HINSTANCE instance;
        const char* name;
        bool loads;
    } cases[] = {
        {program, "MAINICON", true},   {program, "mainicon", true},  // resource names ignore case
        {program, "OTHERICON", false}, {program, MAKEINTRESOURCEA(32512), false},
        {nullptr, "MAINICON", false},  // a null instance means the system's icons
    };
    for (const auto& c : cases) {
        // An integer id is a small number stored in the pointer itself. Printing it as a string
        // would read from that address, so the message tells the two apart by value.
        EXPECT_EQ(LoadIconA(c.instance, c.name) != nullptr, c.loads)
            << (c.instance != nullptr ? "program, " : "null, ")
            << (reinterpret_cast<uintptr_t>(c.name) > 0xFFFF ? c.name : "integer id");
    }
}

// No message is pumped between Make and the check, so the two messages can only have come from
// direct calls to the procedure during creation.
TEST_F(LayerTest, CreationSendsNcCreateAndCreateBeforeReturning) {
    int marker = 0;
    HWND window = Make("Created", "Recording", kGameStyle, &marker);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(received[0].window, window);
    EXPECT_EQ(received[1].window, window);

    // The user data starts at 0, and setting it returns the value it replaces: first 0, then 42.
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0);
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 7), 42);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 7);
}

TEST_F(LayerTest, CreationParameterReachesTheProcedure) {
    // Static because a lambda used as a window procedure can't capture anything, yet it may still
    // use a static local.
    static LPVOID seen = nullptr;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpszClassName = "ReadsParam";
    // The creation parameter is the first member of what lParam points to.
    windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_CREATE) seen = *reinterpret_cast<LPVOID*>(lp);
        return DefWindowProcA(w, m, wp, lp);
    };
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    int marker = 0;
    EXPECT_NE(Make("With parameter", "ReadsParam", kGameStyle, &marker), nullptr);
    EXPECT_EQ(seen, &marker);
    UnregisterClassA("ReadsParam", nullptr);
}

// How far creation got decides the farewell: after a refused WM_NCCREATE comes WM_NCDESTROY alone,
// after a refused WM_CREATE also WM_DESTROY before it.
TEST_F(LayerTest, ProcedureRefusingCreationFailsIt) {
    struct Case {
        const char* what;
        LRESULT ncCreate;
        LRESULT create;
        std::vector<UINT> messages;
    };
    const Case cases[] = {
        {"WM_NCCREATE answered FALSE", FALSE, 0, {WM_NCCREATE, WM_NCDESTROY}},
        {"WM_CREATE answered -1", TRUE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        ncCreateResult = c.ncCreate;
        createResult = c.create;
        EXPECT_EQ(Make("Refused"), nullptr);
        EXPECT_EQ(ReceivedMessages(), c.messages);
        // Stops the test before received[0] is read from an empty vector. The handle the procedure
        // saw is the one way to name the window, as Make returned null.
        ASSERT_FALSE(received.empty());
        EXPECT_FALSE(IsWindow(received[0].window));
        EXPECT_FALSE(LastErrorText().empty());
        EXPECT_EQ(Xclose("geometry Refused").status, 1) << "its X window is still shown";
    }
}

TEST_F(LayerTest, WindowShowsOnlyWithWsVisibleOrShowWindow) {
    // Takes the visible bit out of the game's style and leaves the rest as it is.
    HWND window = Make("Hidden at first", "Recording", kGameStyle & ~WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Xclose("geometry 'Hidden at first'").status, 1) << "shown without WS_VISIBLE";
    // ShowWindow returns whether the window was visible before, not whether it succeeded: false
    // the first time, true the second.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
    // No window manager, so no frame: the client is the whole outer size, where it was asked.
    EXPECT_EQ(Xclose("-wait 2000 geometry 'Hidden at first'").output,
              "client 100 50 900 520\nouter 100 50 900 520");
    EXPECT_TRUE(ShowWindow(window, SW_SHOWNORMAL));

    // Starts from -1 so that a field left unwritten can't pass for the expected 0.
    RECT rect{-1, -1, -1, -1};
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 900);
    EXPECT_EQ(rect.bottom, 520);
    // Holds only on a server whose screen is 1920 by 1080.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
}

// The bytes from 0x80 to 0x9F are where CP1252 differs from Latin-1: 0x80 is U+20AC, in UTF-8 E2
// 82 AC. From 0xA0 on, the byte is the code point, so 0xE9 becomes C3 A9. The five bytes without a
// character keep their number as control codes: 0x81 becomes U+0081, or C2 81.
TEST(CaptionText, Cp1252BecomesUtf8) {
    const struct {
        const char* cp1252;
        const char* utf8;
    } cases[] = {
        {"Plumvane FPS: 60", "Plumvane FPS: 60"},
        {"\x80", "\xE2\x82\xAC"},                                              // euro sign
        {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},                                      // S and Y with marks
        {"\x91\x94", "\xE2\x80\x98\xE2\x80\x9D"},                              // curly quotes
        {"\x99", "\xE2\x84\xA2"},                                              // trade mark
        {"\xA0\xE9\xFF", "\xC2\xA0\xC3\xA9\xC3\xBF"},                          // Latin-1 half
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << "for " << c.cp1252;
    }
}

TEST_F(LayerTest, CaptionReachesTheDesktopAsUtf8) {
    HWND window = Make("Caption");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SetWindowTextA(window, "Caf\xE9 \x80 5"));
    // Looks the window up by its ASCII beginning, so a wrong conversion shows as a differing title
    // and not as a window that can't be found.
    EXPECT_EQ(Xclose("-wait 2000 -prefix title Caf").output, "Caf\xC3\xA9 \xE2\x82\xAC 5");
}

// Letters use the code of the capital: SDLK_a gives 'A'. A key without a code is still sent, with
// 0, so that code reacting to whatever key is pressed gets its message. Alt, keys pressed with
// Alt, and F10 come as the WM_SYSKEY messages, as in Win32.
TEST_F(LayerTest, KeysBecomeKeyMessagesWithVirtualKeyCodes) {
    struct Case {
        const char* what;
        Uint32 type;
        SDL_Keycode key;
        Uint16 modifiers;
        Uint8 repeat;
        UINT message;
        WPARAM virtualKey;
    };
    const Case cases[] = {
        {"space", SDL_KEYDOWN, SDLK_SPACE, 0, 0, WM_KEYDOWN, 0x20},
        {"held letter repeating", SDL_KEYDOWN, SDLK_a, 0, 1, WM_KEYDOWN, 'A'},
        {"digit", SDL_KEYDOWN, SDLK_7, 0, 0, WM_KEYDOWN, '7'},
        {"escape, which has no code here", SDL_KEYDOWN, SDLK_ESCAPE, 0, 0, WM_KEYDOWN, 0},
        {"arrow up, which has no code here", SDL_KEYDOWN, SDLK_UP, 0, 0, WM_KEYDOWN, 0},
        {"F1", SDL_KEYDOWN, SDLK_F1, 0, 0, WM_KEYDOWN, 0x70},
        {"space released", SDL_KEYUP, SDLK_SPACE, 0, 0, WM_KEYUP, 0x20},
        {"letter with Alt", SDL_KEYDOWN, SDLK_x, KMOD_LALT, 0, WM_SYSKEYDOWN, 'X'},
        {"Alt itself", SDL_KEYDOWN, SDLK_LALT, KMOD_LALT, 0, WM_SYSKEYDOWN, VK_MENU},
        {"Alt released", SDL_KEYUP, SDLK_LALT, 0, 0, WM_SYSKEYUP, VK_MENU},
        {"F10", SDL_KEYDOWN, SDLK_F10, 0, 0, WM_SYSKEYDOWN, VK_F10},
        {"F10 released", SDL_KEYUP, SDLK_F10, 0, 0, WM_SYSKEYUP, VK_F10},
    };
    HWND window = Make("Keys");
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drain();
        SDL_Event event{};
        event.key.type = c.type;
        // The event has to name the window, as that is how the layer finds the HWND for the
        // message.
        event.key.windowID = SDL_GetWindowID(window->sdl);
        event.key.state = c.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = c.repeat;
        event.key.keysym.sym = c.key;
        event.key.keysym.mod = c.modifiers;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        std::vector<MSG> taken = PumpUntil(c.message, 1000);
        ASSERT_FALSE(taken.empty());
        const MSG& msg = taken.back();
        ASSERT_EQ(msg.message, c.message);
        EXPECT_EQ(msg.hwnd, window);
        EXPECT_EQ(msg.wParam, c.virtualKey);
        bool released = c.type == SDL_KEYUP;
        // A release counts as previously down just like a repeat; a first press has both bits
        // clear.
        EXPECT_EQ((msg.lParam & kPreviousState) != 0, released || c.repeat != 0);
        EXPECT_EQ((msg.lParam & kTransition) != 0, released);
        // Taking a message from the queue doesn't call the procedure; dispatching does. The last
        // recorded entry must therefore be this message.
        EXPECT_EQ(DispatchMessageA(&msg), 0);
        EXPECT_EQ(received.back().message, c.message) << "not dispatched to the procedure";
    }
}

TEST_F(LayerTest, MouseButtonsBecomeButtonMessagesAtTheClickPosition) {
    const struct {
        Uint8 button;
        UINT message;
    } cases[] = {{SDL_BUTTON_LEFT, WM_LBUTTONDOWN},
                 {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN},
                 {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN}};
    HWND window = Make("Buttons");
    ASSERT_NE(window, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Drain();
        SDL_Event event{};
        event.button.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(window->sdl);
        event.button.button = c.button;
        event.button.state = SDL_PRESSED;
        event.button.x = 12;
        event.button.y = 34;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        std::vector<MSG> taken = PumpUntil(c.message, 1000);
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken.back().message, c.message);
        EXPECT_EQ(taken.back().hwnd, window);
        // The position is packed as Win32 does it, x in the low 16 bits and y in the next 16: 12
        // and 34 give 2228236.
        EXPECT_EQ(taken.back().lParam, 12 | (34 << 16));
    }
}

// Closing takes two steps. The desktop's request merely queues WM_CLOSE, and the window is
// destroyed when that message is dispatched and reaches DefWindowProcA, so a program may handle
// the message itself and keep its window.
TEST_F(LayerTest, CloseRequestIsOnlyWmCloseAndDefWindowProcDestroys) {
    // Our class forwards to DefWindowProcA; the built-in one is DefWindowProcA.
    for (const char* className : {"Recording", "static"}) {
        SCOPED_TRACE(className);
        received.clear();
        HWND window = Make("Close me", className);
        ASSERT_NE(window, nullptr);
        Drain();
        ASSERT_EQ(Xclose("-wait 2000 close 'Close me'").status, 0);
        std::vector<MSG> taken = PumpUntil(WM_CLOSE, 2000);
        ASSERT_FALSE(taken.empty());
        MSG close = taken.back();
        ASSERT_EQ(close.message, static_cast<UINT>(WM_CLOSE));
        EXPECT_EQ(close.hwnd, window);

        received.clear();
        DispatchMessageA(&close);
        EXPECT_FALSE(IsWindow(window));
        // The built-in class doesn't go through RecordingProc, so there is nothing recorded to
        // compare.
        if (className == std::string("Recording")) {
            EXPECT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
        }
        EXPECT_EQ(Xclose("geometry 'Close me'").status, 1) << "its X window is still shown";
        // Closing the last window must not quit the program behind its back.
        for (const MSG& msg : PumpUntil(WM_QUIT, 300)) EXPECT_NE(msg.message, WM_QUIT);
    }
}

TEST_F(LayerTest, DestroyedWindowTakesItsQueuedMessagesAlong) {
    HWND window = Make("Doomed");
    ASSERT_NE(window, nullptr);
    SDL_Event event{};
    event.key.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(window->sdl);
    event.key.keysym.sym = SDLK_SPACE;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    MSG msg{};
    // The filter picks the key message out of whatever else is waiting, and the last argument, 0,
    // leaves it in the queue. So there is a copy to dispatch later and an original that must
    // disappear with the window.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, 0)) << "key not queued";

    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    // Pumps for the full 100 ms, so that a message arriving late for the destroyed window would be
    // caught too.
    for (const MSG& left : PumpUntil(kNoMessage, 100)) EXPECT_NE(left.hwnd, window);

    received.clear();
    // The copy still names the old handle. Dispatching it must be harmless: it returns 0 and calls
    // no procedure.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_TRUE(received.empty()) << "a destroyed window's procedure was called";
}

TEST_F(LayerTest, ResizeAndMinimiseBecomeWmSize) {
    HWND window = Make("Resized");
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window->sdl, 640, 400);
    const LPARAM resized = 640 | (400 << 16);
    ULONGLONG end = GetTickCount64() + 2000;
    MSG size{};
    // Creation may have queued a WM_SIZE of its own, and each pump stops at the first one it
    // meets. The loop goes on until the wanted size arrives or two seconds are over.
    while (size.lParam != resized && GetTickCount64() < end) {
        std::vector<MSG> taken = PumpUntil(WM_SIZE, 200);
        if (!taken.empty() && taken.back().message == WM_SIZE) size = taken.back();
    }
    ASSERT_EQ(size.lParam, resized);
    EXPECT_EQ(size.wParam, static_cast<WPARAM>(SIZE_RESTORED));
    RECT rect{};
    // The client rectangle must follow the new size, not keep the one given at creation.
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 400);

    // Without a window manager nothing minimises for real; SDL's event stands in for it.
    Drain();
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_MINIMIZED;
    event.window.windowID = SDL_GetWindowID(window->sdl);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    std::vector<MSG> taken = PumpUntil(WM_SIZE, 1000);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(taken.back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    // A minimised window reports a size of 0 by 0, not its last real one.
    EXPECT_EQ(taken.back().lParam, 0);
}

TEST_F(LayerTest, QuitSignalsBecomeThreadWmQuit) {
    ASSERT_NE(Make("Signalled"), nullptr);  // the handlers come with the display
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        Drain();
        received.clear();
        // The signal is raised in the test's own process, so without the layer's handler its
        // default action would end the test program.
        std::raise(signalNumber);
        std::vector<MSG> taken = PumpUntil(WM_QUIT, 1000);
        ASSERT_FALSE(taken.empty());
        ASSERT_EQ(taken.back().message, static_cast<UINT>(WM_QUIT));
        // The message belongs to the thread and not to a window, so its handle is null and
        // dispatching it does nothing.
        EXPECT_EQ(taken.back().hwnd, nullptr);
        EXPECT_EQ(DispatchMessageA(&taken.back()), 0);
        EXPECT_TRUE(received.empty()) << "a thread message reached a window procedure";
        // One signal must give one WM_QUIT; a second would end the next message loop as well.
        for (const MSG& msg : PumpUntil(WM_QUIT, 50)) EXPECT_NE(msg.message, WM_QUIT);
    }
}

// Follows the order Win32 asks for: a DC, then its pixel format, then a context made from that DC,
// then making it current. GL calls work from that last step on.
TEST_F(LayerTest, GlContextDrawsIntoTheWindow) {
    HWND window = Make("Drawn");
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.cColorBits = 32;
    descriptor.cAlphaBits = 8;
    descriptor.cDepthBits = 16;
    int format = ChoosePixelFormat(dc, &descriptor);
    ASSERT_NE(format, 0);
    ASSERT_TRUE(SetPixelFormat(dc, format, &descriptor));

    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr) << LastErrorText();
    // SDL makes a context current as it creates it, while wglCreateContext must leave that to
    // wglMakeCurrent, so the layer has to undo it.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr) << "wglCreateContext made its context current";
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    GLint depthBits = 0;
    GLboolean doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    // The requested depth is a minimum, so a driver may give more than 16 bits.
    EXPECT_GE(depthBits, 16);
    EXPECT_TRUE(doubleBuffered);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Reads the middle of the 900 by 520 window, and does so before SwapBuffers, because the back
    // buffer's contents are undefined after a swap.
    glReadPixels(450, 260, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_TRUE(SwapBuffers(dc));

    // The context is still current here. Deleting it must also leave no context current, and a
    // second deletion must report failure.
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    DestroyWindow(window);
    // The DC is used again after its window is gone, to show that such a call fails cleanly with
    // FALSE.
    EXPECT_FALSE(SwapBuffers(dc)) << "the DC outlived its window";
    EXPECT_EQ(GetDC(window), nullptr);
}

TEST(Clock, SleepLastsAtLeastAsAskedThroughSignals) {
    struct sigaction action {};
    struct sigaction previous {};
    // An empty handler is needed because SIGALRM would otherwise end the process. It also makes a
    // sleeping system call return early.
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);  // no SA_RESTART: every tick interrupts the sleep
    sigaction(SIGALRM, &action, &previous);
    // A signal every 5 ms interrupts the 60 ms sleep about a dozen times, so a Sleep that didn't
    // resume for the remaining time would end after some 5 ms.
    itimerval ticks{{0, 5000}, {0, 5000}};
    setitimer(ITIMER_REAL, &ticks, nullptr);
    ULONGLONG start = GetTickCount64();
    Sleep(60);
    ULONGLONG slept = GetTickCount64() - start;
    itimerval off{};
    // The timer stops before the old handler returns, since a late tick would then meet the
    // default action and end the program.
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(slept, 60u);
    EXPECT_EQ(GetTickCount(), static_cast<DWORD>(GetTickCount64()));
}

// A display number nobody serves.
std::string UnservedDisplay() {
    // An X server for display n has the socket file Xn in this directory, so the first number from
    // 199 up without such a file is free.
    int n = 199;
    struct stat info {};
    while (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &info) == 0) ++n;
    return ":" + std::to_string(n);
}

// The box fails as Win32's does, with 0, and leaves reporting to the caller: a program that
// writes its reason and then shows it in a box says it once on a terminal without a display.
TEST(NoDisplay, WindowAndMessageBoxFailWithAReasonAndWriteNothing) {
    // In this style the child process runs the test program afresh up to the death test, instead
    // of going on from a fork of a process that may already have threads and a display connection.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("DISPLAY", UnservedDisplay().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // Exit code 3 stands for the expected null window and 4 for a window that was made after all.
    // The pattern looks for the display's name in the printed reason.
    EXPECT_EXIT(
        {
            HWND window = CreateWindowExA(0, "static", "None", kGameStyle, 0, 0, 900, 520, nullptr,
                                          nullptr, nullptr, nullptr);
            std::fprintf(stderr, "%s\n", LastErrorText().c_str());
            std::exit(window == nullptr ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "DISPLAY=:");
    // The box's result becomes the exit code, so 0 is the failure being tested for. The pattern
    // wants a character other than a closing bracket after the opening one, so an empty reason
    // doesn't pass.
    EXPECT_EXIT(
        {
            int result = MessageBoxA(nullptr, "No window here", "Layer test", MB_ICONERROR);
            std::fprintf(stderr, "reason: %s\n", LastErrorText().c_str());
            std::exit(result);
        },
        ::testing::ExitedWithCode(0), "reason: no message box can be shown \\([^)]");
}

}  // namespace
