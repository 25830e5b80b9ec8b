/*
 * Provides Xlib helpers for tests that need a real window manager, plus the driver that provides
 * one. RunUnderWindowManager starts a private Xvfb server and then openbox on it, optionally with
 * a frameless theme. It waits until openbox announces itself on the root window, then runs this
 * same test program again, filtered to one test, on that display, and returns its exit status. The
 * other functions take the connection as void*. They find windows by title, read a window's
 * rectangle with or without its frame, test where the focus is, ask a window to close and scroll
 * it with fake wheel events.
 */
#include "tests/common/window_manager.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/common/child_process.h"
#include "tests/common/test_util.h"

// Xlib's names (None, Status, ...) after every other header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vxtest {

// Reads one window-typed value from a root window property. The result is 0 when the atom does not
// exist yet (True stops XInternAtom from creating it), when the property is missing, or when it
// holds anything other than exactly one item.
unsigned long RootWindowProperty(void* pConnection, const char* szProperty) {
    Display* pDisplay = static_cast<Display*>(pConnection);
    if (!pDisplay) return 0;
    const Atom nProperty = XInternAtom(pDisplay, szProperty, True);
    if (nProperty == None) return 0;
    Atom nType = None;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    Window nWindow = 0;
    // A length of 1, counted in 32-bit units, fetches only the first item. Xlib hands format-32
    // data back as long-sized items, the size of a Window.
    if (XGetWindowProperty(pDisplay, DefaultRootWindow(pDisplay), nProperty, 0, 1, False, XA_WINDOW, &nType, &nFormat,
                           &nItems, &nAfter, &pData) == Success &&
        pData && nItems == 1)
        nWindow = *reinterpret_cast<Window*>(pData);
    if (pData) XFree(pData);
    return nWindow;
}

// A window manager announces itself with a window named on the root window.
bool HasWindowManager(void* pDisplay) { return RootWindowProperty(pDisplay, "_NET_SUPPORTING_WM_CHECK") != 0; }

// Walks up from the focus window through its parents until it reaches nWindow, a child of the
// root, or PointerRoot. The result is true only when the walk lands on nWindow, so focus on
// nWindow or on any window inside it counts. A focus of None gives false.
bool FocusWithin(void* pConnection, unsigned long nWindow) {
    Display* pDisplay = static_cast<Display*>(pConnection);
    Window nFocus = 0;
    int nRevert = 0;
    XGetInputFocus(pDisplay, &nFocus, &nRevert);
    while (nFocus && nFocus != PointerRoot && nFocus != nWindow) {
        Window nRoot = 0, nParent = 0, *pChildren = nullptr;
        unsigned int nCount = 0;
        if (!XQueryTree(pDisplay, nFocus, &nRoot, &nParent, &pChildren, &nCount)) return false;
        if (pChildren) XFree(pChildren);
        // Reaching a child of the root ends the walk with 0, so nothing above the top-level
        // windows is compared.
        nFocus = nParent == nRoot ? 0 : nParent;
    }
    return nWindow && nFocus == nWindow;
}

