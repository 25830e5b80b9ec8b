// Internal record of a window and the hooks the window, message and dialog parts of the platform layer
// share. Not for use outside platform/.
#ifndef PLAT_WINDOW_IMPL_H
#define PLAT_WINDOW_IMPL_H

#include <SDL.h>
#include <gtk/gtk.h>

#include <climits>
#include <string>
#include <unordered_set>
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
    // A report of the GTK top-level window on the screen has read its frame (a later change of the frame
    // is a window manager's new frame around it).
    bool bFrameRead = false;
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
// The time the window systems' echoes of a change made by code are given, in ms: those of an activation,
// and the answer to a fixed-size window's size.
constexpr uint64_t PLAT_ECHO_WINDOW_MS = 1000;

// Internal helpers shared by the window, message and dialog parts, by the file that holds them.

// ----- Windows and their life (plat_window.cpp) -----
bool P_PlatIsLive(PLAT_HWND hWnd);
// The windows alive now, top-level windows and controls.
const std::unordered_set<PLAT_HWND>& P_PlatLiveWindows();
// The top-level windows alive now, in the order they were made.
const std::vector<PLAT_HWND>& P_PlatTopLevels();
// The top-level window a window belongs to (the window itself unless it is a control).
PLAT_WINDOW* P_PlatTop(PLAT_HWND h);
bool P_PlatClassExists(const char* szClassName);
// The control kind a window of a built-in class takes from its style (buttons: push, check, radio, group).
int P_PlatControlKindOf(int nControl, uint32_t nStyle);
// Sends a control's notification to its parent (nothing while code changes the control). A drop-down
// list's selection change reaches the list's own procedure first.
void P_PlatNotify(PLAT_HWND h, uint32_t nCode);
// The window systems, started on first need (false when one cannot start; it is not tried again), and
// whether each runs.
bool P_PlatEnsureSdlVideo();
bool P_PlatEnsureGtk();
bool P_PlatSdlVideoOn();
bool P_PlatGtkOn();
uint64_t P_PlatNow();

// ----- GTK windows (plat_window_gtk.cpp) -----
// The GTK top-level window of a new record (title, client size and style set; owned by hParent's top-level
// window when there is one), hidden, at x, y, with its signals; the widget of a new control, put into its
// parent's container at x, y (false when the kind makes none); and the end of the signals a window's
// widgets send to its record.
void P_PlatMakeGtkTop(PLAT_HWND h, PLAT_HWND hParent, int x, int y);
// Our top-level windows destroyed by another program end as though the program had destroyed them.
void P_PlatWatchOutsideDestruction();
bool P_PlatMakeGtkControl(PLAT_HWND h, PLAT_HWND hParent, const char* szTitle, int x, int y);
void P_PlatDisconnectAll(PLAT_HWND h);
// The window a GTK signal's data names; null once that window is gone.
PLAT_HWND P_PlatFromSignalData(gpointer p);

// ----- Display windows (plat_window_display.cpp) -----
// The pixel format asked for display windows.
const PLAT_GL_FORMAT_TYPE& P_PlatGLFormat();
// Makes the SDL window of a new display window's record (title, client size and style set), hidden, at
// x, y; false when SDL made none.
bool P_PlatMakeDisplayWindow(PLAT_HWND h, int x, int y, uint32_t nStyle);
PLAT_HWND P_PlatFromSdlId(uint32_t nId);
// The display window whose X window that is; null when none.
PLAT_HWND P_PlatFromSdlXWindow(unsigned long nXWindow);
// A display window that has become the active window, or has moved, is told where the pointer is
// (WM_MOUSEMOVE, posted after that) when the pointer lies over its client area.
void P_PlatTellPointer(PLAT_HWND h);
// Before SDL destroys a display window the server no longer has: no wait on the server for it.
void P_PlatReleaseGoneDisplayWindow(PLAT_HWND h);
// The mouse message's key and button flags (MK_*) of a GDK or X state mask (the two share their bits).
uint32_t P_PlatMouseFlags(unsigned int nState);
// The X connection and window of an SDL window; false for none or on another window system.
bool P_PlatXWindowOf(SDL_Window* pWin, struct _XDisplay** ppDisplay, unsigned long* pWindow);
// The file descriptor of SDL's connection to the X server, read through a display window (-1 without one).
int P_PlatSdlXFd();
void P_PlatHandleSdlEvent(const SDL_Event& e);
// Posts the message to every live display window (a display or device change from outside).
void P_PlatPostToDisplayWindows(uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);

