// Windows of the platform layer: one handle type over SDL windows (the main window, which carries the GL
// display) and GTK windows (console, editors, dialogs) with their child controls. Windows have a class, a
// title, a style and a window procedure; styles, commands and placement flags carry their Windows values.
// Everything here runs on the main thread.
#ifndef PLAT_WINDOW_H
#define PLAT_WINDOW_H

#include "platform/plat_message.h"

// Which window system carries the windows of a class.
enum PLAT_WINDOW_KIND_ENUM : uint32_t {
    PLAT_WINDOW_KIND_GTK = 0,      // a GTK top-level window (console, editors, dialogs)
    PLAT_WINDOW_KIND_DISPLAY = 1,  // an SDL window able to carry an OpenGL display
};

// A window class. Colours are r + g * 256 + b * 65536; PLAT_NO_COLOR leaves the background alone.
struct PLAT_WNDCLASS_TYPE {
    uint32_t nStyle;
    PLAT_WNDPROC pfnWndProc;
    const char* szClassName;
    uint32_t nKind;  // PLAT_WINDOW_KIND_ENUM
    uint32_t nBackground;
};
constexpr uint32_t PLAT_NO_COLOR = 0xFFFFFFFFu;

// The record WM_CREATE carries in lParam.
struct PLAT_CREATESTRUCT_TYPE {
    void* pCreateParams;
    PLAT_HWND hParent;
    intptr_t nId;
    int32_t cy, cx, y, x;
    uint32_t nStyle;
    const char* szName;
    const char* szClass;
    uint32_t nExStyle;
};

// Window styles.
constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_MINIMIZE = 0x20000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_MAXIMIZE = 0x01000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr uint32_t WS_POPUPWINDOW = 0x80880000;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_EX_WINDOWEDGE = 0x00000100;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr uint32_t WS_EX_STATICEDGE = 0x00020000;
// Class styles (kept; GTK and SDL redraw on their own).
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_DBLCLKS = 0x0008;
constexpr uint32_t CS_OWNDC = 0x0020;

// Control styles.
constexpr uint32_t ES_LEFT = 0x0000;
constexpr uint32_t ES_CENTER = 0x0001;
constexpr uint32_t ES_RIGHT = 0x0002;
constexpr uint32_t ES_MULTILINE = 0x0004;
constexpr uint32_t ES_PASSWORD = 0x0020;
constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr uint32_t ES_READONLY = 0x0800;
constexpr uint32_t ES_WANTRETURN = 0x1000;
constexpr uint32_t ES_NUMBER = 0x2000;
constexpr uint32_t SS_LEFT = 0x0000;
constexpr uint32_t SS_CENTER = 0x0001;
constexpr uint32_t SS_RIGHT = 0x0002;
constexpr uint32_t SS_BITMAP = 0x000E;
constexpr uint32_t SS_ETCHEDHORZ = 0x0010;  // a separator line
constexpr uint32_t SS_ETCHEDVERT = 0x0011;
constexpr uint32_t SS_NOTIFY = 0x0100;      // clicks notify the parent (STN_CLICKED)
constexpr uint32_t SS_SUNKEN = 0x1000;
constexpr uint32_t BS_PUSHBUTTON = 0x0000;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;
constexpr uint32_t BS_CHECKBOX = 0x0002;
constexpr uint32_t BS_AUTOCHECKBOX = 0x0003;
constexpr uint32_t BS_RADIOBUTTON = 0x0004;
constexpr uint32_t BS_GROUPBOX = 0x0007;
constexpr uint32_t BS_AUTORADIOBUTTON = 0x0009;
constexpr uint32_t BS_TYPEMASK = 0x000F;
constexpr uint32_t BS_MULTILINE = 0x2000;
constexpr uint32_t CBS_DROPDOWN = 0x0002;
constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
constexpr uint32_t LBS_NOTIFY = 0x0001;
constexpr uint32_t TBS_HORZ = 0x0000;
constexpr uint32_t TBS_VERT = 0x0002;

// Built-in control classes.
#define PLAT_CLASS_EDIT "Edit"
#define PLAT_CLASS_STATIC "Static"
#define PLAT_CLASS_BUTTON "Button"
#define PLAT_CLASS_COMBOBOX "ComboBox"
#define PLAT_CLASS_LISTBOX "ListBox"
#define PLAT_CLASS_TRACKBAR "msctls_trackbar32"

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// SetWindowPos flags.
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_NOREDRAW = 0x0008;
constexpr uint32_t SWP_NOACTIVATE = 0x0010;
constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;
constexpr uint32_t SWP_NOOWNERZORDER = 0x0200;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// Window words.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_USER = 16;

