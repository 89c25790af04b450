// The layer's message queue on a real X server: keys, buttons, the desktop's close request,
// resizing and the quit signals become the messages Win32 would post, and a destroyed window's
// messages go with it.
#include <csignal>
#include <string>
#include <vector>

#include "tests/support/layer_fixture.h"

namespace {

// Bits 30 and 31 of a key message's lParam. A first press has neither, a repeat only bit 30, a
// release both. Shifting an LPARAM rather than a plain 1 keeps bit 31 out of an int's sign bit.
constexpr LPARAM kPreviousState = LPARAM{1} << 30;
constexpr LPARAM kTransition = LPARAM{1} << 31;
// A message number nothing sends: pumping for it takes everything that comes.
constexpr UINT kNoMessage = 0xFFFF;

// Each case pushes a made-up SDL key event, pumps until its message arrives, checks the fields,
// then dispatches it to see that the window procedure gets it. One window serves all the cases.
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
    // Letters are expected as capitals: SDLK_a is 0x61, the virtual key 'A' is 0x41. A key without
    // a code still gives a message, with wParam 0. Alt and F10 give the WM_SYSKEY pair even with
    // no modifier set, as in "Alt released", so the modifier alone cannot decide the message.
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
        // Done before the push, so that messages left from making the window or from the case
        // before are not mistaken for this one's.
        Drain();
        SDL_Event event{};
        event.key.type = c.type;
        // The event names its window by SDL's id; the msg.hwnd check below shows that the layer
        // turned the id back into the right handle.
        event.key.windowID = SDL_GetWindowID(window->sdl);
        event.key.state = c.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = c.repeat;
        event.key.keysym.sym = c.key;
        event.key.keysym.mod = c.modifiers;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        std::vector<MSG> taken = PumpUntil(c.message, 1000);
        ASSERT_FALSE(taken.empty());
        // The awaited message, if it came, is the last one taken. The vector can also end in
        // another message when the wait runs out, hence the check of its number as well.
        const MSG& msg = taken.back();
        ASSERT_EQ(msg.message, c.message);
        EXPECT_EQ(msg.hwnd, window);
        EXPECT_EQ(msg.wParam, c.virtualKey);
        bool released = c.type == SDL_KEYUP;
        // A release counts as previously down, like a repeat. The held letter (repeat 1) must have
        // this bit set and the transition bit clear; the digit must have both clear.
        EXPECT_EQ((msg.lParam & kPreviousState) != 0, released || c.repeat != 0);
        EXPECT_EQ((msg.lParam & kTransition) != 0, released);
        EXPECT_EQ(DispatchMessageA(&msg), 0);
        EXPECT_EQ(received.back().message, c.message) << "not dispatched to the procedure";
    }
}

// SDL's controller events carry no window id, unlike its key and mouse events, so the hwnd check
// shows that the layer picks the window by itself.
TEST_F(LayerTest, GameControllerButtonsBecomeSpaceBarMessages) {
    const struct {
        Uint32 type;
        Uint8 button;
        UINT message;
    } cases[] = {{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A, WM_KEYDOWN},
                 {SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A, WM_KEYUP},
                 {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START, WM_KEYDOWN}};
    HWND window = Make("Controller");
    ASSERT_NE(window, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Drain();
        SDL_Event event{};
        event.cbutton.type = c.type;
        event.cbutton.button = c.button;
        event.cbutton.state = c.type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        std::vector<MSG> taken = PumpUntil(c.message, 1000);
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken.back().hwnd, window);
        // Both A and Start must arrive as the space bar, with the same lParam bits as a real key:
        // none on a press, both on a release.
        EXPECT_EQ(taken.back().wParam, WPARAM{' '});
        bool released = c.message == WM_KEYUP;
        EXPECT_EQ((taken.back().lParam & kPreviousState) != 0, released);
        EXPECT_EQ((taken.back().lParam & kTransition) != 0, released);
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
        // The position is packed with x in the low word and y in the high word: 12 + 34 * 65536 =
        // 2228236. Swapped coordinates would fail, as the two differ.
        EXPECT_EQ(taken.back().lParam, 12 | (34 << 16));
    }
}

