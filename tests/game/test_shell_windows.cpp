// The main window: its placement, its procedure's answers before and after the logic is up, closing, and
// the end of a size/move; the console window's layout.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"

#include "engine/render/vx_renderer.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "platform/plat_display.h"
#include "platform/plat_message.h"
#include "tests/game/game_fixture.h"
#include "tests/game/game_harness.h"
#include "tests/common/window_pump.h"

namespace {

class MainWindowTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        g_nVideoWidth = 800;
        g_nVideoHeight = 600;
        ASSERT_TRUE(G_InitWindowClass(&g_WndClass, this));
        ASSERT_NE(G_CreateMainWindow(), nullptr);
        ClearLog();
    }
    void TearDown() override {
        g_bInitLogic = false;
        g_bInCrash = true;  // no quit message left behind for the next test
        if (g_hMainWnd) G_PlatDestroyWindow(g_hMainWnd);
        G_PlatUnregisterClass(SHELL_MAIN_CLASS);
        g_bInCrash = false;
        PLAT_MSG_TYPE msg;
        while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        g_bMainActive = g_bConsoleActive = true;
        GameFixture::TearDown();
    }
    PLAT_LRESULT Send(uint32_t nMessage, PLAT_WPARAM wParam = 0, PLAT_LPARAM lParam = 0) {
        ClearLog();
        return G_PlatSendMessage(g_hMainWnd, nMessage, wParam, lParam);
    }
};

}  // namespace

TEST_F(MainWindowTest, ClientAreaOfTheVideoSizeCentred) {
    PLAT_RECT_TYPE client = {};
    ASSERT_TRUE(G_PlatGetClientRect(g_hMainWnd, &client));
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);
    PLAT_POINT_TYPE origin = {0, 0};
    ASSERT_TRUE(G_PlatClientToScreen(g_hMainWnd, &origin));
    EXPECT_EQ(origin.x, (G_PlatGetSystemMetrics(SM_CXSCREEN) - 800) / 2);
    EXPECT_EQ(origin.y, (G_PlatGetSystemMetrics(SM_CYSCREEN) - 600) / 2);
}

// The window system holds the icon group's three sizes, and shows cursor 114 (32 x 32, hot spot at the
// arrow's tip) over the client area.
TEST_F(MainWindowTest, CarriesTheProgramsIconsAndCursor) {
    int aWidths[8] = {}, aHeights[8] = {};
    ASSERT_EQ(G_PlatGetWindowIconSizes(g_hMainWnd, aWidths, aHeights, 8), 3);
    EXPECT_EQ(std::vector<int>(aWidths, aWidths + 3), (std::vector<int>{16, 32, 48}));
    EXPECT_EQ(std::vector<int>(aHeights, aHeights + 3), (std::vector<int>{16, 32, 48}));
    int nWidth = 0, nHeight = 0, nHotX = -1, nHotY = -1;
    ASSERT_TRUE(G_PlatGetCursorShownAt(g_hMainWnd, 200, 150, &nWidth, &nHeight, &nHotX, &nHotY));
    EXPECT_EQ(nWidth, 32);
    EXPECT_EQ(nHeight, 32);
    EXPECT_EQ(nHotX, 0);
    EXPECT_EQ(nHotY, 0);
}