// System metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// Classes and windows.
VXC_API uint16_t G_PlatRegisterClass(const PLAT_WNDCLASS_TYPE* pClass);  // 0 when invalid or taken
VXC_API bool G_PlatUnregisterClass(const char* szClassName);
VXC_API PLAT_HWND G_PlatCreateWindow(uint32_t nExStyle, const char* szClass, const char* szTitle, uint32_t nStyle,
                                     int x, int y, int nWidth, int nHeight, PLAT_HWND hParent, intptr_t nId,
                                     void* pParam);
VXC_API bool G_PlatDestroyWindow(PLAT_HWND hWnd);
VXC_API bool G_PlatIsWindow(PLAT_HWND hWnd);
VXC_API PLAT_LRESULT G_PlatDefWindowProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
VXC_API PLAT_LRESULT G_PlatCallWindowProc(PLAT_WNDPROC pfnProc, PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam,
                                          PLAT_LPARAM lParam);
VXC_API intptr_t G_PlatGetWindowLongPtr(PLAT_HWND hWnd, int nIndex);
// Returns the previous value (0 also on failure). GWLP_WNDPROC subclasses; GWL_STYLE takes effect with
// SWP_FRAMECHANGED.
VXC_API intptr_t G_PlatSetWindowLongPtr(PLAT_HWND hWnd, int nIndex, intptr_t nValue);
VXC_API bool G_PlatGetClassName(PLAT_HWND hWnd, char* szBuffer, int nSize);
// A top-level window of this process by class and title (either null: any); null when none.
VXC_API PLAT_HWND G_PlatFindWindow(const char* szClass, const char* szTitle);
VXC_API PLAT_HWND G_PlatGetParent(PLAT_HWND hWnd);
// A stand-in handle for the desktop; as a parent it makes a top-level window.
VXC_API PLAT_HWND G_PlatGetDesktopWindow();
VXC_API PLAT_HWND G_PlatGetDlgItem(PLAT_HWND hDlg, int nId);
VXC_API int G_PlatGetDlgCtrlID(PLAT_HWND hWnd);
// GetWindow relations: GW_CHILD the first child control, GW_HWNDNEXT the next sibling (in creation order);
// null when there is none or for a dead window.
constexpr uint32_t GW_HWNDNEXT = 2;
constexpr uint32_t GW_CHILD = 5;
VXC_API PLAT_HWND G_PlatGetWindow(PLAT_HWND hWnd, uint32_t nCmd);

// Text (through WM_SETTEXT / WM_GETTEXT, so subclass procedures see them).
VXC_API bool G_PlatSetWindowText(PLAT_HWND hWnd, const char* szText);
VXC_API int G_PlatGetWindowText(PLAT_HWND hWnd, char* szBuffer, int nSize);
VXC_API int G_PlatGetWindowTextLength(PLAT_HWND hWnd);

// State and placement. Window rectangles are in screen coordinates; positions given to G_PlatSetWindowPos
// are screen coordinates for top-level windows and parent client coordinates for children. Outer size =
// client size + frame (the frame is 0 without a window manager).
VXC_API bool G_PlatShowWindow(PLAT_HWND hWnd, int nCmd);  // true when it was visible before
VXC_API bool G_PlatIsWindowVisible(PLAT_HWND hWnd);
VXC_API bool G_PlatIsIconic(PLAT_HWND hWnd);
VXC_API bool G_PlatEnableWindow(PLAT_HWND hWnd, bool bEnable);
VXC_API bool G_PlatIsWindowEnabled(PLAT_HWND hWnd);  // false for a dead window
VXC_API bool G_PlatSetWindowPos(PLAT_HWND hWnd, PLAT_HWND hAfter, int x, int y, int nWidth, int nHeight, uint32_t nFlags);
VXC_API bool G_PlatMoveWindow(PLAT_HWND hWnd, int x, int y, int nWidth, int nHeight, bool bRepaint);
VXC_API bool G_PlatGetWindowRect(PLAT_HWND hWnd, PLAT_RECT_TYPE* pRect);
VXC_API bool G_PlatGetClientRect(PLAT_HWND hWnd, PLAT_RECT_TYPE* pRect);
VXC_API bool G_PlatClientToScreen(PLAT_HWND hWnd, PLAT_POINT_TYPE* pPoint);
VXC_API bool G_PlatScreenToClient(PLAT_HWND hWnd, PLAT_POINT_TYPE* pPoint);
// Title bar: visible flag and its screen rectangle (height 0 without a window manager).
VXC_API bool G_PlatGetTitleBarInfo(PLAT_HWND hWnd, bool* pVisible, PLAT_RECT_TYPE* pRect);
// Width of the vertical and height of the horizontal frame border (0 without a window manager).
VXC_API bool G_PlatGetWindowBorders(PLAT_HWND hWnd, int* pBorderX, int* pBorderY);
// True once the window manager has announced the frame it puts around the top-level window (a frame of 0
// too: a manager that draws none); always for children. False for a null or destroyed window, and while
// nothing is announced (a window not shown yet, or a manager that announces no frames).
VXC_API bool G_PlatIsFrameKnown(PLAT_HWND hWnd);
VXC_API int G_PlatGetSystemMetrics(int nIndex);

