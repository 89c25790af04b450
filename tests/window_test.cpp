// The game window on the recording fake: class registration, creation values, the caption and
// the window procedure.
#include "window/window.h"

#include <gtest/gtest.h>

#include "platform/fake/fake.h"

namespace {

// Gives each test a fake that has been reset and a registered window class, and deletes whatever
// window the test leaves in `window`. A test that deletes it must null or replace the pointer, or
// TearDown deletes it again.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::Reset();
        RegisterWindowClass();
    }
    void TearDown() override {
        // The window goes before its class, since Windows refuses to unregister a class that still
        // has windows.
        delete window;
        UnregisterWindowClass();
    }
    TWindow* Create() {
        window = new TWindow();
        return window;
    }
    TWindow* window = nullptr;
};

std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const auto& call : fake::Calls()) names.push_back(call.Name);
    return names;
}

}  // namespace

TEST_F(WindowTest, RegistersTheClassWithItsStyleProcedureIconAndCursor) {
    ASSERT_EQ(WindowClassName, "GameWindow");
    auto calls = fake::CallsNamed("RegisterClassExA");
    ASSERT_EQ(calls.size(), 1u);
    const auto& c = calls[0].Ints;
    EXPECT_EQ(calls[0].Text, "GameWindow");
    EXPECT_EQ(c[0], static_cast<int64_t>(sizeof(WNDCLASSEXA)));  // cbSize
    EXPECT_EQ(c[1], 0x2B);                                       // style
    // 0x2B is CS_VREDRAW (1), CS_HREDRAW (2), CS_DBLCLKS (8) and CS_OWNDC (0x20). Without
    // CS_DBLCLKS the system would send no WM_LBUTTONDBLCLK, which the window procedure takes as a
    // press.
    EXPECT_EQ(c[2], 0);                                          // cbClsExtra
    EXPECT_EQ(c[3], 0);                                          // cbWndExtra
    EXPECT_NE(c[4], 0);                                          // hInstance
    EXPECT_EQ(c[7], 0);                                          // no background brush
    EXPECT_EQ(c[8], 0);                                          // no menu
    EXPECT_EQ(c[10], 1);                                         // a window procedure
    auto icons = fake::CallsNamed("LoadIconA");
    ASSERT_EQ(icons.size(), 2u);
    for (const auto& icon : icons) {
        EXPECT_EQ(icon.Text, "MAINICON");
        EXPECT_EQ(icon.Ints[0], c[4]);  // the program's own module
    }
    auto cursor = fake::CallsNamed("LoadCursorA");
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0].Ints, (std::vector<int64_t>{0, 32512}));
}

TEST_F(WindowTest, FallsBackToTheStaticClassAndSkipsUnregistering) {
    // Undoes SetUp's registration so that the failing one starts with no class of ours. The static
    // class belongs to the system, so the program must not unregister it.
    UnregisterWindowClass();
    fake::Reset();
    fake::FailClassRegistration(true);
    RegisterWindowClass();
    EXPECT_EQ(WindowClassName, "static");
    Create();
    EXPECT_NE(window->Handle, nullptr);
    EXPECT_EQ(fake::CallsNamed("CreateWindowExA")[0].Text, "static|Plumvane");
    UnregisterWindowClass();
    EXPECT_EQ(fake::CountCalls("UnregisterClassA"), 0u);
    RegisterWindowClass();  // for TearDown
}

// The origin is half of what 900 by 520 leaves of the screen: (1920 - 900) / 2 = 510 and (1080 -
// 520) / 2 = 280. A smaller screen gives a negative origin, not 0. Halves round down even below
// zero: 465 gives 232, and -1 gives -1, where plain integer division would give 0.
TEST_F(WindowTest, CentresTheWindowOnTheScreen) {
    struct Case {
        int screenWidth, screenHeight, x, y;
    };
    for (Case c : {Case{1920, 1080, 510, 280}, Case{800, 600, -50, 40}, Case{1365, 767, 232, 123},
                   Case{899, 519, -1, -1}}) {
        fake::ClearCalls();
        fake::SetScreenSize(c.screenWidth, c.screenHeight);
        TWindow w;
        auto created = fake::CallsNamed("CreateWindowExA");
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].Ints[2], c.x) << c.screenWidth;
        EXPECT_EQ(created[0].Ints[3], c.y) << c.screenHeight;
    }
}