TEST_F(MainWindowTest, MessagesBeforeAndAfterTheLogicIsUp) {
    struct Row {
        bool bLogicUp;
        uint32_t nMessage;
        PLAT_WPARAM wParam;
        PLAT_LPARAM lParam;
        PLAT_LRESULT nResult;
        const char* szLog;
    };
    const Row aRows[] = {
        {false, WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0, ""},
        {false, WM_POWERBROADCAST, 0, 0, 1, ""},
        {false, WM_DEVICECHANGE, 7, 0, 0, ""},
        {true, WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0, "Denied screen saver request.\r\n"},
        {true, WM_POWERBROADCAST, 0, 0, BROADCAST_QUERY_DENY, "Disabling sleep mode...\r\n"},
        {true, WM_POWERBROADCAST, 9, 0, 1, "Low battery (WM_POWERBROADCAST)\r\n"},
        {true, WM_POWERBROADCAST, 4, 0, 1, ""},
        {true, WM_SYSCOMMAND, SC_MONITORPOWER, 1, 0, "Monitor is going to low-power. (SYSCOMMAND)\r\n"},
        {true, WM_SYSCOMMAND, SC_MONITORPOWER, 2, 0, "Monitor is being shut off. (SYSCOMMAND)\r\n"},
        {true, WM_DEVICECHANGE, 7, 0, 0, "Device Change.\r\n"},
        {true, WM_SYSCOMMAND, SC_SIZE, 0, 0, ""},
    };
    for (const Row& r : aRows) {
        g_bInitLogic = r.bLogicUp;
        EXPECT_EQ(Send(r.nMessage, r.wParam, r.lParam), r.nResult) << r.nMessage << " " << r.wParam;
        EXPECT_EQ(LogText(), r.szLog) << r.nMessage << " " << r.wParam;
    }
}

TEST_F(MainWindowTest, DisplayChangeSynchronizesTheModes) {
    g_bInitLogic = true;
    Send(WM_DISPLAYCHANGE, 32, (768 << 16) | 1024);
    EXPECT_EQ(LogText(), "Display mode update (WM_DISPLAYCHANGE): (1024 x 768 x 32)\r\nSynchronizing modes...\r\n"
                         "Modes synchronized.\r\n");
}

TEST_F(MainWindowTest, ActivationSleepsAndRestoresTheDisplayOnlyWithTheLogicUp) {
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(g_bMainActive);
    EXPECT_EQ(LogText(), "");
    g_bInitLogic = true;
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_TRUE(g_bMainActive);
    EXPECT_EQ(LogText(), "Enable application. (WM_ACTIVATE)\r\n");
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(LogText(), "Disable application. (WM_ACTIVATE)\r\n");
}

TEST_F(MainWindowTest, ClosingEndsTheLoopUnlessInTheCrashPath) {
    Send(WM_CLOSE);
    EXPECT_EQ(g_hMainWnd, nullptr);
    ClearLog();
    G_MainLoop();
    EXPECT_EQ(LogText(), "WM_QUIT Posted.\r\n");

    G_PlatUnregisterClass(SHELL_MAIN_CLASS);
    ASSERT_NE(G_CreateMainWindow(), nullptr);
    g_bInCrash = true;
    Send(WM_CLOSE);
    g_bInCrash = false;
    PLAT_MSG_TYPE msg;
    bool bQuit = false;
    while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) bQuit = bQuit || msg.nMessage == WM_QUIT;
    EXPECT_FALSE(bQuit);
}

TEST_F(MainWindowTest, AChangeOfTheDesktopModeReachesTheWindow) {
    const PLAT_DISPLAY_MODE_TYPE aModes[2] = {{800, 600, 32, 60}, {1024, 768, 32, 60}};
    G_PlatDisplaySetTestModes(aModes, 2, &aModes[0]);
    g_bInitLogic = true;
    ClearLog();
    G_PlatDisplaySetTestModes(aModes, 2, &aModes[1]);
    PLAT_MSG_TYPE msg;
    while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) G_PlatDispatchMessage(&msg);
    G_PlatDisplaySetTestModes(nullptr, 0, nullptr);
    EXPECT_EQ(LogText(), "Display mode update (WM_DISPLAYCHANGE): (1024 x 768 x 32)\r\nSynchronizing modes...\r\n"
                         "Modes synchronized.\r\n");
}

namespace {

// With the display under the virtual screen: the window procedure's mode changes.
class MainWindowDisplayTest : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        ASSERT_TRUE(StartDisplay());
        ClearLog();
    }
};