// Activation, focus, cursor and keyboard.
VXC_API PLAT_HWND G_PlatSetActiveWindow(PLAT_HWND hWnd);  // previous active window
VXC_API PLAT_HWND G_PlatGetActiveWindow();
VXC_API bool G_PlatSetForegroundWindow(PLAT_HWND hWnd);
VXC_API PLAT_HWND G_PlatGetForegroundWindow();
VXC_API PLAT_HWND G_PlatSetFocus(PLAT_HWND hWnd);  // previous focus
VXC_API PLAT_HWND G_PlatGetFocus();
VXC_API PLAT_HWND G_PlatSetCapture(PLAT_HWND hWnd);
VXC_API bool G_PlatReleaseCapture();
VXC_API bool G_PlatGetCursorPos(PLAT_POINT_TYPE* pPoint);
VXC_API bool G_PlatSetCursorPos(int x, int y);
VXC_API int G_PlatShowCursor(bool bShow);  // the new display count; the cursor shows while it is >= 0
VXC_API int16_t G_PlatGetKeyState(int nVirtualKey);  // high bit set while down

// Icons and cursor of a window class. An image: nWidth x nHeight pixels (1 to 256 each), rows from the top,
// 4 bytes a pixel (red, green, blue, alpha); the pixels are copied. The icons are several sizes of one
// picture (at most 8), of which the window system picks the size it shows; the cursor's pixels of alpha 0
// are transparent, and its hot spot lies inside it. Windows made of the class from then on carry them (a
// display window's cursor shows while the pointer is over it). False for an unknown class or a bad image;
// a count of 0 (or a null cursor) goes back to the window system's own.
struct PLAT_IMAGE_TYPE {
    int nWidth;
    int nHeight;
    const uint8_t* pPixels;
};
VXC_API bool G_PlatSetClassIcons(const char* szClassName, const PLAT_IMAGE_TYPE* pIcons, int nCount);
VXC_API bool G_PlatSetClassCursor(const char* szClassName, const PLAT_IMAGE_TYPE* pCursor, int nHotX, int nHotY);
// What the window system holds: the sizes of a top-level window's icons (up to nMax into the arrays; the
// count, or -1 when it cannot be read), and the cursor it shows while the pointer is at a client point of
// the window (the window is raised and the pointer moved there; false when it cannot be read, or the
// pointer does not stay over the window).
VXC_API int G_PlatGetWindowIconSizes(PLAT_HWND hWnd, int* pWidths, int* pHeights, int nMax);
VXC_API bool G_PlatGetCursorShownAt(PLAT_HWND hWnd, int x, int y, int* pWidth, int* pHeight, int* pHotX, int* pHotY);
// Key messages carry the virtual-key code of the active keyboard layout (the letter keys are named by
// the letter they type: on a German layout the key in the US Y position is 'Z') and the scan code of the
// key's position, which no layout changes. The mapping below is by position (the US layout).
// Type 0: virtual key to scan code; type 1: scan code to virtual key. 0 when there is none.
VXC_API uint32_t G_PlatMapVirtualKey(uint32_t nCode, uint32_t nType);

