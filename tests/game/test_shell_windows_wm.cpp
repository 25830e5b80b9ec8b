// The program's windows under a real window manager (openbox) on a 1024 x 768 screen of their own: where
// the console is put, the size the bug dialog really has, what its frame offers and what its error box
// shows. Each test runs this program again on a virtual display of its own with the window manager on it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/vxc_cfunc.h"
#include "engine/render/vx_renderer.h"
#include "game/shell/shell_crash.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "platform/plat_message.h"
#include "tests/common/child_process.h"
#include "tests/common/test_util.h"
#include "tests/common/window_manager.h"
#include "tests/common/window_pump.h"
#include "tests/game/game_fixture.h"
#include "tests/game/game_harness.h"
#include "tests/game/test_tool_screen_x11.h"

// Xlib's names (None, Status, ...) after every other header.
#include <X11/Xlib.h>

extern char** environ;

namespace {

// ----- The server as another program sees it -----

// The outer rectangle on the screen (left, top, right, bottom) of a window with the frame its window
// manager drew around it; zeros when there is no window of that title.
std::array<int, 4> OuterRect(Display* pDisplay, const std::string& sTitle) {
    XSync(pDisplay, False);
    std::array<int, 4> r = {0, 0, 0, 0};
    if (!vxtest::FramedRect(pDisplay, vxtest::FindWindowByTitle(pDisplay, DefaultRootWindow(pDisplay), sTitle), &r))
        return {0, 0, 0, 0};
    return r;
}

// ----- In the child: the program's two windows -----

// Handles window messages until the condition holds: a busy machine may take long, so the limit (a minute
// of real time, read from the system's clock: the fixture steps the core clock, which vxtest::PumpUntil's
// limit reads) only stops a hang.
template <class F>
bool PumpUntil(F fDone) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!fDone() && std::chrono::steady_clock::now() < until) vxtest::PumpOnce();
    return fDone();
}

// The place of a top-level window's frame in the server's stacking order (0 the lowest); -1 when the window
// is not there.
int StackingPlace(Display* pDisplay, Window nWindow) {
    const Window nRoot = DefaultRootWindow(pDisplay);
    for (;;) {  // up to the window the window manager made a child of the root window
        Window nRootBack = 0, nParent = 0, *pChildren = nullptr;
        unsigned int nCount = 0;
        if (!nWindow || !XQueryTree(pDisplay, nWindow, &nRootBack, &nParent, &pChildren, &nCount)) return -1;
        if (pChildren) XFree(pChildren);
        if (nParent == nRoot) break;
        nWindow = nParent;
    }
    Window nRootBack = 0, nParent = 0, *pChildren = nullptr;
    unsigned int nCount = 0;
    int nPlace = -1;
    if (XQueryTree(pDisplay, nRoot, &nRootBack, &nParent, &pChildren, &nCount)) {
        for (unsigned int i = 0; i < nCount; ++i)
            if (pChildren[i] == nWindow) nPlace = static_cast<int>(i);
        if (pChildren) XFree(pChildren);
    }
    return nPlace;
}

// Whether the window of the first title lies above the window of the second.
bool LiesAbove(Display* pDisplay, const char* szUpper, const char* szLower) {
    XSync(pDisplay, False);
    const Window nRoot = DefaultRootWindow(pDisplay);
    const int nUpper = StackingPlace(pDisplay, vxtest::FindWindowByTitle(pDisplay, nRoot, szUpper));
    const int nLower = StackingPlace(pDisplay, vxtest::FindWindowByTitle(pDisplay, nRoot, szLower));
    return nUpper >= 0 && nLower >= 0 && nUpper > nLower;
}

