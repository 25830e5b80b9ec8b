// X errors of windows that are gone.
//
// A window manager's force-close or xkill destroys a dialog's X window while GTK still holds it, and any
// window named in an event (another client's, the window manager's) can be destroyed before a request about
// it arrives. Until the destruction reaches us, such requests (a position or property read, the time of the
// last key press that GTK writes on a window the moment the press comes) name a window that no longer
// exists, and the server answers BadWindow or BadDrawable, a while later, or, for a picture the toolkit drew
// the window through (the RENDER extension's, gone with its window), BadPicture, or, for the free of a
// pixmap that went with it, BadPixmap (only that request's: a free that finds nothing did nothing). These
// are answered here:
// the request did nothing, and a destroyed window of ours follows as a normal close.
//
// They are answered on each toolkit's connection before any error handler sees them, since no handler of
// the process can be relied on to be ours when they arrive. GDK puts its own handler in place when it
// starts, and that handler ends the program on any error of GDK's display that none of GDK's error traps
// covers; GDK also puts it in place for the length of each trap, and traps its requests often (when it
// asks the server what the window manager supports, say, as it does while it reads the events after a
// key press). So an error of an earlier request that GDK did not trap, read while GDK waited for a reply
// in a trap, ended the program; and in a process that started SDL before GTK (the game, whose display
// window comes first) GDK's handler stays in place, and every such error did. A toolkit's trap, in turn,
// does not learn of these two: a call with a reply still fails, since its reply is the error.
//
// Every other error goes on to the process's handler: GDK's, SDL's, Xlib's, or ours, which sends it on to
// the one that was there before it. Xlib's ends the program on any, GDK's on one of its display outside
// its traps.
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
#include <mutex>
#include <vector>

#include "platform/plat_saves.h"
#include "platform/plat_window_impl.h"

// Last: Xlib's header for extensions defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

XErrorHandler s_pfnPrevious = nullptr;
std::atomic<bool> s_bToldOnce{false};

// The RENDER extension's BadPicture on this server (its first error + 1); 0 before a connection told it.
std::atomic<int> s_nBadPicture{0};

bool IsGoneWindowError(int nCode, int nRequest) {
    return nCode == BadWindow || nCode == BadDrawable || (nCode != 0 && nCode == s_nBadPicture.load()) ||
           (nCode == BadPixmap && nRequest == X_FreePixmap);
}

void TellGoneWindowOnce(const XErrorEvent* pError) {
    if (s_bToldOnce.exchange(true)) return;
    std::fprintf(stderr, "X: a request named 0x%lx, a window or a picture of one, which no longer exists; it did nothing.\n",
                 static_cast<unsigned long>(pError->resourceid));
}

int OnXError(Display* pDisplay, XErrorEvent* pError) {
    if (IsGoneWindowError(pError->error_code, pError->request_code)) {
        TellGoneWindowOnce(pError);
        return 0;
    }
    return s_pfnPrevious ? s_pfnPrevious(pDisplay, pError) : 0;
}

// Xlib turns each error it reads from the server into an event through the connection's procedure for
// that error code, and hands it to the process's handler only if the procedure says so. Called with the
// connection locked: no request may be made here.
using WIRE_TO_ERROR = Bool (*)(Display*, XErrorEvent*, xError*);

// The error codes answered on a connection: BadWindow, BadDrawable, BadPicture (0 without RENDER), BadPixmap.
constexpr int kAnswered = 4;

struct WATCHED_DISPLAY {
    Display* pDisplay;
    int aCodes[kAnswered];
    WIRE_TO_ERROR pfnBefore[kAnswered];  // the procedure for each code that was there before ours
};

std::mutex s_WatchedLock;
std::vector<WATCHED_DISPLAY> s_aWatched;

Bool OnWireError(Display* pDisplay, XErrorEvent* pError, xError* pWire) {
    WIRE_TO_ERROR pfnBefore = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_WatchedLock);
        for (const WATCHED_DISPLAY& w : s_aWatched)
            for (int i = 0; i < kAnswered && w.pDisplay == pDisplay; ++i)
                if (w.aCodes[i] == pError->error_code) pfnBefore = w.pfnBefore[i];
    }
    // A BadPixmap of another request is the program's own error.
    if (!IsGoneWindowError(pError->error_code, pWire->majorCode)) return pfnBefore ? pfnBefore(pDisplay, pError, pWire) : True;
    if (pfnBefore && !pfnBefore(pDisplay, pError, pWire)) return False;
    TellGoneWindowOnce(pError);
    return False;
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

void P_PlatAnswerGoneWindowErrors(Display* pDisplay) {
    if (!pDisplay) return;
    int nOpcode = 0, nFirstEvent = 0, nFirstError = 0;
    if (XQueryExtension(pDisplay, "RENDER", &nOpcode, &nFirstEvent, &nFirstError)) s_nBadPicture.store(nFirstError + 1);
    WATCHED_DISPLAY watched = {pDisplay, {BadWindow, BadDrawable, s_nBadPicture.load(), BadPixmap}, {}};
    for (int i = 0; i < kAnswered; ++i)
        if (watched.aCodes[i] != 0) watched.pfnBefore[i] = XESetWireToError(pDisplay, watched.aCodes[i], OnWireError);
    if (watched.pfnBefore[0] == OnWireError) return;  // watched already
    // A connection closed and a new one opened at the same address (a toolkit started again) is new.
    std::lock_guard<std::mutex> lock(s_WatchedLock);
    for (WATCHED_DISPLAY& w : s_aWatched) {
        if (w.pDisplay == pDisplay) {
            w = watched;
            return;
        }
    }
    s_aWatched.push_back(watched);
}

void P_PlatInstallXErrorHandler() {
    // Once: SDL's handler sends what it is given on to the one before it, so installing ours again over a
    // toolkit started later would make the two pass errors to each other for ever. GDK's, put over ours
    // by a later start, ends the program on what it does not trap; the errors of windows that are gone
    // never reach it (P_PlatAnswerGoneWindowErrors).
    static bool s_bInstalled = false;
    if (s_bInstalled) return;
    s_bInstalled = true;
    s_pfnPrevious = XSetErrorHandler(OnXError);
}
