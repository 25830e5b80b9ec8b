// The main window and the console window.
#include "game/shell/shell_windows.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/vxc_console.h"
#include "core/vxc_log.h"
#include "core/vxc_string.h"
#include "core/vxc_strfunc.h"
#include "core/vxc_window.h"
#include "engine/input/vx_input.h"
#include "engine/render/vx_renderer.h"
#include "game/play/play_video.h"
#include "game/shell/shell_images.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_log.h"
#include "platform/plat_display.h"

PLAT_WNDCLASS_TYPE g_WndClass = {};
PLAT_HWND g_hMainWnd = nullptr;
PLAT_HWND g_hConsoleWnd = nullptr;
PLAT_HWND g_hConsoleOutput = nullptr;
PLAT_HWND g_hConsoleInput = nullptr;
PLAT_HFONT g_hConsoleFont = nullptr;
PLAT_HBRUSH g_hConsoleBrush = nullptr;
int g_nClientWidth = 0;
int g_nClientHeight = 0;
bool g_bSizing = false;
bool g_bMainActive = true;
bool g_bConsoleActive = true;
bool g_bConsoleSwitch = false;
PLAT_WNDPROC g_pfnConsoleInputProc = nullptr;
PLAT_WNDPROC g_pfnConsoleOutputProc = nullptr;
CIndexer g_HistoryCursor(0, 9);
bool g_bHistoryBrowsing = false;