class WindowManagerChild : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_pDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(m_pDisplay, nullptr);
        ASSERT_TRUE(vxtest::HasWindowManager(m_pDisplay));
        ASSERT_TRUE(G_InitWindowClass(&g_WndClass, this));
        ASSERT_TRUE(G_CreateUIResources());
        ASSERT_NE(G_CreateConsoleWindow(), nullptr);
        g_nVideoWidth = static_cast<uint16_t>(m_nGameWidth);
        g_nVideoHeight = static_cast<uint16_t>(m_nGameHeight);
        ASSERT_NE(G_CreateMainWindow(), nullptr);
    }
    void TearDown() override {
        g_bInCrash = true;  // no quit message
        if (g_hConsoleWnd) G_PlatDestroyWindow(g_hConsoleWnd);
        if (g_hMainWnd) G_PlatDestroyWindow(g_hMainWnd);
        g_bInCrash = false;
        G_PlatUnregisterClass(SHELL_MAIN_CLASS);
        G_PlatUnregisterClass(SHELL_CONSOLE_CLASS);
        G_FreeUIResources();
        if (m_pDisplay) XCloseDisplay(m_pDisplay);
        GameFixture::TearDown();
    }
    Display* m_pDisplay = nullptr;
    int m_nGameWidth = 800;  // the default size, on a screen with no room beside it
    int m_nGameHeight = 600;
};

// The game windowed at the screen's size: no room beside it, above or below it.
class ScreenFillingGameChild : public WindowManagerChild {
protected:
    ScreenFillingGameChild() {
        m_nGameWidth = 1024;
        m_nGameHeight = 768;
    }
};

bool Overlap(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

std::string Text(const std::array<int, 4>& r) {
    return "(" + std::to_string(r[0]) + ", " + std::to_string(r[1]) + ")-(" + std::to_string(r[2]) + ", " +
           std::to_string(r[3]) + ")";
}

}  // namespace

// An 800 x 600 game on a 1024 x 768 screen leaves room for neither window beside the other: the game goes
// to the top of the screen and the console below it, with a shorter output pane and its input line whole
// on the screen: neither covers the other, both lie wholly on the screen, frames included, and the console
// window the X server has is as short as the platform made it (no empty strip running off the screen).
TEST_F(WindowManagerChild, DISABLED_TheConsoleTakesTheStripBelowTheGame) {
    G_PlaceConsoleWindow();
    std::array<int, 4> main = {}, console = {}, consoleHere = {};
    PLAT_RECT_TYPE pane = {}, input = {};
    auto placed = [&] {
        main = OuterRect(m_pDisplay, SHELL_TITLE);
        console = OuterRect(m_pDisplay, "Console");
        G_PlatGetWindowRect(g_hConsoleOutput, &pane);
        G_PlatGetWindowRect(g_hConsoleInput, &input);
        PLAT_RECT_TYPE window = {};
        G_PlatGetWindowRect(g_hConsoleWnd, &window);
        consoleHere = {window.left, window.top, window.right, window.bottom};
        return main[1] == 0 && console[1] >= main[3] && input.bottom <= 768 && console == consoleHere;
    };
    EXPECT_TRUE(PumpUntil(placed)) << "main " << Text(main) << ", console " << Text(console) << " (the platform has "
                                   << Text(consoleHere) << "), input line bottom " << input.bottom;
    EXPECT_FALSE(Overlap(main, console)) << "main " << Text(main) << ", console " << Text(console);
    EXPECT_GE(main[0], 0) << Text(main);
    EXPECT_LE(main[2], 1024) << Text(main);
    EXPECT_LE(main[3], 768) << Text(main);
    EXPECT_GE(console[0], 0) << Text(console);
    EXPECT_LE(console[2], 1024) << Text(console);
    EXPECT_LE(console[3], 768) << Text(console);
    EXPECT_GE(pane.bottom - pane.top, 64);
    EXPECT_GE(pane.top, main[3]);
    EXPECT_EQ(input.bottom - input.top, 24);
    EXPECT_EQ(input.top, pane.bottom);
    EXPECT_LE(input.bottom, 768);
}

TEST(ShellWindowsUnderAWindowManager, TheConsoleTakesTheStripBelowTheGame) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("WindowManagerChild.DISABLED_TheConsoleTakesTheStripBelowTheGame"), 0);
}

