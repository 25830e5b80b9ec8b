#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/vxc_timer.h"
#include "core/vxc_window.h"
#include "platform/plat_window.h"
#include "tests/common/display_client.h"
#include "tests/common/test_util.h"
#include "tests/common/window_pump.h"

using vxtest::PumpUntil;

namespace {

struct LOGGED {
    PLAT_HWND hWnd;
    uint32_t nMessage;
    PLAT_WPARAM wParam;
    PLAT_LPARAM lParam;
    int nProc;
};
std::vector<LOGGED> g_Log;

PLAT_LRESULT LoggingProcA(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    g_Log.push_back({h, n, w, l, 1});
    return G_PlatDefWindowProc(h, n, w, l);
}

PLAT_LRESULT LoggingProcB(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    g_Log.push_back({h, n, w, l, 2});
    if (n == WM_USER + 7) return 77;
    return G_PlatDefWindowProc(h, n, w, l);
}

const char* const kGtkClass = "TestGtkWnd";
const char* const kDisplayClass = "TestDisplayWnd";
const char* const kOtherClass = "TestOtherWnd";

// Processor time the calling thread has used, in milliseconds.
double ThreadCpuMs() {
    timespec t = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        PLAT_WNDCLASS_TYPE a = {0, LoggingProcA, kGtkClass, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
        PLAT_WNDCLASS_TYPE b = {0, LoggingProcA, kDisplayClass, PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        PLAT_WNDCLASS_TYPE c = {0, LoggingProcB, kOtherClass, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
        G_PlatRegisterClass(&a);
        G_PlatRegisterClass(&b);
        G_PlatRegisterClass(&c);
        g_Log.clear();
        // Nothing of an earlier test may still wait in the queue.
        PLAT_MSG_TYPE msg;
        while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        for (PLAT_HWND h : m_aWindows) G_PlatDestroyWindow(h);
    }
    PLAT_HWND Make(const char* szClass, uint32_t nStyle, int x, int y, int w, int h, const char* szTitle = "Test") {
        PLAT_HWND hWnd = G_PlatCreateWindow(0, szClass, szTitle, nStyle, x, y, w, h, nullptr, 0, nullptr);
        if (hWnd) m_aWindows.push_back(hWnd);
        return hWnd;
    }
    static PLAT_RECT_TYPE Rect(PLAT_HWND h) {
        PLAT_RECT_TYPE r = {};
        G_PlatGetWindowRect(h, &r);
        return r;
    }
    static int Count(PLAT_HWND h, uint32_t nMessage) {
        int n = 0;
        for (const LOGGED& l : g_Log) n += l.hWnd == h && l.nMessage == nMessage;
        return n;
    }
    std::vector<PLAT_HWND> m_aWindows;
};

class WindowKindTest : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowKindTest, ClientSizeOfAWindowWithoutTitleBarIsItsOuterSize) {
    const std::string sTitle = "Echo " + std::to_string(getpid());
    PLAT_HWND h = Make(GetParam(), WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, sTitle.c_str());
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(G_UpdateWindowByClient(h, WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, true, false, true));
    PLAT_RECT_TYPE client = {};
    ASSERT_TRUE(G_PlatGetClientRect(h, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    // The window system's echo of the change is no user action: the size stays. Once the server holds
    // the new geometry, another program moves the window; the window reports that move, which came after
    // the echo, and nothing before it.
    vxtest::DisplayClient other;
    ASSERT_TRUE(other.IsOpen());
    ASSERT_TRUE(PumpUntil([&] { return other.Geometry(sTitle) == std::array<int, 4>{0, 0, 320, 200}; }, 60000))
        << "the server never had the new geometry";
    g_Log.clear();
    ASSERT_TRUE(other.Move(sTitle, 30, 40));
    ASSERT_TRUE(PumpUntil([&] { return Count(h, WM_MOVE) > 0; }, 60000)) << "the other program's move never came";
    EXPECT_EQ(Count(h, WM_SIZE), 0);
    PLAT_RECT_TYPE r = Rect(h);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
}

TEST_P(WindowKindTest, CentreAndCursorPlacement) {
    PLAT_HWND h = Make(GetParam(), WS_POPUP | WS_VISIBLE, 3, 4, 300, 200);
    ASSERT_NE(h, nullptr);
    int nScreenW = G_PlatGetSystemMetrics(SM_CXSCREEN), nScreenH = G_PlatGetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(nScreenW, 300);
    ASSERT_TRUE(G_CenterWindow(h));
    PLAT_RECT_TYPE r = Rect(h);
    EXPECT_EQ(r.left, (nScreenW - 300) / 2);
    EXPECT_EQ(r.top, (nScreenH - 200) / 2);
    EXPECT_EQ(r.right - r.left, 300);

    // The pointer is shared with every other program on the display: a placement counts only when the
    // pointer stood where it was put before and after it.
    auto centreToCursorAt = [&](int x, int y) {
        for (int nTry = 0; nTry < 20; ++nTry) {
            PLAT_POINT_TYPE before = {}, after = {};
            if (!G_PlatSetCursorPos(x, y) || !G_PlatGetCursorPos(&before) || !G_CenterWindowToCursor(h) ||
                !G_PlatGetCursorPos(&after))
                return false;
            if (before.x == x && before.y == y && after.x == x && after.y == y) return true;
            G_WinSleep(20);
        }
        return false;
    };
    ASSERT_TRUE(centreToCursorAt(0, 0));
    r = Rect(h);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    ASSERT_TRUE(centreToCursorAt(nScreenW - 1, nScreenH - 1));
    r = Rect(h);
    EXPECT_EQ(r.right, nScreenW);
    EXPECT_EQ(r.bottom, nScreenH);
    ASSERT_TRUE(centreToCursorAt(nScreenW / 2, 10));  // clamped at the top only
    r = Rect(h);
    EXPECT_EQ(r.left, (2 * (nScreenW / 2) - 300) / 2);
    EXPECT_EQ(r.top, 0);
}

TEST_P(WindowKindTest, UpdateWithoutMoveNeverMoves) {
    PLAT_HWND h = Make(GetParam(), WS_POPUP | WS_VISIBLE, 30, 40, 100, 100);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(G_UpdateWindow(h, WS_POPUP | WS_VISIBLE, 500, 500, 200, 150, true, true, false));
    PLAT_RECT_TYPE r = Rect(h);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 150);
    // Without resize the size stays too; with move the window goes to the given place.
    ASSERT_TRUE(G_UpdateWindow(h, WS_POPUP | WS_VISIBLE, 50, 60, 10, 10, false, false, true));
    r = Rect(h);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 200);
    int nW = -1, nH = -1;
    EXPECT_TRUE(G_GetWindowBorderSizes(h, &nW, &nH));
    EXPECT_EQ(nW, 0);
    EXPECT_EQ(nH, 0);
    EXPECT_FALSE(G_UpdateWindow(nullptr, 0, 0, 0, 1, 1, true, true, true));
    EXPECT_FALSE(G_CenterWindow(nullptr));
    EXPECT_FALSE(G_WindowSizeByClient(nullptr, 0, 0, 1, 1, true));
}

TEST_P(WindowKindTest, CloseFromTheWindowSystemArrivesAsWmClose) {
    PLAT_HWND h = Make(GetParam(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 20, 200, 100);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(G_PlatRequestClose(h));
    ASSERT_TRUE(PumpUntil([&] { return Count(h, WM_CLOSE) > 0; }));
    // The default handling of WM_CLOSE destroys the window.
    EXPECT_EQ(Count(h, WM_DESTROY), 1);
    EXPECT_FALSE(G_PlatIsWindow(h));
    m_aWindows.clear();
}

TEST_P(WindowKindTest, ActivationFromTheWindowSystemArrivesAsWmActivate) {
    PLAT_HWND a = Make(GetParam(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 200, 100, "A");
    PLAT_HWND b = Make(GetParam(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 300, 10, 200, 100, "B");
    ASSERT_TRUE(a && b);
    // Other programs on the display move the real focus too: only whether the fed changes arrived is
    // looked at, never that nothing else did.
    auto arrived = [&](PLAT_HWND h, bool bActive) {
        for (const LOGGED& l : g_Log)
            if (l.hWnd == h && l.nMessage == WM_ACTIVATE && (PLAT_LOWORD(l.wParam) != WA_INACTIVE) == bActive) return true;
        return false;
    };
    g_Log.clear();
    ASSERT_TRUE(G_PlatSendFocusInput(a, false));  // so that the focus coming is a change, whatever came before
    ASSERT_TRUE(G_PlatSendFocusInput(a, true));
    EXPECT_TRUE(PumpUntil([&] { return arrived(a, true); }));
    // The window system's own reports of the windows being shown may still come (nothing waits for them):
    // b too loses the focus first, so that its gain is a change whatever they said.
    g_Log.clear();
    ASSERT_TRUE(G_PlatSendFocusInput(b, false));
    ASSERT_TRUE(G_PlatSendFocusInput(b, true));
    EXPECT_TRUE(PumpUntil([&] { return arrived(b, true); }));
    g_Log.clear();
    ASSERT_TRUE(G_PlatSendFocusInput(b, false));
    EXPECT_TRUE(PumpUntil([&] { return arrived(b, false); }));
    EXPECT_FALSE(G_PlatSendFocusInput(nullptr, true));
}

INSTANTIATE_TEST_SUITE_P(Kinds, WindowKindTest, ::testing::Values(kGtkClass, kDisplayClass));

TEST_F(WindowTest, ActivationArrivesAsWmActivate) {
    PLAT_HWND a = Make(kGtkClass, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, "A");
    PLAT_HWND b = Make(kGtkClass, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 10, 200, 100, "B");
    ASSERT_TRUE(a && b);
    G_ActivateWindow(a, true);
    EXPECT_EQ(G_PlatGetActiveWindow(), a);
    g_Log.clear();
    G_ActivateWindow(b, true);
    // Other programs on the same display may take the focus later on, so only what the activation itself
    // sent is looked at.
    EXPECT_EQ(G_PlatGetActiveWindow(), b);
    EXPECT_EQ(G_PlatGetFocus(), b);
    std::vector<std::pair<PLAT_HWND, PLAT_WPARAM>> aActivations;
    for (const LOGGED& l : g_Log)
        if (l.nMessage == WM_ACTIVATE) aActivations.push_back({l.hWnd, PLAT_LOWORD(l.wParam)});
    ASSERT_EQ(aActivations.size(), 2u);
    EXPECT_EQ(aActivations[0].first, a);
    EXPECT_EQ(aActivations[0].second, WA_INACTIVE);
    EXPECT_EQ(aActivations[1].first, b);
    EXPECT_EQ(aActivations[1].second, WA_ACTIVE);
    // Activating the active window again sends nothing.
    g_Log.clear();
    G_ActivateWindow(b, true);
    EXPECT_EQ(Count(b, WM_ACTIVATE), 0);
}

TEST_F(WindowTest, PostedMessagesReachTheirOwnWindowProcedure) {
    PLAT_HWND a = Make(kGtkClass, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    PLAT_HWND b = Make(kOtherClass, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    ASSERT_TRUE(a && b);
    g_Log.clear();
    G_PlatPostMessage(b, WM_USER + 1, 11, 12);
    G_PlatPostMessage(a, WM_USER + 2, 21, 22);
    PLAT_MSG_TYPE msg;
    while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) G_PlatDispatchMessage(&msg);
    ASSERT_EQ(g_Log.size(), 2u);
    EXPECT_EQ(g_Log[0].hWnd, b);
    EXPECT_EQ(g_Log[0].nProc, 2);
    EXPECT_EQ(g_Log[0].nMessage, WM_USER + 1);
    EXPECT_EQ(g_Log[0].wParam, 11u);
    EXPECT_EQ(g_Log[1].hWnd, a);
    EXPECT_EQ(g_Log[1].nProc, 1);
    EXPECT_EQ(g_Log[1].lParam, 22);
    EXPECT_EQ(G_PlatSendMessage(b, WM_USER + 7, 0, 0), 77);
    // A message for a window destroyed meanwhile goes nowhere.
    G_PlatPostMessage(a, WM_USER + 3, 0, 0);
    G_PlatDestroyWindow(a);
    g_Log.clear();
    while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) G_PlatDispatchMessage(&msg);
    EXPECT_TRUE(g_Log.empty());
}

TEST_F(WindowTest, WaitMsg) {
    PLAT_HWND h = Make(kGtkClass, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    ASSERT_NE(h, nullptr);
    G_PlatPostMessage(h, WM_USER, 0, 0);
    G_WaitMsg(h, WM_USER, 0);  // a time-out of 0 returns at once, taking nothing
    PLAT_MSG_TYPE msg;
    ASSERT_TRUE(G_PlatPeekMessage(&msg, h, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.nMessage, WM_USER);

    G_PlatPostMessage(h, WM_USER + 1, 0, 0);
    g_Log.clear();
    G_WaitMsg(h, WM_USER + 1, 5000);
    ASSERT_EQ(g_Log.size(), 2u);
    EXPECT_EQ(g_Log[0].nMessage, WM_USER);
    EXPECT_EQ(g_Log[1].nMessage, WM_USER + 1);

    // A wait for a message that never comes ends at its time-out, sleeping meanwhile even while another
    // window's message waits in the queue; that message stays there.
    PLAT_HWND hOther = Make(kOtherClass, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    ASSERT_NE(hOther, nullptr);
    G_PlatPostMessage(hOther, WM_USER + 5, 0, 0);
    // Only the waiting thread's own processor time counts (the display libraries' threads and other
    // programs do not), against a fixed bound far above a sleeping wait's and far below what a busy wait
    // gets in half a second even on a loaded machine.
    CTimer timer;
    timer.Reset();
    const double fCpuStart = ThreadCpuMs();
    G_WaitMsg(h, WM_USER + 2, 500);
    const double fCpuMs = ThreadCpuMs() - fCpuStart;
    EXPECT_GE(timer.GetElapsedTime(), 500u);
    EXPECT_LT(fCpuMs, 50.0) << "the wait kept a processor busy";
    ASSERT_TRUE(G_PlatPeekMessage(&msg, hOther, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.nMessage, WM_USER + 5);
}

TEST_F(WindowTest, QuitDuringWinSleepIsKept) {
    PLAT_HWND h = Make(kGtkClass, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    ASSERT_NE(h, nullptr);
    G_PlatPostQuitMessage(5);
    G_PlatPostMessage(h, WM_USER, 0, 0);
    G_WinSleep(50);
    EXPECT_EQ(Count(h, WM_USER), 1);
    PLAT_MSG_TYPE msg;
    EXPECT_EQ(G_PlatGetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.nMessage, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, KeyTables) {
    EXPECT_EQ(G_PlatMapVirtualKey(VK_SHIFT, 0), 0x2Au);
    EXPECT_EQ(G_PlatMapVirtualKey(VK_LSHIFT, 0), 0x2Au);
    EXPECT_EQ(G_PlatMapVirtualKey(VK_RSHIFT, 0), 0x36u);
    EXPECT_EQ(G_PlatMapVirtualKey('A', 0), 0x1Eu);
    EXPECT_EQ(G_PlatMapVirtualKey(0x29, 1), VK_OEM_3);
    EXPECT_EQ(G_PlatMapVirtualKey(0, 2), 0u);
}

// ----- Controls and dialogs from tables -----

std::vector<LOGGED> g_DlgLog;

intptr_t TestDlgProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    g_DlgLog.push_back({h, n, w, l, 3});
    if (n == WM_INITDIALOG) {
        G_PlatSetWindowLongPtr(h, DWLP_USER, l);
        return 1;
    }
    if (n == WM_USER) {
        G_PlatEndDialog(h, 42);
        return 1;
    }
    return 0;
}

enum { ID_EDIT = 101, ID_BUTTON, ID_CHECK, ID_COMBO, ID_LIST, ID_TRACK, ID_MEMO, ID_GROUP, ID_LABEL };

const PLAT_CONTROL_TEMPLATE_TYPE kControls[] = {
    {PLAT_CLASS_BUTTON, "Group", ID_GROUP, BS_GROUPBOX, 0, 2, 2, 300, 200},
    {PLAT_CLASS_EDIT, "", ID_EDIT, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 10, 10, 120, 24},
    {PLAT_CLASS_BUTTON, "&Send", ID_BUTTON, BS_PUSHBUTTON, 0, 140, 10, 80, 24},
    {PLAT_CLASS_BUTTON, "Show", ID_CHECK, BS_AUTOCHECKBOX, 0, 10, 40, 120, 20},
    {PLAT_CLASS_COMBOBOX, "", ID_COMBO, CBS_DROPDOWNLIST, 0, 10, 70, 120, 24},
    {PLAT_CLASS_LISTBOX, "", ID_LIST, LBS_NOTIFY, 0, 140, 40, 120, 80},
    {PLAT_CLASS_TRACKBAR, "", ID_TRACK, TBS_HORZ, 0, 10, 130, 200, 30},
    {PLAT_CLASS_EDIT, "", ID_MEMO, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, 10, 170, 280, 60},
    {PLAT_CLASS_STATIC, "Label", ID_LABEL, SS_LEFT, 0, 230, 130, 60, 20},
};
const PLAT_DIALOG_TEMPLATE_TYPE kDialog = {"Controls", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                           320, 240, kControls, static_cast<int>(sizeof(kControls) / sizeof(kControls[0]))};

int CountCommand(int nId, int nCode) {
    int n = 0;
    for (const LOGGED& l : g_DlgLog)
        n += l.nMessage == WM_COMMAND && PLAT_LOWORD(l.wParam) == nId && PLAT_HIWORD(l.wParam) == nCode;
    return n;
}

TEST_F(WindowTest, ControlsFromATableNotifyUserActionsOnly) {
    g_DlgLog.clear();
    PLAT_HWND hDlg = G_PlatCreateDialog(&kDialog, nullptr, TestDlgProc, 1234);
    ASSERT_NE(hDlg, nullptr);
    m_aWindows.push_back(hDlg);
    ASSERT_FALSE(g_DlgLog.empty());
    EXPECT_EQ(g_DlgLog.front().nMessage, WM_INITDIALOG);
    EXPECT_EQ(G_PlatGetWindowLongPtr(hDlg, DWLP_USER), 1234);

    PLAT_HWND hEdit = G_PlatGetDlgItem(hDlg, ID_EDIT);
    ASSERT_NE(hEdit, nullptr);
    EXPECT_EQ(G_PlatGetDlgCtrlID(hEdit), ID_EDIT);
    ASSERT_TRUE(G_PlatSetWindowText(hEdit, "Caf\xE9 au lait"));
    char sz[64];
    EXPECT_EQ(G_PlatGetWindowText(hEdit, sz, sizeof(sz)), 12);
    EXPECT_STREQ(sz, "Caf\xE9 au lait");
    EXPECT_EQ(G_PlatGetWindowText(hEdit, sz, 4), 3);
    EXPECT_STREQ(sz, "Caf");
    EXPECT_EQ(G_PlatGetWindowText(G_PlatGetDlgItem(hDlg, ID_BUTTON), sz, sizeof(sz)), 5);
    EXPECT_STREQ(sz, "&Send");
    PLAT_HWND hButton = G_PlatGetDlgItem(hDlg, ID_BUTTON);
    for (const char* szLabel : {"Fish && Chips", "&Save_As", "A&&&B"}) {
        G_PlatSetWindowText(hButton, szLabel);
        G_PlatGetWindowText(hButton, sz, sizeof(sz));
        EXPECT_STREQ(sz, szLabel);
    }

    PLAT_HWND hMemo = G_PlatGetDlgItem(hDlg, ID_MEMO);
    G_PlatSetWindowText(hMemo, "line 1\r\nline 2");
    EXPECT_EQ(G_PlatGetWindowTextLength(hMemo), 14);
    G_PlatSendMessage(hMemo, EM_SETSEL, 14, 14);
    uint32_t nStart = 0, nEnd = 0;
    G_PlatSendMessage(hMemo, EM_GETSEL, reinterpret_cast<PLAT_WPARAM>(&nStart), reinterpret_cast<PLAT_LPARAM>(&nEnd));
    EXPECT_EQ(nStart, 14u);
    EXPECT_EQ(nEnd, 14u);

    PLAT_HWND hCheck = G_PlatGetDlgItem(hDlg, ID_CHECK);
    G_PlatSendMessage(hCheck, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(G_PlatSendMessage(hCheck, BM_GETCHECK, 0, 0), static_cast<PLAT_LRESULT>(BST_CHECKED));

    PLAT_HWND hCombo = G_PlatGetDlgItem(hDlg, ID_COMBO);
    EXPECT_EQ(G_PlatSendMessage(hCombo, CB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>("one")), 0);
    EXPECT_EQ(G_PlatSendMessage(hCombo, CB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>("two")), 1);
    EXPECT_EQ(G_PlatSendMessage(hCombo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(G_PlatSendMessage(hCombo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(G_PlatSendMessage(hCombo, CB_GETLBTEXT, 0, reinterpret_cast<PLAT_LPARAM>(sz)), 3);
    EXPECT_STREQ(sz, "one");
    EXPECT_EQ(G_PlatSendMessage(hCombo, CB_GETLBTEXTLEN, 5, 0), CB_ERR);

    PLAT_HWND hList = G_PlatGetDlgItem(hDlg, ID_LIST);
    for (const char* s : {"a", "b", "c"}) G_PlatSendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>(s));
    EXPECT_EQ(G_PlatSendMessage(hList, LB_GETCOUNT, 0, 0), 3);
    G_PlatSendMessage(hList, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(G_PlatSendMessage(hList, LB_GETCURSEL, 0, 0), 2);
    G_PlatSendMessage(hList, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(G_PlatSendMessage(hList, LB_GETCOUNT, 0, 0), 2);

    PLAT_HWND hTrack = G_PlatGetDlgItem(hDlg, ID_TRACK);
    G_PlatSendMessage(hTrack, TBM_SETRANGE, 1, PLAT_MAKELONG(0, 255));
    G_PlatSendMessage(hTrack, TBM_SETPOS, 1, 128);
    EXPECT_EQ(G_PlatSendMessage(hTrack, TBM_GETPOS, 0, 0), 128);
    EXPECT_EQ(G_PlatSendMessage(hTrack, TBM_GETRANGEMAX, 0, 0), 255);

    PLAT_HWND hLabel = G_PlatGetDlgItem(hDlg, ID_LABEL);
    G_PlatSetWindowText(hLabel, "Changed");
    EXPECT_EQ(G_PlatGetWindowText(hLabel, sz, sizeof(sz)), 7);

    // None of those changes made by code notified the dialog.
    G_WinSleep(50);
    for (const LOGGED& l : g_DlgLog) EXPECT_NE(l.nMessage, WM_COMMAND) << PLAT_LOWORD(l.wParam);
    for (const LOGGED& l : g_DlgLog) EXPECT_NE(l.nMessage, WM_HSCROLL);

    // A click, as the user's, does.
    G_PlatSendMessage(G_PlatGetDlgItem(hDlg, ID_BUTTON), BM_CLICK, 0, 0);
    EXPECT_EQ(CountCommand(ID_BUTTON, BN_CLICKED), 1);
    G_PlatSendMessage(hCheck, BM_CLICK, 0, 0);
    EXPECT_EQ(CountCommand(ID_CHECK, BN_CLICKED), 1);
    EXPECT_EQ(G_PlatSendMessage(hCheck, BM_GETCHECK, 0, 0), static_cast<PLAT_LRESULT>(BST_UNCHECKED));
}

PLAT_WNDPROC g_pfnOldEditProc = nullptr;
int g_nSubclassKeys = 0;

PLAT_LRESULT SubclassProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    if (n == WM_KEYDOWN && w == VK_RETURN) {
        ++g_nSubclassKeys;
        return 0;
    }
    return G_PlatCallWindowProc(g_pfnOldEditProc, h, n, w, l);
}

TEST_F(WindowTest, SubclassedControlSeesItsMessagesFirst) {
    PLAT_HWND hParent = Make(kGtkClass, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    ASSERT_NE(hParent, nullptr);
    PLAT_HWND hEdit = G_PlatCreateWindow(WS_EX_CLIENTEDGE, PLAT_CLASS_EDIT, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 2, 2,
                                         190, 24, hParent, 0, nullptr);
    ASSERT_NE(hEdit, nullptr);
    EXPECT_EQ(G_PlatGetParent(hEdit), hParent);
    g_pfnOldEditProc = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(hEdit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(SubclassProc)));
    ASSERT_NE(g_pfnOldEditProc, nullptr);
    g_nSubclassKeys = 0;
    G_PlatSendMessage(hEdit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(g_nSubclassKeys, 1);
    // Other messages reach the control's own procedure through the saved one.
    G_PlatSetWindowText(hEdit, "typed line");
    char sz[32];
    EXPECT_EQ(G_PlatGetWindowText(hEdit, sz, sizeof(sz)), 10);
    // Destroying the parent takes the child with it.
    G_PlatDestroyWindow(hParent);
    EXPECT_FALSE(G_PlatIsWindow(hEdit));
    m_aWindows.clear();
}

TEST_F(WindowTest, ModalDialogRunsItsOwnLoopUntilEnded) {
    PLAT_HWND hOwner = Make(kGtkClass, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    ASSERT_NE(hOwner, nullptr);
    g_DlgLog.clear();
    // The message that ends the dialog is waiting before it starts: its loop must take it.
    struct POSTER {
        static intptr_t Proc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
            if (n == WM_INITDIALOG) G_PlatPostMessage(h, WM_USER, 0, 0);
            return TestDlgProc(h, n, w, l);
        }
    };
    EXPECT_EQ(G_PlatDialogBox(&kDialog, hOwner, POSTER::Proc, 0), 42);
    EXPECT_EQ(G_PlatGetWindowLongPtr(hOwner, GWL_STYLE) & WS_DISABLED, 0);
    EXPECT_EQ(G_PlatDialogBox(nullptr, hOwner, POSTER::Proc, 0), -1);
}

// A dialog opens on the screen: where it is given a place its frame would reach beyond, or its client area
// is taller than the screen, it is moved in as far as it must; a place that fits is kept. A window manager
// would otherwise keep it on the screen itself, behind the program's back.
TEST_F(WindowTest, DialogsOpenWithinTheWorkArea) {
    const int nScreenW = G_PlatGetSystemMetrics(SM_CXSCREEN), nScreenH = G_PlatGetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(nScreenH, 400);
    struct PLACE_CASE {
        const char* szName;
        int x, y, cx, cy;
        int nKeptX, nKeptY;  // where the dialog must stay, or -1 where it need only lie within the screen
    };
    const PLACE_CASE kCases[] = {
        {"a place that fits", 60, 60, 320, 240, 60, 60},
        {"reaching beyond the bottom right", nScreenW - 100, nScreenH - 100, 320, 240, -1, -1},
        {"taller than the screen", 60, 60, 320, nScreenH + 200, 60, -1},
        {"no place given", CW_USEDEFAULT, CW_USEDEFAULT, 320, nScreenH + 200, -1, -1},
    };
    for (const PLACE_CASE& c : kCases) {
        SCOPED_TRACE(c.szName);
        const PLAT_DIALOG_TEMPLATE_TYPE t = {"Placed", WS_CAPTION | WS_SYSMENU, c.x, c.y, c.cx, c.cy, kControls, 1};
        PLAT_HWND hDlg = G_PlatCreateDialog(&t, nullptr, TestDlgProc, 0);
        ASSERT_NE(hDlg, nullptr);
        const PLAT_RECT_TYPE r = Rect(hDlg);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, nScreenW);
        EXPECT_LE(r.bottom, nScreenH);
        if (c.nKeptX >= 0) {
            EXPECT_EQ(r.left, c.nKeptX);
        }
        if (c.nKeptY >= 0) {
            EXPECT_EQ(r.top, c.nKeptY);
        }
        G_PlatDestroyWindow(hDlg);
    }
}

}  // namespace

namespace {

TEST_F(WindowTest, KeysOfTheDisplayWindowArriveWithVirtualKeyScanCodeAndExtendedBit) {
    PLAT_HWND h = Make(kDisplayClass, WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 150);
    ASSERT_NE(h, nullptr);
    G_ActivateWindow(h, true);
    struct CASE {
        uint32_t nScan;
        bool bExt;
        uint32_t nVk;
        uint32_t nSideVk;  // the left or right code the key state keeps as well (0: none)
    };
    const CASE aCases[] = {
        {0x1D, false, VK_CONTROL, VK_LCONTROL}, {0x1D, true, VK_CONTROL, VK_RCONTROL}, {0x2A, false, VK_SHIFT, VK_LSHIFT},
        {0x36, false, VK_SHIFT, VK_RSHIFT},     {0x48, true, VK_UP, 0},                {0x48, false, VK_UP, 0},
        {0x1C, true, VK_RETURN, 0},             {0x29, false, VK_OEM_3, 0},            {0x1E, false, 'A', 0},
        {0x4F, true, VK_END, 0},                {0x53, true, VK_DELETE, 0},            {0x35, true, VK_DIVIDE, 0},
        {0x35, false, VK_OEM_2, 0},             {0x4C, false, VK_CLEAR, 0},
    };
    for (const CASE& c : aCases) {
        for (bool bUp : {false, true}) {
            g_Log.clear();
            ASSERT_TRUE(G_PlatSendKeyInput(h, c.nScan, c.bExt, bUp, nullptr));
            uint32_t nWant = bUp ? WM_KEYUP : WM_KEYDOWN;
            ASSERT_TRUE(PumpUntil([&] { return Count(h, nWant) > 0; })) << std::hex << c.nScan;
            for (const LOGGED& l : g_Log) {
                if (l.nMessage != nWant) continue;
                EXPECT_EQ(l.wParam, c.nVk) << std::hex << c.nScan;
                EXPECT_EQ((l.lParam >> 16) & 0xFF, static_cast<PLAT_LPARAM>(c.nScan));
                EXPECT_EQ((l.lParam & PLAT_KEY_EXTENDED) != 0, c.bExt) << std::hex << c.nScan;
                EXPECT_EQ((static_cast<uint32_t>(l.lParam) >> 31) != 0, bUp);
            }
            if (c.nSideVk) {
                uint32_t nOtherSide = (c.nSideVk & 1) ? c.nSideVk - 1 : c.nSideVk + 1;
                EXPECT_EQ((G_PlatGetKeyState(static_cast<int>(c.nSideVk)) & 0x8000) != 0, !bUp) << std::hex << c.nScan;
                EXPECT_EQ(G_PlatGetKeyState(static_cast<int>(nOtherSide)) & 0x8000, 0) << std::hex << c.nScan;
                EXPECT_EQ((G_PlatGetKeyState(static_cast<int>(c.nVk)) & 0x8000) != 0, !bUp) << std::hex << c.nScan;
            }
        }
    }
    EXPECT_EQ(G_PlatGetKeyState(VK_SHIFT) & 0x8000, 0);

    // Alt makes system keys; F10 is one on its own.
    g_Log.clear();
    G_PlatSendKeyInput(h, 0x38, false, false, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Count(h, WM_SYSKEYDOWN) == 1; }));
    EXPECT_TRUE(G_PlatGetKeyState(VK_MENU) & 0x8000);
    G_PlatSendKeyInput(h, 0x1E, false, false, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Count(h, WM_SYSKEYDOWN) == 2; }));
    EXPECT_EQ(g_Log.back().wParam, static_cast<PLAT_WPARAM>('A'));
    EXPECT_NE(g_Log.back().lParam & (1 << 29), 0);
    G_PlatSendKeyInput(h, 0x1E, false, true, nullptr);
    G_PlatSendKeyInput(h, 0x38, false, true, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Count(h, WM_SYSKEYUP) == 2; }));
    G_PlatSendKeyInput(h, 0x44, false, false, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Count(h, WM_SYSKEYDOWN) == 3; }));
    EXPECT_EQ(g_Log.back().wParam, VK_F10);
    G_PlatSendKeyInput(h, 0x44, false, true, nullptr);

    // Typed text comes as characters; Enter's character comes from translation.
    g_Log.clear();
    G_PlatSendKeyInput(h, 0x1E, false, false, "a");
    G_PlatSendKeyInput(h, 0x1C, false, false, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Count(h, WM_CHAR) == 2; }));
    std::vector<PLAT_WPARAM> aChars;
    for (const LOGGED& l : g_Log)
        if (l.nMessage == WM_CHAR) aChars.push_back(l.wParam);
    EXPECT_EQ(aChars, (std::vector<PLAT_WPARAM>{'a', 13}));
}

TEST_F(WindowTest, MouseOfTheDisplayWindowArrivesInClientCoordinates) {
    PLAT_HWND h = Make(kDisplayClass, WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 150);
    ASSERT_NE(h, nullptr);
    g_Log.clear();
    G_PlatSendMouseInput(h, 0, false, 10, 20, 0);
    G_PlatSendMouseInput(h, 1, false, 5, 6, 0);
    G_PlatSendMouseInput(h, 1, true, 7, 8, 0);
    G_PlatSendMouseInput(h, 4, false, 1, 2, 0);
    G_PlatSendMouseInput(h, 0, false, 0, 0, -1);
    ASSERT_TRUE(PumpUntil([&] { return Count(h, WM_MOUSEWHEEL) > 0; }));
    std::vector<LOGGED> aMouse;
    for (const LOGGED& l : g_Log)
        if (l.nMessage >= WM_MOUSEFIRST && l.nMessage <= WM_MOUSELAST && l.nMessage != WM_MOUSEMOVE) aMouse.push_back(l);
    ASSERT_EQ(aMouse.size(), 4u);
    EXPECT_EQ(Count(h, WM_MOUSEMOVE) >= 1, true);
    EXPECT_EQ(aMouse[0].nMessage, WM_LBUTTONDOWN);
    EXPECT_EQ(aMouse[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(PLAT_GET_X(aMouse[0].lParam), 5);
    EXPECT_EQ(PLAT_GET_Y(aMouse[0].lParam), 6);
    EXPECT_EQ(aMouse[1].nMessage, WM_LBUTTONUP);
    EXPECT_EQ(PLAT_GET_Y(aMouse[1].lParam), 8);
    EXPECT_EQ(aMouse[2].nMessage, WM_XBUTTONDOWN);
    EXPECT_EQ(PLAT_HIWORD(aMouse[2].wParam), XBUTTON1);
    EXPECT_EQ(PLAT_LOWORD(aMouse[2].wParam), MK_XBUTTON1);  // the button that is down
    EXPECT_EQ(aMouse[3].nMessage, WM_MOUSEWHEEL);
    EXPECT_EQ(static_cast<int16_t>(PLAT_HIWORD(aMouse[3].wParam)), -120);
}

// Key combinations on a display window: the key, character and command messages each sends, in order.
TEST_F(WindowTest, KeyCombinationsOfTheDisplayWindow) {
    struct STEP {
        uint32_t nScan;
        bool bUp;
        const char* szText;
    };
    struct SEEN {
        uint32_t nMessage;
        PLAT_WPARAM wParam;
    };
    struct CASE {
        const char* szName;
        std::vector<STEP> aSteps;
        std::vector<SEEN> aSeen;
        uint32_t nCharScan;  // the scan code its characters carry
    };
    const CASE aCases[] = {
        {"Alt+A: system keys and a system character",
         {{0x38, false, nullptr}, {0x1E, false, "a"}, {0x1E, true, nullptr}, {0x38, true, nullptr}},
         {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'A'}, {WM_SYSCHAR, 'a'}, {WM_SYSKEYUP, 'A'}, {WM_SYSKEYUP, VK_MENU}},
         0x1E},
        {"Ctrl+Alt+A: plain keys",
         {{0x1D, false, nullptr}, {0x38, false, nullptr}, {0x1E, false, nullptr}, {0x1E, true, nullptr},
          {0x38, true, nullptr}, {0x1D, true, nullptr}},
         {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_MENU}, {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, VK_MENU},
          {WM_KEYUP, VK_CONTROL}},
         0},
        {"the euro sign is character 0x80",
         {{0x12, false, "\x80"}, {0x12, true, nullptr}},
         {{WM_KEYDOWN, 'E'}, {WM_CHAR, 0x80}, {WM_KEYUP, 'E'}},
         0x12},
        {"Alt+F4 closes the window",
         {{0x38, false, nullptr}, {0x3E, false, nullptr}},
         {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, VK_F4}, {WM_SYSCOMMAND, SC_CLOSE}, {WM_CLOSE, 0}, {WM_DESTROY, 0}},
         0},
    };
    auto isKey = [](uint32_t n) { return n == WM_KEYDOWN || n == WM_KEYUP || n == WM_SYSKEYDOWN || n == WM_SYSKEYUP; };
    auto wanted = [&](uint32_t n) {
        return isKey(n) || n == WM_CHAR || n == WM_SYSCHAR || n == WM_SYSCOMMAND || n == WM_CLOSE || n == WM_DESTROY;
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.szName);
        PLAT_HWND h = Make(kDisplayClass, WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 150);
        ASSERT_NE(h, nullptr);
        G_ActivateWindow(h, true);
        g_Log.clear();
        auto count = [&](auto pred) {
            size_t n = 0;
            for (const LOGGED& l : g_Log) n += l.hWnd == h && pred(l.nMessage);
            return n;
        };
        // One key at a time: the modifier state a key is sent with is that of the keys handled before it.
        for (size_t i = 0; i < c.aSteps.size(); ++i) {
            ASSERT_TRUE(G_PlatSendKeyInput(h, c.aSteps[i].nScan, false, c.aSteps[i].bUp, c.aSteps[i].szText));
            ASSERT_TRUE(PumpUntil([&] { return count(isKey) > i; })) << i;
        }
        ASSERT_TRUE(PumpUntil([&] { return count(wanted) >= c.aSeen.size(); }));
        std::vector<std::pair<uint32_t, PLAT_WPARAM>> aGot, aWant;
        for (const LOGGED& l : g_Log)
            if (l.hWnd == h && wanted(l.nMessage)) aGot.push_back({l.nMessage, l.nMessage == WM_SYSCOMMAND ? (l.wParam & 0xFFF0) : l.wParam});
        for (const SEEN& s : c.aSeen) aWant.push_back({s.nMessage, s.wParam});
        EXPECT_EQ(aGot, aWant);
        // A character carries the lParam of the key that typed it: its scan code above all.
        for (const LOGGED& l : g_Log) {
            if (l.nMessage == WM_CHAR || l.nMessage == WM_SYSCHAR) {
                EXPECT_EQ((l.lParam >> 16) & 0xFF, static_cast<PLAT_LPARAM>(c.nCharScan));
            }
        }
        // Whatever is still held is let go (on a window of its own when the case closed this one).
        PLAT_HWND hRest = G_PlatIsWindow(h) ? h : Make(kDisplayClass, WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100);
        for (uint32_t nScan : {0x3Eu, 0x38u, 0x1Du})
            if (G_PlatGetKeyState(static_cast<int>(G_PlatMapVirtualKey(nScan, 1))) & 0x8000) {
                G_PlatSendKeyInput(hRest, nScan, false, true, nullptr);
                PumpUntil([&] { return !(G_PlatGetKeyState(static_cast<int>(G_PlatMapVirtualKey(nScan, 1))) & 0x8000); });
            }
    }
}

// GTK hands a window's activation to its procedure at once, inside the pump, where a loop blocked in its
// wait for the next message would not see it: a WM_NULL follows in the queue, so the loop looks at its
// windows again (the game's frames run on while its console has the focus).
TEST_F(WindowTest, TheActivationOfAGtkWindowWakesAWaitingMessageLoop) {
    PLAT_HWND h = Make(kGtkClass, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, "A");
    ASSERT_NE(h, nullptr);
    bool bWoken = false;
    for (int nTry = 0; nTry < 5 && !bWoken; ++nTry) {
        g_Log.clear();
        ASSERT_TRUE(G_PlatSendFocusInput(h, false));
        ASSERT_TRUE(G_PlatSendFocusInput(h, true));
        bWoken = PumpUntil([&] { return Count(h, WM_NULL) > 0; }, 5000);
    }
    ASSERT_TRUE(bWoken);
    bool bActivated = false;
    for (const LOGGED& l : g_Log) {
        if (l.hWnd == h && l.nMessage == WM_ACTIVATE && PLAT_LOWORD(l.wParam) != WA_INACTIVE) bActivated = true;
        if (l.hWnd == h && l.nMessage == WM_NULL) break;
    }
    EXPECT_TRUE(bActivated) << "WM_NULL comes behind the activation";
}

TEST_F(WindowTest, ActivationOfADisplayWindowComesBehindTheInputBeforeIt) {
    PLAT_HWND h = Make(kDisplayClass, WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 150);
    ASSERT_NE(h, nullptr);
    // The window system's reports of the window being shown may still come, late, and take the focus
    // away again: the focus leaves and comes back until the window is active whatever they said.
    bool bActive = false;
    for (int nTry = 0; nTry < 5 && !bActive; ++nTry) {
        ASSERT_TRUE(G_PlatSendFocusInput(h, false));
        ASSERT_TRUE(G_PlatSendFocusInput(h, true));
        bActive = PumpUntil([&] { return G_PlatGetActiveWindow() == h; }, 1000);
    }
    ASSERT_TRUE(bActive);
    g_Log.clear();
    ASSERT_TRUE(G_PlatSendKeyInput(h, 0x1E, false, false, nullptr));
    ASSERT_TRUE(G_PlatSendFocusInput(h, false));
    ASSERT_TRUE(PumpUntil([&] { return Count(h, WM_ACTIVATE) > 0 && Count(h, WM_KEYDOWN) > 0; }));
    std::vector<uint32_t> aOrder;
    for (const LOGGED& l : g_Log)
        if (l.hWnd == h && (l.nMessage == WM_ACTIVATE || l.nMessage == WM_KEYDOWN)) aOrder.push_back(l.nMessage);
    EXPECT_EQ(aOrder, (std::vector<uint32_t>{WM_KEYDOWN, WM_ACTIVATE}));
    G_PlatSendKeyInput(h, 0x1E, false, true, nullptr);
    PumpUntil([&] { return Count(h, WM_KEYUP) > 0; });
}

TEST(WindowText, Utf8IntoTheSystemsCodePage) {
    const struct {
        const char* szUtf8;
        const char* szText;
    } aCases[] = {
        {"plain", "plain"},          {"\xE2\x82\xAC", "\x80"},       {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
        {"\xC5\x93", "\x9C"},        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"}, {"\xE2\x86\x92", "?"},
        {"\xC2\xA0", "\xA0"},
    };
    for (const auto& c : aCases) {
        char sz[16];
        EXPECT_EQ(G_PlatTextFromUtf8(c.szUtf8, sz, sizeof(sz)), static_cast<int>(strlen(c.szText))) << c.szText;
        EXPECT_STREQ(sz, c.szText);
    }
    char sz[3];
    EXPECT_EQ(G_PlatTextFromUtf8("abcd", sz, sizeof(sz)), 2);
    EXPECT_STREQ(sz, "ab");
    EXPECT_EQ(G_PlatTextFromUtf8("abcd", nullptr, 3), 0);
}

std::vector<LOGGED> g_EditKeys;

PLAT_LRESULT InputLineProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    if (n == WM_KEYDOWN || n == WM_KEYUP) g_EditKeys.push_back({h, n, w, l, 4});
    if (n == WM_KEYDOWN && w == VK_RETURN) return 0;  // taken: the edit never sees it
    return G_PlatCallWindowProc(g_pfnOldEditProc, h, n, w, l);
}

TEST_F(WindowTest, KeysOfASubclassedGtkEditReachItsProcedureFirst) {
    PLAT_HWND hParent = Make(kGtkClass, WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 300, 60);
    ASSERT_NE(hParent, nullptr);
    PLAT_HWND hEdit = G_PlatCreateWindow(WS_EX_CLIENTEDGE, PLAT_CLASS_EDIT, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 2,
                                         2, 290, 24, hParent, 0, nullptr);
    ASSERT_NE(hEdit, nullptr);
    g_pfnOldEditProc = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(hEdit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(InputLineProc)));
    G_ActivateWindow(hParent, true);
    G_PlatSetFocus(hEdit);
    ASSERT_TRUE(PumpUntil([&] { return G_PlatGetFocus() == hEdit && G_PlatIsWindowVisible(hEdit); }));
    g_EditKeys.clear();
    ASSERT_TRUE(G_PlatSendKeyInput(hEdit, 0x1E, false, false, nullptr));  // 'a' goes on to the edit
    ASSERT_TRUE(G_PlatSendKeyInput(hEdit, 0x1E, false, true, nullptr));
    ASSERT_TRUE(G_PlatSendKeyInput(hEdit, 0x1C, false, false, nullptr));  // Enter is taken
    ASSERT_EQ(g_EditKeys.size(), 3u);
    EXPECT_EQ(g_EditKeys[0].nMessage, WM_KEYDOWN);
    EXPECT_EQ(g_EditKeys[0].wParam, static_cast<PLAT_WPARAM>('A'));
    EXPECT_EQ(g_EditKeys[1].nMessage, WM_KEYUP);
    EXPECT_EQ(g_EditKeys[2].wParam, VK_RETURN);
    EXPECT_EQ((g_EditKeys[2].lParam >> 16) & 0xFF, 0x1C);
    char sz[16];
    EXPECT_EQ(G_PlatGetWindowText(hEdit, sz, sizeof(sz)), 1);
    EXPECT_STREQ(sz, "a");

    // The right Ctrl key of a GTK window is told apart from the left one.
    g_EditKeys.clear();
    ASSERT_TRUE(G_PlatSendKeyInput(hEdit, 0x1D, true, false, nullptr));
    ASSERT_EQ(g_EditKeys.size(), 1u);
    EXPECT_EQ(g_EditKeys[0].wParam, VK_CONTROL);
    EXPECT_NE(g_EditKeys[0].lParam & PLAT_KEY_EXTENDED, 0);
    EXPECT_NE(G_PlatGetKeyState(VK_RCONTROL) & 0x8000, 0);
    EXPECT_EQ(G_PlatGetKeyState(VK_LCONTROL) & 0x8000, 0);
    EXPECT_NE(G_PlatGetKeyState(VK_CONTROL) & 0x8000, 0);
    ASSERT_TRUE(G_PlatSendKeyInput(hEdit, 0x1D, true, true, nullptr));
    EXPECT_EQ(G_PlatGetKeyState(VK_RCONTROL) & 0x8000, 0);
    EXPECT_EQ(G_PlatGetKeyState(VK_CONTROL) & 0x8000, 0);
}

}  // namespace

namespace {

PLAT_HBRUSH g_hPaneBrush = nullptr;
PLAT_HWND g_hPane = nullptr;
bool g_bHover = false;
int g_nColorRequests = 0;

// As a console window colours its output pane, and a dialog a link while the pointer is over it.
PLAT_LRESULT ColouringProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    if ((n == WM_CTLCOLOREDIT || n == WM_CTLCOLORSTATIC) && reinterpret_cast<PLAT_HWND>(l) == g_hPane && g_hPane) {
        ++g_nColorRequests;
        PLAT_HDC hDC = reinterpret_cast<PLAT_HDC>(w);
        G_PlatSetTextColor(hDC, g_bHover ? 0x00FFFFFFu : 0x00FF0000u);
        G_PlatSetBkMode(hDC, OPAQUE);
        G_PlatSetBkColor(hDC, 0x00600000u);
        return reinterpret_cast<PLAT_LRESULT>(g_hPaneBrush);
    }
    return G_PlatDefWindowProc(h, n, w, l);
}

TEST_F(WindowTest, ControlsTakeTheColoursAndFontsTheirParentGives) {
    PLAT_WNDCLASS_TYPE wc = {0, ColouringProc, "TestColouring", PLAT_WINDOW_KIND_GTK, 0x00000000u};
    G_PlatRegisterClass(&wc);
    g_hPaneBrush = G_PlatCreateSolidBrush(0x00600000u);
    PLAT_HWND hWnd = Make("TestColouring", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 300, 200);
    ASSERT_NE(hWnd, nullptr);
    g_hPane = nullptr;
    PLAT_HWND hPane = G_PlatCreateWindow(WS_EX_CLIENTEDGE, PLAT_CLASS_EDIT, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL,
                                         2, 2, 296, 150, hWnd, 0, nullptr);
    PLAT_HWND hLine = G_PlatCreateWindow(WS_EX_CLIENTEDGE, PLAT_CLASS_EDIT, "", WS_CHILD | WS_VISIBLE, 2, 160, 296, 24, hWnd,
                                         0, nullptr);
    ASSERT_TRUE(hPane && hLine);
    g_hPane = hPane;
    g_bHover = false;
    g_nColorRequests = 0;
    ASSERT_TRUE(G_PlatRedrawWindow(hWnd));
    EXPECT_EQ(g_nColorRequests, 1);
    uint32_t nText = 0, nBack = 0;
    ASSERT_TRUE(G_PlatGetControlColors(hPane, &nText, &nBack));
    EXPECT_EQ(nText, 0x00FF0000u);
    EXPECT_EQ(nBack, 0x00600000u);
    ASSERT_TRUE(G_PlatGetControlColors(hLine, &nText, &nBack));  // the parent left this one alone
    EXPECT_EQ(nText, PLAT_NO_COLOR);
    EXPECT_EQ(nBack, PLAT_NO_COLOR);

    // A font set with redraw asks for the colours again.
    PLAT_HFONT hFont = G_PlatCreateFont(14, 200, false, true, "Courier New");
    g_bHover = true;
    G_PlatSendMessage(hPane, WM_SETFONT, reinterpret_cast<PLAT_WPARAM>(hFont), 1);
    EXPECT_EQ(G_PlatSendMessage(hPane, WM_GETFONT, 0, 0), reinterpret_cast<PLAT_LRESULT>(hFont));
    EXPECT_EQ(g_nColorRequests, 2);
    G_PlatGetControlColors(hPane, &nText, nullptr);
    EXPECT_EQ(nText, 0x00FFFFFFu);
    G_PlatSendMessage(hLine, WM_SETFONT, reinterpret_cast<PLAT_WPARAM>(hFont), 0);
    EXPECT_EQ(g_nColorRequests, 2);
    G_WinSleep(50);  // drawn with them
    EXPECT_TRUE(G_PlatDeleteObject(hFont));
    EXPECT_EQ(G_PlatSendMessage(hPane, WM_GETFONT, 0, 0), 0);
    EXPECT_FALSE(G_PlatDeleteObject(hFont));
    g_hPane = nullptr;
    G_PlatDestroyWindow(hWnd);
    m_aWindows.clear();
    EXPECT_TRUE(G_PlatDeleteObject(g_hPaneBrush));
}

}  // namespace

