// X errors of windows that are gone.
//
// A window manager's force-close or xkill destroys a dialog's X window while GTK still holds it, and any
// window named in an event (another client's, the window manager's) can be destroyed before a request about
// it arrives. Until the destruction reaches us, such requests (a position or property read) name a window
// that no longer exists, and the server answers BadWindow or BadDrawable. Xlib's and GDK's own handlers end
// the program on any error outside an error trap, so those two are answered here: the request did nothing,
// and a destroyed window of ours follows as a normal close. Every other error goes on to the handler that was
// there before (GDK's, or Xlib's).
//
// A connection that is lost (the X server ended, or another client closed it: xkill, XKillClient) is
// Xlib's I/O error, after which no request can be made on any connection. Xlib's, GDK's and SDL's handlers
// end the program at once; ours hands the program its last word (saving what it must, without any X call),
// says on standard error what happened and ends the process, unless the crash path has begun meanwhile
// (a fault on another thread): that path alone ends the process then.
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/plat_saves.h"
#include "platform/plat_window_impl.h"

namespace {

XErrorHandler s_pfnPrevious = nullptr;
bool s_bToldOnce = false;

int OnXError(Display* pDisplay, XErrorEvent* pError) {
    if (pError->error_code == BadWindow || pError->error_code == BadDrawable) {
        if (!s_bToldOnce) {
            s_bToldOnce = true;
            std::fprintf(stderr, "X: a request named window 0x%lx, which no longer exists; it did nothing.\n",
                         static_cast<unsigned long>(pError->resourceid));
        }
        return 0;
    }
    return s_pfnPrevious ? s_pfnPrevious(pDisplay, pError) : 0;
}

PLAT_DISPLAY_LOST_CALLBACK s_pfnDisplayLost = nullptr;
std::atomic<bool> s_bLost{false};

int OnXIOError(Display*) {
    // Once: another thread that finds the connection gone waits here while the first one ends the process.
    if (s_bLost.exchange(true)) {
        for (;;) pause();
    }
    if (PLAT_DISPLAY_LOST_CALLBACK pfn = s_pfnDisplayLost) pfn();
    std::fputs("The connection to the display was lost (the X server ended, or another program closed the "
               "connection); the program ends.\n",
               stderr);
    std::fflush(stderr);
    G_PlatStayForTheCrashPath();
    _exit(PLAT_DISPLAY_LOST_EXIT_CODE);
}

}  // namespace

void G_PlatSetDisplayLostCallback(PLAT_DISPLAY_LOST_CALLBACK pfnCallback) { s_pfnDisplayLost = pfnCallback; }

void P_PlatInstallXIOErrorHandler() {
    // After every toolkit start: each puts its own handler in place of the one before.
    XSetIOErrorHandler(OnXIOError);
}

void P_PlatInstallXErrorHandler() {
    // Once: a toolkit started later puts its handler over ours and passes on what it does not trap, so
    // installing ours again over it would make the two pass errors to each other for ever.
    static bool s_bInstalled = false;
    if (s_bInstalled) return;
    s_bInstalled = true;
    s_pfnPrevious = XSetErrorHandler(OnXError);
}
