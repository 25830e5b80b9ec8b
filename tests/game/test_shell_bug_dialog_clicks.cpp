// The bug dialog clicked as the mouse does (XTest) under a real window manager (openbox): a click on one
// of its links opens the link's message box once, the report check box shows the report, and Cancel ends
// the dialog. The message boxes are answered by the platform's dialog hook, which keeps the window
// system's events flowing a moment as an open box does. The test runs this program again on a virtual
// display of its own with the window manager on it, on a screen of 1024 x 768 and on one of 640 x 480:
// there the collapsed dialog still opens whole, and the expanded one is scrolled (the wheel brings Cancel
// into view, as a user scrolls to it).
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "game/shell/shell_crash.h"
#include "platform/plat_dialog.h"
#include "tests/common/window_manager.h"
#include "tests/common/window_pump.h"

#include <gtest/gtest.h>

// Xlib's names (None, Status, ...) after every other header.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr const char* kCaption = "Ostrovel - Somnara - Win32 Exception";
constexpr int kLinkWhy = 1226, kLinkPrevent = 1228, kShowReport = 1229, kComments = 1230, kCancel = 1222;

// Handles window messages for a time, or until the condition holds (real time: a minute at most).
template <class F>
bool PumpFor(F fDone, std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (!fDone() && std::chrono::steady_clock::now() < until) vxtest::PumpOnce();
    return fDone();
}
void PumpFor(std::chrono::milliseconds time) { PumpFor([] { return false; }, time); }

// The message boxes the dialog opened: caption and text.
std::vector<std::string> s_aBoxes;
void AnswerBox(const PLAT_DIALOG_REQUEST_TYPE* pRequest, PLAT_DIALOG_ANSWER_TYPE* pAnswer) {
    s_aBoxes.push_back(std::string(pRequest->szTitle) + "|" + pRequest->szText);
    // Open a moment, as a box the user reads and closes.
    PumpFor(std::chrono::milliseconds(300));
    pAnswer->nResult = IDOK;
}

// What the clicks did.
struct CLICKS_TYPE {
    bool bPlaced = false;
    bool bWhole = false;  // the window on the screen shows the whole collapsed dialog (it is not scrolled)
    bool bInView = true;  // each control clicked was brought into view
    std::vector<std::vector<std::string>> aBoxesAfter;  // the boxes opened by each link's click
    bool bReportChecked = false, bCommentsShown = false;
    bool bCancelled = false;  // the click on Cancel ended the dialog
};
CLICKS_TYPE s_Clicks;

// Clicks the middle of the dialog's control with the left button (scrolled into view first, where the
// dialog is scrolled), then lets the reactions arrive.
void Click(Display* pDisplay, unsigned long nWindow, PLAT_HWND hDlg, int nId) {
    PLAT_RECT_TYPE r = {};
    auto target = [&] {
        G_PlatGetWindowRect(G_PlatGetDlgItem(hDlg, nId), &r);
        return std::array<int, 4>{r.left, r.top, r.right, r.bottom};
    };
    if (!vxtest::WheelIntoView(pDisplay, nWindow, target, [] { PumpFor(std::chrono::milliseconds(200)); }))
        s_Clicks.bInView = false;
    target();
    XTestFakeMotionEvent(pDisplay, -1, (r.left + r.right) / 2, (r.top + r.bottom) / 2, CurrentTime);
    XSync(pDisplay, False);
    PumpFor(std::chrono::milliseconds(200));
    XTestFakeButtonEvent(pDisplay, 1, True, CurrentTime);
    XTestFakeButtonEvent(pDisplay, 1, False, CurrentTime);
    XSync(pDisplay, False);
}