// A dialog unit is a quarter of the font's average character width across and an eighth of its height
// down; the base units are those of the toolkit's font, which is a readable size.
TEST(WindowUnits, DialogUnitsFollowTheFontsBaseUnits) {
    int nBaseX = 0, nBaseY = 0;
    G_PlatGetDialogBaseUnits(&nBaseX, &nBaseY);
    EXPECT_GE(nBaseX, 4);
    EXPECT_GE(nBaseY, 10);
    EXPECT_GT(nBaseY, nBaseX);
    PLAT_RECT_TYPE r = {4, 8, 252, 96};
    G_PlatMapDialogRect(&r);
    EXPECT_EQ(r.left, nBaseX);
    EXPECT_EQ(r.top, nBaseY);
    EXPECT_EQ(r.right, 63 * nBaseX);
    EXPECT_EQ(r.bottom, 12 * nBaseY);
}

namespace {

TEST_F(WindowTest, DisplayChangesOfTheProgramAreNoUserSizing) {
    PLAT_HWND h = Make(kDisplayClass, WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 320, 240);
    ASSERT_NE(h, nullptr);
    g_Log.clear();
    ASSERT_TRUE(G_PlatNoteDisplayChange(h, 640, 480));
    ASSERT_EQ(Count(h, WM_SIZE), 1);
    EXPECT_EQ(g_Log.back().lParam, PLAT_MAKELONG(640, 480));
    G_WinSleep(400);  // whatever the window system reports meanwhile
    EXPECT_EQ(Count(h, WM_ENTERSIZEMOVE), 0);
    EXPECT_EQ(Count(h, WM_EXITSIZEMOVE), 0);
    PLAT_RECT_TYPE r = {};
    G_PlatGetClientRect(h, &r);
    EXPECT_EQ(r.right, 640);
    EXPECT_FALSE(G_PlatNoteDisplayChange(nullptr, 1, 1));
}

}  // namespace