// Texts of the system are in code page 1252 (the euro sign is 0x80); the window systems' are UTF-8.
// Converts UTF-8 into the buffer (characters without a code page 1252 form become '?', the text is cut to
// fit); its length.
VXC_API int G_PlatTextFromUtf8(const char* szUtf8, char* szBuffer, int nSize);

// Asks the window system to close the window as the user's close button would (WM_CLOSE follows).
VXC_API bool G_PlatRequestClose(PLAT_HWND hWnd);

// The memory host (for tests): while it is selected, new GTK-kind windows and their controls are made
// with the same calls and handles but keep their state in memory (text, check, items with their data,
// selection, track position, enabled, visible, children); nothing is shown. Display windows are not
// affected. A window stays with the host it was made on.
VXC_API void G_PlatSetMemoryHost(bool bOn);
VXC_API bool G_PlatIsMemoryHost();
VXC_API bool G_PlatIsMemoryWindow(PLAT_HWND hWnd);

// What a user does to a control or window, on either host; only these notify, changes made by code
// never do. False for a dead window or one of the wrong kind (nothing happens then).
// Types into an edit: the text replaces its content; EN_CHANGE.
VXC_API bool G_PlatUserType(PLAT_HWND hWnd, const char* szText);
// Clicks a push button (BN_CLICKED), a check box (toggles it), a radio button (checks it and clears the
// others of its group) or a notifying static (STN_CLICKED).
VXC_API bool G_PlatUserClick(PLAT_HWND hWnd);
// Sets a check box to the state, clicking it only when the state changes.
VXC_API bool G_PlatUserCheck(PLAT_HWND hWnd, bool bChecked);
// Picks item nIndex of a combo box or list box; the selection change notifies (a combo box's own
// procedure hears of it first) even when the item was already selected.
VXC_API bool G_PlatUserPick(PLAT_HWND hWnd, int nIndex);
// Presses (bUp false) or releases a key on a control: WM_KEYDOWN / WM_KEYUP to its procedure.
VXC_API bool G_PlatUserKey(PLAT_HWND hWnd, uint32_t nVirtualKey, bool bUp);
// Moves a track bar to the position: WM_HSCROLL (WM_VSCROLL for a vertical one) to its parent.
VXC_API bool G_PlatUserTrack(PLAT_HWND hWnd, int nPos);
// Activates or deactivates a top-level window (WM_ACTIVATE).
VXC_API bool G_PlatUserActivate(PLAT_HWND hWnd, bool bActive);
// Presses the close box (WM_CLOSE).
VXC_API bool G_PlatUserClose(PLAT_HWND hWnd);
// Starts (bEnd false: WM_ENTERSIZEMOVE) or ends (WM_EXITSIZEMOVE) moving or sizing a top-level window of
// the memory host; the window system does not report a dialog's move to GTK windows.
VXC_API bool G_PlatUserSizeMove(PLAT_HWND hWnd, bool bEnd);

// System colours (r + g * 256 + b * 65536) of the classic scheme.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_BTNFACE = 15;
VXC_API uint32_t G_PlatGetSysColor(int nIndex);

// Feeds input to a window as the window system delivers it (for automation and tests): a key by its PC
// scan code and extended bit, pressed or released, optionally with the text it types; or a mouse button
// (0 none: a move; 1 left, 2 middle, 3 right, 4 and 5 the X buttons) or wheel steps at a client position.
// The window must be a display window or a control of a GTK window (for a control: buttons only, queued
// as the window system's events are and handled by the next message pump or wait).
VXC_API bool G_PlatSendKeyInput(PLAT_HWND hWnd, uint32_t nScan, bool bExtended, bool bUp, const char* szText);
VXC_API bool G_PlatSendMouseInput(PLAT_HWND hWnd, int nButton, bool bUp, int x, int y, int nWheelSteps);
// The keyboard focus coming to (bIn) or leaving a visible top-level window, as the window system reports
// it: WM_ACTIVATE follows (at once for GTK windows, through the queue for display windows).
VXC_API bool G_PlatSendFocusInput(PLAT_HWND hWnd, bool bIn);

