// The toolkit's dialogs (message boxes, file choosers, the colour chooser) closed as a user closes them under
// a real window manager (openbox): Escape pressed on the keyboard, and the close box of the frame. Each
// answers as its Cancel or No button does, and the toolkit complains of nothing on the error output (a
// dialog used after the toolkit freed it shows there first). The test runs this program again on a display
// of its own with the window manager on it; another thread of the run closes each dialog from a connection
// of its own, as another program would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/plat_dialog.h"
#include "platform/plat_window.h"
#include "tests/common/test_util.h"
#include "tests/common/window_manager.h"
#include "tests/common/window_pump.h"

// Xlib's names (None, Status, ...) after every other header.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

enum CLOSE_WAY { CLOSE_BY_ESCAPE, CLOSE_BY_CLOSE_BOX };

struct DIALOG_CASE {
    const char* szName;
    int nKind;       // PLAT_DIALOG_KIND_ENUM
    uint32_t nType;  // a message box's MB_ type
    int nExpected;   // the answer: the button id of a message box, 0 (cancelled) for the others
};

const DIALOG_CASE kCases[] = {
    {"OK box", PLAT_DIALOG_MESSAGE, MB_OK | MB_ICONWARNING, IDOK},
    {"OK-Cancel box", PLAT_DIALOG_MESSAGE, MB_OKCANCEL | MB_ICONERROR, IDCANCEL},
    {"Yes-No box", PLAT_DIALOG_MESSAGE, MB_YESNO | MB_ICONQUESTION, IDNO},
    {"Yes-No-Cancel box", PLAT_DIALOG_MESSAGE, MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
    {"Open chooser", PLAT_DIALOG_OPEN, 0, 0},
    {"Save chooser", PLAT_DIALOG_SAVE, 0, 0},
    {"Folder chooser", PLAT_DIALOG_FOLDER, 0, 0},
    {"Colour chooser", PLAT_DIALOG_COLOR, 0, 0},
};

// Shows the dialog of the case for real, titled as the case; its answer.
int ShowDialog(const DIALOG_CASE& c) {
    if (c.nKind == PLAT_DIALOG_MESSAGE) return G_PlatMessageBox(nullptr, "Close me.", c.szName, c.nType);
    uint32_t aCustom[16] = {};
    PLAT_DIALOG_REQUEST_TYPE request = {};
    request.nKind = c.nKind;
    request.szTitle = c.szName;
    request.szInitialDir = "Z:\\tmp";
    request.szFilter = "All files\0*.*\0\0";
    request.nColor = 0x336699;
    request.pCustomColors = aCustom;
    PLAT_DIALOG_ANSWER_TYPE answer = {};
    return G_PlatRunDialog(&request, &answer);
}

bool Viewable(Display* pDisplay, Window nWindow) {
    XWindowAttributes a;
    return nWindow && XGetWindowAttributes(pDisplay, nWindow, &a) && a.map_state == IsViewable;
}

// Waits (at most a minute) for the dialog of that title to be on the screen with the keyboard focus, then
// closes it the given way; false when it never came.
bool CloseWhenShown(const std::string& sTitle, CLOSE_WAY nWay) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay) return false;
    const Window nRoot = DefaultRootWindow(pDisplay);
    Window nDialog = 0;
    bool bShown = false;
    for (int i = 0; i < 1200 && !bShown; ++i) {
        nDialog = vxtest::FindWindowByTitle(pDisplay, nRoot, sTitle);
        bShown = Viewable(pDisplay, nDialog) && vxtest::FocusWithin(pDisplay, nDialog);
        // The window manager gives a new dialog the focus; should it not within ten seconds, it is given.
        if (!bShown && i == 200 && Viewable(pDisplay, nDialog)) XSetInputFocus(pDisplay, nDialog, RevertToParent, CurrentTime);
        if (!bShown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The toolkit takes its first key a moment after the window shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (bShown && nWay == CLOSE_BY_ESCAPE) {
        const KeyCode nKey = XKeysymToKeycode(pDisplay, XK_Escape);
        XTestFakeKeyEvent(pDisplay, nKey, True, CurrentTime);
        XTestFakeKeyEvent(pDisplay, nKey, False, CurrentTime);
    } else if (bShown) {
        // As the frame's close box does: the window manager asks the window to close.
        vxtest::AskToClose(pDisplay, nDialog);
    }
    XSync(pDisplay, False);
    XCloseDisplay(pDisplay);
    return bShown;
}

// The error output of the run goes to a file while a dialog runs, and is read back (and passed on).
class ErrorCapture {
public:
    ErrorCapture() : m_sPath(m_Dir.File("stderr.txt")) {
        fflush(stderr);
        m_nSaved = dup(STDERR_FILENO);
        FILE* pFile = freopen(m_sPath.c_str(), "w", stderr);
        m_bOpen = pFile != nullptr;
    }
    // What was written since the start; the error output is the program's own again.
    std::string End() {
        fflush(stderr);
        dup2(m_nSaved, STDERR_FILENO);
        close(m_nSaved);
        const std::string sText = vxtest::ReadFileBytes(m_sPath);
        fprintf(stderr, "%s", sText.c_str());
        return m_bOpen ? sText : "[the error output could not be caught]";
    }

private:
    vxtest::TempDir m_Dir;
    std::string m_sPath;
    int m_nSaved = -1;
    bool m_bOpen = false;
};

}  // namespace

