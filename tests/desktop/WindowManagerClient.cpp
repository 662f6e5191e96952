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
//   close WINDOW PID     asks the window manager to close WINDOW, as its
//                        close button does (_NET_CLOSE_WINDOW), and waits for
//                        process PID to end; prints how long that took from
//                        the request, and fails when it is over 100 ms or the
//                        process is still there after 10 s.
//
// Exit status 0 on success, 1 on a failed check, 2 on a usage error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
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
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), rect.x, rect.y,
                                       static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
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
            const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                              static_cast<std::size_t>(x)) * 3];
            ++all;
            if (p[0] == 0 && p[1] == 255 && p[2] == 0) ++green;
            if (p[0] == 64 && p[1] == 0 && p[2] == 0) ++face;
        }
    }
    std::printf("window area %ld pixels: %ld of the cover's green, %ld of the window's face\n", all, green, face);
    return all > 0 && green == 0 && face > all / 10 ? 0 : 1;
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
        std::fprintf(stderr, "usage: %s wm | ping|cover WINDOW | drawn WINDOW PPM | close WINDOW PID\n", argv[0]);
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
    if (command == "wm") status = waitForWindowManager(display);
    else if (window == 0) std::fprintf(stderr, "%s: %s needs a window\n", argv[0], argv[1]);
    else if (command == "ping") status = ping(display, window);
    else if (command == "cover") status = cover(display, window);
    else if (command == "drawn" && argc == 4) status = drawn(display, window, argv[3]);
    else if (command == "close" && argc == 4) status = closeWindow(display, window, std::atoi(argv[3]));
    else std::fprintf(stderr, "%s: unknown command or missing argument\n", argv[0]);
    XCloseDisplay(display);
    return status;
}