TEST_F(MainWindowDisplayTest, ASmallWindowGoesBackToTheMinimum) {
    g_nClientWidth = 500;
    g_nClientHeight = 400;
    SendToMainWindow(WM_EXITSIZEMOVE, 0, 0);
    const std::string sHz = std::to_string(g_pRenderer->DispGetVideoMode()->nRefreshRate);
    EXPECT_EQ(LogText(), "Ending size/move.\r\n- Window size too small, reverting to minimum.\r\n"
                         "Video mode resized/moved (640 x 480 x 32 @ " + sHz + " : Windowed)\r\n");
    PLAT_RECT_TYPE client = {};
    ASSERT_TRUE(G_PlatGetClientRect(g_hMainWnd, &client));
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 480);
    EXPECT_TRUE(g_bMainActive);
    EXPECT_FALSE(g_bSizing);
}

TEST_F(MainWindowDisplayTest, MaximizeInAWindowSwitchesToFullScreen) {
    EXPECT_EQ(G_PlatSendMessage(g_hMainWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0), 0);
    const std::string sLog = LogText();
    EXPECT_EQ(sLog.rfind("Switch to full screen mode. (SYSCOMMAND)\r\n", 0), 0u) << sLog;
    EXPECT_NE(sLog.find("Video mode switched ("), std::string::npos) << sLog;
    EXPECT_EQ(g_pRenderer->DispGetVideoMode()->bFullscreen, 1);
    EXPECT_EQ(sLog.find("Abnormal video mode change"), std::string::npos) << sLog;
}

class ConsoleWindowTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(G_InitWindowClass(&g_WndClass, this));
        ASSERT_TRUE(G_CreateUIResources());
        ASSERT_NE(G_CreateConsoleWindow(), nullptr);
        g_pConsole->GetLog()->SetCallback(G_ConsoleLogCallback);
        g_bInitLogic = true;  // the program runs: typed lines are run
    }
    void TearDown() override {
        g_bInitLogic = false;
        g_pConsole->GetLog()->SetCallback(nullptr);
        if (g_hConsoleWnd) G_PlatDestroyWindow(g_hConsoleWnd);
        G_PlatUnregisterClass(SHELL_CONSOLE_CLASS);
        G_FreeUIResources();
        g_hConsoleOutput = g_hConsoleInput = nullptr;
        g_bConsoleActive = g_bMainActive = true;
        g_bHistoryBrowsing = false;
        GameFixture::TearDown();
    }
    // Types a line into the input line and presses Enter.
    void Enter(const std::string& sLine) {
        G_PlatSetWindowText(g_hConsoleInput, sLine.c_str());
        G_PlatSendMessage(g_hConsoleInput, WM_KEYDOWN, VK_RETURN, 0);
    }
    // Ends a main window a test made, leaving no quit message behind.
    static void DestroyMainWindow() {
        g_bInCrash = true;
        G_PlatDestroyWindow(g_hMainWnd);
        g_bInCrash = false;
        G_PlatUnregisterClass(SHELL_MAIN_CLASS);
        PLAT_MSG_TYPE msg;
        while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    std::string Text(PLAT_HWND hWnd) {
        std::string s(70000, '\0');
        s.resize(static_cast<size_t>(G_PlatGetWindowText(hWnd, s.data(), static_cast<int>(s.size()))));
        return s;
    }
};

}  // namespace

TEST_F(ConsoleWindowTest, PanesFollowTheScreenWidth) {
    PLAT_RECT_TYPE r = {};
    ASSERT_TRUE(G_PlatGetClientRect(g_hConsoleWnd, &r));
    const bool bWide = G_PlatGetSystemMetrics(SM_CXSCREEN) >= 800;
    EXPECT_EQ(r.right - r.left, bWide ? 640 : 400);
    EXPECT_EQ(r.bottom - r.top, G_PlatGetSystemMetrics(SM_CYSCREEN) >= 600 ? 320 : 200);
    PLAT_RECT_TYPE out = {}, in = {};
    ASSERT_TRUE(G_PlatGetWindowRect(g_hConsoleOutput, &out));
    ASSERT_TRUE(G_PlatGetWindowRect(g_hConsoleInput, &in));
    EXPECT_EQ(out.right - out.left, bWide ? 636 : 396);
    EXPECT_EQ(out.bottom - out.top, bWide ? 290 : 170);
    EXPECT_EQ(in.top - out.top, bWide ? 290 : 170);
}