void ClickThrough(PLAT_HWND hDlg) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay) {
        G_PlatSendMessage(hDlg, WM_COMMAND, kCancel, 0);
        return;
    }
    const unsigned long nWindow = vxtest::FindWindowByTitle(pDisplay, DefaultRootWindow(pDisplay), kCaption);
    s_Clicks.bPlaced = PumpFor(
        [&] {
            std::array<int, 4> server = {};
            PLAT_RECT_TYPE r = {};
            G_PlatGetWindowRect(hDlg, &r);
            return vxtest::FramedRect(pDisplay, nWindow, &server) && server == std::array<int, 4>{r.left, r.top, r.right, r.bottom};
        },
        std::chrono::minutes(1));
    PumpFor(std::chrono::milliseconds(300));
    std::array<int, 4> own = {};
    PLAT_RECT_TYPE client = {};
    s_Clicks.bWhole = vxtest::OwnRect(pDisplay, nWindow, &own) && G_PlatGetClientRect(hDlg, &client) &&
                      own[2] - own[0] == client.right && own[3] - own[1] == client.bottom;
    if (s_Clicks.bPlaced) {
        G_PlatSetDialogHook(AnswerBox);
        for (int nLink : {kLinkWhy, kLinkPrevent}) {
            s_aBoxes.clear();
            Click(pDisplay, nWindow, hDlg, nLink);
            // A second box came at once, or once the first was closed.
            PumpFor(std::chrono::milliseconds(1500));
            s_Clicks.aBoxesAfter.push_back(s_aBoxes);
        }
        G_PlatSetDialogHook(nullptr);
        Click(pDisplay, nWindow, hDlg, kShowReport);
        PumpFor(std::chrono::milliseconds(800));
        s_Clicks.bReportChecked = G_PlatSendMessage(G_PlatGetDlgItem(hDlg, kShowReport), BM_GETCHECK, 0, 0) == BST_CHECKED;
        s_Clicks.bCommentsShown = G_PlatIsWindowVisible(G_PlatGetDlgItem(hDlg, kComments));
        Click(pDisplay, nWindow, hDlg, kCancel);
        s_Clicks.bCancelled = PumpFor([] { return g_pBugDialogRecord == nullptr; }, std::chrono::seconds(20));
    }
    XCloseDisplay(pDisplay);
    // The dialog ends whatever the clicks did.
    if (g_pBugDialogRecord) G_PlatSendMessage(hDlg, WM_COMMAND, kCancel, 0);
}

// The first part of a box's text, enough to tell the two links' boxes apart.
std::string Head(const std::string& sBox) { return sBox.substr(0, 40); }

}  // namespace

TEST(BugDialogClicksUnderWmChild, DISABLED_EachLinkOpensItsBoxOnceAndTheButtonsActOnce) {
    std::vector<char> aReport(4096, '\0');
    snprintf(aReport.data(), aReport.size(), "A report\r\nof a few lines.\r\n");
    BUG_DIALOG_TYPE record = {aReport.data(), "Boom.", "1.00"};
    G_SetBugDialogHook(ClickThrough);
    EXPECT_EQ(G_ShowBugDialog(&record), 0);
    G_SetBugDialogHook(nullptr);

    ASSERT_TRUE(s_Clicks.bPlaced) << "the dialog never showed where the platform has it";
    EXPECT_TRUE(s_Clicks.bWhole) << "the collapsed dialog opened scrolled";
    EXPECT_TRUE(s_Clicks.bInView) << "the wheel did not bring a control into view";
    ASSERT_EQ(s_Clicks.aBoxesAfter.size(), 2u);
    std::vector<std::string> aWhy, aPrevent;
    for (const std::string& s : s_Clicks.aBoxesAfter[0]) aWhy.push_back(Head(s));
    for (const std::string& s : s_Clicks.aBoxesAfter[1]) aPrevent.push_back(Head(s));
    EXPECT_EQ(aWhy, std::vector<std::string>{"Ostrovel|Bug reports are important becau"});
    EXPECT_EQ(aPrevent, std::vector<std::string>{"Ostrovel|This problem can be prevented b"});
    EXPECT_TRUE(s_Clicks.bReportChecked);
    EXPECT_TRUE(s_Clicks.bCommentsShown);
    EXPECT_TRUE(s_Clicks.bCancelled) << "the click on Cancel did not end the dialog";
}

TEST(BugDialogClicksUnderWm, EachLinkOpensItsBoxOnceAndTheButtonsActOnce) {
    for (const char* szScreen : {"1024x768x24", "640x480x24"}) {
        SCOPED_TRACE(szScreen);
        EXPECT_EQ(vxtest::RunUnderWindowManager("BugDialogClicksUnderWmChild.DISABLED_EachLinkOpensItsBoxOnceAndTheButtonsActOnce",
                                                true, szScreen),
                  0);
    }
}