// Whether the window manager has announced the frame of the window of that title (frames of 0 too).
bool FrameAnnounced(Display* pDisplay, const char* szTitle) {
    XSync(pDisplay, False);
    std::array<int, 4> r = {};
    bool bAnnounced = false;
    return vxtest::FramedRect(pDisplay, vxtest::FindWindowByTitle(pDisplay, DefaultRootWindow(pDisplay), szTitle), &r,
                              &bAnnounced) &&
           bAnnounced;
}

// Under a window manager that draws no frame, the windows' frames are announced as 0: known, so placing
// the console does not wait for frames (it waited out its whole bound, at the start-up and after every
// windowed video change), and the console still goes below the game, clear of it.
TEST_F(WindowManagerChild, DISABLED_PlacingTheConsoleUnderAFramelessManagerWaitsForNothing) {
    ASSERT_TRUE(PumpUntil([&] { return FrameAnnounced(m_pDisplay, SHELL_TITLE) && FrameAnnounced(m_pDisplay, "Console"); }))
        << "the window manager never announced the frames";
    const auto start = std::chrono::steady_clock::now();
    G_PlaceConsoleWindow();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(SHELL_FRAME_WAIT_MS / 2))
        << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
    std::array<int, 4> main = {}, console = {};
    EXPECT_TRUE(PumpUntil([&] {
        main = OuterRect(m_pDisplay, SHELL_TITLE);
        console = OuterRect(m_pDisplay, "Console");
        return main[1] == 0 && console[1] >= main[3];
    })) << "main " << Text(main) << ", console " << Text(console);
}

TEST(ShellWindowsUnderAWindowManager, PlacingTheConsoleUnderAFramelessManagerWaitsForNothing) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("WindowManagerChild.DISABLED_PlacingTheConsoleUnderAFramelessManagerWaitsForNothing",
                                            false),
              0);
}

// A close that comes while the console's placing waits for the windows' frames (the main window's close
// box, or a stop request, which becomes that close) stays queued for the main loop: the start-up goes on
// with both windows, and the close ends the program from there.
TEST_F(WindowManagerChild, DISABLED_ACloseWhileTheFramesAreAwaitedIsLeftForTheMainLoop) {
    ASSERT_TRUE(G_PlatPostMessage(g_hMainWnd, WM_CLOSE, 0, 0));
    G_PlaceConsoleWindow();
    EXPECT_NE(g_hMainWnd, nullptr);
    EXPECT_NE(g_hConsoleWnd, nullptr);
    PLAT_MSG_TYPE msg = {};
    EXPECT_TRUE(g_hMainWnd && G_PlatPeekMessage(&msg, g_hMainWnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
}

TEST(ShellWindowsUnderAWindowManager, ACloseWhileTheFramesAreAwaitedIsLeftForTheMainLoop) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("WindowManagerChild.DISABLED_ACloseWhileTheFramesAreAwaitedIsLeftForTheMainLoop"),
              0);
}

