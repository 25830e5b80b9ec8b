// Internal record of a window and the hooks the window, message and dialog parts of the platform layer
// share. Not for use outside platform/.
#ifndef PLAT_WINDOW_IMPL_H
#define PLAT_WINDOW_IMPL_H

#include <SDL.h>
#include <gtk/gtk.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/plat_window.h"

enum PLAT_CONTROL_ENUM {
    PLAT_CONTROL_NONE = 0,  // a top-level window or a plain child container
    PLAT_CONTROL_EDIT,
    PLAT_CONTROL_STATIC,
    PLAT_CONTROL_BUTTON,
    PLAT_CONTROL_CHECK,
    PLAT_CONTROL_RADIO,
    PLAT_CONTROL_GROUP,
    PLAT_CONTROL_COMBO,
    PLAT_CONTROL_LIST,
    PLAT_CONTROL_TRACKBAR,
};

enum PLAT_HOST_ENUM {
    PLAT_HOST_GTK_TOP = 0,
    PLAT_HOST_SDL = 1,
    PLAT_HOST_GTK_CHILD = 2,
};

struct PLAT_WINDOW {
    uint32_t nMagic = 0;
    std::string sClass;
    int nHost = PLAT_HOST_GTK_TOP;
    int nControl = PLAT_CONTROL_NONE;
    std::string sTitle;
    uint32_t nStyle = 0;
    uint32_t nExStyle = 0;
    PLAT_WNDPROC pfnProc = nullptr;
    intptr_t nUserData = 0;
    intptr_t nId = 0;
    PLAT_HWND hParent = nullptr;  // parent of a child, owner of a top-level window
    std::vector<PLAT_HWND> aChildren;
    uint32_t nBackground = PLAT_NO_COLOR;

    // Dialog state.
    PLAT_DLGPROC pfnDlgProc = nullptr;
    intptr_t aDlgWords[3] = {0, 0, 0};
    bool bDialogEnded = false;
    bool bModal = false;  // run by G_PlatDialogBox: the dialog keys Enter and Escape answer it
    intptr_t nDialogResult = 0;

    // Placement: outer top-left (screen for top-level windows, parent client for children), client size,
    // frame extents of the window manager.
    int x = 0, y = 0, cw = 0, ch = 0;
    int fl = 0, ft = 0, fr = 0, fb = 0;
    bool bVisible = false;
    bool bIconic = false;
    bool bEnabled = true;
    bool bDestroying = false;
    // The window system destroyed the native window (another program, a window manager's force-close):
    // the record ends as after a destruction by code, and nothing touches its widgets any more.
    bool bNativeGone = false;
    // A modeless dialog that Escape closes as its close button does (G_PlatSetEscapeCloses).
    bool bEscapeCloses = false;

    // A geometry change made by code, whose echo from the window system answers it and is no user action:
    // its size and its place stay pending until the first echo that shows each changed, which brings what
    // the window manager granted: the size and place asked, or others (it keeps windows on the screen and
    // to their size limits), and the record takes it. Without any such echo the change stays pending until
    // nGeomPendingUntil. A fixed-size window the server still shows at another size is asked again from
    // nGeomRepeatFrom on.
    bool bSizePending = false;
    bool bPlacePending = false;
    // The client area's place and size in the last report of a GTK top-level window (none yet: INT_MIN).
    int nSeenX = INT_MIN, nSeenY = INT_MIN, nSeenW = INT_MIN, nSeenH = INT_MIN;
    uint64_t nGeomPendingUntil = 0;
    uint64_t nGeomRepeatFrom = 0;
    int nSizeRepeats = 0;  // times a GTK top-level window of fixed size may still ask again for the size code gave it
    // User sizing in progress (WM_ENTERSIZEMOVE sent; WM_EXITSIZEMOVE follows when it settles).
    bool bUserSizing = false;
    uint64_t nUserSizingLast = 0;

