// The layer's windows on a real X server: the class registry, creation and its messages,
// showing, the client size and the caption as the desktop sees it. run_with_xvfb.sh starts the
// server; XCLOSE names the tool that reads and closes windows as the desktop would.
#include <vector>

#include "tests/support/layer_fixture.h"

namespace {

// The first refusal shows that "Recording" is already registered when the test body starts; the
// built-in "static" can be neither taken nor removed.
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

    // The second call fails because the first already removed the name. Make's default class is
    // then gone, so creation returns null and leaves an error text.
    EXPECT_TRUE(UnregisterClassA("Recording", nullptr));
    EXPECT_FALSE(UnregisterClassA("Recording", nullptr));
    EXPECT_EQ(Make("Unregistered"), nullptr);
    EXPECT_FALSE(LastErrorText().empty());
    // The struct still holds RecordingProc, so this puts the class back and shows that a freed
    // name can be taken again.
    windowClass.lpszClassName = "Recording";
    EXPECT_NE(RegisterClassExA(&windowClass), 0);
}

TEST_F(LayerTest, CreationSendsNcCreateAndCreateBeforeReturning) {
    int marker = 0;
    HWND window = Make("Created", "Recording", kGameStyle, &marker);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(received[0].window, window);
    EXPECT_EQ(received[1].window, window);

    // The slot starts at 0 even though a creation parameter was passed. Each set returns the value
    // it replaces: 0 for 42, then 42 for 7.
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0);
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 7), 42);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 7);
}

TEST_F(LayerTest, CreationParameterReachesTheProcedure) {
    // Static, so that the lambda can reach it without a capture; a capturing lambda would not
    // convert to the plain function pointer lpfnWndProc needs.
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

TEST_F(LayerTest, ProcedureRefusingCreationFailsIt) {
    struct Case {
        const char* what;
        LRESULT ncCreate;
        LRESULT create;
        bool destroyed;  // by the procedure, within WM_CREATE
        std::vector<UINT> messages;
    };
    // The teardown mirrors how far creation got: refused at WM_NCCREATE, the window gets
    // WM_NCDESTROY alone; once WM_CREATE was sent, WM_DESTROY comes first. In the last case the
    // answer 0 accepts, yet creation fails because the window is already gone.
    const Case cases[] = {
        {"WM_NCCREATE answered FALSE", FALSE, 0, false, {WM_NCCREATE, WM_NCDESTROY}},
        {"WM_CREATE answered -1",
         TRUE,
         -1,
         false,
         {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
        {"destroyed within WM_CREATE",
         TRUE,
         0,
         true,
         {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages and answers carry over between cases, so the log is emptied and the answers set
        // before Make sends anything.
        received.clear();
        ncCreateResult = c.ncCreate;
        createResult = c.create;
        destroyOnCreate = c.destroyed;
        EXPECT_EQ(Make("Refused"), nullptr);
        EXPECT_EQ(ReceivedMessages(), c.messages);
        ASSERT_FALSE(received.empty());
        // Make returned null, so the recorded message is the one place to get the dead window's
        // handle.
        EXPECT_FALSE(IsWindow(received[0].window));
        EXPECT_FALSE(LastErrorText().empty());
        EXPECT_EQ(Xclose("geometry Refused").status, 1) << "its X window is still shown";
    }
}

TEST_F(LayerTest, WindowShowsOnlyWithWsVisibleOrShowWindow) {
    HWND window = Make("Hidden at first", "Recording", kGameStyle & ~WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Xclose("geometry 'Hidden at first'").status, 1) << "shown without WS_VISIBLE";
    // ShowWindow returns whether the window was visible before the call: false here, true when
    // repeated below.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
    // No window manager, so no frame: the client is the whole outer size, where it was asked.
    EXPECT_EQ(Xclose("-wait 2000 geometry 'Hidden at first'").output,
              "client 100 50 900 520\nouter 100 50 900 520");
    EXPECT_TRUE(ShowWindow(window, SW_SHOWNORMAL));

    // Starting at -1 shows that GetClientRect writes all four sides; a zeroed rect would hide an
    // unwritten left or top. Client coordinates start at 0,0 although the window sits at 100,50.
    RECT rect{-1, -1, -1, -1};
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 900);
    EXPECT_EQ(rect.bottom, 520);
    // These sizes are those of the X server's screen, so the test needs one of 1920 by 1080.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
}

TEST_F(LayerTest, CaptionReachesTheDesktopAsUtf8) {
    HWND window = Make("Caption");
    ASSERT_NE(window, nullptr);
    // In Windows-1252, E9 is U+00E9 and 80 is the euro sign U+20AC, hence two and three bytes in
    // UTF-8. The space before 5 also ends the hex escape, which would otherwise swallow the digit.
    ASSERT_TRUE(SetWindowTextA(window, "Caf\xE9 \x80 5"));
    EXPECT_EQ(Xclose("-wait 2000 -prefix title Caf").output, "Caf\xC3\xA9 \xE2\x82\xAC 5");
}

}  // namespace