TEST(DialogsUnderWmChild, DISABLED_EscapeAndTheCloseBoxAnswerCancelAndLeaveTheDialogAlone) {
    // Two threads talk to the server, each on a connection of its own.
    XInitThreads();
    // No accessibility bus on the test's display (its bridge would complain of that on the error output);
    // the choosers' settings stay in memory.
    setenv("NO_AT_BRIDGE", "1", 1);
    vxtest::ScopedEnv settings("GSETTINGS_BACKEND", "memory");
    for (const DIALOG_CASE& c : kCases) {
        for (CLOSE_WAY nWay : {CLOSE_BY_ESCAPE, CLOSE_BY_CLOSE_BOX}) {
            const std::string sWay = nWay == CLOSE_BY_ESCAPE ? "Escape" : "the close box";
            SCOPED_TRACE(std::string(c.szName) + " closed by " + sWay);
            std::atomic<bool> bClosed{false};
            ErrorCapture errors;
            std::thread closer([&] {
                bClosed = CloseWhenShown(c.szName, nWay);
                // A dialog that never came is ended by a quit message (which the dialog posts again).
                if (!bClosed) G_PlatPostMessage(nullptr, WM_QUIT, 0, 0);
            });
            const int nAnswer = ShowDialog(c);
            closer.join();
            if (!bClosed) {
                PLAT_MSG_TYPE msg;
                G_PlatPeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            }
            // The dialog goes from the screen once answered.
            Display* pDisplay = XOpenDisplay(nullptr);
            ASSERT_NE(pDisplay, nullptr);
            const bool bGone = vxtest::PumpUntil(
                [&] { return !Viewable(pDisplay, vxtest::FindWindowByTitle(pDisplay, DefaultRootWindow(pDisplay), c.szName)); },
                20000);
            XCloseDisplay(pDisplay);
            const std::string sErrors = errors.End();
            ASSERT_TRUE(bClosed) << "the dialog never showed with the focus";
            EXPECT_EQ(nAnswer, c.nExpected);
            EXPECT_TRUE(bGone) << "the dialog stays on the screen";
            EXPECT_EQ(vxtest::ToolkitComplaints(sErrors), "");
        }
    }
}

TEST(DialogsUnderWm, EscapeAndTheCloseBoxAnswerCancelAndLeaveTheDialogAlone) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("DialogsUnderWmChild.DISABLED_EscapeAndTheCloseBoxAnswerCancelAndLeaveTheDialogAlone"), 0);
}
