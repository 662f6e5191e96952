// What the desktop test asks of the X server beside xdotool, each a command:
//
//   wm                   waits until a window manager runs (it has set
//                        _NET_SUPPORTING_WM_CHECK on the root window); fails
//                        after 10 s.
//   ping WINDOW          sends WINDOW the window manager's liveness ping
//                        (_NET_WM_PING) and waits for its answer on the root
//                        window; prints how long it took. Fails after 10 s.
//   cover WINDOW         maps a green window over WINDOW, then takes it away,
//                        leaving WINDOW to repaint what it uncovered.
//   drawn WINDOW PPM     checks the screenshot PPM (binary, of the root
//                        window): WINDOW's area holds none of the cover's
//                        green and shows the player's dark red face.
//   frame WINDOW         reads back the frame WINDOW asks for: its Motif
//                        hints offer moving and closing and show a title,
//                        a border and the window menu, and no minimize,
//                        maximize or resize; its size hints fix its size;
//                        and the window manager allows no maximize or
//                        resize. Prints what it read.
//   repeat DELAY RATE    turns the server's key auto-repeat on: the first
//                        repeat DELAY ms after the press, then RATE a second.
//   close WINDOW PID     asks the window manager to close WINDOW, as its
//                        close button does (_NET_CLOSE_WINDOW), and waits for
//                        process PID to end; prints how long that took from
//                        the request, and fails when it is over 100 ms or the
//                        process is still there after 10 s.
//
// Exit status 0 on success, 1 on a failed check, 2 on a usage error.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

Rect onRoot(Display* display, Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    Rect rect{0, 0, attributes.width, attributes.height};
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect.x, &rect.y, &child);
    return rect;
}

// Waits up to `timeoutMs` for the X connection to have an event.
bool eventWithin(Display* display, int timeoutMs)
{
    if (XPending(display) > 0) return true;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    return poll(&connection, 1, timeoutMs) > 0 && XPending(display) > 0;
}

int waitForWindowManager(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, PropertyChangeMask);
    const auto start = Clock::now();
    while (millisecondsSince(start) < 10000) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool set = XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                            &after, &data) == Success &&
                         items == 1;
        if (data != nullptr) XFree(data);
        if (set) return 0;
        // Until a property of the root changes, or a while has passed.
        if (eventWithin(display, 100)) {
            XEvent event{};
            XNextEvent(display, &event);
        }
    }
    std::printf("no window manager came up within 10 s\n");
    return 1;
}

int ping(Display* display, Window window)
{
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom pingAtom = XInternAtom(display, "_NET_WM_PING", False);
    // The answer goes to the root window for those who select its structure
    // or substructure events (Qt: structure notify and substructure redirect).
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    // A timestamp of our own, to know our answer from the window manager's.
    const long stamp = 424242;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(pingAtom);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    const auto sent = Clock::now();
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    while (millisecondsSince(sent) < 10000) {
        if (!eventWithin(display, 100)) continue;
        XEvent answer{};
        XNextEvent(display, &answer);
        if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
            static_cast<Atom>(answer.xclient.data.l[0]) == pingAtom && answer.xclient.data.l[1] == stamp) {
            std::printf("the ping was answered in %.1f ms\n", millisecondsSince(sent));
            return 0;
        }
    }
    std::printf("the ping was not answered within 10 s\n");
    return 1;
}

int cover(Display* display, Window window)
{
    const Rect rect = onRoot(display, window);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x00FF00;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    const Window cover =
        XCreateWindow(display, DefaultRootWindow(display), rect.x, rect.y, static_cast<unsigned>(rect.width),
                      static_cast<unsigned>(rect.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, cover);
    // Shown once the server has painted it: its first expose.
    const auto mapped = Clock::now();
    bool shown = false;
    while (!shown && millisecondsSince(mapped) < 10000) {
        if (!eventWithin(display, 100)) continue;
        XEvent event{};
        XNextEvent(display, &event);
        shown = event.type == Expose && event.xexpose.window == cover;
    }
    XDestroyWindow(display, cover);
    XSync(display, False);
    return shown ? 0 : 1;
}

int drawn(Display* display, Window window, const char* ppmPath)
{
    std::ifstream in(ppmPath, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) {
        std::printf("%s is no binary PPM\n", ppmPath);
        return 1;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    const Rect rect = onRoot(display, window);
    long green = 0, face = 0, all = 0;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, height); ++y) {
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, width); ++x) {
            const unsigned char* p =
                &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                        3];
            ++all;
            if (p[0] == 0 && p[1] == 255 && p[2] == 0) ++green;
            if (p[0] == 64 && p[1] == 0 && p[2] == 0) ++face;
        }
    }
    std::printf("window area %ld pixels: %ld of the cover's green, %ld of the window's face\n", all, green, face);
    return all > 0 && green == 0 && face > all / 10 ? 0 : 1;
}