// Drawing resources of the controls: solid brushes and fonts (the stand-ins of GDI objects), and the
// colour context a window procedure fills when its controls ask for their colours. A control asks its
// parent with WM_CTLCOLOREDIT (editable edits) or WM_CTLCOLORSTATIC (statics, read-only edits, check
// boxes, radio buttons, group boxes) when it is made, after the dialog's WM_INITDIALOG, after WM_SETFONT
// with redraw and on G_PlatRedrawWindow; wParam is the colour context, lParam the control, and the result
// a brush (or 0: the control keeps its colours). WM_SETFONT takes a font (wParam) and a redraw flag.
struct PLAT_GDI_OBJECT;
typedef PLAT_GDI_OBJECT* PLAT_HGDIOBJ;
typedef PLAT_HGDIOBJ PLAT_HBRUSH;
typedef PLAT_HGDIOBJ PLAT_HFONT;
struct PLAT_CTLCOLOR_TYPE;
typedef PLAT_CTLCOLOR_TYPE* PLAT_HDC;
constexpr uint32_t PLAT_CLR_INVALID = 0xFFFFFFFFu;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
VXC_API PLAT_HBRUSH G_PlatCreateSolidBrush(uint32_t nColor);
// Height in pixels (negative: the characters' height, positive: the cell's), weight 0-1000, face name.
VXC_API PLAT_HFONT G_PlatCreateFont(int nHeight, int nWeight, bool bItalic, bool bUnderline, const char* szFace);
VXC_API bool G_PlatDeleteObject(PLAT_HGDIOBJ hObject);
VXC_API uint32_t G_PlatSetTextColor(PLAT_HDC hDC, uint32_t nColor);  // previous colour
VXC_API uint32_t G_PlatSetBkColor(PLAT_HDC hDC, uint32_t nColor);
VXC_API int G_PlatSetBkMode(PLAT_HDC hDC, int nMode);
// Asks the window's controls (or the control itself) for their colours again and redraws.
VXC_API bool G_PlatRedrawWindow(PLAT_HWND hWnd);
// The colours a control shows as its parent gave them (PLAT_NO_COLOR: the control's own); false for a bad window.
VXC_API bool G_PlatGetControlColors(PLAT_HWND hWnd, uint32_t* pText, uint32_t* pBack);

// OpenGL display of a display window. The pixel-format request applies to display windows created
// after it (the window system picks the visual when the window is made).
struct PLAT_GL_FORMAT_TYPE {
    int nColorBits;
    int nAlphaBits;
    int nDepthBits;
    int nStencilBits;
    bool bDoubleBuffer;
};
VXC_API void G_PlatGLSetFormatRequest(const PLAT_GL_FORMAT_TYPE* pFormat);
VXC_API void* G_PlatGLCreateContext(PLAT_HWND hWnd);
VXC_API bool G_PlatGLMakeCurrent(PLAT_HWND hWnd, void* pContext);
VXC_API bool G_PlatGLGetFormat(PLAT_GL_FORMAT_TYPE* pFormat);  // what the current context was granted
VXC_API void G_PlatGLSwapBuffers(PLAT_HWND hWnd);
VXC_API void G_PlatGLDeleteContext(void* pContext);
VXC_API void* G_PlatGLGetProcAddress(const char* szName);
// The display code changed a display window's size itself (a video mode, full screen and back): the new
// client size is taken as the program's own change. WM_SIZE follows at once; the window system's echoes
// are not reported as the user's sizing.
VXC_API bool G_PlatNoteDisplayChange(PLAT_HWND hWnd, int nClientWidth, int nClientHeight);