    SDL_Window* pSdl = nullptr;
    uint32_t nSdlId = 0;
    GtkWidget* pGtkWindow = nullptr;  // top-level GtkWindow
    GtkWidget* pFixed = nullptr;      // container of the children (top-level windows and containers)
    // A top-level window whose client area is larger than its screen allows shows it through a scrolled
    // view of vw x vh pixels (cw x ch stay the client area the controls are placed in); null otherwise.
    GtkWidget* pScroll = nullptr;
    int vw = 0, vh = 0;
    GtkWidget* pWidget = nullptr;     // outermost widget of a control
    GtkWidget* pInner = nullptr;      // the widget that carries the control's content
    GtkCssProvider* pCss = nullptr;
    PLAT_HFONT hFont = nullptr;
    uint32_t nTextColor = PLAT_NO_COLOR;  // colours the parent gave the control (PLAT_NO_COLOR: its own)
    uint32_t nBackColor = PLAT_NO_COLOR;

    int nClosedHeight = 0;  // a combo box's closed height once fitted (its ch is the dropped height)
    int nTrackMin = 0, nTrackMax = 100;
    // Item data of combo and list boxes, one per item (both hosts).
    std::vector<intptr_t> aItemData;

    // The memory host: no native window; the control's state lives here.
    bool bMemory = false;
    std::vector<std::string> aItems;
    int nCurSel = -1;
    bool bChecked = false;
    int nTrackPos = 0;
    int nTextLimit = 0;
    int nBlock = 0;         // > 0 while code changes the control: no notifications
    bool bNativePass = false;  // the default procedure let a native key event through
};

constexpr uint32_t PLAT_WINDOW_MAGIC = 0x57494E44u;

// Internal helpers shared by the window, message and dialog parts.
// True while windows are made by the memory host (G_PlatSetMemoryHost).
bool P_PlatMemoryHostOn();
// The control kind a window of a built-in class takes from its style (buttons: push, check, radio, group).
int P_PlatControlKindOf(int nControl, uint32_t nStyle);
// Sends a control's notification to its parent (nothing while code changes the control). A drop-down
// list's selection change reaches the list's own procedure first.
void P_PlatNotify(PLAT_HWND h, uint32_t nCode);
// Key states (256 virtual keys, 1 while down), shared by the window systems' key and mouse input.
uint8_t* P_PlatKeyStates();
// Records a key's state; the key message and its lParam (see plat_window.cpp).
void P_PlatNoteKey(uint32_t nVk, uint32_t nScan, bool bExt, bool bDown);
uint32_t P_PlatKeyMessage(uint32_t nVk, uint32_t nScan, bool bExt, bool bAlt, bool bAltGr, bool bDown, bool bWasDown,
                          PLAT_LPARAM* pLParam);
// Reads the window manager's frame extents again; marks a geometry change made by code.
void P_PlatRefreshFrame(PLAT_HWND h);
void P_PlatMarkGeometry(PLAT_HWND h, bool bPlace = true, bool bSize = true);
bool P_PlatSdlVideoOn();
// The pixel format asked for display windows (plat_window_display.cpp).
const PLAT_GL_FORMAT_TYPE& P_PlatGLFormat();
// Controls (plat_window_controls.cpp): the window procedure of the built-in control classes, a window's
// text, and the widget of a new control (its outermost widget; pInner and pFixed are set).
PLAT_LRESULT P_PlatControlProc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
std::string P_PlatGetText(PLAT_HWND h);
void P_PlatSetText(PLAT_HWND h, const char* szText);
GtkWidget* P_PlatMakeControl(PLAT_HWND h, PLAT_HWND hParent, const char* szText);
// Dialog layout (plat_window_layout.cpp): the base units of the toolkit's font (the system's 6 x 13
// without a display), and the fitting of the controls of a window's GTK top-level window, panels
// included, to the size their widgets need (panels and the window grow with them).
void P_PlatDialogBaseUnits(int* pBaseX, int* pBaseY);
void P_PlatFitControls(PLAT_HWND hWnd);
// The size a top-level window shows of its client area (its scrolled view, else the client area), and the
// work area of the screen it is on (the whole screen where the window manager names none).
void P_PlatViewSize(PLAT_HWND h, int* pWidth, int* pHeight);
// The frame a window manager adds around a decorated window, assumed before the window is first shown.
constexpr int PLAT_ASSUMED_FRAME_X = 16;
constexpr int PLAT_ASSUMED_FRAME_Y = 48;
PLAT_RECT_TYPE P_PlatWorkArea(PLAT_HWND h);
// Fits a GTK top-level window's view to its client area (bResized: which has just changed) and the room
// of its screen: a client area the screen cannot hold, frame included, is scrolled.
void P_PlatFitView(PLAT_HWND h, bool bResized);
// The container of a top-level window's controls: it asks for no more than the room its controls take
// (a label's one-line text, wider than its box, would widen a window of fixed size beyond its client area).
GtkWidget* P_PlatNewClientFixed();
// Gives a GTK top-level window (not scrolled) the client size its record has. GTK keeps a window of fixed
// size at no less than its default size, so that follows too.
void P_PlatResizeTop(PLAT_HWND h);
// Memory-host halves of the control messages (plat_window_memory.cpp); pHandled false: not a control message.
PLAT_LRESULT P_PlatMemControlMessage(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam,
                                     bool* pHandled);
