// xclose: finds a top-level X11 window by its title and asks it to close, prints where it is,
// or prints its title. The end-to-end tests drive the real game window with it.
//
//   xclose [-display NAME] [-prefix] [-wait MS] close TITLE     send WM_DELETE_WINDOW
//   xclose [-display NAME] [-prefix] [-wait MS] geometry TITLE  print client and outer rectangle
//   xclose [-display NAME] [-prefix] [-wait MS] title TITLE     print the current title
//   xclose [-display NAME] [-wait MS] ping                      succeed once the display answers
//   xclose [-display NAME] [-wait MS] wm                        succeed once a window manager runs
//
// TITLE matches the whole title, or its beginning with -prefix (the game's caption grows a
// frame counter). With -wait the window (or display) is waited for up to MS milliseconds.
// Exit status: 0 done, 1 no such window (or no window manager), 2 usage, 3 display cannot be
// opened.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Options {
    const char* display = nullptr;
    bool prefix = false;
    long waitMs = 0;
    std::string command;
    std::string title;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: xclose [-display NAME] [-prefix] [-wait MS] close|geometry|title TITLE\n"
                 "       xclose [-display NAME] [-wait MS] ping|wm\n");
    return 2;
}

// Errors such as a window vanishing between listing and reading it are expected here.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

// _NET_WM_NAME (UTF-8) where the client set it, else WM_NAME.
std::optional<std::string> TitleOf(Display* display, Window window) {
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        std::string title(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (type == utf8) return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        std::string title(name);
        XFree(name);
        return title;
    }
    return std::nullopt;
}

bool TitleMatches(const std::string& title, const Options& options) {
    if (options.prefix) return title.compare(0, options.title.size(), options.title) == 0;
    return title == options.title;
}

// Depth-first through the tree: without a window manager the game's window is a child of the
// root; with one it sits inside a frame.
Window Find(Display* display, Window parent, const Options& options, int depth) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        std::optional<std::string> title = TitleOf(display, children[i]);
        if (attributes.map_state == IsViewable && title && TitleMatches(*title, options)) {
            found = children[i];
        } else if (depth < 3) {
            found = Find(display, children[i], options, depth + 1);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

template <typename Attempt>
auto Retry(long waitMs, Attempt attempt) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        auto result = attempt();
        if (result || std::chrono::steady_clock::now() >= deadline) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A window manager that follows the desktop conventions names its check window on the root.
bool WindowManagerRuns(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                 data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

void SendDelete(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void PrintGeometry(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    // The frame around the client, where a window manager reports one.
    long left = 0, right = 0, top = 0, bottom = 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (count == 4 && format == 32) {
            auto* values = reinterpret_cast<long*>(data);
            left = values[0];
            right = values[1];
            top = values[2];
            bottom = values[3];
        }
        XFree(data);
    }
    std::printf("client %d %d %d %d\n", x, y, attributes.width, attributes.height);
    std::printf("outer %ld %ld %ld %ld\n", x - left, y - top, attributes.width + left + right,
                attributes.height + top + bottom);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (std::strcmp(argv[i], "-display") == 0 && i + 1 < argc) {
            options.display = argv[++i];
        } else if (std::strcmp(argv[i], "-prefix") == 0) {
            options.prefix = true;
        } else if (std::strcmp(argv[i], "-wait") == 0 && i + 1 < argc) {
            options.waitMs = std::strtol(argv[++i], nullptr, 10);
        } else {
            return Usage();
        }
    }
    if (i >= argc) return Usage();
    options.command = argv[i++];
    bool ping = options.command == "ping";
    bool wm = options.command == "wm";
    if (!ping && !wm) {
        if (i >= argc) return Usage();
        options.title = argv[i++];
    }
    if (i != argc || (!ping && !wm && options.command != "close" && options.command != "geometry" &&
                      options.command != "title")) {
        return Usage();
    }

    Display* display = Retry(options.waitMs, [&] { return XOpenDisplay(options.display); });
    if (display == nullptr) {
        std::fprintf(stderr, "xclose: cannot open display %s\n",
                     options.display != nullptr ? options.display : XDisplayName(nullptr));
        return 3;
    }
    if (ping) {
        XCloseDisplay(display);
        return 0;
    }
    if (wm) {
        bool runs = Retry(options.waitMs, [&] { return WindowManagerRuns(display); });
        if (!runs) std::fprintf(stderr, "xclose: no window manager runs on the display\n");
        XCloseDisplay(display);
        return runs ? 0 : 1;
    }
    XSetErrorHandler(IgnoreXErrors);
    Window window = Retry(options.waitMs,
                          [&] { return Find(display, DefaultRootWindow(display), options, 0); });
    if (window == 0) {
        std::fprintf(stderr, "xclose: no visible window whose title %s \"%s\"\n",
                     options.prefix ? "starts with" : "is", options.title.c_str());
        XCloseDisplay(display);
        return 1;
    }
    if (options.command == "close") {
        SendDelete(display, window);
    } else if (options.command == "geometry") {
        PrintGeometry(display, window);
    } else {
        std::printf("%s\n", TitleOf(display, window).value_or("").c_str());
    }
    XCloseDisplay(display);
    return 0;
}