// A game window at the screen's size leaves the console no room beside or below it, so the console may
// cover the game only while the user is in it (it would hide the menu's lowest buttons): placed while the
// user is in the game, it stays under the game; the backquote key brings it over the game, and the
// backquote key in it takes the user back to the game, over it again.
TEST_F(ScreenFillingGameChild, DISABLED_TheConsoleCoversTheGameOnlyWhileTheUserIsInIt) {
    ASSERT_TRUE(PumpUntil([&] { return LiesAbove(m_pDisplay, SHELL_TITLE, "Console"); }))
        << "the game window never came above the console to start with";
    ASSERT_EQ(G_PlatGetActiveWindow(), g_hMainWnd);
    G_PlaceConsoleWindow();
    // The window manager carries out requests in order: once the console stands where a later move puts
    // it, whatever the placing asked of the stacking has been done.
    PLAT_RECT_TYPE placed = {};
    ASSERT_TRUE(G_PlatGetWindowRect(g_hConsoleWnd, &placed));
    G_PlatSetWindowPos(g_hConsoleWnd, nullptr, placed.left + 8, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::array<int, 4> console = {};
    ASSERT_TRUE(PumpUntil([&] {
        console = OuterRect(m_pDisplay, "Console");
        return console[0] == placed.left + 8 && console[1] == placed.top;
    })) << Text(console);
    EXPECT_TRUE(LiesAbove(m_pDisplay, SHELL_TITLE, "Console")) << "the console covers the game the user is in";
    EXPECT_GE(console[0], 0) << Text(console);
    EXPECT_GE(console[1], 0) << Text(console);
    EXPECT_LE(console[2], 1024) << Text(console);
    EXPECT_LE(console[3], 768) << Text(console);
    EXPECT_TRUE(G_PlatIsWindowVisible(g_hConsoleWnd));

    g_bInitLogic = true;  // the keys are the program's once its logic runs
    G_PlatSendMessage(g_hMainWnd, WM_KEYUP, VK_OEM_3, 0);
    EXPECT_TRUE(PumpUntil([&] { return LiesAbove(m_pDisplay, "Console", SHELL_TITLE); })) << "the console stays under the game";
    G_PlatSendMessage(g_hConsoleInput, WM_KEYUP, VK_OEM_3, 0);
    EXPECT_TRUE(PumpUntil([&] { return LiesAbove(m_pDisplay, SHELL_TITLE, "Console"); })) << "the game stays under the console";
    g_bInitLogic = false;
}

TEST(ShellWindowsUnderAWindowManager, TheConsoleCoversAGameThatFillsTheScreenOnlyWhileTheUserIsInIt) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("ScreenFillingGameChild.DISABLED_TheConsoleCoversTheGameOnlyWhileTheUserIsInIt"), 0);
}

namespace {

// The game with its display and the console, as the program starts them with "-console" in an 800 x 600
// window.
class VideoApplyChild : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        m_pDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(m_pDisplay, nullptr);
        ASSERT_TRUE(vxtest::HasWindowManager(m_pDisplay));
        ASSERT_TRUE(G_CreateUIResources());
        ASSERT_NE(G_CreateConsoleWindow(), nullptr);
        ASSERT_TRUE(StartDisplay());
        G_PlaceConsoleWindow();
    }
    void TearDown() override {
        g_bInCrash = true;  // no quit message
        if (g_hConsoleWnd) G_PlatDestroyWindow(g_hConsoleWnd);
        g_bInCrash = false;
        G_PlatUnregisterClass(SHELL_CONSOLE_CLASS);
        G_FreeUIResources();
        if (m_pDisplay) XCloseDisplay(m_pDisplay);
        GameHarness::TearDown();
    }
    Display* m_pDisplay = nullptr;
};

bool OnTheScreen(const std::array<int, 4>& r) { return r[0] >= 0 && r[1] >= 0 && r[2] <= 1024 && r[3] <= 768 && r[2] > r[0]; }

}  // namespace