// ----- State, placement and frames (plat_window_geometry.cpp) -----
// Reads the window manager's frame extents again; marks a geometry change made by code; asks again for the
// size of a fixed-size top-level window the server shows at another size (true when asked); the height of
// a control's widget; what the window manager's frame offers a top-level window, and the frame, sizing and
// stacking the window's style asks for.
void P_PlatRefreshFrame(PLAT_HWND h);
void P_PlatMarkGeometry(PLAT_HWND h, bool bPlace = true, bool bSize = true);
bool P_PlatRepeatFixedSize(PLAT_HWND h);
int P_PlatWidgetHeight(PLAT_HWND h);
void P_PlatApplyFrameFunctions(PLAT_HWND h);
void P_PlatApplyStyle(PLAT_HWND h);
// Shows or hides a window's native window (none for the memory host) and keeps WS_VISIBLE with it.
void P_PlatNativeShow(PLAT_HWND h, bool bShow);
// Client origin of a window in screen coordinates.
void P_PlatClientOrigin(PLAT_HWND h, int* px, int* py);
// Ends the user's moving and sizing that has settled (WM_EXITSIZEMOVE), and asks again for the size of a
// fixed-size window the server still shows at another size.
void P_PlatCheckSizeMoveEnd(uint64_t nNow);

// ----- Activation and focus (plat_window_focus.cpp) -----
// The active window as the window systems report it.
void P_PlatNativeActivate(PLAT_HWND hWnd, bool bActive);
// Around each reading of the window systems' events: before, the echo window of an activation made by
// code starts; after, an activation whose target was reached in that reading (or whose time is up) ends,
// and for a while after that the active window follows the window the window systems hold focused, which
// may have moved on among the events taken as echoes.
void P_PlatActivationEchoes(bool bBeforeReading, uint64_t nNow);
// The handler of a GTK control's focus-in signal; the end of the active window's activation as it goes
// (WM_ACTIVATE WA_INACTIVE, and no window is active); a window that goes is no longer active, focused,
// capturing or the target of an activation.
gboolean P_PlatOnGtkFocusIn(GtkWidget* pWidget, GdkEvent* ev, gpointer p);
void P_PlatDeactivateGoing(PLAT_HWND h);
void P_PlatForgetFocus(PLAT_HWND h);

// ----- Keys (plat_window_keys.cpp) -----
// Key states (256 virtual keys, 1 while down), shared by the window systems' key and mouse input.
uint8_t* P_PlatKeyStates();
// Records a key's state; the key message and its lParam.
void P_PlatNoteKey(uint32_t nVk, uint32_t nScan, bool bExt, bool bDown);
uint32_t P_PlatKeyMessage(uint32_t nVk, uint32_t nScan, bool bExt, bool bAlt, bool bAltGr, bool bDown, bool bWasDown,
                          PLAT_LPARAM* pLParam);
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

// ----- Input (plat_window_input.cpp) -----
// The handlers of the key, motion and button signals of GTK windows and controls (the signal's data is the
// window).
gboolean P_PlatOnGtkKey(GtkWidget* pWidget, GdkEventKey* ev, gpointer p);
gboolean P_PlatOnGtkMotion(GtkWidget* pWidget, GdkEventMotion* ev, gpointer p);
gboolean P_PlatOnGtkButton(GtkWidget* pWidget, GdkEventButton* ev, gpointer p);

// ----- Controls (plat_window_controls.cpp) -----
// The window procedure of the built-in control classes, a window's text, and the widget of a new control
// (its outermost widget; pInner and pFixed are set).
PLAT_LRESULT P_PlatControlProc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
std::string P_PlatGetText(PLAT_HWND h);
void P_PlatSetText(PLAT_HWND h, const char* szText);
GtkWidget* P_PlatMakeControl(PLAT_HWND h, PLAT_HWND hParent, const char* szText);