bool P_PlatEnsureSdlVideo();
bool P_PlatEnsureGtk();
// Answers X errors of windows that are gone instead of ending the program; installed once, by the first
// toolkit started (plat_x_errors.cpp).
void P_PlatInstallXErrorHandler();
// Puts the handler of a lost display connection in place (see G_PlatSetDisplayLostCallback); again after
// each toolkit's start, since each installs its own (plat_x_errors.cpp).
void P_PlatInstallXIOErrorHandler();
bool P_PlatIsLive(PLAT_HWND hWnd);
PLAT_HWND P_PlatFromSdlId(uint32_t nId);
// The display window whose X window that is; null when none.
PLAT_HWND P_PlatFromSdlXWindow(unsigned long nXWindow);
// A display window that has become the active window, or has moved, is told where the pointer is
// (WM_MOUSEMOVE, posted after that) when the pointer lies over its client area.
void P_PlatTellPointer(PLAT_HWND h);
// Before SDL destroys a display window the server no longer has: no wait on the server for it.
void P_PlatReleaseGoneDisplayWindow(PLAT_HWND h);
void P_PlatHandleSdlEvent(const SDL_Event& e);
void P_PlatCheckSizeMoveEnd(uint64_t nNow);
void P_PlatNativeActivate(PLAT_HWND hWnd, bool bActive);
// Around each reading of the window systems' events: before, the echo window of an activation made by
// code starts; after, an activation whose target was reached in that reading (or whose time is up) ends,
// and for a while after that the active window follows the window the window systems hold focused, which
// may have moved on among the events taken as echoes.
void P_PlatActivationEchoes(bool bBeforeReading, uint64_t nNow);
uint64_t P_PlatNow();
int P_PlatSdlXFd();
// Class images (plat_window_images.cpp): put a class's icons and cursor on a new top-level window, show a
// display window's cursor when the pointer enters it, forget a class, and drop the SDL cursors before SDL's
// video goes (it frees them).
bool P_PlatClassExists(const char* szClassName);
void P_PlatApplyClassImages(PLAT_HWND h);
void P_PlatShowClassCursor(PLAT_HWND h);
void P_PlatForgetClassImages(const char* szClassName);
void P_PlatDropSdlCursors();
// Texts of the system (code page 1252) to and from the UTF-8 of GTK and SDL.
std::string P_PlatToUtf8(const char* szText);
std::string P_PlatFromUtf8(const char* szText);
// Queue internals (plat_message.cpp).
void P_PlatQueuePost(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
// Posts the message to every live display window (a display or device change from outside).
void P_PlatPostToDisplayWindows(uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
void P_PlatQueueDropWindow(PLAT_HWND hWnd);
// Wakes a wait for messages without queueing one (the waiting loop looks at its own state again).
void P_PlatQueueWake();
// Key translation tables (plat_window_keys.cpp).
// Virtual-key codes follow the active layout for the keys of the letter block: the code of the letter the
// key types unshifted (nChar), else the positional code nVk. Scan codes stay positional.
uint32_t P_PlatLayoutVk(uint32_t nVk, uint32_t nChar);
bool P_PlatKeyFromSdl(const SDL_Keysym& key, uint32_t* pVk, uint32_t* pScan, bool* pExt);
bool P_PlatKeyFromEvdev(uint32_t nEvdev, bool bNumLock, uint32_t* pVk, uint32_t* pScan, bool* pExt);
uint32_t P_PlatVkToScan(uint32_t nVk);
uint32_t P_PlatScanToVk(uint32_t nScan);
// SDL scan code and evdev key code of a PC scan code; 0 when unknown.
uint32_t P_PlatScanToSdl(uint32_t nScan, bool bExt);
uint32_t P_PlatScanToEvdev(uint32_t nScan, bool bExt);

#endif