// A window's 32-bit property as longs, as Xlib hands them over.
std::vector<long> longs(Display* display, Window window, const char* name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type, &actual, &format,
                           &items, &after, &data) == Success &&
        format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    if (data != nullptr) XFree(data);
    return values;
}

int frame(Display* display, Window window)
{
    // The Motif hints' fields and bits.
    enum : long { functionsSet = 1, decorationsSet = 2 };
    enum : long { resize = 2, move = 4, minimize = 8, maximize = 16, close = 32 };
    enum : long { border = 2, resizeHandle = 4, title = 8, menu = 16, minimizeButton = 32, maximizeButton = 64 };
    const std::vector<long> motif = longs(display, window, "_MOTIF_WM_HINTS", AnyPropertyType);
    bool good = motif.size() >= 3 && (motif[0] & (functionsSet | decorationsSet)) == (functionsSet | decorationsSet);
    if (good) {
        std::printf("motif hints: functions %#lx, decorations %#lx\n", motif[1], motif[2]);
        good = motif[1] == (move | close) && (motif[2] & (border | title | menu)) == (border | title | menu) &&
               (motif[2] & (resizeHandle | minimizeButton | maximizeButton)) == 0;
    } else {
        std::printf("no motif hints for functions and decorations\n");
    }

    XSizeHints size{};
    long supplied = 0;
    const bool fixed = XGetWMNormalHints(display, window, &size, &supplied) != 0 &&
                       (size.flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize) &&
                       size.min_width == size.max_width && size.min_height == size.max_height;
    std::printf("size hints: %s, %dx%d\n", fixed ? "fixed" : "not fixed", size.min_width, size.min_height);

    int allowedResize = 0;
    for (long action : longs(display, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)) {
        char* name = XGetAtomName(display, static_cast<Atom>(action));
        const std::string allowed = name != nullptr ? name : "";
        if (name != nullptr) XFree(name);
        std::printf("allowed: %s\n", allowed.c_str());
        if (allowed.find("MAXIMIZE") != std::string::npos || allowed == "_NET_WM_ACTION_RESIZE") ++allowedResize;
    }
    return good && fixed && allowedResize == 0 ? 0 : 1;
}

int repeat(Display* display, int delayMs, int rate)
{
    XKeyboardControl control{};
    control.auto_repeat_mode = AutoRepeatModeOn;
    XChangeKeyboardControl(display, KBAutoRepeatMode, &control);
    const bool set = XkbSetAutoRepeatRate(display, XkbUseCoreKbd, static_cast<unsigned>(delayMs),
                                          static_cast<unsigned>(1000 / rate));
    XSync(display, False);
    return set ? 0 : 1;
}

int closeWindow(Display* display, Window window, pid_t pid)
{
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) {
        std::printf("no process %d\n", static_cast<int>(pid));
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a pager or the like: a direct user action
    const auto requested = Clock::now();
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    pollfd ended{process, POLLIN, 0};
    const bool gone = poll(&ended, 1, 10000) > 0;
    const double took = millisecondsSince(requested);
    close(process);
    if (!gone) {
        std::printf("the player was still running 10 s after the close request\n");
        return 1;
    }
    std::printf("the player ended %.1f ms after the close request\n", took);
    return took <= 100.0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: %s wm | repeat DELAY RATE | ping|cover|frame WINDOW | drawn WINDOW PPM | close WINDOW PID\n",
            argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    const std::string command = argv[1];
    const Window window = argc > 2 ? std::strtoul(argv[2], nullptr, 0) : 0;
    int status = 2;
    if (command == "wm")
        status = waitForWindowManager(display);
    else if (command == "repeat" && argc == 4)
        status = repeat(display, std::atoi(argv[2]), std::atoi(argv[3]));
    else if (window == 0)
        std::fprintf(stderr, "%s: %s needs a window\n", argv[0], argv[1]);
    else if (command == "ping")
        status = ping(display, window);
    else if (command == "cover")
        status = cover(display, window);
    else if (command == "frame")
        status = frame(display, window);
    else if (command == "drawn" && argc == 4)
        status = drawn(display, window, argv[3]);
    else if (command == "close" && argc == 4)
        status = closeWindow(display, window, std::atoi(argv[3]));
    else
        std::fprintf(stderr, "%s: unknown command or missing argument\n", argv[0]);
    XCloseDisplay(display);
    return status;
}