// Sends the standard close request to the root window with both substructure masks; a window
// manager selecting substructure redirect there receives it.
void AskToClose(void* pConnection, unsigned long nWindow) {
    Display* pDisplay = static_cast<Display*>(pConnection);
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = nWindow;
    e.xclient.message_type = XInternAtom(pDisplay, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // a pager or a tool, not the application
    XSendEvent(pDisplay, DefaultRootWindow(pDisplay), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

bool OwnRect(void* pConnection, unsigned long nWindow, std::array<int, 4>* pRect) {
    Display* pDisplay = static_cast<Display*>(pConnection);
    // The sync makes the server handle requests still queued on this connection, such as a move or
    // fake input, before the geometry is read.
    XSync(pDisplay, False);
    XWindowAttributes a;
    if (!nWindow || !XGetWindowAttributes(pDisplay, nWindow, &a)) return false;
    int x = 0, y = 0;
    Window nChild = 0;
    // The attributes give x and y relative to the parent, which under a window manager is a frame;
    // translating the origin to the root gives screen coordinates. The rectangle is left, top,
    // right and bottom, not a width and height.
    XTranslateCoordinates(pDisplay, nWindow, DefaultRootWindow(pDisplay), 0, 0, &x, &y, &nChild);
    *pRect = {x, y, x + a.width, y + a.height};
    return true;
}

// Grows the window's own rectangle by _NET_FRAME_EXTENTS, which is stored as left, right, top and
// bottom. When the property is missing or not four cardinals, the frame counts as zero and
// *pAnnounced is false. Example: own {100,50,740,530} with extents {2,2,20,2} gives
// {98,30,742,532}.
bool FramedRect(void* pConnection, unsigned long nWindow, std::array<int, 4>* pRect, bool* pAnnounced) {
    Display* pDisplay = static_cast<Display*>(pConnection);
    std::array<int, 4> own = {};
    if (!OwnRect(pDisplay, nWindow, &own)) return false;
    long aFrame[4] = {0, 0, 0, 0};  // left, right, top, bottom
    Atom nType = None;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    const bool bAnnounced = XGetWindowProperty(pDisplay, nWindow, XInternAtom(pDisplay, "_NET_FRAME_EXTENTS", False), 0, 4,
                                               False, XA_CARDINAL, &nType, &nFormat, &nItems, &nAfter, &pData) == Success &&
                            pData && nItems == 4;
    if (bAnnounced)
        for (int i = 0; i < 4; ++i) aFrame[i] = reinterpret_cast<long*>(pData)[i];
    if (pData) XFree(pData);
    *pRect = {own[0] - static_cast<int>(aFrame[0]), own[1] - static_cast<int>(aFrame[2]),
              own[2] + static_cast<int>(aFrame[1]), own[3] + static_cast<int>(aFrame[3])};
    if (pAnnounced) *pAnnounced = bAnnounced;
    return true;
}

// Scrolls with wheel clicks until the rectangle from fTarget lies vertically inside the window's
// own rectangle. fSettle runs after each click, before fTarget is asked again. There are at most
// 40 clicks and 41 checks; the result is false when the target is still out of view or the window
// is gone.
bool WheelIntoView(void* pConnection, unsigned long nWindow, const std::function<std::array<int, 4>()>& fTarget,
                   const std::function<void()>& fSettle) {
    Display* pDisplay = static_cast<Display*>(pConnection);
    constexpr int kMaxTurns = 40;
    for (int i = 0; i <= kMaxTurns; ++i) {
        std::array<int, 4> view = {};
        if (!OwnRect(pDisplay, nWindow, &view)) return false;
        const std::array<int, 4> target = fTarget();
        // A target taller than the view is both above and below it, and then it is wheeled up,
        // because bAbove is tested first.
        const bool bAbove = target[1] < view[1], bBelow = target[3] > view[3];
        if (!bAbove && !bBelow) return true;
        if (i == kMaxTurns) break;
        // The pointer goes 3 pixels in from the left edge at mid height; screen -1 means the
        // pointer's current screen.
        XTestFakeMotionEvent(pDisplay, -1, view[0] + 3, (view[1] + view[3]) / 2, CurrentTime);
        const unsigned int nButton = bAbove ? 4 : 5;  // the wheel: up, down
        XTestFakeButtonEvent(pDisplay, nButton, True, CurrentTime);
        XTestFakeButtonEvent(pDisplay, nButton, False, CurrentTime);
        XSync(pDisplay, False);
        fSettle();
    }
    return false;
}

// Reads the number after the first "tests": key. The result is 0 when the key is missing, so an
// empty or unreadable report counts as no test run.
int ChildTestsRun(const std::string& sJsonReport) {
    // The report opens with the whole run's counts: {"tests": N, "failures": ...
    const std::string sKey = "\"tests\":";
    const size_t nAt = sJsonReport.find(sKey);
    if (nAt == std::string::npos) return 0;
    return std::atoi(sJsonReport.c_str() + nAt + sKey.size());
}

namespace {

// A configuration of openbox whose theme has no border and whose windows have no decorations.
constexpr const char* kFramelessConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
    "  <theme><name>Frameless</name></theme>\n"
    "  <applications><application class=\"*\"><decor>no</decor></application></applications>\n"
    "</openbox_config>\n";

}  // namespace

// Returns the child's exit status. The result is -1 when a step fails: the server, the theme
// files, the start of openbox, its announcement, the spawn, or an exit other than a normal one. It
// is kNoChildTest when the child exited with 0 but ran no test.
int RunUnderWindowManager(const char* szChildTest, bool bFrames, const char* szScreen) {
    VirtualDisplay display(szScreen);
    if (display.Name().empty()) return -1;
    ChildEnvironment env({"DISPLAY="}, {"DISPLAY=" + display.Name()});
    std::vector<std::string> aWm = {"openbox"};
    // Openbox finds its themes in the data folders: the frameless one in a folder of its own.
    TempDir wmDir;
    std::vector<std::string> aWmEnv = env.Entries();
    // The frameless setup writes a theme with a border width of 0 and an rc.xml that turns
    // decorations off for every class. It then points openbox's XDG_DATA_HOME at the temporary
    // folder, which holds themes/Frameless/openbox-3/themerc.
    if (!bFrames) {
        const std::string sTheme = wmDir.File("themes/Frameless/openbox-3");
        std::error_code error;
        std::filesystem::create_directories(sTheme, error);
        if (!WriteFileBytes(sTheme + "/themerc", "border.width: 0\n") ||
            !WriteFileBytes(wmDir.File("rc.xml"), kFramelessConfig))
            return -1;
        aWm.push_back("--config-file");
        aWm.push_back(wmDir.File("rc.xml"));
        // Every inherited XDG_DATA_HOME entry is removed first, so only the new one reaches
        // openbox.
        aWmEnv.erase(std::remove_if(aWmEnv.begin(), aWmEnv.end(),
                                    [](const std::string& e) { return e.rfind("XDG_DATA_HOME=", 0) == 0; }),
                     aWmEnv.end());
        aWmEnv.push_back("XDG_DATA_HOME=" + wmDir.Path());
    }
    std::vector<char*> aWmArgs;
    for (std::string& s : aWm) aWmArgs.push_back(s.data());
    aWmArgs.push_back(nullptr);
    std::vector<char*> aWmEnvPtrs;
    for (std::string& s : aWmEnv) aWmEnvPtrs.push_back(s.data());
    aWmEnvPtrs.push_back(nullptr);
    pid_t nWm = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const bool bSpawned = posix_spawnp(&nWm, "openbox", &actions, nullptr, aWmArgs.data(), aWmEnvPtrs.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!bSpawned) return -1;
    // The window manager is there once it announces itself (at most a minute).
    bool bReady = false;
    if (Display* pDisplay = XOpenDisplay(display.Name().c_str())) {
        // 1200 tries, 50 ms apart, make up the minute; the property set by the window manager is
        // the only sign of readiness that is checked.
        for (int i = 0; i < 1200 && !bReady; ++i) {
            bReady = HasWindowManager(pDisplay);
            if (!bReady) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XCloseDisplay(pDisplay);
    }
    int nResult = -1;
    char szSelf[4096] = {};
    // The child is this same executable, found through /proc/self/exe. readlink writes no
    // terminating zero, hence the zeroed buffer and the size minus one.
    if (bReady && readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) > 0) {
        TempDir dir;
        const std::string sReport = dir.File("child.json");
        // The option to run disabled tests allows the child test to be a disabled one, which an
        // ordinary run skips.
        std::string aArgs[4] = {szSelf, std::string("--gtest_filter=") + szChildTest, "--gtest_also_run_disabled_tests",
                                "--gtest_output=json:" + sReport};
        char* aArgv[5] = {aArgs[0].data(), aArgs[1].data(), aArgs[2].data(), aArgs[3].data(), nullptr};
        pid_t nChild = 0;
        int nStatus = 0;
        // A failed spawn or wait, or a child ended by a signal, leaves nResult at -1.
        if (posix_spawn(&nChild, szSelf, nullptr, nullptr, aArgv, env.Get()) == 0 && waitpid(nChild, &nStatus, 0) == nChild &&
            WIFEXITED(nStatus))
            nResult = WEXITSTATUS(nStatus);
        // An exit status of 0 alone does not show a test ran, so the JSON report's test count
        // tells a child that passed from one whose filter matched nothing.
        if (nResult == 0 && ChildTestsRun(ReadFileBytes(sReport)) < 1) {
            fprintf(stderr, "The child run no test: no test is named \"%s\".\n", szChildTest);
            nResult = kNoChildTest;
        }
    }
    // After a successful spawn every path reaches this point, so openbox is always stopped and
    // reaped; the server stops when display goes out of scope.
    kill(nWm, SIGTERM);
    waitpid(nWm, nullptr, 0);
    return nResult;
}

// Searches depth first from nFrom, testing nFrom itself and then each child in stacking order.
// With bPrefix a title that starts with sTitle matches; otherwise only an exact title does. A
// window without a name is not matched, but its children are still searched.
unsigned long FindWindowByTitle(void* pConnection, unsigned long nFrom, const std::string& sTitle, bool bPrefix) {
    Display* pDisplay = static_cast<Display*>(pConnection);
    if (!pDisplay) return 0;
    char* szName = nullptr;
    if (XFetchName(pDisplay, nFrom, &szName) && szName) {
        const bool bSame = bPrefix ? std::string(szName).rfind(sTitle, 0) == 0 : sTitle == szName;
        XFree(szName);
        if (bSame) return nFrom;
    }
    Window nRoot = 0, nParent = 0, *pChildren = nullptr;
    unsigned int nCount = 0;
    Window nFound = 0;
    if (XQueryTree(pDisplay, nFrom, &nRoot, &nParent, &pChildren, &nCount)) {
        for (unsigned int i = 0; i < nCount && !nFound; ++i) nFound = FindWindowByTitle(pDisplay, pChildren[i], sTitle, bPrefix);
        if (pChildren) XFree(pChildren);
    }
    return nFound;
}

}  // namespace vxtest