// Dialogs built from tables. Sizes are in pixels. Dialog procedures return true for a handled message;
// a message result goes into DWLP_MSGRESULT.
typedef intptr_t (*PLAT_DLGPROC)(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
struct PLAT_CONTROL_TEMPLATE_TYPE {
    const char* szClass;
    const char* szText;
    int nId;
    uint32_t nStyle;  // WS_CHILD and WS_VISIBLE are added
    uint32_t nExStyle;
    int x, y, cx, cy;
};
struct PLAT_DIALOG_TEMPLATE_TYPE {
    const char* szTitle;
    uint32_t nStyle;
    int x, y, cx, cy;  // x or y CW_USEDEFAULT: centred
    const PLAT_CONTROL_TEMPLATE_TYPE* pControls;
    int nControls;
};
// The class of dialog windows.
#define PLAT_CLASS_DIALOG "#32770"
// Creates the controls of a table inside a window; false when one of them cannot be made.
VXC_API bool G_PlatCreateControls(PLAT_HWND hParent, const PLAT_CONTROL_TEMPLATE_TYPE* pControls, int nControls);
// Modeless dialog: WM_INITDIALOG (wParam: first control, lParam: the parameter) before it shows.
VXC_API PLAT_HWND G_PlatCreateDialog(const PLAT_DIALOG_TEMPLATE_TYPE* pTemplate, PLAT_HWND hOwner, PLAT_DLGPROC pfnProc,
                                     PLAT_LPARAM lParam);
// Modal dialog: runs its own message loop (the owner is disabled meanwhile) until G_PlatEndDialog; -1 when
// it cannot be made. A quit message ends it and is posted again for the outer loop.
VXC_API intptr_t G_PlatDialogBox(const PLAT_DIALOG_TEMPLATE_TYPE* pTemplate, PLAT_HWND hOwner, PLAT_DLGPROC pfnProc,
                                 PLAT_LPARAM lParam);
VXC_API bool G_PlatEndDialog(PLAT_HWND hDlg, intptr_t nResult);
// A modeless dialog is given no dialog keys: Enter and Escape stay keys of the focused control. With this
// set, an Escape that the focused control leaves alone closes the dialog as its close button does
// (WM_CLOSE). False for a window that is not a dialog.
VXC_API bool G_PlatSetEscapeCloses(PLAT_HWND hDlg, bool bCloses);

// Dialog units to pixels, in place. The base units are those of the toolkit's font (the average width of
// the letters and the line height), as dialog units follow the dialog's font; without a display those of
// the system's 8-point dialog font, 6 x 13 pixels.
VXC_API void G_PlatMapDialogRect(PLAT_RECT_TYPE* pRect);
// The base units G_PlatMapDialogRect uses.
VXC_API void G_PlatGetDialogBaseUnits(int* pBaseX, int* pBaseY);
// A dialog style: the dialog and its controls take the system's dialog font, the toolkit's font at 8 points,
// and controls as tight around their text as the system's own (thin padding, no minimum height beyond the
// text), so that a table in dialog units at that font gets the size the system gives it. Its dialog units
// map through G_PlatMapShellDialogRect.
constexpr uint32_t DS_SHELLFONT = 0x00000048;
// Dialog units of a DS_SHELLFONT dialog to pixels, in place (without a display 6 x 13 pixels a unit pair).
VXC_API void G_PlatMapShellDialogRect(PLAT_RECT_TYPE* pRect);
// A GTK dialog fits its controls before WM_INITDIALOG, and again when controls come into a panel of it: one
// whose widget needs more room than its table gives (a taller entry, a longer label) takes it, the controls
// after it in that direction move on by as much, the panel and the dialog grow; nothing overlaps that did
// not overlap in the table. A centred dialog is centred again at its new size.
// For tests: where the window system put a control, in its top-level window's client coordinates (for a
// GTK top-level window its client area; false for a memory window or one not shown yet); and a picture of a GTK top-level window written as a PNG file.
VXC_API bool G_PlatGetControlAllocation(PLAT_HWND hWnd, PLAT_RECT_TYPE* pRect);
VXC_API bool G_PlatSaveWindowImage(PLAT_HWND hWnd, const char* szPath);
// The warning sound of message boxes.
VXC_API void G_PlatMessageBeep();

// The connection to the display is lost (the X server ended, or another program closed the connection):
// the callback runs once, on the thread that found it out, and must make no call of the window layer (no
// request can reach the server any more); then standard error tells what happened and the process ends
// with PLAT_DISPLAY_LOST_EXIT_CODE, unless the crash path has begun: then that alone ends the process.
// Null: nothing runs before that.
typedef void (*PLAT_DISPLAY_LOST_CALLBACK)();
constexpr int PLAT_DISPLAY_LOST_EXIT_CODE = 1;
VXC_API void G_PlatSetDisplayLostCallback(PLAT_DISPLAY_LOST_CALLBACK pfnCallback);

// Whether the window systems cannot reach the user's display: none is named, or the one named cannot be
// opened (no X server serves it, or the server refused the connection). Then the reason, a phrase without a
// full stop, goes into the buffer (cut to its size) and the result is true; false when the display can be
// opened. A window that cannot be made for lack of a display is not made on any other (SDL's off-screen
// driver would take it, shown to no one).
VXC_API bool G_PlatDescribeMissingDisplay(char* szBuffer, int nSize);

// Ends the window layer: destroys every window left and closes SDL video and GTK's hold on the display.
VXC_API void G_PlatWindowShutdown();

#endif
