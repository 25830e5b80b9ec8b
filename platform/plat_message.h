// Window messages of the platform layer: the handle and parameter types, the message, key, command and
// notification numbers (their Windows values, which the rest of the system stores and compares), and the
// message queue that serves SDL and GTK windows together on the main thread.
#ifndef PLAT_MESSAGE_H
#define PLAT_MESSAGE_H

#include <cstddef>
#include <cstdint>

#include "core/vxc_api.h"

struct PLAT_WINDOW;
typedef PLAT_WINDOW* PLAT_HWND;
typedef uintptr_t PLAT_WPARAM;
typedef intptr_t PLAT_LPARAM;
typedef intptr_t PLAT_LRESULT;
typedef PLAT_LRESULT (*PLAT_WNDPROC)(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);

struct PLAT_POINT_TYPE {
    int32_t x;
    int32_t y;
};

struct PLAT_RECT_TYPE {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// One queued message.
struct PLAT_MSG_TYPE {
    PLAT_HWND hWnd;
    uint32_t nMessage;
    PLAT_WPARAM wParam;
    PLAT_LPARAM lParam;
    uint64_t nTime;       // milliseconds of the monotonic clock when it was queued
    PLAT_POINT_TYPE pt;   // cursor position (screen) when it was queued
};

// Parameter packing as the messages carry it.
inline uint16_t PLAT_LOWORD(uintptr_t n) { return static_cast<uint16_t>(n & 0xFFFF); }
inline uint16_t PLAT_HIWORD(uintptr_t n) { return static_cast<uint16_t>((n >> 16) & 0xFFFF); }
inline intptr_t PLAT_MAKELONG(int nLow, int nHigh) {
    return static_cast<intptr_t>(static_cast<int32_t>((static_cast<uint32_t>(nHigh & 0xFFFF) << 16) |
                                                      static_cast<uint32_t>(nLow & 0xFFFF)));
}
inline int PLAT_GET_X(intptr_t l) { return static_cast<int16_t>(l & 0xFFFF); }
inline int PLAT_GET_Y(intptr_t l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

// Messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_ENABLE = 0x000A;
constexpr uint32_t WM_SETTEXT = 0x000C;
constexpr uint32_t WM_GETTEXT = 0x000D;
constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETFONT = 0x0030;
constexpr uint32_t WM_GETFONT = 0x0031;
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_NCCREATE = 0x0081;
constexpr uint32_t WM_NCDESTROY = 0x0082;
constexpr uint32_t WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;
constexpr uint32_t WM_CTLCOLOREDIT = 0x0133;
constexpr uint32_t WM_CTLCOLORSTATIC = 0x0138;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
constexpr uint32_t WM_XBUTTONUP = 0x020C;
constexpr uint32_t WM_XBUTTONDBLCLK = 0x020D;
constexpr uint32_t WM_POWERBROADCAST = 0x0218;
constexpr uint32_t WM_DEVICECHANGE = 0x0219;
constexpr uint32_t WM_ENTERSIZEMOVE = 0x0231;
constexpr uint32_t WM_EXITSIZEMOVE = 0x0232;
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_APP = 0x8000;

// Key and mouse message ranges (for the queue filters).
constexpr uint32_t WM_KEYFIRST = 0x0100;
constexpr uint32_t WM_KEYLAST = 0x0109;
constexpr uint32_t WM_MOUSEFIRST = 0x0200;
constexpr uint32_t WM_MOUSELAST = 0x020E;

// WM_ACTIVATE states, WM_SIZE kinds, mouse key flags, wheel delta.
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
constexpr uint32_t WA_CLICKACTIVE = 2;
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;
constexpr uint32_t SIZE_MAXIMIZED = 2;
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;
constexpr uint32_t MK_XBUTTON1 = 0x0020;
constexpr uint32_t MK_XBUTTON2 = 0x0040;
constexpr uint32_t XBUTTON1 = 1;
constexpr uint32_t XBUTTON2 = 2;
constexpr uint32_t WHEEL_DELTA = 120;

// System commands (WM_SYSCOMMAND wParam).
constexpr uint32_t SC_SIZE = 0xF000;
constexpr uint32_t SC_MOVE = 0xF010;
constexpr uint32_t SC_MINIMIZE = 0xF020;
constexpr uint32_t SC_MAXIMIZE = 0xF030;
constexpr uint32_t SC_CLOSE = 0xF060;
constexpr uint32_t SC_RESTORE = 0xF120;
constexpr uint32_t SC_SCREENSAVE = 0xF140;
constexpr uint32_t SC_DEFAULT = 0xF160;
constexpr uint32_t SC_MONITORPOWER = 0xF170;

// Edit, button, combo box, list box and track bar messages and notifications.
constexpr uint32_t EM_GETSEL = 0x00B0;
constexpr uint32_t EM_SETSEL = 0x00B1;
constexpr uint32_t EM_SCROLL = 0x00B5;
constexpr uint32_t EM_SCROLLCARET = 0x00B7;
constexpr uint32_t EM_GETLINECOUNT = 0x00BA;  // the number of lines (at least 1)
constexpr uint32_t EM_LIMITTEXT = 0x00C5;     // wParam: most characters the user can enter (0: no limit)
constexpr uint32_t EM_GETFIRSTVISIBLELINE = 0x00CE;  // the topmost line shown by a multi-line edit
constexpr uint32_t EM_SETREADONLY = 0x00CF;
constexpr uint32_t EN_SETFOCUS = 0x0100;
constexpr uint32_t EN_KILLFOCUS = 0x0200;
constexpr uint32_t EN_CHANGE = 0x0300;
constexpr uint32_t SB_LINEUP = 0;
constexpr uint32_t SB_LINEDOWN = 1;
constexpr uint32_t SB_PAGEUP = 2;
constexpr uint32_t SB_PAGEDOWN = 3;
constexpr uint32_t BM_GETCHECK = 0x00F0;
constexpr uint32_t BM_SETCHECK = 0x00F1;
constexpr uint32_t BM_CLICK = 0x00F5;
constexpr uint32_t BST_UNCHECKED = 0;
constexpr uint32_t BST_CHECKED = 1;
constexpr uint32_t BN_CLICKED = 0;
constexpr uint32_t CB_ADDSTRING = 0x0143;
constexpr uint32_t CB_DELETESTRING = 0x0144;
constexpr uint32_t CB_GETCOUNT = 0x0146;
constexpr uint32_t CB_GETCURSEL = 0x0147;
constexpr uint32_t CB_GETLBTEXT = 0x0148;
constexpr uint32_t CB_GETLBTEXTLEN = 0x0149;
constexpr uint32_t CB_RESETCONTENT = 0x014B;
constexpr uint32_t CB_SETCURSEL = 0x014E;
constexpr uint32_t CB_GETITEMDATA = 0x0150;
constexpr uint32_t CB_SETITEMDATA = 0x0151;
constexpr uint32_t CBN_SELCHANGE = 1;
constexpr uint32_t LB_ADDSTRING = 0x0180;
constexpr uint32_t LB_DELETESTRING = 0x0182;
constexpr uint32_t LB_RESETCONTENT = 0x0184;
constexpr uint32_t LB_SETCURSEL = 0x0186;
constexpr uint32_t LB_GETCURSEL = 0x0188;
constexpr uint32_t LB_GETTEXT = 0x0189;
constexpr uint32_t LB_GETTEXTLEN = 0x018A;
constexpr uint32_t LB_GETCOUNT = 0x018B;
constexpr uint32_t LB_GETITEMDATA = 0x0199;
constexpr uint32_t LB_SETITEMDATA = 0x019A;
constexpr uint32_t STN_CLICKED = 0;
constexpr uint32_t LBN_SELCHANGE = 1;
constexpr uint32_t LBN_DBLCLK = 2;
constexpr uint32_t TBM_GETPOS = 0x0400;
constexpr uint32_t TBM_GETRANGEMIN = 0x0401;
constexpr uint32_t TBM_GETRANGEMAX = 0x0402;
constexpr uint32_t TBM_SETPOS = 0x0405;
constexpr uint32_t TBM_SETRANGE = 0x0406;
constexpr uint32_t TBM_SETRANGEMIN = 0x0407;
constexpr uint32_t TBM_SETRANGEMAX = 0x0408;
constexpr uint32_t TB_THUMBTRACK = 5;
constexpr uint32_t TB_ENDTRACK = 8;
// Error result of the combo box and list box messages.
constexpr PLAT_LRESULT CB_ERR = -1;
constexpr PLAT_LRESULT LB_ERR = -1;

// Virtual-key codes.
constexpr uint32_t VK_LBUTTON = 0x01;
constexpr uint32_t VK_RBUTTON = 0x02;
constexpr uint32_t VK_MBUTTON = 0x04;
constexpr uint32_t VK_XBUTTON1 = 0x05;
constexpr uint32_t VK_XBUTTON2 = 0x06;
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_CLEAR = 0x0C;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12;
constexpr uint32_t VK_PAUSE = 0x13;
constexpr uint32_t VK_CAPITAL = 0x14;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21;
constexpr uint32_t VK_NEXT = 0x22;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_SNAPSHOT = 0x2C;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_LWIN = 0x5B;
constexpr uint32_t VK_RWIN = 0x5C;
constexpr uint32_t VK_APPS = 0x5D;
constexpr uint32_t VK_NUMPAD0 = 0x60;
constexpr uint32_t VK_MULTIPLY = 0x6A;
constexpr uint32_t VK_ADD = 0x6B;
constexpr uint32_t VK_SUBTRACT = 0x6D;
constexpr uint32_t VK_DECIMAL = 0x6E;
constexpr uint32_t VK_DIVIDE = 0x6F;
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F4 = 0x73;
constexpr uint32_t VK_F10 = 0x79;
constexpr uint32_t VK_F24 = 0x87;
constexpr uint32_t VK_NUMLOCK = 0x90;
constexpr uint32_t VK_SCROLL = 0x91;
constexpr uint32_t VK_LSHIFT = 0xA0;
constexpr uint32_t VK_RSHIFT = 0xA1;
constexpr uint32_t VK_LCONTROL = 0xA2;
constexpr uint32_t VK_RCONTROL = 0xA3;
constexpr uint32_t VK_LMENU = 0xA4;
constexpr uint32_t VK_RMENU = 0xA5;
constexpr uint32_t VK_OEM_1 = 0xBA;
constexpr uint32_t VK_OEM_PLUS = 0xBB;
constexpr uint32_t VK_OEM_COMMA = 0xBC;
constexpr uint32_t VK_OEM_MINUS = 0xBD;
constexpr uint32_t VK_OEM_PERIOD = 0xBE;
constexpr uint32_t VK_OEM_2 = 0xBF;
constexpr uint32_t VK_OEM_3 = 0xC0;
constexpr uint32_t VK_OEM_4 = 0xDB;
constexpr uint32_t VK_OEM_5 = 0xDC;
constexpr uint32_t VK_OEM_6 = 0xDD;
constexpr uint32_t VK_OEM_7 = 0xDE;
constexpr uint32_t VK_OEM_102 = 0xE2;

// Bits of the key messages' lParam.
constexpr PLAT_LPARAM PLAT_KEY_EXTENDED = 1 << 24;

// Queue filters.
constexpr uint32_t PM_NOREMOVE = 0;
constexpr uint32_t PM_REMOVE = 1;

// Takes the next message of the window (null: any window of the thread, posted thread messages included)
// within [nMin, nMax] (both 0: any) without waiting; false when none waits. Pumps SDL and GTK first.
VXC_API bool G_PlatPeekMessage(PLAT_MSG_TYPE* pMsg, PLAT_HWND hWnd, uint32_t nMin, uint32_t nMax, uint32_t nRemove);
// Waits (without spinning) for the next matching message and removes it; 0 for WM_QUIT, -1 for a bad
// window handle or a null record, else 1.
VXC_API int G_PlatGetMessage(PLAT_MSG_TYPE* pMsg, PLAT_HWND hWnd, uint32_t nMin, uint32_t nMax);
// Waits at most nTimeoutMs milliseconds for anything to arrive (a message, an SDL or GTK event); true
// when a message arrived since the queue was last looked at (messages a filtered look left waiting do not
// count, as with the system's own wait). Sleeps; never spins.
VXC_API bool G_PlatWaitMessage(uint64_t nTimeoutMs);
// Posts WM_CHAR for key presses that carry a character the window system did not report as text.
VXC_API bool G_PlatTranslateMessage(const PLAT_MSG_TYPE* pMsg);
// Calls the window procedure of the message's window; 0 for a message without a (live) window.
VXC_API PLAT_LRESULT G_PlatDispatchMessage(const PLAT_MSG_TYPE* pMsg);
// Queues a message (thread message when the window is null). Safe from other threads.
VXC_API bool G_PlatPostMessage(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
// Calls the window procedure at once and returns its result; 0 for a dead window.
VXC_API PLAT_LRESULT G_PlatSendMessage(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
// Queues WM_QUIT with the exit code (taken after every other waiting message).
VXC_API void G_PlatPostQuitMessage(int nExitCode);
// Milliseconds of the monotonic clock the queue stamps its messages with.
VXC_API uint64_t G_PlatGetMessageTime();
// Handles the waiting SDL and GTK events (turning them into messages) without waiting.
VXC_API void G_PlatPumpEvents();

// A source of wake-ups the blocking wait also watches (the single-instance socket uses it): fd readable
// calls pfnReady(pData) on the main thread during a pump.
typedef void (*PLAT_FD_CALLBACK)(int nFd, void* pData);
VXC_API bool G_PlatAddWatchedFd(int nFd, PLAT_FD_CALLBACK pfnReady, void* pData);
VXC_API void G_PlatRemoveWatchedFd(int nFd);

#endif
