// Real clicks (the window system's own input, XTest) on a dialog under a real window manager (openbox):
// each click acts once. A click on the dialog's own area (its client area, or a control without a window
// of its own such as a plain static) gives the dialog procedure one button-down and one button-up; a
// click on a control that takes clicks (a push button, a check box, a notifying static, an edit) gives
// the control's one notification and no button message to the dialog, as a child window keeps its
// clicks on Windows; so also when the dialog runs a nested loop on the click, as it does for a message box.
// One move of the pointer gives one WM_MOUSEMOVE. The test runs this program again on
// a display of its own with the window manager on it.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/plat_window.h"
#include "tests/common/window_manager.h"
#include "tests/common/window_pump.h"

// Xlib's names (None, Status, ...) after every other header.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

enum { ID_PLAIN = 300, ID_PUSH, ID_CHECK, ID_SWATCH, ID_EDIT, ID_NONE = 0 };

constexpr const char* kTitle = "Clicks";
const PLAT_CONTROL_TEMPLATE_TYPE kControls[] = {
    {PLAT_CLASS_STATIC, "Plain text", ID_PLAIN, SS_LEFT, 0, 10, 10, 120, 20},
    {PLAT_CLASS_BUTTON, "&Push", ID_PUSH, BS_PUSHBUTTON, 0, 10, 40, 90, 26},
    {PLAT_CLASS_BUTTON, "Check", ID_CHECK, BS_AUTOCHECKBOX, 0, 10, 76, 90, 22},
    {PLAT_CLASS_STATIC, "", ID_SWATCH, SS_NOTIFY | SS_CENTER | SS_SUNKEN, 0, 10, 108, 40, 20},
    {PLAT_CLASS_EDIT, "text", ID_EDIT, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 10, 138, 120, 24},
};

// What the dialog procedure was told.
struct HEARD_TYPE {
    int nDown[4] = {}, nUp[4] = {};  // by button: 1 left, 2 middle, 3 right
    int nMoves = 0;
    std::vector<std::pair<int, uint32_t>> aCommands;  // control id, notification
};
HEARD_TYPE s_Heard;

// What a modal message box does while it is open: the window system's events keep flowing.
void RunNestedLoop() { vxtest::PumpUntil([] { return false; }, 300); }

// A release of the left button and a notification each run a nested loop, as a message box opened on them
// (a link's, a "..." button's chooser) does.
intptr_t DialogProc(PLAT_HWND, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM) {
    switch (nMessage) {
        case WM_LBUTTONDOWN: ++s_Heard.nDown[1]; return 1;
        case WM_LBUTTONUP:
            ++s_Heard.nUp[1];
            RunNestedLoop();
            return 1;
        case WM_MBUTTONDOWN: ++s_Heard.nDown[2]; return 1;
        case WM_MBUTTONUP: ++s_Heard.nUp[2]; return 1;
        case WM_RBUTTONDOWN: ++s_Heard.nDown[3]; return 1;
        case WM_RBUTTONUP: ++s_Heard.nUp[3]; return 1;
        case WM_MOUSEMOVE: ++s_Heard.nMoves; return 1;
        case WM_COMMAND:
            s_Heard.aCommands.emplace_back(PLAT_LOWORD(wParam), PLAT_HIWORD(wParam));
            RunNestedLoop();
            return 1;
        default: return 0;
    }
}

struct CLICK_CASE {
    const char* szName;
    int nId;       // the control clicked in its middle; ID_NONE: an empty place of the client area
    int nButton;   // 1 left, 2 middle, 3 right
    int nButtonMessages;     // button-downs (and as many button-ups) the dialog procedure hears
    bool bNotifies;          // the control tells the dialog of the click (BN_CLICKED, STN_CLICKED)
};

const CLICK_CASE kCases[] = {
    {"plain static", ID_PLAIN, 1, 1, false},
    {"empty client area", ID_NONE, 1, 1, false},
    {"empty client area, right button", ID_NONE, 3, 1, false},
    {"push button", ID_PUSH, 1, 0, true},
    {"check box", ID_CHECK, 1, 0, true},
    {"notifying static", ID_SWATCH, 1, 0, true},
    {"edit", ID_EDIT, 1, 0, false},
};