TEST_F(ConsoleWindowTest, CarriesTheProgramsIcons) {
    int aWidths[8] = {};
    ASSERT_EQ(G_PlatGetWindowIconSizes(g_hConsoleWnd, aWidths, nullptr, 8), 3);
    EXPECT_EQ(std::vector<int>(aWidths, aWidths + 3), (std::vector<int>{16, 32, 48}));
}

TEST_F(ConsoleWindowTest, EnterRunsTheLineAndThePaneShowsTheLog) {
    g_pFuncManager->ReInit(128);
    CFUNC_TYPE func = {[](const char*) { g_pConsole->GetLog()->Print("ran\r\n", true); }, "version", 0, nullptr, "v"};
    ASSERT_EQ(g_pFuncManager->RegisterFunc(&func), 1);
    Enter("  version  ");
    EXPECT_EQ(Text(g_hConsoleInput), "");
    EXPECT_NE(LogText().find("ran\r\n"), std::string::npos);
    EXPECT_EQ(Text(g_hConsoleOutput), LogText());
    EXPECT_STREQ(g_pConsole->GetTypedCommandCStr(0), "version");

    const std::string sLong = "  " + std::string(251, 'x') + std::string(47, 'y');
    Enter(sLong);
    EXPECT_EQ(std::string(g_pConsole->GetTypedCommandCStr(0)), std::string(251, 'x'));
}

// A line typed while the program still starts is not run and not lost: it stays in the input line, and the
// log says why; Enter once the program runs runs it.
TEST_F(ConsoleWindowTest, ALineTypedWhileStartingStaysAndSaysNotReady) {
    g_pFuncManager->ReInit(128);
    CFUNC_TYPE func = {[](const char*) { g_pConsole->GetLog()->Print("ran\r\n", true); }, "version", 0, nullptr, "v"};
    ASSERT_EQ(g_pFuncManager->RegisterFunc(&func), 1);
    g_bInitLogic = false;
    ClearLog();
    Enter("version");
    EXPECT_EQ(Text(g_hConsoleInput), "version");
    EXPECT_EQ(LogText(), "The program is not ready for commands yet; the line was not run and stays in the input line.\r\n");
    EXPECT_EQ(g_pConsole->GetTypedCommandCount(), 0);
    g_bInitLogic = true;
    G_PlatSendMessage(g_hConsoleInput, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Text(g_hConsoleInput), "");
    EXPECT_NE(LogText().find("\\> version\r\nran\r\n"), std::string::npos) << LogText();
}

// A line longer than Enter reads stops at the limit as it is typed, so no typing lays out a huge line.
TEST_F(ConsoleWindowTest, TheInputLineTakesNoMoreThanALine) {
    ASSERT_TRUE(G_PlatUserType(g_hConsoleInput, std::string(10000, 'a').c_str()));
    EXPECT_EQ(Text(g_hConsoleInput), std::string(253, 'a'));
    g_pFuncManager->ReInit(128);
    CFUNC_TYPE func = {[](const char*) { g_pConsole->GetLog()->Print("answered\r\n", true); }, "ping", 0, nullptr, "p"};
    ASSERT_EQ(g_pFuncManager->RegisterFunc(&func), 1);
    ASSERT_TRUE(G_PlatUserType(g_hConsoleInput, "ping"));
    G_PlatSendMessage(g_hConsoleInput, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_NE(LogText().find("answered\r\n"), std::string::npos);
}

// After each print the output pane shows the newest line, however long the log has grown.
TEST_F(ConsoleWindowTest, TheOutputPaneFollowsTheNewestLine) {
    G_PlatShowWindow(g_hConsoleWnd, SW_SHOWNORMAL);
    for (int i = 0; i < 300; ++i) g_pConsole->GetLog()->PrintF("line %n\r\n", i);
    const int nLines = static_cast<int>(G_PlatSendMessage(g_hConsoleOutput, EM_GETLINECOUNT, 0, 0));
    ASSERT_GT(nLines, 300);
    // The pane is 290 pixels high: a few tens of lines of the console's font show at a time.
    auto showsTheEnd = [&] {
        return G_PlatSendMessage(g_hConsoleOutput, EM_GETFIRSTVISIBLELINE, 0, 0) >= nLines - 40;
    };
    EXPECT_TRUE(vxtest::PumpUntil(showsTheEnd, 20000))
        << "first line shown " << G_PlatSendMessage(g_hConsoleOutput, EM_GETFIRSTVISIBLELINE, 0, 0) << " of " << nLines;
    g_pConsole->GetLog()->Print("one more\r\n", true);
    const int nMore = static_cast<int>(G_PlatSendMessage(g_hConsoleOutput, EM_GETLINECOUNT, 0, 0));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return G_PlatSendMessage(g_hConsoleOutput, EM_GETFIRSTVISIBLELINE, 0, 0) >= nMore - 40; },
                                  20000));
}