// ----- Keyboard layouts -----

namespace {

struct LAYOUT_KEY_TYPE {
    uint32_t nScan;  // the position (US names: Q, Y, Z, 1)
    uint32_t aVk[2];  // the code on the US and on the German layout
};
const LAYOUT_KEY_TYPE kLayoutKeys[] = {{0x10, {'Q', 'Q'}}, {0x15, {'Y', 'Z'}}, {0x2C, {'Z', 'Y'}}, {0x02, {'1', '1'}}};

// Runs a program and waits for it; its exit code, or -1.
int RunProgram(std::vector<std::string> aArgs, const std::vector<std::string>& aEnv) {
    std::vector<char*> argv, envp;
    for (std::string& s : aArgs) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = aEnv;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus)) return -1;
    return WEXITSTATUS(nStatus);
}

// The layout a display uses, as setxkbmap reports it ("" when it cannot tell).
std::string LayoutOf(const std::string& sDisplay) {
    const std::string sCommand = "/usr/bin/setxkbmap -display " + sDisplay + " -query 2>/dev/null";
    FILE* pPipe = popen(sCommand.c_str(), "r");
    if (!pPipe) return "";
    std::string sLayout;
    char szLine[256];
    while (fgets(szLine, sizeof(szLine), pPipe))
        if (strncmp(szLine, "layout:", 7) == 0) {
            const char* p = szLine + 7;
            while (*p == ' ') ++p;
            sLayout.assign(p, strcspn(p, ",\r\n"));
        }
    pclose(pPipe);
    return sLayout;
}

}  // namespace