TEST_F(WindowTest, CreatesTheWindowShowsItAndMakesItsContextCurrentInOrder) {
    Create();
    auto created = fake::CallsNamed("CreateWindowExA");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].Text, "GameWindow|Plumvane");
    // exStyle, style, x, y, width, height, parent, menu, instance, param
    EXPECT_EQ(created[0].Ints[0], 0);
    // WS_POPUP (0x80000000), WS_VISIBLE (0x10000000) and WS_OVERLAPPEDWINDOW (0x00CF0000), plus 8
    // in the class-specific low word. The literal is unsigned, so the style must be recorded
    // without sign extension.
    EXPECT_EQ(created[0].Ints[1], 0x90CF0008);
    EXPECT_EQ(created[0].Ints[4], 900);
    EXPECT_EQ(created[0].Ints[5], 520);
    EXPECT_EQ(created[0].Ints[6], 0);
    EXPECT_EQ(created[0].Ints[7], 0);
    EXPECT_EQ(created[0].Ints[9], 0);
    EXPECT_EQ(window->Title, "Plumvane");

    // Drops the set-up, screen size and default processing calls so that the rest compares as one
    // exact sequence. The slot is filled before ShowWindow so that messages caused by showing the
    // window find its TWindow.
    std::vector<std::string> order;
    for (const auto& name : CallNames()) {
        if (name != "GetSystemMetrics" && name != "DefWindowProcA" && name != "RegisterClassExA" &&
            name != "LoadIconA" && name != "LoadCursorA") {
            order.push_back(name);
        }
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"CreateWindowExA", "SetWindowLongPtrA", "ShowWindow",
                                        "BringWindowToTop", "GetDC", "ChoosePixelFormat",
                                        "SetPixelFormat", "wglCreateContext", "wglMakeCurrent"}));
    auto show = fake::CallsNamed("ShowWindow");
    EXPECT_EQ(show[0].Ints[1], SW_SHOWNORMAL);
    auto slot = fake::CallsNamed("SetWindowLongPtrA");
    EXPECT_EQ(slot[0].Ints[1], GWLP_USERDATA);
    EXPECT_EQ(slot[0].Ints[2], reinterpret_cast<intptr_t>(window));
    EXPECT_TRUE(window->Error.empty());
}

// The whole descriptor is compared, 5 + 6 + 1 + 6 + 1 + 7 = 26 fields, so a stray value in any of
// them fails. The flags 0x25 are PFD_DOUBLEBUFFER (1), PFD_DRAW_TO_WINDOW (4) and
// PFD_SUPPORT_OPENGL (0x20).
TEST_F(WindowTest, AsksForADoubleBufferedRgbaFormatWithDepthAndNothingElse) {
    Create();
    // dc, format, then the descriptor's fields in order.
    std::vector<int64_t> fields = {sizeof(PIXELFORMATDESCRIPTOR), 1, 0x25, PFD_TYPE_RGBA, 32};
    fields.insert(fields.end(), 6, 0);  // colour bits and shifts
    fields.push_back(8);                // alpha bits
    fields.insert(fields.end(), 6, 0);  // alpha shift, accumulation
    fields.push_back(16);               // depth
    fields.insert(fields.end(), 7, 0);  // stencil, aux, layer type, reserved, masks
    for (const char* name : {"ChoosePixelFormat", "SetPixelFormat"}) {
        auto calls = fake::CallsNamed(name);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(std::vector<int64_t>(calls[0].Ints.begin() + 2, calls[0].Ints.end()), fields)
            << name;
    }
    EXPECT_EQ(fake::CallsNamed("SetPixelFormat")[0].Ints[1], 1);  // the chosen format
}

// Without a handle ClientSize answers 900 by 520, the outer size used at creation. With one it
// gives the system's figure, which can be smaller because the frame takes its share.
TEST_F(WindowTest, ReportsTheClientSizeOnlyOnceTheWindowExists) {
    window = new TWindow();
    int32_t width = 0, height = 0;
    TWindow unmade;  // a second window, then made to look as if it never existed
    DestroyWindow(unmade.Handle);
    unmade.Handle = nullptr;
    unmade.ClientSize(width, height);
    EXPECT_EQ(width, 900);
    EXPECT_EQ(height, 520);
    fake::SetClientSize(884, 481);
    window->ClientSize(width, height);
    EXPECT_EQ(width, 884);
    EXPECT_EQ(height, 481);
    // An empty client area is a real answer, not a sign to fall back on 900 by 520, so the zeros
    // must reach glViewport.
    fake::SetClientSize(0, 0);
    fake::ClearCalls();
    window->UpdateViewport();
    auto viewport = fake::CallsNamed("glViewport");
    ASSERT_EQ(viewport.size(), 1u);
    EXPECT_EQ(viewport[0].Ints, (std::vector<int64_t>{0, 0, 0, 0}));
}