namespace {

// The vertical scroll range of the console's output pane as GTK has it: the scrolled text view with a
// vertical scroll bar of its own (the input line has none).
GtkAdjustment* FindOutputPaneRange(GtkWidget* pWidget) {
    if (GTK_IS_SCROLLED_WINDOW(pWidget) && GTK_IS_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(pWidget)))) {
        GtkPolicyType nHorizontal = GTK_POLICY_NEVER, nVertical = GTK_POLICY_NEVER;
        gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(pWidget), &nHorizontal, &nVertical);
        if (nVertical == GTK_POLICY_AUTOMATIC) return gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(pWidget));
    }
    GtkAdjustment* pFound = nullptr;
    if (GTK_IS_CONTAINER(pWidget)) {
        GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pWidget));
        for (GList* p = pChildren; p && !pFound; p = p->next) pFound = FindOutputPaneRange(GTK_WIDGET(p->data));
        g_list_free(pChildren);
    }
    return pFound;
}

GtkAdjustment* OutputPaneRange() {
    GtkAdjustment* pFound = nullptr;
    GList* pWindows = gtk_window_list_toplevels();
    for (GList* p = pWindows; p && !pFound; p = p->next) {
        const char* szTitle = gtk_window_get_title(GTK_WINDOW(p->data));
        if (szTitle && std::string(szTitle) == "Console") pFound = FindOutputPaneRange(GTK_WIDGET(p->data));
    }
    g_list_free(pWindows);
    return pFound;
}

}  // namespace

// A full log (its oldest text dropped at the front) and then a command's long answer, a line at a time, as
// the program prints it: once GTK has laid the text out, the pane shows its last line, as the toolkit
// itself has the scroll position.
TEST_F(ConsoleWindowTest, AfterALongAnswerThePaneStaysAtItsEnd) {
    G_PlatShowWindow(g_hConsoleWnd, SW_SHOWNORMAL);
    for (int i = 0; i < 900; ++i) g_pConsole->GetLog()->PrintF("start-up line %n of the program's log\r\n", i);
    GtkAdjustment* pRange = OutputPaneRange();
    ASSERT_NE(pRange, nullptr);
    auto distanceFromEnd = [&] {
        return gtk_adjustment_get_upper(pRange) - gtk_adjustment_get_page_size(pRange) - gtk_adjustment_get_value(pRange);
    };
    for (int nAnswer = 0; nAnswer < 2; ++nAnswer) {
        g_pConsole->GetLog()->Print("\\> cmdlist\r\n", true);
        for (int i = 0; i < 80; ++i) g_pConsole->GetLog()->PrintF("- command%n\r\n", i);
        // Laid out: the range no longer grows between two rounds of the toolkit's work.
        double fUpper = -1.0;
        const bool bSettled = vxtest::PumpUntil(
            [&] {
                const double fNow = gtk_adjustment_get_upper(pRange);
                const bool bSame = fNow == fUpper && !gtk_events_pending();
                fUpper = fNow;
                return bSame && gtk_adjustment_get_page_size(pRange) > 0.0;
            },
            20000);
        ASSERT_TRUE(bSettled);
        EXPECT_GT(gtk_adjustment_get_upper(pRange), 2.0 * gtk_adjustment_get_page_size(pRange));
        EXPECT_LE(distanceFromEnd(), 1.0) << "answer " << nAnswer << ": value " << gtk_adjustment_get_value(pRange)
                                          << " of " << gtk_adjustment_get_upper(pRange) << ", page "
                                          << gtk_adjustment_get_page_size(pRange);
    }
}

