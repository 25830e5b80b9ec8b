// Real clicks (the window system's own input, XTest) on a dialog under a real window manager (openbox):
// each click acts once. A click on the dialog's own area (its client area, or a control without a window
// of its own such as a plain static) gives the dialog procedure one button-down and one button-up; a
// click on a control that takes clicks (a push button, a check box, a notifying static, an edit) gives
// the control's one notification and no button message to the dialog, as a child window keeps its
// clicks on Windows; so also when the dialog runs a nested loop on the click, as it does for a message box.
// One move of the pointer gives one WM_MOUSEMOVE. All of it also holds for a dialog taller than the screen,
// whose client area is scrolled: there a control far down is scrolled to with the wheel and clicked, and
// the dialog is told where its client area was clicked; a click on the scroll bar is the view's own. The
// test runs this program again on a display of its own with the window manager on it.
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

enum { ID_PLAIN = 300, ID_PUSH, ID_CHECK, ID_SWATCH, ID_EDIT, ID_FAR, ID_NONE = 0, ID_SCROLL_BAR = -1 };

const PLAT_CONTROL_TEMPLATE_TYPE kControls[] = {
    {PLAT_CLASS_STATIC, "Plain text", ID_PLAIN, SS_LEFT, 0, 10, 10, 120, 20},
    {PLAT_CLASS_BUTTON, "&Push", ID_PUSH, BS_PUSHBUTTON, 0, 10, 40, 90, 26},
    {PLAT_CLASS_BUTTON, "Check", ID_CHECK, BS_AUTOCHECKBOX, 0, 10, 76, 90, 22},
    {PLAT_CLASS_STATIC, "", ID_SWATCH, SS_NOTIFY | SS_CENTER | SS_SUNKEN, 0, 10, 108, 40, 20},
    {PLAT_CLASS_EDIT, "text", ID_EDIT, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 10, 138, 120, 24},
    // Made only in the tall dialog: below the screen's bottom until scrolled to.
    {PLAT_CLASS_BUTTON, "&Far", ID_FAR, BS_PUSHBUTTON, 0, 10, 1160, 90, 26},
};

// The dialogs clicked: one that the screen (1024 x 768) holds, and one taller than it, which is scrolled.
struct DIALOG_CASE {
    const char* szTitle;
    int nHeight;    // of the client area
    int nControls;  // the first ones of kControls
};
const DIALOG_CASE kDialogs[] = {
    {"Clicks", 180, 5},
    {"Clicks in a scrolled dialog", 1200, 6},
};

// What the dialog procedure was told.
struct HEARD_TYPE {
    int nDown[4] = {}, nUp[4] = {};  // by button: 1 left, 2 middle, 3 right
    int nMoves = 0;
    std::vector<std::pair<int, uint32_t>> aCommands;  // control id, notification
    PLAT_POINT_TYPE lastDown = {-1, -1};             // where the last button-down was, in client coordinates
};
HEARD_TYPE s_Heard;

// What a modal message box does while it is open: the window system's events keep flowing.
void RunNestedLoop() { vxtest::PumpUntil([] { return false; }, 300); }