// Run only by the test below, on a display of its own whose layout it set.
TEST(WindowLayoutChild, DISABLED_KeysFollowTheActiveLayout) {
    const char* szLayout = getenv("VX_TEST_LAYOUT");
    ASSERT_NE(szLayout, nullptr);
    const int nLayout = strcmp(szLayout, "de") == 0 ? 1 : 0;
    PLAT_WNDCLASS_TYPE display = {0, LoggingProcA, kDisplayClass, PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
    PLAT_WNDCLASS_TYPE gtk = {0, LoggingProcA, kGtkClass, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
    G_PlatRegisterClass(&display);
    G_PlatRegisterClass(&gtk);
    PLAT_HWND hDisplay = G_PlatCreateWindow(0, kDisplayClass, "Keys", WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0, nullptr);
    PLAT_HWND hTop = G_PlatCreateWindow(0, kGtkClass, "Keys", WS_CAPTION | WS_VISIBLE, 0, 200, 300, 60, nullptr, 0, nullptr);
    ASSERT_TRUE(hDisplay && hTop);
    PLAT_HWND hEdit = G_PlatCreateWindow(0, PLAT_CLASS_EDIT, "", WS_CHILD | WS_VISIBLE, 2, 2, 290, 24, hTop, 0, nullptr);
    ASSERT_NE(hEdit, nullptr);
    g_pfnOldEditProc = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(hEdit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(InputLineProc)));
    for (const LAYOUT_KEY_TYPE& k : kLayoutKeys) {
        SCOPED_TRACE(k.nScan);
        // The display window: through SDL's events.
        g_Log.clear();
        ASSERT_TRUE(G_PlatSendKeyInput(hDisplay, k.nScan, false, false, nullptr));
        ASSERT_TRUE(G_PlatSendKeyInput(hDisplay, k.nScan, false, true, nullptr));
        ASSERT_TRUE(vxtest::PumpUntil([&] {
            for (const LOGGED& l : g_Log)
                if (l.hWnd == hDisplay && l.nMessage == WM_KEYUP) return true;
            return false;
        }));
        for (const LOGGED& l : g_Log) {
            if (l.hWnd != hDisplay || (l.nMessage != WM_KEYDOWN && l.nMessage != WM_KEYUP)) continue;
            EXPECT_EQ(l.wParam, k.aVk[nLayout]);
            EXPECT_EQ((l.lParam >> 16) & 0xFF, static_cast<PLAT_LPARAM>(k.nScan));  // the position stays
        }
        // A GTK control: through GTK's key events.
        g_EditKeys.clear();
        ASSERT_TRUE(G_PlatSendKeyInput(hEdit, k.nScan, false, false, nullptr));
        ASSERT_TRUE(G_PlatSendKeyInput(hEdit, k.nScan, false, true, nullptr));
        ASSERT_EQ(g_EditKeys.size(), 2u);
        EXPECT_EQ(g_EditKeys[0].wParam, k.aVk[nLayout]);
        EXPECT_EQ((g_EditKeys[0].lParam >> 16) & 0xFF, static_cast<PLAT_LPARAM>(k.nScan));
    }
    G_PlatDestroyWindow(hTop);
    G_PlatDestroyWindow(hDisplay);
}

TEST(WindowLayout, KeyCodesFollowTheActiveLayoutScanCodesThePosition) {
    // Each layout on a display of its own, so that no other program on the shared display is touched.
    for (const char* szLayout : {"us", "de"}) {
        SCOPED_TRACE(szLayout);
        vxtest::VirtualDisplay display("640x480x24");
        const std::string sDisplay = display.Name();
        std::vector<std::string> aEnv;
        for (char** p = environ; *p; ++p)
            if (strncmp(*p, "DISPLAY=", 8) != 0 && strncmp(*p, "VX_TEST_LAYOUT=", 15) != 0) aEnv.push_back(*p);
        aEnv.push_back("DISPLAY=" + sDisplay);
        aEnv.push_back(std::string("VX_TEST_LAYOUT=") + szLayout);
        int nLayoutSet = -1, nChild = -1;
        bool bTaken = false;
        if (!sDisplay.empty()) {
            nLayoutSet = RunProgram({"/usr/bin/setxkbmap", "-display", sDisplay, "-layout", szLayout}, aEnv);
            // Some virtual servers answer the request but keep their layout: nothing to test there.
            bTaken = nLayoutSet == 0 && LayoutOf(sDisplay) == szLayout;
            char szSelf[4096] = {};
            if (bTaken && readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) > 0)
                nChild = RunProgram({szSelf, "--gtest_filter=WindowLayoutChild.DISABLED_KeysFollowTheActiveLayout",
                                     "--gtest_also_run_disabled_tests"},
                                    aEnv);
        }
        ASSERT_FALSE(sDisplay.empty()) << "Xvfb gave no display";
        ASSERT_EQ(nLayoutSet, 0) << "setxkbmap";
        if (!bTaken) {
            // Only the keys of the layout the server keeps can be checked then.
            printf("note: the virtual display keeps its layout; %s cannot be selected here\n", szLayout);
            continue;
        }
        EXPECT_EQ(nChild, 0) << "the keys on the " << szLayout << " layout (see the child's output above)";
    }
}
