// X errors in a process with the window systems started as the game starts them. A request of the toolkit's
// that names a window another client destroyed meanwhile (the time of a key press written on a window that
// is gone) did nothing, and the program runs on, whichever handler is in place when the error is read: the
// toolkit's own, put there for good when it started after the display window's, or for the length of one
// of its error traps. Any other error still ends the program. Each case runs in a child of its own, which
// ends with 0 when it lives through the error.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>
#include <gdk/gdkx.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/plat_window.h"

namespace {

// The request the toolkit's connection sends.
enum class REQUEST_ENUM {
    GONE_WINDOW,   // a property written on a window another client destroyed
    GONE_PICTURE,  // a rectangle filled on a picture another client freed (as a window's picture goes with it)
    GONE_PIXMAP,   // a pixmap freed again after another client freed it
    BAD_VALUE,    // a property of a format that does not exist, on the root window
};

struct ERROR_ROW {
    const char* szName;
    bool bDisplayWindowFirst;  // the display window's system (SDL) started before the toolkit's, as in the game
    REQUEST_ENUM eRequest;
    bool bReadInATrap;  // the error read while the toolkit holds an error trap of its own
    int nExitCode;
};

void PrintTo(const ERROR_ROW& row, std::ostream* pOut) { *pOut << row.szName; }

PLAT_LRESULT Proc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    return G_PlatDefWindowProc(h, nMessage, wParam, lParam);
}

bool MakeWindow(const char* szClass, uint32_t nKind) {
    PLAT_WNDCLASS_TYPE wc = {0, Proc, szClass, nKind, PLAT_NO_COLOR};
    return G_PlatRegisterClass(&wc) &&
           G_PlatCreateWindow(0, szClass, "w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, 0, nullptr) != nullptr;
}

// In the child: the window systems started, then the request; the child ends with 0 when the error it
// brings back was no end.
[[noreturn]] void RunChild(const ERROR_ROW& row) {
    if (row.bDisplayWindowFirst && !MakeWindow("XErrorsDisplay", PLAT_WINDOW_KIND_DISPLAY)) _exit(3);
    if (!MakeWindow("XErrorsGtk", PLAT_WINDOW_KIND_GTK)) _exit(3);
    GdkDisplay* pGdk = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(pGdk)) _exit(3);
    Display* pToolkit = GDK_DISPLAY_XDISPLAY(pGdk);
    Display* pOther = XOpenDisplay(nullptr);
    if (!pOther) _exit(3);
    const Window gone = XCreateSimpleWindow(pOther, DefaultRootWindow(pOther), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(pOther, gone);
    XSync(pOther, False);
    if (row.eRequest == REQUEST_ENUM::GONE_PIXMAP) {
        const Pixmap pixmap = XCreatePixmap(pOther, DefaultRootWindow(pOther), 1, 1, DefaultDepth(pOther, DefaultScreen(pOther)));
        XFreePixmap(pOther, pixmap);
        XSync(pOther, False);
        XFreePixmap(pToolkit, pixmap);
    } else if (row.eRequest == REQUEST_ENUM::GONE_PICTURE) {
        const Window other = XCreateSimpleWindow(pOther, DefaultRootWindow(pOther), 0, 0, 1, 1, 0, 0, 0);
        XRenderPictFormat* pFormat = XRenderFindVisualFormat(pOther, DefaultVisual(pOther, DefaultScreen(pOther)));
        if (!pFormat) _exit(3);
        const Picture picture = XRenderCreatePicture(pOther, other, pFormat, 0, nullptr);
        XRenderFreePicture(pOther, picture);
        XSync(pOther, False);
        const XRenderColor black = {0, 0, 0, 0xffff};
        XRenderFillRectangle(pToolkit, PictOpSrc, picture, &black, 0, 0, 1, 1);
    } else {
        const long nValue = 1;
        const bool bGone = row.eRequest == REQUEST_ENUM::GONE_WINDOW;
        XChangeProperty(pToolkit, bGone ? gone : DefaultRootWindow(pToolkit), XA_WM_NAME, XA_CARDINAL, bGone ? 32 : 7,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&nValue), 1);
    }
    if (row.bReadInATrap) gdk_x11_display_error_trap_push(pGdk);
    XSync(pToolkit, False);  // the error comes back
    if (row.bReadInATrap) gdk_x11_display_error_trap_pop_ignored(pGdk);
    _exit(0);
}

class XErrors : public ::testing::TestWithParam<ERROR_ROW> {};

TEST_P(XErrors, OnlyThoseOfWindowsThatAreGoneLeaveTheProgramRunning) {
    const pid_t pid = fork();
    if (pid == 0) RunChild(GetParam());
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus)) << "ended by signal " << WTERMSIG(nStatus);
    EXPECT_EQ(WEXITSTATUS(nStatus), GetParam().nExitCode);
}

// The toolkit ends the program with 1 on an error it did not trap.
const ERROR_ROW kRows[] = {
    {"GoneWindowAfterTheDisplayWindow", true, REQUEST_ENUM::GONE_WINDOW, false, 0},
    {"GoneWindowReadInATrap", false, REQUEST_ENUM::GONE_WINDOW, true, 0},
    {"GoneWindowReadInATrapAfterTheDisplayWindow", true, REQUEST_ENUM::GONE_WINDOW, true, 0},
    {"GonePictureReadInATrapAfterTheDisplayWindow", true, REQUEST_ENUM::GONE_PICTURE, true, 0},
    {"GonePictureAfterTheDisplayWindow", true, REQUEST_ENUM::GONE_PICTURE, false, 0},
    {"GonePixmapFreedAgainAfterTheDisplayWindow", true, REQUEST_ENUM::GONE_PIXMAP, false, 0},
    {"BadValue", false, REQUEST_ENUM::BAD_VALUE, false, 1},
    {"BadValueReadInATrapAfterTheDisplayWindow", true, REQUEST_ENUM::BAD_VALUE, true, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, XErrors, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ERROR_ROW>& info) { return std::string(info.param.szName); });

}  // namespace
