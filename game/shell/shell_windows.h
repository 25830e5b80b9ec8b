// The main window (the OpenGL display, class "OV_MainWnd") and the developer console window ("OV_Console",
// with "-console"): an output pane that shows the console log and an input line that runs console lines.
// The main window procedure hands every message to the input system once the logic is up and answers the
// activation, display, power and sizing messages; everything runs on the main thread.
#ifndef SHELL_WINDOWS_H
#define SHELL_WINDOWS_H

#include "core/vxc_pool.h"
#include "engine/render/vx_rect.h"
#include "platform/plat_window.h"

constexpr const char* SHELL_MAIN_CLASS = "OV_MainWnd";
constexpr const char* SHELL_CONSOLE_CLASS = "OV_Console";
constexpr const char* SHELL_TITLE = "Somnara (Demo)";
constexpr uint32_t SHELL_MAIN_STYLE = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
constexpr uint32_t SHELL_CONSOLE_STYLE = WS_VISIBLE | WS_MINIMIZE | WS_SYSMENU | WS_OVERLAPPED;
// How long placing the console waits at most for the window manager to tell the windows' frames.
constexpr uint32_t SHELL_FRAME_WAIT_MS = 5000;
// The answer that refuses a suspend query.
constexpr PLAT_LRESULT BROADCAST_QUERY_DENY = 0x424D5144;

// The window-class template: common fields from G_InitWindowClass, the rest per window.
extern PLAT_WNDCLASS_TYPE g_WndClass;
extern PLAT_HWND g_hMainWnd;
extern PLAT_HWND g_hConsoleWnd;  // null without "-console"
extern PLAT_HWND g_hConsoleOutput;
extern PLAT_HWND g_hConsoleInput;
extern PLAT_HFONT g_hConsoleFont;
extern PLAT_HBRUSH g_hConsoleBrush;
extern int g_nClientWidth;   // the main window's client size as last reported by WM_SIZE
extern int g_nClientHeight;
extern bool g_bSizing;
extern bool g_bMainActive;     // both start true
extern bool g_bConsoleActive;
// The run was started with "-console" (set once the windows are made, cleared when the shut-down ends
// them): a console window that another program destroyed is made again by the next ` key in the main
// window.
extern bool g_bConsoleSwitch;
extern PLAT_WNDPROC g_pfnConsoleInputProc;
extern PLAT_WNDPROC g_pfnConsoleOutputProc;
extern CIndexer g_HistoryCursor;
extern bool g_bHistoryBrowsing;

// Fills the common fields of the template; false for a null argument.
bool G_InitWindowClass(PLAT_WNDCLASS_TYPE* pClass, void* hInstance);
// The console font (a monospace face) and the output pane's brush; false when either cannot be made.
bool G_CreateUIResources();
void G_FreeUIResources();
// Registers the class and makes the main window with a client area of video_width x video_height,
// centred and activated; null on failure.
PLAT_HWND G_CreateMainWindow();
// Registers the class and makes the console window with its output pane and input line; null on failure.
PLAT_HWND G_CreateConsoleWindow();
// Puts the console window beside the main window, so that neither hides the other: right of it, else left,
// below or above, where the screen has room. When no side has room but the two fit side by side (or one
// above the other), the pair is centred that way and the main window moves with it. When they do not, the
// main window goes to the top of the screen and the console, made shorter (a smaller output pane, the
// input line whole), takes the strip below it, if that leaves the pane four lines or more. Otherwise (a
// game window that fills the screen) nothing moves, and the console covers the game only while the user is
// in the console (the ` key brings it over the game): placed while the user is in the game, it goes under
// it. While the display is full screen, nothing moves.
void G_PlaceConsoleWindow();
// After a change to a windowed display: the main window lies wholly on the screen, frame included (its
// client area smaller than the mode asked where the screen has no room for the frame around it, the
// display's mode and the settings following), and the console is placed beside it again. Nothing while
// the display is full screen.
void G_KeepWindowedDisplayOnScreen();

// Hands the main window's client rectangle (origin in screen coordinates, client width and height) and its
// centre to the input system; the centre goes to *pCentre when given. Nothing without an input system.
void G_UpdateMouseRange(POINT_TYPE* pCentre);

PLAT_LRESULT MainWndProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
PLAT_LRESULT ConsoleWndProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
PLAT_LRESULT ConsoleInputProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
PLAT_LRESULT ConsoleOutputProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
// The console log's listener: copies the whole log into the output pane and scrolls to its end.
void G_ConsoleLogCallback(const char* szText, int nLength);

#endif
