/*
 * Talks to the X server over Qt's own connection, writing a window property for the frame and
 * switching the key repeat mode. Built without SPINDL_HAVE_X11, or run on another Qt platform,
 * both functions do nothing.
 */
#include "bindings/qt/X11Window.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef SPINDL_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace spindl::qt {

#ifdef SPINDL_HAVE_X11

namespace {

Display* x11Display()
{
    // The interface is null when Qt runs on a platform other than X11.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->display() : nullptr;
}

// The Motif window manager hints: which of the two fields below hold, the
// functions the frame offers and the decorations it shows.
constexpr long hintFunctions = 1L << 0;
constexpr long hintDecorations = 1L << 1;
constexpr long functionMove = 1L << 2;
constexpr long functionClose = 1L << 5;
constexpr long decorationBorder = 1L << 1;
constexpr long decorationTitle = 1L << 3;
constexpr long decorationMenu = 1L << 4;

} // namespace

void askForFixedDialogFrame(QWidget& window)
{
    Display* display = x11Display();
    if (display == nullptr) return;
    // flags, functions, decorations, input mode, status
    long hints[5] = {hintFunctions | hintDecorations, functionMove | functionClose,
                     decorationBorder | decorationTitle | decorationMenu, 0, 0};
    const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Format 32 means an array of long to Xlib, even where long has 64 bits. The five items sent
    // are 3, 36, 26, 0 and 0.
    XChangeProperty(display, static_cast<Window>(window.winId()), motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    // Xlib buffers requests; flushing sends this one before the window is mapped.
    XFlush(display);
}

void askForDetectableAutoRepeat()
{
    // The initializer runs on the first call alone, whatever it returns, so that call must come
    // once the application object exists.
    static const bool asked = [] {
        Display* display = x11Display();
        if (display == nullptr) return false;
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
        return true;
    }();
    (void)asked;
}

#else

void askForFixedDialogFrame(QWidget&) {}
void askForDetectableAutoRepeat() {}

#endif

} // namespace spindl::qt