// Five calls leave two captions: the first repeats the title given at creation, and the two later
// texts are each set twice. An empty title is a change like any other.
TEST_F(WindowTest, SetTitleTouchesTheCaptionOnlyWhenTheTextChanges) {
    Create();
    fake::ClearCalls();
    window->SetTitle("Plumvane");
    EXPECT_EQ(fake::CountCalls("SetWindowTextA"), 0u);
    window->SetTitle("Plumvane FPS: 60");
    window->SetTitle("Plumvane FPS: 60");
    window->SetTitle("");
    window->SetTitle("");
    EXPECT_EQ(fake::Captions(), (std::vector<std::string>{"Plumvane FPS: 60", ""}));
}

TEST_F(WindowTest, ReleasesTheContextThenTheDcThenTheWindow) {
    Create();
    HWND handle = window->Handle;
    fake::ClearCalls();
    delete window;
    window = nullptr;
    std::vector<std::string> order;
    for (const auto& name : CallNames()) {
        if (name != "DefWindowProcA") order.push_back(name);
    }
    // Release runs in the reverse order of making, as the context depends on the DC and the DC on
    // the window. No wglMakeCurrent is expected, since wglDeleteContext releases a context current
    // on the calling thread.
    EXPECT_EQ(order, (std::vector<std::string>{"wglDeleteContext", "ReleaseDC", "DestroyWindow"}));
    EXPECT_FALSE(IsWindow(handle));
}

// A window that cannot be made leaves a null handle and the bare reason, and set-up stops before
// GetDC. A failed context leaves the window in place and puts a prefix before the reason.
TEST_F(WindowTest, KeepsTheReasonWhenTheWindowOrContextCannotBeMade) {
    fake::FailWindowCreation("No available video device");
    Create();
    EXPECT_EQ(window->Handle, nullptr);
    EXPECT_EQ(window->Error, "No available video device");
    EXPECT_EQ(fake::CountCalls("GetDC"), 0u);
    delete window;

    fake::FailContextCreation("GLX is not supported");
    window = new TWindow();
    EXPECT_NE(window->Handle, nullptr);
    EXPECT_EQ(window->Error, "no OpenGL context: GLX is not supported");
}

// The procedure's table, for a window whose user-data slot holds its TWindow.
TEST_F(WindowTest, WindowProcedureRaisesTheFlagOnlyForKeyDownAndLeftClicks) {
    Create();
    struct Case {
        UINT message;
        bool raises;
        bool defaultProcessing;
    };
    const Case cases[] = {
        {WM_KEYDOWN, true, true},     {WM_LBUTTONDOWN, true, true},  {WM_LBUTTONDBLCLK, true, true},
        {WM_SYSKEYDOWN, false, true}, {WM_RBUTTONDOWN, false, true}, {WM_MBUTTONDOWN, false, true},
        {WM_KEYUP, false, true},      {WM_SYSKEYUP, false, true},    {WM_DESTROY, false, false},
    };
    for (const Case& c : cases) {
        window->KeyPressed = false;
        fake::ClearCalls();
        LRESULT result = WindowProc(window->Handle, c.message, 0x20, 0);
        EXPECT_EQ(result, 0) << c.message;
        EXPECT_EQ(window->KeyPressed, c.raises) << c.message;
        // Raising the flag does not swallow the message: keys and clicks still go on to default
        // processing, while WM_DESTROY is answered without it.
        EXPECT_EQ(fake::CountCalls("DefWindowProcA"), c.defaultProcessing ? 1u : 0u) << c.message;
    }
    EXPECT_EQ(fake::QueuedMessages(), 0u);  // WM_DESTROY posts no quit
    EXPECT_TRUE(IsWindow(window->Handle));
}

// CreateWindowExA sends messages before it returns, when the slot holds no TWindow yet, so the
// procedure must cope with an empty slot. The second half empties the slot by hand to show that
// even a key press then raises nothing.
TEST_F(WindowTest, MessagesBeforeTheSlotIsFilledGetDefaultProcessingOnly) {
    Create();
    std::vector<int64_t> defaults;
    for (const auto& call : fake::CallsNamed("DefWindowProcA")) defaults.push_back(call.Ints[1]);
    EXPECT_EQ(defaults, (std::vector<int64_t>{WM_NCCREATE, WM_CREATE}));

    SetWindowLongPtrA(window->Handle, GWLP_USERDATA, 0);
    window->KeyPressed = false;
    fake::ClearCalls();
    WindowProc(window->Handle, WM_KEYDOWN, 0x20, 0);
    EXPECT_FALSE(window->KeyPressed);
    EXPECT_EQ(fake::CountCalls("DefWindowProcA"), 1u);
    SetWindowLongPtrA(window->Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
}
