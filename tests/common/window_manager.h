// Tests that look at the program's windows under a real window manager: each runs a disabled child test of
// its own program on a 1024 x 768 display of its own with openbox on it, and finds top-level windows as
// another program does, through the frames the window manager puts around them.
#ifndef WINDOW_MANAGER_H
#define WINDOW_MANAGER_H

#include <array>
#include <functional>
#include <string>

namespace vxtest {

// Runs one disabled child test of this program (its full name) under openbox on a display of its own; the
// child's exit code, -1 when the display or the window manager did not start, and kNoChildTest when the
// child passed without running a test (a name that matches none).
constexpr int kNoChildTest = 125;
// With bFrames false the window manager draws no frame at all around the windows (no title bar, no
// border): it announces frames of 0. szScreen: the display's screen as Xvfb takes it (width x height x depth).
int RunUnderWindowManager(const char* szChildTest, bool bFrames = true, const char* szScreen = "1024x768x24");
// The number of tests a child run ran, from the JSON report it wrote (--gtest_output=json:...); 0 when the
// report is missing or unreadable.
int ChildTestsRun(const std::string& sJsonReport);
// pDisplay is the connection's Display* in each of these.
// The window a property of the root window names ("_NET_ACTIVE_WINDOW", ...); 0 when it names none.
unsigned long RootWindowProperty(void* pDisplay, const char* szProperty);
// True when a window manager has announced itself on the display.
bool HasWindowManager(void* pDisplay);
// The window of that title at or below nFrom (with bPrefix, the first whose title starts with it); 0 when
// none.
unsigned long FindWindowByTitle(void* pDisplay, unsigned long nFrom, const std::string& sTitle, bool bPrefix = false);
// The outer rectangle on the screen (left, top, right, bottom) of a top-level window, with the frame its
// window manager announces around it (_NET_FRAME_EXTENTS; none: no frame), read after a round trip; false
// when the window is not there. *pAnnounced, when given, says whether a frame was announced (0 too).
bool FramedRect(void* pDisplay, unsigned long nWindow, std::array<int, 4>* pRect, bool* pAnnounced = nullptr);
// The rectangle on the screen of a window's own area, without a frame; false when the window is not there.
bool OwnRect(void* pDisplay, unsigned long nWindow, std::array<int, 4>* pRect);
// Turns the mouse wheel (XTest) over the left margin of a top-level window's own area, as a user scrolls a
// view, until the rectangle fTarget gives (on the screen, read again after each turn) lies within that
// area; fSettle lets the program take each turn. False when it never does (40 turns at most).
bool WheelIntoView(void* pDisplay, unsigned long nWindow, const std::function<std::array<int, 4>()>& fTarget,
                   const std::function<void()>& fSettle);
// Whether the keyboard focus on the server is in the window: on it, or on a window inside it (GTK gives the
// focus to a window of its own inside its top-level window).
bool FocusWithin(void* pDisplay, unsigned long nWindow);
// Asks the window manager to close the window, as its frame's close box or a pager does
// (_NET_CLOSE_WINDOW to the root window); the caller flushes or syncs.
void AskToClose(void* pDisplay, unsigned long nWindow);

}  // namespace vxtest

#endif