// A release of the left button and a notification each run a nested loop, as a message box opened on them
// (a link's, a "..." button's chooser) does.
intptr_t DialogProc(PLAT_HWND, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    switch (nMessage) {
        case WM_LBUTTONDOWN:
            ++s_Heard.nDown[1];
            s_Heard.lastDown = {PLAT_GET_X(lParam), PLAT_GET_Y(lParam)};
            return 1;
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
// In the scrolled dialog only.
const CLICK_CASE kScrolledCases[] = {
    {"scroll bar", ID_SCROLL_BAR, 1, 0, false},
    {"push button scrolled to", ID_FAR, 1, 0, true},
    {"empty client area scrolled to", ID_NONE, 1, 1, false},
};

// Lets the window system's reactions to input arrive (a second copy of an event came at once, or once the
// nested loop of the first ended).
void Settle() { vxtest::PumpUntil([] { return false; }, 500); }

// The place of a control in the client area, as the toolkit has it.
PLAT_RECT_TYPE Allocation(PLAT_HWND hDlg, int nId) {
    PLAT_RECT_TYPE r = {};
    G_PlatGetControlAllocation(G_PlatGetDlgItem(hDlg, nId), &r);
    return r;
}

// The screen point in the middle of the control; for ID_NONE the empty place right of the plain static (of
// the far button once the view is scrolled down to it), and for ID_SCROLL_BAR a place on the scroll bar,
// at the right edge of the window's own area.
PLAT_POINT_TYPE Target(Display* pDisplay, unsigned long nWindow, PLAT_HWND hDlg, int nId, bool bScrolledDown) {
    PLAT_RECT_TYPE r = {};
    if (nId == ID_SCROLL_BAR) {
        std::array<int, 4> own = {};
        vxtest::OwnRect(pDisplay, nWindow, &own);
        return {own[2] - 4, (own[1] + own[3]) / 2};
    }
    if (nId == ID_NONE) {
        G_PlatGetWindowRect(G_PlatGetDlgItem(hDlg, bScrolledDown ? ID_FAR : ID_PLAIN), &r);
        return {r.right + 60, r.top + 10};
    }
    G_PlatGetWindowRect(G_PlatGetDlgItem(hDlg, nId), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Opens the dialog, clicks it in each of its cases and moves the pointer over it.
void ClickDialog(Display* pDisplay, const DIALOG_CASE& d) {
    PLAT_DIALOG_TEMPLATE_TYPE t = {d.szTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 60, 60, 300, d.nHeight,
                                   kControls, d.nControls};
    PLAT_HWND hDlg = G_PlatCreateDialog(&t, nullptr, DialogProc, 0);
    ASSERT_NE(hDlg, nullptr);
    const unsigned long nWindow = vxtest::FindWindowByTitle(pDisplay, DefaultRootWindow(pDisplay), d.szTitle);
    // On the screen where the platform has it (the window manager places and frames it first).
    std::array<int, 4> server = {};
    PLAT_RECT_TYPE r = {};
    const bool bPlaced = vxtest::PumpUntil(
        [&] {
            G_PlatGetWindowRect(hDlg, &r);
            return vxtest::FramedRect(pDisplay, nWindow, &server) && server == std::array<int, 4>{r.left, r.top, r.right, r.bottom};
        },
        20000);
    ASSERT_TRUE(bPlaced) << "the dialog never showed where the platform has it: the server has " << server[0] << ", "
                         << server[1] << " to " << server[2] << ", " << server[3] << ", the platform " << r.left << ", "
                         << r.top << " to " << r.right << ", " << r.bottom;
    Settle();
    std::array<int, 4> own = {};
    ASSERT_TRUE(vxtest::OwnRect(pDisplay, nWindow, &own));
    const bool bScrolled = d.nControls > 5;
    EXPECT_EQ(own[3] - own[1] < d.nHeight, bScrolled) << "the view's height " << own[3] - own[1];

    std::vector<CLICK_CASE> aCases(std::begin(kCases), std::end(kCases));
    if (bScrolled) aCases.insert(aCases.end(), std::begin(kScrolledCases), std::end(kScrolledCases));
    bool bScrolledDown = false;
    for (const CLICK_CASE& c : aCases) {
        SCOPED_TRACE(c.szName);
        if (c.nId == ID_FAR) {
            auto far = [&] {
                PLAT_RECT_TYPE r = {};
                G_PlatGetWindowRect(G_PlatGetDlgItem(hDlg, ID_FAR), &r);
                return std::array<int, 4>{r.left, r.top, r.right, r.bottom};
            };
            ASSERT_TRUE(vxtest::WheelIntoView(pDisplay, nWindow, far, Settle)) << "the wheel never scrolled to the button";
            bScrolledDown = true;
        }
        const bool bWasChecked = G_PlatSendMessage(G_PlatGetDlgItem(hDlg, ID_CHECK), BM_GETCHECK, 0, 0) == BST_CHECKED;
        const PLAT_POINT_TYPE at = Target(pDisplay, nWindow, hDlg, c.nId, bScrolledDown);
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
        if (c.nId == ID_NONE && c.nButton == 1) {
            // The place clicked, as the toolkit places the control beside it.
            const PLAT_RECT_TYPE beside = Allocation(hDlg, bScrolledDown ? ID_FAR : ID_PLAIN);
            EXPECT_EQ(s_Heard.lastDown.x, beside.right + 60);
            EXPECT_EQ(s_Heard.lastDown.y, beside.top + 10);
        }
    }

    // One move of the pointer within the client area.
    const PLAT_POINT_TYPE at = Target(pDisplay, nWindow, hDlg, ID_NONE, bScrolledDown);
    XTestFakeMotionEvent(pDisplay, -1, at.x, at.y, CurrentTime);
    XSync(pDisplay, False);
    Settle();
    s_Heard = {};
    XTestFakeMotionEvent(pDisplay, -1, at.x + 5, at.y + 3, CurrentTime);
    XSync(pDisplay, False);
    Settle();
    EXPECT_EQ(s_Heard.nMoves, 1);

    G_PlatDestroyWindow(hDlg);
}

}  // namespace

TEST(ClicksUnderWmChild, DISABLED_EachClickActsOnce) {
    Display* pDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(pDisplay, nullptr);
    ASSERT_TRUE(vxtest::HasWindowManager(pDisplay));
    for (const DIALOG_CASE& d : kDialogs) {
        SCOPED_TRACE(d.szTitle);
        ClickDialog(pDisplay, d);
    }
    XCloseDisplay(pDisplay);
}

TEST(ClicksUnderWm, EachClickActsOnce) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("ClicksUnderWmChild.DISABLED_EachClickActsOnce"), 0);
}