// Windowed sizes applied as the video page's Apply does (the settings, then "vidreset"): the game window
// lies wholly on the screen, frame included, also at the screen's own size (its client area then as large
// as the screen leaves room for, which the display's mode and the settings say); a window that leaves the
// console room has the console beside it, one that does not has the console under it (the user is in the
// game, whose lowest buttons the console would hide; the ` key brings it up).
TEST_F(VideoApplyChild, DISABLED_AWindowAppliedLiesOnTheScreenAndLeavesTheConsoleInView) {
    struct APPLIED_TYPE {
        int nWidth, nHeight;
        bool bConsoleBeside;
    };
    const APPLIED_TYPE aApplied[] = {{1024, 768, false}, {800, 600, true}, {640, 480, true}};
    for (const APPLIED_TYPE& a : aApplied) {
        SCOPED_TRACE(std::to_string(a.nWidth) + " x " + std::to_string(a.nHeight));
        g_nVideoWidth = static_cast<uint16_t>(a.nWidth);
        g_nVideoHeight = static_cast<uint16_t>(a.nHeight);
        g_bVideoFullscreen = 0;
        ASSERT_NE(g_pFuncManager, nullptr);
        g_pFuncManager->Execute("vidreset", "");
        std::array<int, 4> main = {}, console = {}, mainHere = {}, consoleHere = {};
        const bool bPlaced = PumpUntil([&] {
            main = OuterRect(m_pDisplay, SHELL_TITLE);
            console = OuterRect(m_pDisplay, "Console");
            PLAT_RECT_TYPE r = {};
            G_PlatGetWindowRect(g_hMainWnd, &r);
            mainHere = {r.left, r.top, r.right, r.bottom};
            G_PlatGetWindowRect(g_hConsoleWnd, &r);
            consoleHere = {r.left, r.top, r.right, r.bottom};
            return main == mainHere && console == consoleHere && OnTheScreen(main) && OnTheScreen(console) &&
                   (a.bConsoleBeside ? !Overlap(main, console) : LiesAbove(m_pDisplay, SHELL_TITLE, "Console"));
        });
        EXPECT_TRUE(bPlaced) << "main " << Text(main) << " (the platform has " << Text(mainHere) << "), console "
                             << Text(console) << " (the platform has " << Text(consoleHere) << ")";
        PLAT_RECT_TYPE client = {};
        ASSERT_TRUE(G_PlatGetClientRect(g_hMainWnd, &client));
        const VX_VIDEO_MODE_TYPE* pMode = g_pRenderer->DispGetVideoMode();
        ASSERT_NE(pMode, nullptr);
        EXPECT_EQ(pMode->bFullscreen, 0);
        EXPECT_EQ(pMode->nWidth, client.right - client.left);
        EXPECT_EQ(pMode->nHeight, client.bottom - client.top);
        EXPECT_EQ(g_nVideoWidth, pMode->nWidth);
        EXPECT_EQ(g_nVideoHeight, pMode->nHeight);
        if (a.bConsoleBeside) {
            EXPECT_EQ(pMode->nWidth, a.nWidth);
            EXPECT_EQ(pMode->nHeight, a.nHeight);
        }
    }
}

TEST(ShellWindowsUnderAWindowManager, AWindowAppliedLiesOnTheScreenAndLeavesTheConsoleInView) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("VideoApplyChild.DISABLED_AWindowAppliedLiesOnTheScreenAndLeavesTheConsoleInView"), 0);
}

namespace {

// The bug dialog as the X server has it, in each view of the report: its frame, and the gap between the
// frame's bottom and the buttons' (which the platform gives).
struct BUG_VIEW_TYPE {
    std::array<int, 4> server = {}, platform = {};
    int nGap = 0;
    bool bPlaced = false;
};
BUG_VIEW_TYPE s_aBugViews[3];  // collapsed as opened, expanded, collapsed again

// Shows the bug dialog on a short report, with the hook looking at it (the hook ends it with Cancel).
void ShowBugDialogWith(BUG_DIALOG_HOOK pfnHook) {
    std::string sError = "Boom.", sVersion = "1.00";
    std::vector<char> aReport(4096, '\0');
    snprintf(aReport.data(), aReport.size(), "A report\r\nof a few lines.\r\n");
    BUG_DIALOG_TYPE record = {aReport.data(), sError.c_str(), sVersion.c_str()};
    G_SetBugDialogHook(pfnHook);
    EXPECT_EQ(G_ShowBugDialog(&record), 0);
    G_SetBugDialogHook(nullptr);
}

Display* s_pBugDisplay = nullptr;
constexpr const char* kBugCaption = "Ostrovel - Somnara - Win32 Exception";
constexpr int kBugShowReport = 1229, kBugSend = 1221, kBugCancel = 1222;

void MeasureBugViews(PLAT_HWND hDlg) {
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            G_PlatSendMessage(G_PlatGetDlgItem(hDlg, kBugShowReport), BM_SETCHECK, i == 1 ? BST_CHECKED : 0, 0);
            G_PlatSendMessage(hDlg, WM_COMMAND, kBugShowReport, 0);
        }
        BUG_VIEW_TYPE& view = s_aBugViews[i];
        view.bPlaced = PumpUntil([&] {
            PLAT_RECT_TYPE r = {};
            G_PlatGetWindowRect(hDlg, &r);
            view.platform = {r.left, r.top, r.right, r.bottom};
            view.server = OuterRect(s_pBugDisplay, kBugCaption);
            return view.server == view.platform;
        });
        PLAT_RECT_TYPE send = {};
        G_PlatGetWindowRect(G_PlatGetDlgItem(hDlg, kBugSend), &send);
        view.nGap = view.server[3] - send.bottom;
    }
    G_PlatSendMessage(hDlg, WM_COMMAND, kBugCancel, 0);
}

}  // namespace

