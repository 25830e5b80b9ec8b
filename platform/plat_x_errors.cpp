// X errors of windows the window system destroyed from outside.
//
// A window manager's force-close or xkill destroys a dialog's X window while GTK still holds it. Until the
// destruction reaches us, requests already on their way (a position read, a property change) name a
// window that no longer exists, and the server answers BadWindow or BadDrawable. GDK's own handler ends the
// program on any such error outside an error trap, so those two are answered here: the request did
// nothing, and the destruction itself follows as a normal close. Every other error goes on to GDK.
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/plat_window_impl.h"

namespace {

XErrorHandler s_pfnGdkHandler = nullptr;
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
    return s_pfnGdkHandler ? s_pfnGdkHandler(pDisplay, pError) : 0;
}

}  // namespace

void P_PlatInstallXErrorHandler() {
    XErrorHandler pfnPrevious = XSetErrorHandler(OnXError);
    if (pfnPrevious != OnXError) s_pfnGdkHandler = pfnPrevious;
}