// ----- Dialog layout (plat_window_layout.cpp) -----
// The base units of the toolkit's font (the system's 6 x 13 without a display), and the fitting of the
// controls of a window's GTK top-level window, panels included, to the size their widgets need (panels and
// the window grow with them).
void P_PlatDialogBaseUnits(int* pBaseX, int* pBaseY);
// The base units of the system's dialog font (DS_SHELLFONT); whether a top-level window has that font (and
// takes it on, with the compact controls that go with it).
void P_PlatShellBaseUnits(int* pBaseX, int* pBaseY);
bool P_PlatHasShellFont(PLAT_HWND hTop);
void P_PlatSetShellFont(PLAT_HWND hTop);
void P_PlatFitControls(PLAT_HWND hWnd);
// The size a top-level window shows of its client area (its scrolled view, else the client area), and the
// work area of the screen it is on (the whole screen where the window manager names none).
void P_PlatViewSize(PLAT_HWND h, int* pWidth, int* pHeight);
// The frame a window manager adds around a decorated window, assumed before the window is first shown.
constexpr int PLAT_ASSUMED_FRAME_X = 16;
constexpr int PLAT_ASSUMED_FRAME_Y = 48;
// The width and height the frame adds around a top-level window: the frame's sides once known, else the
// assumed frame for a decorated window and none for another.
void P_PlatFrameExtent(PLAT_HWND h, int* pWidth, int* pHeight);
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

// ----- Dialogs (plat_window_dialogs.cpp) -----
// The window procedure of the dialog class, and the dialog keys of a modal dialog (or Escape of a dialog
// that it closes) that its focused window h let through; true when taken.
PLAT_LRESULT P_PlatDialogClassProc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
bool P_PlatDialogKey(PLAT_HWND h, uint32_t nVk);

// ----- Drawing stand-ins (plat_window_drawing.cpp) -----
// Whether a handle names a brush or font that is still there, the style sheet that puts a window's own
// font and colours on its widgets, and the colours a control (or each control under a window) asks its
// parent for.
bool P_PlatIsGdi(PLAT_HGDIOBJ h);
void P_PlatApplyCss(PLAT_HWND h);
void P_PlatAskColors(PLAT_HWND h);
void P_PlatAskColorsOfChildren(PLAT_HWND h);

// ----- Class images (plat_window_images.cpp) -----
// Put a class's icons and cursor on a new top-level window, show a display window's cursor when the
// pointer enters it, forget a class, and drop the SDL cursors before SDL's video goes (it frees them).
void P_PlatApplyClassImages(PLAT_HWND h);
void P_PlatShowClassCursor(PLAT_HWND h);
void P_PlatForgetClassImages(const char* szClassName);
void P_PlatDropSdlCursors();
// The system's icon of a message box (its MB_ICON bits: error, question, warning or exclamation,
// information), 32 x 32; null for none. The caller owns it.
GdkPixbuf* P_PlatMessageIcon(uint32_t nIcon);

// ----- The memory host (plat_window_memory.cpp) -----
// True while windows are made by the memory host (G_PlatSetMemoryHost).
bool P_PlatMemoryHostOn();
// Memory-host halves of the control messages; pHandled false: not a control message.
PLAT_LRESULT P_PlatMemControlMessage(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam,
                                     bool* pHandled);

// ----- Texts (plat_window_text.cpp) -----
// Texts of the system (code page 1252) to and from the UTF-8 of GTK and SDL.
std::string P_PlatToUtf8(const char* szText);
std::string P_PlatFromUtf8(const char* szText);

// ----- X errors (plat_x_errors.cpp) -----
// Answers X errors of windows that are gone instead of ending the program; installed once, by the first
// toolkit started.
void P_PlatInstallXErrorHandler();
// Answers those errors on a toolkit's connection before any handler of the process sees them (a toolkit's
// own handler, in place while it traps its own requests, ends the program on an error it did not trap).
// Again for the same connection does nothing.
void P_PlatAnswerGoneWindowErrors(struct _XDisplay* pDisplay);
// Puts the handler of a lost display connection in place (see G_PlatSetDisplayLostCallback); again after
// each toolkit's start, since each installs its own.
void P_PlatInstallXIOErrorHandler();

// ----- The message queue (plat_message.cpp) -----
void P_PlatQueuePost(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
void P_PlatQueueDropWindow(PLAT_HWND hWnd);
// Wakes a wait for messages without queueing one (the waiting loop looks at its own state again).
void P_PlatQueueWake();

#endif