// The bug dialog opens with its report view collapsed: the window the X server has is the size the
// platform gives it, ends as far below the buttons as in the expanded view (no empty half), lies wholly
// on the screen and is centred on it. Expanded and collapsed again, the server's window follows.
TEST(BugDialogUnderAWindowManagerChild, DISABLED_TheDialogIsAsSmallAsItsViewAndOnTheScreen) {
    s_pBugDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(s_pBugDisplay, nullptr);
    ASSERT_TRUE(vxtest::HasWindowManager(s_pBugDisplay));
    ShowBugDialogWith(MeasureBugViews);
    XCloseDisplay(s_pBugDisplay);
    for (int i = 0; i < 3; ++i) {
        const BUG_VIEW_TYPE& view = s_aBugViews[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(view.bPlaced) << "the server has " << Text(view.server) << ", the platform " << Text(view.platform);
        EXPECT_GE(view.server[0], 0) << Text(view.server);
        EXPECT_GE(view.server[1], 0) << Text(view.server);
        EXPECT_LE(view.server[2], 1024) << Text(view.server);
        EXPECT_LE(view.server[3], 768) << Text(view.server);
        EXPECT_EQ(view.nGap, s_aBugViews[1].nGap) << "below the buttons";
    }
    auto height = [](const BUG_VIEW_TYPE& view) { return view.server[3] - view.server[1]; };
    EXPECT_EQ(height(s_aBugViews[1]) - height(s_aBugViews[0]), g_nReportViewShift);
    EXPECT_EQ(height(s_aBugViews[2]), height(s_aBugViews[0]));
    // Centred: the frame the window manager draws is not known before the dialog is first shown, so the
    // margins may differ by what the platform assumes of it.
    const std::array<int, 4>& opened = s_aBugViews[0].server;
    EXPECT_NEAR(opened[0], 1024 - opened[2], 16) << Text(opened);
    EXPECT_NEAR(opened[1], 768 - opened[3], 48) << Text(opened);
}

TEST(ShellWindowsUnderAWindowManager, TheBugDialogIsAsSmallAsItsViewAndOnTheScreen) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("BugDialogUnderAWindowManagerChild.DISABLED_TheDialogIsAsSmallAsItsViewAndOnTheScreen"), 0);
}

namespace {

// The bug dialog's frame and error box as the X server shows them under the window manager.
struct BUG_FRAME_TYPE {
    bool bHints = false;
    long nFunctions = 0, nDecorations = 0;
    std::vector<std::string> aActions;
    std::vector<std::string> aLight;  // points of the error box that do not show its dark background
    bool bPainted = false;
};
BUG_FRAME_TYPE s_BugFrame;
constexpr int kBugError = 1218;

bool IsDarkBlue(uint32_t n) {
    const uint32_t r = n >> 16, g = (n >> 8) & 0xFF, b = n & 0xFF;
    return r < 24 && g < 24 && b >= 40 && b <= 96;
}

void LookAtBugFrame(PLAT_HWND hDlg) {
    vxtest::XServer x;
    PLAT_RECT_TYPE box = {};
    // Inside the sunken edge: the top-left corner, behind the text, which the text's own background
    // paints; then the other corners and the middle of the lowest line, below the one line of text.
    std::vector<std::array<int, 2>> aPoints;
    auto dark = [&](const std::array<int, 2>& p, std::string* pWhy) {
        uint32_t nColor = 0;
        if (!x.Pixel(kBugCaption, p[0], p[1], &nColor)) return false;
        if (IsDarkBlue(nColor)) return true;
        char sz[64];
        snprintf(sz, sizeof(sz), "(%d, %d) is #%06x", p[0], p[1], nColor);
        if (pWhy) *pWhy = sz;
        return false;
    };
    s_BugFrame.bPainted = PumpUntil([&] {
        if (!x.IsOpen() || !G_PlatGetControlAllocation(G_PlatGetDlgItem(hDlg, kBugError), &box)) return false;
        const int l = box.left + 4, r = box.right - 5, t = box.top + 4, b = box.bottom - 5;
        aPoints = {{l, t}, {r, t}, {l, b}, {r, b}, {(l + r) / 2, b}};
        return dark(aPoints[0], nullptr);
    });
    // The rest of the box is painted as its parts come: waited for (a point that stays light is a fault).
    PumpUntil([&] {
        for (size_t i = 1; i < aPoints.size(); ++i)
            if (!dark(aPoints[i], nullptr)) return false;
        return true;
    });
    for (size_t i = 1; i < aPoints.size(); ++i) {
        std::string sWhy;
        if (!dark(aPoints[i], &sWhy)) s_BugFrame.aLight.push_back(sWhy.empty() ? "a point off the window" : sWhy);
    }
    s_BugFrame.bHints = x.FrameHints(kBugCaption, &s_BugFrame.nFunctions, &s_BugFrame.nDecorations);
    s_BugFrame.aActions = x.AllowedActions(kBugCaption);
    G_PlatSendMessage(hDlg, WM_COMMAND, kBugCancel, 0);
}

bool Has(const std::vector<std::string>& a, const std::string& s) { return std::find(a.begin(), a.end(), s) != a.end(); }

}  // namespace