namespace {

constexpr uint32_t kConsoleBlue = 96u << 16;  // RGB (0, 0, 96)
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;
constexpr PLAT_WPARAM kBackquote = VK_OEM_3;
constexpr int kInputLineChars = 253;
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 480;
constexpr int kPaneMargin = 2;         // the edits' distance from the console's client edge
constexpr int kInputLineHeight = 24;
constexpr int kShortPaneMinHeight = 64;  // four lines of the console's font

const char* ScreenText(uint8_t bFullscreen) { return bFullscreen ? "Fullscreen" : "Windowed"; }

void SayMode(const char* szFormat, const VX_VIDEO_MODE_TYPE* pMode) {
    G_ShellSayF(szFormat, pMode->nWidth, pMode->nHeight, static_cast<uint32_t>(pMode->nBitsPerPixel),
         static_cast<uint32_t>(pMode->nRefreshRate), ScreenText(pMode->bFullscreen));
}

PLAT_LRESULT Default(bool bHandled, PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    return bHandled ? 0 : G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
}

// Caption double click and the maximise command: a windowed display goes full screen.
void SwitchToFullscreen() {
    VX_VIDEO_MODE_TYPE* pMode = G_GetVideoMode();
    if (!pMode || pMode->bFullscreen) return;
    if (G_ReformatVideoMode(g_nClientWidth, g_nClientHeight) == VXC_RESULT_OK) {
        SayMode("Video mode switched (%n x %n x %u @ %u : %s)\r\n", G_GetVideoMode());
        G_UpdateMouseRange(nullptr);
        G_PlatSetWindowText(g_hMainWnd, SHELL_TITLE);
    } else {
        SayMode("Unable to switch video modes (%n x %n x %u @ %u : %s)\r\n", G_GetVideoMode());
    }
}

void EndSizeMove() {
    G_ShellSay("Ending size/move.\r\n");
    if (g_nClientWidth < kMinWidth || g_nClientHeight < kMinHeight) {
        G_ShellSay("- Window size too small, reverting to minimum.\r\n");
        if (g_nClientWidth < kMinWidth) g_nClientWidth = kMinWidth;
        if (g_nClientHeight < kMinHeight) g_nClientHeight = kMinHeight;
        G_PlatSetWindowPos(g_hMainWnd, nullptr, 0, 0, g_nClientWidth, g_nClientHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
    g_bSizing = true;
    G_UpdateMouseRange(nullptr);
    VX_VIDEO_MODE_TYPE* pMode = G_GetVideoMode();
    if (pMode && !pMode->bFullscreen) {
        if (G_ResizeWindowedMode(g_nClientWidth, g_nClientHeight) == VXC_RESULT_OK) {
            SayMode("Video mode resized/moved (%n x %n x %u @ %u : %s)\r\n", G_GetVideoMode());
            G_UpdateMouseRange(nullptr);
            G_PlatSetWindowText(g_hMainWnd, SHELL_TITLE);
        } else {
            SayMode("Unable to resize video display (%n x %n x %u @ %u : %s)\r\n", G_GetVideoMode());
        }
    }
    g_bSizing = false;
    g_bMainActive = true;
}

// Under a window manager the windows' frames are announced a moment after they are shown, and placing the
// console needs the main window's and its own outer sizes: wait until both are announced (frames of 0 too,
// from a manager that draws none; a few seconds of real time at most, however many messages come
// meanwhile: a busy machine may take that long, and a manager may announce none). The window systems'
// events are read meanwhile (the frames come with them), but the messages they make stay queued for the
// main loop: a close that comes now (the close box, a stop request) ends the program from there, once the
// start-up is done, and not the windows in the middle of it.
void WaitForFrames() {
    if (!G_PlatDisplayHasWindowManager(g_hMainWnd)) return;
    constexpr auto kLimit = std::chrono::milliseconds(SHELL_FRAME_WAIT_MS);
    constexpr uint64_t kWaitMs = 10;
    auto framed = [](PLAT_HWND hWnd) { return !hWnd || G_PlatIsFrameKnown(hWnd); };
    const auto until = std::chrono::steady_clock::now() + kLimit;
    while (!(framed(g_hMainWnd) && framed(g_hConsoleWnd)) && std::chrono::steady_clock::now() < until) {
        // The look marks what is queued as seen, so the wait returns early only for what arrives after it.
        PLAT_MSG_TYPE msg;
        if (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.nMessage == WM_QUIT) return;
        G_PlatWaitMessage(kWaitMs);
    }
}

void ShowAndFocus(PLAT_HWND hWnd) {
    G_PlatShowWindow(hWnd, SW_SHOWNORMAL);
    G_PlatSetFocus(hWnd);
}

// The console window of a run started with "-console" that another program destroyed (a window manager's
// force-close, say): made again as the start made it, its pane showing the whole log, and placed beside the
// main window. True when there is a console window again.
bool ReopenConsoleWindow() {
    if (!g_bConsoleSwitch || g_hConsoleWnd) return g_hConsoleWnd != nullptr;
    // The class of the window that went is made anew with the window.
    G_PlatUnregisterClass(SHELL_CONSOLE_CLASS);
    if (!G_CreateConsoleWindow()) {
        if (g_hConsoleWnd) G_PlatDestroyWindow(g_hConsoleWnd);
        G_ShellSay("The console window was destroyed by another program, and a new one could not be made.\r\n");
        return false;
    }
    G_ShellSay("The console window was destroyed by another program: a new one was made.\r\n");
    G_PlaceConsoleWindow();
    return g_hConsoleWnd != nullptr;
}

// Whether the console's input line lies wholly on the screen.
bool ConsoleInputOnScreen() {
    PLAT_RECT_TYPE line = {};
    if (!G_PlatGetWindowRect(g_hConsoleInput, &line)) return true;
    return line.left >= 0 && line.top >= 0 && line.right <= G_PlatGetSystemMetrics(SM_CXSCREEN) &&
           line.bottom <= G_PlatGetSystemMetrics(SM_CYSCREEN);
}

// After the console was moved or framed anew (a window manager that came after the start frames it and
// pushes it down by its title bar): a console whose input line is no longer wholly on the screen is placed
// beside the main window again as at the start, and, where that leaves the line off the screen (beside a
// full-screen display), moved onto the screen.
void KeepConsoleInputOnScreen() {
    static bool s_bBusy = false;  // placing moves the windows, and their messages come back here
    if (s_bBusy || !g_bInitVideo || !g_hConsoleWnd || ConsoleInputOnScreen()) return;
    s_bBusy = true;
    G_ShellSay("The console's input line was off the screen: the console is placed again.\r\n");
    G_KeepWindowedDisplayOnScreen();
    PLAT_RECT_TYPE console = {};
    if (g_hConsoleWnd && !ConsoleInputOnScreen() && G_PlatGetWindowRect(g_hConsoleWnd, &console)) {
        const int cw = console.right - console.left, ch = console.bottom - console.top;
        const int x = std::max(0, std::min(static_cast<int>(console.left), G_PlatGetSystemMetrics(SM_CXSCREEN) - cw));
        const int y = std::max(0, std::min(static_cast<int>(console.top), G_PlatGetSystemMetrics(SM_CYSCREEN) - ch));
        G_PlatSetWindowPos(g_hConsoleWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    s_bBusy = false;
}

}  // namespace

bool G_InitWindowClass(PLAT_WNDCLASS_TYPE* pClass, void* hInstance) {
    if (!pClass || !hInstance) return false;
    *pClass = {};
    pClass->nStyle = CS_HREDRAW | CS_VREDRAW;
    pClass->nBackground = PLAT_NO_COLOR;
    return true;
}

bool G_CreateUIResources() {
    g_hConsoleFont = G_PlatCreateFont(14, 200, false, false, "Courier New");
    if (!g_hConsoleFont) return false;
    g_hConsoleBrush = G_PlatCreateSolidBrush(kConsoleBlue);
    return g_hConsoleBrush != nullptr;
}

void G_FreeUIResources() {
    if (g_hConsoleFont) G_PlatDeleteObject(g_hConsoleFont);
    if (g_hConsoleBrush) G_PlatDeleteObject(g_hConsoleBrush);
    g_hConsoleFont = nullptr;
    g_hConsoleBrush = nullptr;
}

PLAT_HWND G_CreateMainWindow() {
    PLAT_WNDCLASS_TYPE wc = g_WndClass;
    wc.nBackground = kBlack;
    wc.pfnWndProc = MainWndProc;
    wc.szClassName = SHELL_MAIN_CLASS;
    wc.nKind = PLAT_WINDOW_KIND_DISPLAY;
    if (!G_PlatRegisterClass(&wc)) return nullptr;
    G_SetClassImages(SHELL_MAIN_CLASS);
    // The display's pixel format: 32-bit colour, 24-bit depth, 8-bit stencil, double buffered.
    const PLAT_GL_FORMAT_TYPE format = {32, 8, 24, 8, true};
    G_PlatGLSetFormatRequest(&format);
    const int nWidth = g_nVideoWidth;
    const int nHeight = g_nVideoHeight;
    const int x = (G_PlatGetSystemMetrics(SM_CXSCREEN) - nWidth) / 2;
    const int y = (G_PlatGetSystemMetrics(SM_CYSCREEN) - nHeight) / 2;
    g_hMainWnd = G_PlatCreateWindow(0, SHELL_MAIN_CLASS, SHELL_TITLE, SHELL_MAIN_STYLE, x, y, nWidth, nHeight, nullptr,
                                    0, nullptr);
    if (!g_hMainWnd) return nullptr;
    G_WindowSizeByClient(g_hMainWnd, 0, 0, nWidth, nHeight, false);
    G_CenterWindow(g_hMainWnd);
    G_ActivateWindow(g_hMainWnd, true);
    return g_hMainWnd;
}

PLAT_HWND G_CreateConsoleWindow() {
    PLAT_WNDCLASS_TYPE wc = g_WndClass;
    wc.pfnWndProc = ConsoleWndProc;
    wc.szClassName = SHELL_CONSOLE_CLASS;
    wc.nKind = PLAT_WINDOW_KIND_GTK;
    if (!G_PlatRegisterClass(&wc)) return nullptr;
    G_SetClassImages(SHELL_CONSOLE_CLASS);
    const int nScreenWidth = G_PlatGetSystemMetrics(SM_CXSCREEN);
    const int nScreenHeight = G_PlatGetSystemMetrics(SM_CYSCREEN);
    const int nWidth = nScreenWidth < 800 ? 400 : 640;
    const int nHeight = nScreenHeight < 600 ? 200 : 320;
    g_hConsoleWnd = G_PlatCreateWindow(0, SHELL_CONSOLE_CLASS, "Console", SHELL_CONSOLE_STYLE, (nScreenWidth - nWidth) / 2,
                                       (nScreenHeight - nHeight) / 2, nWidth, nHeight, G_PlatGetDesktopWindow(), 0,
                                       nullptr);
    if (!g_hConsoleWnd) return nullptr;
    G_ActivateWindow(g_hConsoleWnd, true);
    G_WindowSizeByClient(g_hConsoleWnd, 0, 0, nWidth, nHeight, false);
    G_CenterWindow(g_hConsoleWnd);

    // The edits' places depend on the screen width alone.
    const bool bWide = nScreenWidth >= 800;
    const int nPaneWidth = bWide ? 636 : 396;
    const int nPaneHeight = bWide ? 290 : 170;
    g_hConsoleOutput = G_PlatCreateWindow(WS_EX_CLIENTEDGE, PLAT_CLASS_EDIT, "",
                                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 2, 2,
                                          nPaneWidth, nPaneHeight, g_hConsoleWnd, 0, nullptr);
    g_hConsoleInput = G_PlatCreateWindow(WS_EX_CLIENTEDGE, PLAT_CLASS_EDIT, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL,
                                         2, 2 + nPaneHeight, nPaneWidth, 24, g_hConsoleWnd, 0, nullptr);
    if (!g_hConsoleOutput || !g_hConsoleInput) return nullptr;
    // The input line takes no more than Enter reads of it.
    G_PlatSendMessage(g_hConsoleInput, EM_LIMITTEXT, kInputLineChars, 0);
    // The panes asked for their colours while being made, before their handles were known here: again.
    G_PlatRedrawWindow(g_hConsoleOutput);
    if (g_hConsoleFont) {
        G_PlatSendMessage(g_hConsoleOutput, WM_SETFONT, reinterpret_cast<PLAT_WPARAM>(g_hConsoleFont), 0);
        G_PlatSendMessage(g_hConsoleInput, WM_SETFONT, reinterpret_cast<PLAT_WPARAM>(g_hConsoleFont), 0);
    }
    g_pfnConsoleInputProc = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(g_hConsoleInput, GWLP_WNDPROC, reinterpret_cast<intptr_t>(ConsoleInputProc)));
    if (!g_pfnConsoleInputProc) return nullptr;
    g_pfnConsoleOutputProc = reinterpret_cast<PLAT_WNDPROC>(
        G_PlatSetWindowLongPtr(g_hConsoleOutput, GWLP_WNDPROC, reinterpret_cast<intptr_t>(ConsoleOutputProc)));
    if (!g_pfnConsoleOutputProc) return nullptr;
    return g_hConsoleWnd;
}

void G_PlaceConsoleWindow() {
    if (!g_hConsoleWnd || !g_hMainWnd) return;
    // Full screen leaves nothing to place; a full-screen mode the monitor refused left a titled window.
    if ((static_cast<uint32_t>(G_PlatGetWindowLongPtr(g_hMainWnd, GWL_STYLE)) & WS_CAPTION) != WS_CAPTION) return;
    WaitForFrames();
    PLAT_RECT_TYPE main = {}, console = {};
    if (!G_PlatGetWindowRect(g_hMainWnd, &main) || !G_PlatGetWindowRect(g_hConsoleWnd, &console)) return;
    const int nScreenWidth = G_PlatGetSystemMetrics(SM_CXSCREEN), nScreenHeight = G_PlatGetSystemMetrics(SM_CYSCREEN);
    const int mw = main.right - main.left, mh = main.bottom - main.top;
    const int cw = console.right - console.left, ch = console.bottom - console.top;
    auto clampX = [&](int x) { return std::max(0, std::min(x, nScreenWidth - cw)); };
    auto clampY = [&](int y) { return std::max(0, std::min(y, nScreenHeight - ch)); };
    auto fits = [&](int x, int y) { return x >= 0 && y >= 0 && x + cw <= nScreenWidth && y + ch <= nScreenHeight; };
    auto moveTo = [](PLAT_HWND h, int x, int y) {
        G_PlatSetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const PLAT_POINT_TYPE aBeside[] = {{main.right, clampY(main.top)},
                                       {main.left - cw, clampY(main.top)},
                                       {clampX(main.left), main.bottom},
                                       {clampX(main.left), main.top - ch}};
    for (const PLAT_POINT_TYPE& p : aBeside) {
        if (fits(p.x, p.y)) return moveTo(g_hConsoleWnd, p.x, p.y);
    }
    if (mw + cw <= nScreenWidth) {
        const int x = (nScreenWidth - mw - cw) / 2;
        moveTo(g_hMainWnd, x, main.top);
        moveTo(g_hConsoleWnd, x + mw, clampY(main.top));
    } else if (mh + ch <= nScreenHeight) {
        const int y = (nScreenHeight - mh - ch) / 2;
        moveTo(g_hMainWnd, main.left, y);
        moveTo(g_hConsoleWnd, clampX(main.left), y + mh);
    } else {
        // No room for the whole console: the main window goes to the top of the screen and the console
        // takes the strip below it, shorter (fewer lines of output, the input line whole), when the strip
        // leaves the output pane a few lines. On a screen that the main window fills, nothing moves, and
        // the console may cover the game only while the user is in it (it would hide the menu's lowest
        // buttons): placed while the user is in the game, it goes under the game. The ` key brings either
        // to the front.
        PLAT_RECT_TYPE client = {};
        if (!G_PlatGetClientRect(g_hConsoleWnd, &client)) return;
        const int nClientWidth = client.right - client.left;
        const int nFrameHeight = ch - (client.bottom - client.top);
        const int nClientHeight = nScreenHeight - mh - nFrameHeight;
        const int nPaneHeight = nClientHeight - kPaneMargin - kInputLineHeight - 2 * kPaneMargin;
        if (nPaneHeight < kShortPaneMinHeight) {
            if (G_PlatGetActiveWindow() != g_hConsoleWnd)
                G_PlatSetWindowPos(g_hMainWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            return;
        }
        // The edits first: the window cannot be made smaller than what it holds.
        const int nPaneWidth = nClientWidth - 2 * kPaneMargin;
        G_PlatSetWindowPos(g_hConsoleOutput, nullptr, kPaneMargin, kPaneMargin, nPaneWidth, nPaneHeight,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        G_PlatSetWindowPos(g_hConsoleInput, nullptr, kPaneMargin, kPaneMargin + nPaneHeight, nPaneWidth,
                           kInputLineHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        moveTo(g_hMainWnd, main.left, 0);
        G_WindowSizeByClient(g_hConsoleWnd, clampX(main.left), mh, nClientWidth, nClientHeight, true);
    }
    G_UpdateMouseRange(nullptr);
}

void G_KeepWindowedDisplayOnScreen() {
    if (!g_hMainWnd) return;
    if ((static_cast<uint32_t>(G_PlatGetWindowLongPtr(g_hMainWnd, GWL_STYLE)) & WS_CAPTION) != WS_CAPTION) return;
    WaitForFrames();
    const int nScreenWidth = G_PlatGetSystemMetrics(SM_CXSCREEN), nScreenHeight = G_PlatGetSystemMetrics(SM_CYSCREEN);
    PLAT_RECT_TYPE outer = {}, client = {};
    if (!G_PlatGetWindowRect(g_hMainWnd, &outer) || !G_PlatGetClientRect(g_hMainWnd, &client)) return;
    const int nClientWidth = client.right - client.left, nClientHeight = client.bottom - client.top;
    const int nFrameWidth = outer.right - outer.left - nClientWidth;
    const int nFrameHeight = outer.bottom - outer.top - nClientHeight;
    const int nRoomWidth = nScreenWidth - nFrameWidth, nRoomHeight = nScreenHeight - nFrameHeight;
    if (nClientWidth > nRoomWidth || nClientHeight > nRoomHeight) {
        const int nWidth = std::min(nClientWidth, nRoomWidth), nHeight = std::min(nClientHeight, nRoomHeight);
        if (G_ResizeWindowedMode(nWidth, nHeight) == VXC_RESULT_OK)
            SayMode("Video mode fitted to the screen (%n x %n x %u @ %u : %s)\r\n", G_GetVideoMode());
        if (!G_PlatGetWindowRect(g_hMainWnd, &outer)) return;
    }
    const int nWidth = outer.right - outer.left, nHeight = outer.bottom - outer.top;
    const int x = std::max(0, std::min(static_cast<int>(outer.left), nScreenWidth - nWidth));
    const int y = std::max(0, std::min(static_cast<int>(outer.top), nScreenHeight - nHeight));
    if (x != outer.left || y != outer.top)
        G_PlatSetWindowPos(g_hMainWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    G_PlaceConsoleWindow();
    G_UpdateMouseRange(nullptr);
}

void G_UpdateMouseRange(POINT_TYPE* pCentre) {
    if (!g_pInput) return;
    PLAT_RECT_TYPE client = {};
    PLAT_POINT_TYPE origin = {0, 0};
    if (g_hMainWnd) {
        G_PlatGetClientRect(g_hMainWnd, &client);
        G_PlatClientToScreen(g_hMainWnd, &origin);
    }
    RECT_TYPE range = {origin.x, origin.y, client.right - client.left, client.bottom - client.top};
    POINT_TYPE centre = {range.left + range.right / 2, range.top + range.bottom / 2};
    g_pInput->SetMouseRange(range, centre);
    if (pCentre) *pCentre = centre;
}

PLAT_LRESULT MainWndProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    const bool bLogicUp = g_bInitLogic;
    bool bHandled = false;
    if (bLogicUp && g_pInput) bHandled = g_pInput->PostEventFromWinProc(hWnd, nMessage, wParam, lParam);

    switch (nMessage) {
    case WM_CREATE:
        g_hMainWnd = hWnd;
        break;
    case WM_DESTROY:
        g_hMainWnd = nullptr;
        if (!g_bInCrash) G_PlatPostQuitMessage(0);
        return 0;
    case WM_SIZE:
        g_nClientWidth = static_cast<int>(lParam & 0xFFFF);
        g_nClientHeight = static_cast<int>((lParam >> 16) & 0xFFFF);
        break;
    case WM_ACTIVATE: {
        const int nState = static_cast<int>(wParam & 0xFFFF);
        if (nState == WA_INACTIVE) {
            if (bLogicUp) {
                G_ShellSay("Disable application. (WM_ACTIVATE)\r\n");
                G_PauseMapMusic();
                G_SleepDisplay();
            }
            g_bMainActive = false;
            G_PlatShowCursor(true);
            return 0;
        }
        if (nState == WA_ACTIVE || nState == WA_CLICKACTIVE) {
            if (bLogicUp) {
                G_ShellSay("Enable application. (WM_ACTIVATE)\r\n");
                G_RestoreDisplay();
                G_ResumeMapMusic();
            }
            g_bMainActive = true;
            G_PlatSetFocus(hWnd);
            G_PlatShowCursor(true);
            return 0;
        }
        break;
    }
    case WM_CLOSE:
        if (g_hConsoleWnd) G_PlatDestroyWindow(g_hConsoleWnd);
        G_PlatDestroyWindow(hWnd);
        return 0;
    case WM_DISPLAYCHANGE:
        if (bLogicUp) {
            G_ShellSayF("Display mode update (WM_DISPLAYCHANGE): (%n x %n x %n)\r\n", static_cast<int>(lParam & 0xFFFF),
                 static_cast<int>((lParam >> 16) & 0xFFFF), static_cast<int>(wParam));
            G_ShellSay("Synchronizing modes...\r\n");
            G_ShellSay(G_CheckVideoMode() ? "Modes synchronized.\r\n" : "Unable to synchronize modes.\r\n");
        }
        break;
    case WM_NCLBUTTONDBLCLK:
        if (bLogicUp) {
            G_ShellSay("Switch to full screen mode. (WM_NCLBUTTONDBLCLK)\r\n");
            SwitchToFullscreen();
        }
        return 0;
    case WM_KEYUP:
        if (!bLogicUp || wParam != kBackquote) return 0;
        // A backquote typed before the keyboard reached the console that the backquote before it brought
        // forward (a slow frame reads both together) is the console's own: it goes back to the game.
        if (g_hConsoleWnd && G_PlatGetActiveWindow() == g_hConsoleWnd && G_PlatIsWindowVisible(g_hConsoleWnd)) {
            ShowAndFocus(g_hMainWnd);
        } else if (ReopenConsoleWindow()) {
            ShowAndFocus(g_hConsoleWnd);
            G_PlatSetFocus(g_hConsoleInput);
        }
        return 0;
    case WM_SYSCOMMAND:
        if (!bLogicUp) return 0;
        switch (wParam) {
        case SC_SIZE:
        case SC_DEFAULT:
            return 0;
        case SC_MINIMIZE:
            G_ShellSay("Disable application. (SYSCOMMAND)\r\n");
            return G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
        case SC_MAXIMIZE:
            G_ShellSay("Switch to full screen mode. (SYSCOMMAND)\r\n");
            SwitchToFullscreen();
            return 0;
        case SC_CLOSE:
            G_PlatSendMessage(g_hMainWnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_RESTORE:
            G_ShellSay("Enable application. (SYSCOMMAND)\r\n");
            return G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
        case SC_SCREENSAVE:
            G_ShellSay("Denied screen saver request.\r\n");
            return 0;
        case SC_MONITORPOWER:
            if (lParam == 1) G_ShellSay("Monitor is going to low-power. (SYSCOMMAND)\r\n");
            if (lParam == 2) G_ShellSay("Monitor is being shut off. (SYSCOMMAND)\r\n");
            break;
        default:
            break;
        }
        break;
    case WM_POWERBROADCAST:
        if (!bLogicUp) return 1;
        if (wParam == 0) {
            G_ShellSay("Disabling sleep mode...\r\n");
            return BROADCAST_QUERY_DENY;
        }
        if (wParam == 9) G_ShellSay("Low battery (WM_POWERBROADCAST)\r\n");
        return 1;
    case WM_DEVICECHANGE:
        if (bLogicUp) G_ShellSay("Device Change.\r\n");
        break;
    case WM_ENTERSIZEMOVE:
        if (bLogicUp) {
            G_ShellSay("Starting to size/move...\r\n");
            g_bMainActive = false;
        }
        break;
    case WM_EXITSIZEMOVE:
        if (bLogicUp && !g_bSizing) EndSizeMove();
        break;
    default:
        break;
    }
    return Default(bHandled, hWnd, nMessage, wParam, lParam);
}

PLAT_LRESULT ConsoleWndProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    switch (nMessage) {
    case WM_DESTROY:
        g_hConsoleWnd = g_hConsoleOutput = g_hConsoleInput = nullptr;
        return 0;
    case WM_ACTIVATE: {
        const int nState = static_cast<int>(wParam & 0xFFFF);
        if (nState == WA_INACTIVE) {
            g_bConsoleActive = false;
            return 0;
        }
        if (nState == WA_ACTIVE || nState == WA_CLICKACTIVE) {
            g_bConsoleActive = true;
            G_PlatSetFocus(g_hConsoleInput);
            return 0;
        }
        break;
    }
    case WM_CLOSE:
        G_PlatShowWindow(hWnd, SW_HIDE);
        G_PlatSetFocus(g_hMainWnd);
        return 0;
    case WM_CTLCOLOREDIT:
        if (reinterpret_cast<PLAT_HWND>(lParam) == g_hConsoleOutput) {
            PLAT_HDC hDC = reinterpret_cast<PLAT_HDC>(wParam);
            G_PlatSetTextColor(hDC, kWhite);
            G_PlatSetBkMode(hDC, OPAQUE);
            G_PlatSetBkColor(hDC, kConsoleBlue);
            return reinterpret_cast<PLAT_LRESULT>(g_hConsoleBrush);
        }
        break;
    case WM_ENTERSIZEMOVE:
        g_bConsoleActive = false;
        break;
    case WM_EXITSIZEMOVE:
        g_bConsoleActive = true;
        KeepConsoleInputOnScreen();
        break;
    default:
        break;
    }
    return G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
}

PLAT_LRESULT ConsoleInputProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    g_HistoryCursor.WrapMode(true);
    if (nMessage == WM_KEYDOWN) {
        if (wParam == VK_RETURN) {
            if (G_PlatGetWindowTextLength(hWnd) == 0) return 0;
            char szLine[kInputLineChars + 1] = {};
            G_PlatGetWindowText(hWnd, szLine, static_cast<int>(sizeof(szLine)));
            G_StrTrim(szLine, " \n\t\r", nullptr);
            // While the program starts (or shuts down) the commands' subsystems are not all there: the line
            // is not run and stays where it was typed, to be sent again once the program runs.
            if (!g_bInitLogic) {
                G_ShellSay("The program is not ready for commands yet; the line was not run and stays in the input "
                           "line.\r\n");
                return 0;
            }
            if (g_pConsole) g_pConsole->RunCommand(szLine);
            G_PlatSetWindowText(hWnd, "");
            const int nTyped = g_pConsole ? g_pConsole->GetTypedCommandCount() : 0;
            if (nTyped <= 10) g_HistoryCursor.SetBounds(0, nTyped - 1);
            g_HistoryCursor.LReset();
            g_bHistoryBrowsing = false;
            return 0;
        }
        if (wParam == VK_PRIOR || wParam == VK_NEXT) {
            G_PlatSendMessage(g_hConsoleOutput, EM_SCROLL, wParam == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
            return 0;
        }
    } else if (nMessage == WM_KEYUP) {
        if (wParam == VK_UP || wParam == VK_DOWN) {
            if (!g_pConsole || g_pConsole->GetTypedCommandCount() == 0)
                return G_PlatCallWindowProc(g_pfnConsoleInputProc, hWnd, nMessage, wParam, lParam);
            if (g_bHistoryBrowsing) {
                if (wParam == VK_UP)
                    g_HistoryCursor.GoUp(1);
                else
                    g_HistoryCursor.GoDown(1);
            }
            if (const char* szLine = g_pConsole->GetTypedCommandCStr(g_HistoryCursor.GetIndex())) {
                G_PlatSetWindowText(hWnd, szLine);
                const PLAT_WPARAM nEnd = static_cast<PLAT_WPARAM>(strlen(szLine));
                G_PlatSendMessage(hWnd, EM_SETSEL, nEnd, static_cast<PLAT_LPARAM>(nEnd));
            }
            g_bHistoryBrowsing = true;
            return 0;
        }
        if (wParam == kBackquote) {
            G_PlatSetWindowText(hWnd, "");
            ShowAndFocus(g_hMainWnd);
            return 0;
        }
    }
    return G_PlatCallWindowProc(g_pfnConsoleInputProc, hWnd, nMessage, wParam, lParam);
}

PLAT_LRESULT ConsoleOutputProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (nMessage == WM_KEYUP) {
        if (wParam == kBackquote) ShowAndFocus(g_hMainWnd);
        return 0;
    }
    return G_PlatCallWindowProc(g_pfnConsoleOutputProc, hWnd, nMessage, wParam, lParam);
}

void G_ConsoleLogCallback(const char* szText, int nLength) {
    if (!g_hConsoleWnd || !g_hConsoleOutput) return;
    G_PlatSetWindowText(g_hConsoleOutput, szText ? szText : "");
    G_PlatSendMessage(g_hConsoleOutput, EM_SETSEL, static_cast<PLAT_WPARAM>(nLength), nLength);
    G_PlatSendMessage(g_hConsoleOutput, EM_SCROLLCARET, 0, 0);
}