// The console is a titled window and, once the main window is there, stands beside it.
TEST_F(ConsoleWindowTest, TitledAndBesideTheMainWindow) {
    EXPECT_EQ(static_cast<uint32_t>(G_PlatGetWindowLongPtr(g_hConsoleWnd, GWL_STYLE)) & WS_CAPTION, WS_CAPTION);
    g_nVideoWidth = 800;
    g_nVideoHeight = 600;
    ASSERT_NE(G_CreateMainWindow(), nullptr);
    G_PlaceConsoleWindow();
    PLAT_RECT_TYPE main = {}, console = {};
    ASSERT_TRUE(G_PlatGetWindowRect(g_hMainWnd, &main));
    ASSERT_TRUE(G_PlatGetWindowRect(g_hConsoleWnd, &console));
    const bool bOverlap = main.left < console.right && console.left < main.right && main.top < console.bottom &&
                          console.top < main.bottom;
    EXPECT_FALSE(bOverlap) << "main (" << main.left << ", " << main.top << ")-(" << main.right << ", " << main.bottom
                           << "), console (" << console.left << ", " << console.top << ")-(" << console.right << ", "
                           << console.bottom << ")";
    for (const PLAT_RECT_TYPE& r : {main, console}) {
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, G_PlatGetSystemMetrics(SM_CXSCREEN));
        EXPECT_LE(r.bottom, G_PlatGetSystemMetrics(SM_CYSCREEN));
    }
    DestroyMainWindow();
}

TEST_F(ConsoleWindowTest, UpCyclesTheTenNewestLines) {
    for (int i = 0; i < 12; ++i) Enter("line" + std::to_string(i));
    std::vector<std::string> aSeen;
    for (int i = 0; i < 11; ++i) {
        G_PlatSendMessage(g_hConsoleInput, WM_KEYUP, VK_UP, 0);
        aSeen.push_back(Text(g_hConsoleInput));
    }
    const std::vector<std::string> aExpected = {"line11", "line10", "line9", "line8", "line7", "line6",
                                                "line5",  "line4",  "line3", "line2", "line11"};
    EXPECT_EQ(aSeen, aExpected);
}

// Backquote released in the main window brings the console forward with the input line focused; in the
// input line it empties the line and gives the main window the focus.
TEST_F(ConsoleWindowTest, BackquoteMovesBetweenTheWindows) {
    g_nVideoWidth = 800;
    g_nVideoHeight = 600;
    ASSERT_NE(G_CreateMainWindow(), nullptr);
    g_bInitLogic = true;
    G_PlatSendMessage(g_hConsoleWnd, WM_CLOSE, 0, 0);
    ASSERT_FALSE(G_PlatIsWindowVisible(g_hConsoleWnd));
    G_PlatSendMessage(g_hMainWnd, WM_KEYUP, VK_OEM_3, 0);
    EXPECT_TRUE(G_PlatIsWindowVisible(g_hConsoleWnd));
    EXPECT_EQ(G_PlatGetFocus(), g_hConsoleInput);

    G_PlatSetWindowText(g_hConsoleInput, "half a li");
    G_PlatSendMessage(g_hConsoleInput, WM_KEYUP, VK_OEM_3, 0);
    EXPECT_EQ(Text(g_hConsoleInput), "");
    EXPECT_EQ(G_PlatGetFocus(), g_hMainWnd);

    g_bInitLogic = false;
    DestroyMainWindow();
}