// The bug dialog is of fixed size: its frame offers moving and closing but neither minimising nor
// maximising (what the window asks of the window manager, and what openbox then offers), and its error
// box shows the dark background over its whole area, also below a one-line error.
TEST(BugDialogUnderAWindowManagerChild, DISABLED_TheFrameOffersOnlyCloseAndTheErrorBoxIsDarkThroughout) {
    ShowBugDialogWith(LookAtBugFrame);

    EXPECT_TRUE(s_BugFrame.bPainted) << "the error box was never painted";
    std::string sLight;
    for (const std::string& s : s_BugFrame.aLight) sLight += s + "; ";
    EXPECT_EQ(sLight, "") << "points of the error box without its background";

    ASSERT_TRUE(s_BugFrame.bHints) << "the dialog tells the window manager nothing of its frame";
    EXPECT_EQ(s_BugFrame.nFunctions & (vxtest::MWM_FUNC_ALL | vxtest::MWM_FUNC_MINIMIZE | vxtest::MWM_FUNC_MAXIMIZE |
                                       vxtest::MWM_FUNC_RESIZE),
              0)
        << std::hex << s_BugFrame.nFunctions;
    EXPECT_EQ(s_BugFrame.nFunctions & (vxtest::MWM_FUNC_MOVE | vxtest::MWM_FUNC_CLOSE),
              vxtest::MWM_FUNC_MOVE | vxtest::MWM_FUNC_CLOSE)
        << std::hex << s_BugFrame.nFunctions;
    EXPECT_EQ(s_BugFrame.nDecorations & (vxtest::MWM_DECOR_ALL | vxtest::MWM_DECOR_MINIMIZE | vxtest::MWM_DECOR_MAXIMIZE), 0)
        << std::hex << s_BugFrame.nDecorations;
    EXPECT_NE(s_BugFrame.nDecorations & vxtest::MWM_DECOR_TITLE, 0) << std::hex << s_BugFrame.nDecorations;
    EXPECT_TRUE(Has(s_BugFrame.aActions, "_NET_WM_ACTION_CLOSE"));
    EXPECT_FALSE(Has(s_BugFrame.aActions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(Has(s_BugFrame.aActions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
    EXPECT_FALSE(Has(s_BugFrame.aActions, "_NET_WM_ACTION_RESIZE"));
}

TEST(ShellWindowsUnderAWindowManager, TheBugDialogsFrameOffersOnlyCloseAndItsErrorBoxIsDarkThroughout) {
    EXPECT_EQ(vxtest::RunUnderWindowManager(
                  "BugDialogUnderAWindowManagerChild.DISABLED_TheFrameOffersOnlyCloseAndTheErrorBoxIsDarkThroughout"),
              0);
}