// Lets the window system's reactions to input arrive (a second copy of an event came at once, or once the
// nested loop of the first ended).
void Settle() { vxtest::PumpUntil([] { return false; }, 500); }

// The screen point in the middle of the control (the empty place right of the controls for ID_NONE).
PLAT_POINT_TYPE Target(PLAT_HWND hDlg, int nId) {
    PLAT_RECT_TYPE r = {};
    if (nId == ID_NONE) {
        G_PlatGetWindowRect(G_PlatGetDlgItem(hDlg, ID_PLAIN), &r);
        return {r.right + 60, r.top + 40};
    }
    G_PlatGetWindowRect(G_PlatGetDlgItem(hDlg, nId), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

TEST(ClicksUnderWmChild, DISABLED_EachClickActsOnce) {
    Display* pDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(pDisplay, nullptr);
    ASSERT_TRUE(vxtest::HasWindowManager(pDisplay));
    PLAT_DIALOG_TEMPLATE_TYPE t = {kTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 60, 60, 300, 180, kControls,
                                   static_cast<int>(std::size(kControls))};
    PLAT_HWND hDlg = G_PlatCreateDialog(&t, nullptr, DialogProc, 0);
    ASSERT_NE(hDlg, nullptr);
    // On the screen where the platform has it (the window manager places and frames it first).
    const bool bPlaced = vxtest::PumpUntil(
        [&] {
            std::array<int, 4> server = {};
            PLAT_RECT_TYPE r = {};
            G_PlatGetWindowRect(hDlg, &r);
            return vxtest::FramedRect(pDisplay, vxtest::FindWindowByTitle(pDisplay, DefaultRootWindow(pDisplay), kTitle),
                                      &server) &&
                   server == std::array<int, 4>{r.left, r.top, r.right, r.bottom};
        },
        20000);
    ASSERT_TRUE(bPlaced) << "the dialog never showed where the platform has it";
    Settle();

    for (const CLICK_CASE& c : kCases) {
        SCOPED_TRACE(c.szName);
        const bool bWasChecked = G_PlatSendMessage(G_PlatGetDlgItem(hDlg, ID_CHECK), BM_GETCHECK, 0, 0) == BST_CHECKED;
        const PLAT_POINT_TYPE at = Target(hDlg, c.nId);
        XTestFakeMotionEvent(pDisplay, -1, at.x, at.y, CurrentTime);
        XSync(pDisplay, False);
        Settle();
        s_Heard = {};
        XTestFakeButtonEvent(pDisplay, static_cast<unsigned int>(c.nButton), True, CurrentTime);
        XTestFakeButtonEvent(pDisplay, static_cast<unsigned int>(c.nButton), False, CurrentTime);
        XSync(pDisplay, False);
        Settle();
        EXPECT_EQ(s_Heard.nDown[c.nButton], c.nButtonMessages) << "button-downs";
        EXPECT_EQ(s_Heard.nUp[c.nButton], c.nButtonMessages) << "button-ups";
        std::vector<std::pair<int, uint32_t>> aExpected;
        if (c.bNotifies) aExpected.emplace_back(c.nId, c.nId == ID_SWATCH ? STN_CLICKED : BN_CLICKED);
        EXPECT_EQ(s_Heard.aCommands, aExpected);
        const bool bChecked = G_PlatSendMessage(G_PlatGetDlgItem(hDlg, ID_CHECK), BM_GETCHECK, 0, 0) == BST_CHECKED;
        EXPECT_EQ(bChecked, c.nId == ID_CHECK ? !bWasChecked : bWasChecked) << "the check box";
    }

    // One move of the pointer within the client area.
    const PLAT_POINT_TYPE at = Target(hDlg, ID_NONE);
    XTestFakeMotionEvent(pDisplay, -1, at.x, at.y, CurrentTime);
    XSync(pDisplay, False);
    Settle();
    s_Heard = {};
    XTestFakeMotionEvent(pDisplay, -1, at.x + 5, at.y + 3, CurrentTime);
    XSync(pDisplay, False);
    Settle();
    EXPECT_EQ(s_Heard.nMoves, 1);

    G_PlatDestroyWindow(hDlg);
    XCloseDisplay(pDisplay);
}

TEST(ClicksUnderWm, EachClickActsOnce) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("ClicksUnderWmChild.DISABLED_EachClickActsOnce"), 0);
}