TEST_F(LayerTest, CloseRequestIsOnlyWmCloseAndDefWindowProcDestroys) {
    // Our class forwards to DefWindowProcA; the built-in one is DefWindowProcA.
    for (const char* className : {"Recording", "static"}) {
        SCOPED_TRACE(className);
        received.clear();
        HWND window = Make("Close me", className);
        ASSERT_NE(window, nullptr);
        Drain();
        // The request comes from outside, addressed by the window's title, so it takes the same
        // way as a desktop's close button instead of being pushed into SDL's queue.
        ASSERT_EQ(Xclose("-wait 2000 close 'Close me'").status, 0);
        std::vector<MSG> taken = PumpUntil(WM_CLOSE, 2000);
        ASSERT_FALSE(taken.empty());
        MSG close = taken.back();
        ASSERT_EQ(close.message, static_cast<UINT>(WM_CLOSE));
        EXPECT_EQ(close.hwnd, window);

        // Cleared so that the list compared below holds only what this one dispatch sets off. The
        // window must live until then: taking WM_CLOSE from the queue destroys nothing.
        received.clear();
        DispatchMessageA(&close);
        EXPECT_FALSE(IsWindow(window));
        // Only the Recording class has a procedure that notes its messages. The comparison goes
        // through std::string because two const char pointers would be compared by address.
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
    // The last argument 0 (PM_NOREMOVE) copies the key message but leaves it queued. The test
    // needs both: the queued one must vanish with the window, and the copy is dispatched
    // afterwards.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, 0)) << "key not queued";

    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    // Nothing matches kNoMessage, so the pump runs out its time and hands back whatever is left,
    // for any window.
    for (const MSG& left : PumpUntil(kNoMessage, 100)) EXPECT_NE(left.hwnd, window);

    // Destroying the window may itself have called the procedure; without this the check for an
    // empty list would count those calls.
    received.clear();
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
    // The X server resizes in its own time, and a WM_SIZE with an earlier size may come first. The
    // loop takes messages until one carries 640 | (400 << 16) = 26215040, or two seconds pass; the
    // zeroed size makes it run at least once.
    while (size.lParam != resized && GetTickCount64() < end) {
        std::vector<MSG> taken = PumpUntil(WM_SIZE, 200);
        if (!taken.empty() && taken.back().message == WM_SIZE) size = taken.back();
    }
    ASSERT_EQ(size.lParam, resized);
    EXPECT_EQ(size.wParam, static_cast<WPARAM>(SIZE_RESTORED));
    RECT rect{};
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
    // The window is still 640 by 400, since the event was only made up, yet a minimised WM_SIZE
    // must report a size of 0 by 0.
    EXPECT_EQ(taken.back().lParam, 0);
}

TEST_F(LayerTest, QuitSignalsBecomeThreadWmQuit) {
    ASSERT_NE(Make("Signalled"), nullptr);  // the handlers come with the display
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        Drain();
        received.clear();
        // The signal's default action would end the test process, so the layer's handler must be
        // in place by now. raise returns only after the handler has run.
        std::raise(signalNumber);
        std::vector<MSG> taken = PumpUntil(WM_QUIT, 1000);
        ASSERT_FALSE(taken.empty());
        ASSERT_EQ(taken.back().message, static_cast<UINT>(WM_QUIT));
        // A null hwnd marks a message for the thread and not for a window, so dispatching it must
        // return 0 and call no procedure.
        EXPECT_EQ(taken.back().hwnd, nullptr);
        EXPECT_EQ(DispatchMessageA(&taken.back()), 0);
        EXPECT_TRUE(received.empty()) << "a thread message reached a window procedure";
        // One signal gives one WM_QUIT: a second would show up in this short wait.
        for (const MSG& msg : PumpUntil(WM_QUIT, 50)) EXPECT_NE(msg.message, WM_QUIT);
    }
}

}  // namespace