// Backquote tapped twice while the game draws a slow frame: both reach the main window, the second before the
// keyboard has moved to the console that the first brought forward. The second is the console's: back to the
// game, as two taps ask.
TEST_F(ConsoleWindowTest, ASecondBackquoteTheMainWindowGetsAfterTheFirstGoesBackToIt) {
    g_nVideoWidth = 800;
    g_nVideoHeight = 600;
    ASSERT_NE(G_CreateMainWindow(), nullptr);
    g_bInitLogic = true;
    G_PlatSetFocus(g_hMainWnd);
    G_PlatSendMessage(g_hMainWnd, WM_KEYUP, VK_OEM_3, 0);
    ASSERT_EQ(G_PlatGetFocus(), g_hConsoleInput);
    G_PlatSendMessage(g_hMainWnd, WM_KEYUP, VK_OEM_3, 0);
    EXPECT_EQ(G_PlatGetFocus(), g_hMainWnd);
    EXPECT_TRUE(G_PlatIsWindowVisible(g_hConsoleWnd));
    // The next one brings the console again.
    G_PlatSendMessage(g_hMainWnd, WM_KEYUP, VK_OEM_3, 0);
    EXPECT_EQ(G_PlatGetFocus(), g_hConsoleInput);
    g_bInitLogic = false;
    DestroyMainWindow();
}

// A console window that is gone (another program destroyed it) is made again by the next backquote in the
// main window, showing the whole log, in a run started with the console; without the switch the backquote
// does nothing.
TEST_F(ConsoleWindowTest, AGoneConsoleComesBackWithTheBackquoteInARunWithTheConsole) {
    g_nVideoWidth = 800;
    g_nVideoHeight = 600;
    ASSERT_NE(G_CreateMainWindow(), nullptr);
    for (const bool bSwitch : {false, true}) {
        SCOPED_TRACE(bSwitch ? "with -console" : "without");
        g_bConsoleSwitch = bSwitch;
        ASSERT_TRUE(G_PlatDestroyWindow(g_hConsoleWnd));
        EXPECT_EQ(g_hConsoleWnd, nullptr);
        EXPECT_EQ(g_hConsoleInput, nullptr);
        G_PlatSendMessage(g_hMainWnd, WM_KEYUP, VK_OEM_3, 0);
        if (!bSwitch) {
            EXPECT_EQ(g_hConsoleWnd, nullptr);
            G_PlatUnregisterClass(SHELL_CONSOLE_CLASS);
            ASSERT_NE(G_CreateConsoleWindow(), nullptr);
            continue;
        }
        ASSERT_NE(g_hConsoleWnd, nullptr);
        EXPECT_TRUE(G_PlatIsWindowVisible(g_hConsoleWnd));
        EXPECT_EQ(G_PlatGetFocus(), g_hConsoleInput);
        EXPECT_NE(LogText().find("The console window was destroyed by another program: a new one was made.\r\n"),
                  std::string::npos);
        EXPECT_EQ(Text(g_hConsoleOutput), LogText());
        // Its input line runs lines (and empties).
        Enter("version");
        EXPECT_EQ(Text(g_hConsoleInput), "");
        EXPECT_STREQ(g_pConsole->GetTypedCommandCStr(0), "version");
    }
    g_bConsoleSwitch = false;
    g_bInitLogic = false;
    DestroyMainWindow();
}

TEST_F(ConsoleWindowTest, ClosingHidesAndTheOutputPaneSwallowsKeyReleases) {
    EXPECT_EQ(G_PlatSendMessage(g_hConsoleOutput, WM_KEYUP, 'A', 0), 0);
    G_PlatSendMessage(g_hConsoleWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(G_PlatIsWindow(g_hConsoleWnd));
    EXPECT_FALSE(G_PlatIsWindowVisible(g_hConsoleWnd));
    G_PlatSendMessage(g_hConsoleWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(g_bConsoleActive);
    G_PlatSetWindowText(g_hConsoleInput, "abc");
    G_PlatSendMessage(g_hConsoleInput, WM_KEYUP, VK_OEM_3, 0);
    EXPECT_EQ(Text(g_hConsoleInput), "");
}
