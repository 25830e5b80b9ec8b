// Windows of both window systems: classes, creation and destruction, state and placement, activation and
// focus, the signals of GTK top-level windows, input fed as the window systems deliver it, drawing resources
// and dialogs from tables. Display windows' events and GL are in plat_window_display.cpp, controls in
// plat_window_controls.cpp, the memory host in plat_window_memory.cpp.
#include "platform/plat_window_impl.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <unordered_set>

#include "platform/plat_dialog.h"

namespace {

struct CLASS_ENTRY {
    std::string sName;
    PLAT_WNDCLASS_TYPE cls;
    int nControl;
};

std::vector<CLASS_ENTRY> s_aClasses;
std::unordered_set<PLAT_HWND> s_Live;
// Records of destroyed windows (see P_FreeWindow). Held through a pointer that is never freed, so the
// records stay reachable until the process ends.
std::vector<PLAT_HWND>* const s_pDeadWindows = new std::vector<PLAT_HWND>;
std::vector<PLAT_HWND> s_aTopLevels;  // creation order
bool s_bSdlVideo = false;
bool s_bSdlTried = false;
bool s_bGtk = false;
bool s_bGtkTried = false;
PLAT_HWND s_hActive = nullptr;
PLAT_HWND s_hFocus = nullptr;
PLAT_HWND s_hCapture = nullptr;
PLAT_HWND s_hActivateTarget = nullptr;
uint64_t s_nActivatePendingUntil = 0;  // 0: starts when the window systems' events are next read
bool s_bActivateArrived = false;
// After the echoes of an activation made by code, until then (0: not), the active window follows the
// window the window systems hold focused (P_FollowRealFocus).
uint64_t s_nFollowFocusUntil = 0;
int s_nCursorCount = 0;
uint8_t s_aKeyDown[256] = {};
PLAT_WINDOW s_Desktop;  // stands for the desktop window as a parent
constexpr uint64_t kEchoWindowMs = 1000;
// How long the echo of a geometry change made by code is waited for at most (only a safety net: the echo
// itself ends the wait).
constexpr uint64_t kGeometryEchoLimitMs = 10000;
constexpr uint64_t kSizeMoveSettleMs = 300;

PLAT_LRESULT P_DialogClassProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);

void P_RegisterBuiltIns() {
    if (!s_aClasses.empty()) return;
    struct BUILT_IN {
        const char* szName;
        int nControl;
        PLAT_WNDPROC pfn;
    };
    const BUILT_IN aBuiltIns[] = {
        {PLAT_CLASS_EDIT, PLAT_CONTROL_EDIT, P_PlatControlProc},         {PLAT_CLASS_STATIC, PLAT_CONTROL_STATIC, P_PlatControlProc},
        {PLAT_CLASS_BUTTON, PLAT_CONTROL_BUTTON, P_PlatControlProc},     {PLAT_CLASS_COMBOBOX, PLAT_CONTROL_COMBO, P_PlatControlProc},
        {PLAT_CLASS_LISTBOX, PLAT_CONTROL_LIST, P_PlatControlProc},      {PLAT_CLASS_TRACKBAR, PLAT_CONTROL_TRACKBAR, P_PlatControlProc},
        {PLAT_CLASS_DIALOG, PLAT_CONTROL_NONE, P_DialogClassProc},
    };
    for (const BUILT_IN& b : aBuiltIns) {
        CLASS_ENTRY e;
        e.sName = b.szName;
        e.cls = {0, b.pfn, nullptr, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
        e.nControl = b.nControl;
        s_aClasses.push_back(e);
    }
}

CLASS_ENTRY* P_FindClass(const char* szName) {
    P_RegisterBuiltIns();
    if (!szName) return nullptr;
    for (CLASS_ENTRY& e : s_aClasses)
        if (strcasecmp(e.sName.c_str(), szName) == 0) return &e;
    return nullptr;
}

PLAT_WINDOW* P_Top(PLAT_HWND h) {
    while (h && h->nHost == PLAT_HOST_GTK_CHILD) h = h->hParent;
    return h;
}

// Client origin of a window in screen coordinates.
void P_ClientOrigin(PLAT_HWND h, int* px, int* py) {
    if (h->nHost == PLAT_HOST_GTK_CHILD) {
        int px0 = 0, py0 = 0;
        P_ClientOrigin(h->hParent, &px0, &py0);
        *px = px0 + h->x;
        *py = py0 + h->y;
        return;
    }
    *px = h->x + h->fl;
    *py = h->y + h->ft;
}

// The frame the window manager announces around a top-level window, as its sides (left, right, top,
// bottom: _NET_FRAME_EXTENTS); false while it announces none. The window may be gone from the server
// already (destroyed from outside): a failed reading is no error of the program.
bool P_AnnouncedFrame(PLAT_HWND h, int* pSides) {
    if (h->nHost == PLAT_HOST_SDL && h->pSdl) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(h->pSdl, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return false;
        Display* pDisplay = info.info.x11.display;
        const Atom nExtents = XInternAtom(pDisplay, "_NET_FRAME_EXTENTS", True);
        if (nExtents == None) return false;
        Atom nType = None;
        int nFormat = 0;
        unsigned long nItems = 0, nAfter = 0;
        unsigned char* pData = nullptr;
        const bool bRead = XGetWindowProperty(pDisplay, info.info.x11.window, nExtents, 0, 4, False, XA_CARDINAL, &nType,
                                              &nFormat, &nItems, &nAfter, &pData) == Success &&
                           pData && nFormat == 32 && nItems == 4;
        if (bRead)
            for (int i = 0; i < 4; ++i) pSides[i] = static_cast<int>(reinterpret_cast<const long*>(pData)[i]);
        if (pData) XFree(pData);
        return bRead;
    }
    if (h->nHost != PLAT_HOST_GTK_TOP || !h->pGtkWindow) return false;
    GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow);
    if (!pGdk || !gtk_widget_get_mapped(h->pGtkWindow)) return false;
    GdkDisplay* pDisplay = gdk_window_get_display(pGdk);
    const bool bX11 = GDK_IS_X11_DISPLAY(pDisplay);
    if (bX11) gdk_x11_display_error_trap_push(pDisplay);
    GdkAtom nType = GDK_NONE;
    int nFormat = 0, nLength = 0;
    guchar* pData = nullptr;
    const bool bRead = gdk_property_get(pGdk, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
                                        gdk_atom_intern_static_string("CARDINAL"), 0, 16, FALSE, &nType, &nFormat, &nLength,
                                        &pData) &&
                       pData && nFormat == 32 && nLength >= static_cast<int>(4 * sizeof(long));
    if (bX11) gdk_x11_display_error_trap_pop_ignored(pDisplay);
    if (bRead)
        for (int i = 0; i < 4; ++i) pSides[i] = static_cast<int>(reinterpret_cast<const long*>(pData)[i]);
    g_free(pData);
    return bRead;
}

// The frame SDL knows around a display window (what it places the window by).
void P_SdlFrame(PLAT_HWND h, int* pSides) {
    int t = 0, l = 0, b = 0, r = 0;
    if (SDL_GetWindowBordersSize(h->pSdl, &t, &l, &b, &r) != 0) t = l = b = r = 0;
    pSides[0] = l, pSides[1] = r, pSides[2] = t, pSides[3] = b;
}

}  // namespace

void P_PlatRefreshFrame(PLAT_HWND h) {
    int aSides[4] = {0, 0, 0, 0};
    if (h->nHost == PLAT_HOST_SDL && h->pSdl) {
        // SDL places the window by the frame it knows: the record counts with the same one.
        P_SdlFrame(h, aSides);
        h->fl = aSides[0], h->fr = aSides[1], h->ft = aSides[2], h->fb = aSides[3];
    } else if (h->nHost == PLAT_HOST_GTK_TOP && h->pGtkWindow) {
        // The window manager names its frame's sides. The frame window's rectangle, the other way, is
        // the server's now, while the window's own size GDK knows may be an older one during a resize:
        // the difference would count a part of the resize as frame.
        if (P_AnnouncedFrame(h, aSides)) {
            h->fl = aSides[0], h->fr = aSides[1], h->ft = aSides[2], h->fb = aSides[3];
            return;
        }
        GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow);
        if (!pGdk || !gtk_widget_get_mapped(h->pGtkWindow)) return;
        GdkRectangle frame;
        int ox = 0, oy = 0;
        gdk_window_get_frame_extents(pGdk, &frame);
        gdk_window_get_origin(pGdk, &ox, &oy);
        int w = gdk_window_get_width(pGdk), hh = gdk_window_get_height(pGdk);
        h->fl = std::max(0, ox - frame.x);
        h->ft = std::max(0, oy - frame.y);
        h->fr = std::max(0, frame.x + frame.width - (ox + w));
        h->fb = std::max(0, frame.y + frame.height - (oy + hh));
    }
}

namespace {


// ----- Drawing resources and control colours -----

}  // namespace

struct PLAT_GDI_OBJECT {
    uint32_t nMagic;
    bool bFont;
    uint32_t nColor;
    int nHeight, nWeight;
    bool bItalic, bUnderline;
    std::string sFace;
};

struct PLAT_CTLCOLOR_TYPE {
    uint32_t nText = PLAT_CLR_INVALID;
    uint32_t nBack = PLAT_CLR_INVALID;
    int nMode = OPAQUE;
};

namespace {

constexpr uint32_t kGdiMagic = 0x47444930u;
std::unordered_set<PLAT_HGDIOBJ> s_GdiObjects;

bool P_IsGdi(PLAT_HGDIOBJ h) { return h && s_GdiObjects.count(h) && h->nMagic == kGdiMagic; }

std::string P_CssColor(uint32_t n) {
    char sz[16];
    snprintf(sz, sizeof(sz), "#%02x%02x%02x", n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
    return sz;
}

// The window's own style: background of a top-level window, font and colours of a control.
void P_ApplyCss(PLAT_HWND h) {
    GtkWidget* pStyled = h->pGtkWindow ? h->pGtkWindow : h->pInner;
    if (!pStyled) return;
    std::string sCss;
    if (h->pGtkWindow && h->nBackground != PLAT_NO_COLOR) sCss += "window { background-color: " + P_CssColor(h->nBackground) + "; }\n";
    std::string sRules;
    if (P_IsGdi(h->hFont)) {
        const PLAT_GDI_OBJECT& f = *h->hFont;
        std::string sGeneric = (f.sFace.find("Courier") != std::string::npos || f.sFace.find("Terminal") != std::string::npos ||
                                f.sFace.find("Mono") != std::string::npos)
                                   ? "monospace"
                                   : "sans-serif";
        int nPixels = f.nHeight < 0 ? -f.nHeight : (f.nHeight * 4 + 2) / 5;
        if (nPixels <= 0) nPixels = 12;
        char sz[256];
        snprintf(sz, sizeof(sz), "font-family: \"%s\", %s; font-size: %dpx; font-weight: %d; font-style: %s; text-decoration-line: %s; ",
                 f.sFace.c_str(), sGeneric.c_str(), nPixels, f.nWeight <= 0 ? 400 : f.nWeight > 900 ? 900 : f.nWeight,
                 f.bItalic ? "italic" : "normal", f.bUnderline ? "underline" : "none");
        sRules += sz;
    }
    if (h->nTextColor != PLAT_NO_COLOR) sRules += "color: " + P_CssColor(h->nTextColor) + "; ";
    std::string sBack;
    if (h->nBackColor != PLAT_NO_COLOR) sBack = "background-color: " + P_CssColor(h->nBackColor) + "; background-image: none; ";
    if (!sRules.empty() || !sBack.empty()) {
        if (GTK_IS_TEXT_VIEW(pStyled))
            sCss += "textview, textview text { " + sRules + sBack + "}\n";
        else
            sCss += "* { " + sRules + sBack + "}\n";
    }
    if (sCss.empty() && !h->pCss) return;
    if (!h->pCss) {
        h->pCss = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(pStyled), GTK_STYLE_PROVIDER(h->pCss),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // A sunken static is a frame around its label: its background fills the whole box, as the
        // system's brush does, not only the lines of its text.
        if (h->nControl == PLAT_CONTROL_STATIC && h->pWidget && h->pWidget != pStyled && GTK_IS_FRAME(h->pWidget))
            gtk_style_context_add_provider(gtk_widget_get_style_context(h->pWidget), GTK_STYLE_PROVIDER(h->pCss),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gtk_css_provider_load_from_data(h->pCss, sCss.c_str(), -1, nullptr);
}

// Asks the parent for the control's colours.
void P_AskColors(PLAT_HWND h) {
    if (!P_PlatIsLive(h) || h->nHost != PLAT_HOST_GTK_CHILD || !P_PlatIsLive(h->hParent)) return;
    bool bEditable = h->nControl == PLAT_CONTROL_EDIT && !(h->nStyle & ES_READONLY) && !(h->nStyle & WS_DISABLED);
    uint32_t nMessage = 0;
    switch (h->nControl) {
        case PLAT_CONTROL_EDIT: nMessage = bEditable ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC; break;
        case PLAT_CONTROL_STATIC:
        case PLAT_CONTROL_CHECK:
        case PLAT_CONTROL_RADIO:
        case PLAT_CONTROL_GROUP: nMessage = WM_CTLCOLORSTATIC; break;
        default: return;
    }
    PLAT_CTLCOLOR_TYPE dc;
    PLAT_LRESULT nBrush = G_PlatSendMessage(h->hParent, nMessage, reinterpret_cast<PLAT_WPARAM>(&dc), reinterpret_cast<PLAT_LPARAM>(h));
    if (!P_PlatIsLive(h)) return;
    PLAT_HGDIOBJ hBrush = reinterpret_cast<PLAT_HGDIOBJ>(nBrush);
    if (!nBrush) {
        h->nTextColor = h->nBackColor = PLAT_NO_COLOR;
    } else {
        h->nTextColor = dc.nText != PLAT_CLR_INVALID ? dc.nText : PLAT_NO_COLOR;
        h->nBackColor = P_IsGdi(hBrush) && !hBrush->bFont ? hBrush->nColor
                        : (dc.nMode == OPAQUE && dc.nBack != PLAT_CLR_INVALID) ? dc.nBack
                                                                                : PLAT_NO_COLOR;
    }
    P_ApplyCss(h);
}

void P_AskColorsOfChildren(PLAT_HWND h) {
    std::vector<PLAT_HWND> aChildren = h->aChildren;
    for (PLAT_HWND c : aChildren) {
        P_AskColors(c);
        if (P_PlatIsLive(c)) P_AskColorsOfChildren(c);
    }
}

// ----- GTK signal handlers -----

PLAT_HWND P_Data(gpointer p) {
    PLAT_HWND h = static_cast<PLAT_HWND>(p);
    return P_PlatIsLive(h) ? h : nullptr;
}

gboolean P_OnDelete(GtkWidget*, GdkEvent*, gpointer p) {
    if (PLAT_HWND h = P_Data(p)) G_PlatSendMessage(h, WM_CLOSE, 0, 0);
    return TRUE;  // destruction is the window procedure's decision
}

// The GTK window goes while the record still names it: the window system destroyed it (another program,
// a window manager's force-close), and GTK destroys the widget after it. The window ends as though the
// program had destroyed it, while the widgets still exist; no later call reaches them.
void P_OnNativeDestroy(GtkWidget*, gpointer p) {
    PLAT_HWND h = P_Data(p);
    if (!h || h->bDestroying) return;
    h->bNativeGone = true;
    G_PlatDestroyWindow(h);
}

void P_OnActiveChanged(GObject* pObject, GParamSpec*, gpointer p) {
    if (PLAT_HWND h = P_Data(p)) P_PlatNativeActivate(h, gtk_window_is_active(GTK_WINDOW(pObject)));
}

// Only the program sizes a window of fixed size: a size on the server other than the one it asked for
// answers an older request (the window manager took it before it learnt the new size limits, and may have
// kept the old size on the screen by moving it), or the request was lost. Size and place are asked again,
// a few times; true when asked.
bool P_RepeatFixedSize(PLAT_HWND h) {
    if (h->nSizeRepeats <= 0 || h->nHost != PLAT_HOST_GTK_TOP || h->pScroll || !h->pGtkWindow ||
        gtk_window_get_resizable(GTK_WINDOW(h->pGtkWindow)))
        return false;
    const int nRepeats = h->nSizeRepeats - 1;
    P_PlatResizeTop(h);
    h->nSizeRepeats = nRepeats;
    gtk_window_move(GTK_WINDOW(h->pGtkWindow), h->x, h->y);
    P_PlatMarkGeometry(h);
    return true;
}

gboolean P_OnConfigure(GtkWidget* pWidget, GdkEventConfigure* ev, gpointer p) {
    PLAT_HWND h = P_Data(p);
    if (!h) return FALSE;
    // A hidden window keeps the place it had on the screen. The window manager lets go of it with the
    // client area where its frame was (the frame's reference point), which is no place of the window.
    if (!gtk_widget_get_mapped(pWidget)) return FALSE;
    P_PlatRefreshFrame(h);
    uint64_t nNow = P_PlatNow();
    // Echoes of a change made by code. GTK asks the window system for a new place and a new size apart,
    // so the reports may show one before the other: the first report after the change whose place (or
    // size) differs from the last one seen answers that part of the change, with what the window manager
    // granted (what was asked, or another: it keeps windows on the screen and to their size limits, and
    // then no report of the asked one ever comes); a report still showing the last one has that part on
    // its way. An answer is the program's own geometry, no user's size or move.
    const bool bPlaceChanged = ev->x != h->nSeenX || ev->y != h->nSeenY;
    const bool bSizeChanged = ev->width != h->nSeenW || ev->height != h->nSeenH;
    h->nSeenX = ev->x, h->nSeenY = ev->y, h->nSeenW = ev->width, h->nSeenH = ev->height;
    if (nNow >= h->nGeomPendingUntil) h->bPlacePending = h->bSizePending = false;  // no answer came in time
    const bool bPlaceAnswer = h->bPlacePending && bPlaceChanged;
    const bool bSizeAnswer = h->bSizePending && bSizeChanged;
    if (bPlaceAnswer) h->bPlacePending = false;
    if (bSizeAnswer) h->bSizePending = false;
    int x = ev->x - h->fl, y = ev->y - h->ft;
    // A scrolled view keeps its client area: only the view changes with the window.
    if (h->pScroll && !h->bSizePending) h->vw = ev->width, h->vh = ev->height;
    bool bSize = !h->bSizePending && !h->pScroll && (ev->width != h->cw || ev->height != h->ch);
    if (bSize && P_RepeatFixedSize(h)) return FALSE;
    bool bMove = !h->bPlacePending && (x != h->x || y != h->y);
    if (!bSize && !bMove) return FALSE;
    if ((bSize && !bSizeAnswer) || (bMove && !bPlaceAnswer)) {
        if (!h->bUserSizing) {
            h->bUserSizing = true;
            G_PlatSendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
        }
        h->nUserSizingLast = nNow;
    }
    if (bMove) h->x = x, h->y = y;
    if (bSize) {
        h->cw = ev->width, h->ch = ev->height;
        if (h->pFixed) gtk_widget_set_size_request(h->pFixed, h->cw, h->ch);
        G_PlatSendMessage(h, WM_SIZE, SIZE_RESTORED, PLAT_MAKELONG(h->cw, h->ch));
    }
    if (bMove && P_PlatIsLive(h)) G_PlatSendMessage(h, WM_MOVE, 0, PLAT_MAKELONG(h->x + h->fl, h->y + h->ft));
    return FALSE;
}

gboolean P_OnWindowState(GtkWidget*, GdkEventWindowState* ev, gpointer p) {
    PLAT_HWND h = P_Data(p);
    if (!h || !(ev->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
    bool bIconic = (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (bIconic == h->bIconic) return FALSE;
    h->bIconic = bIconic;
    if (bIconic)
        h->nStyle |= WS_MINIMIZE;
    else
        h->nStyle &= ~WS_MINIMIZE;
    G_PlatSendMessage(h, WM_SIZE, bIconic ? SIZE_MINIMIZED : SIZE_RESTORED, bIconic ? 0 : PLAT_MAKELONG(h->cw, h->ch));
    return FALSE;
}

}  // namespace

// Records a key's state for G_PlatGetKeyState. Shift, Ctrl and Alt are kept under their left and right
// codes; the common code is down while either side is.
void P_PlatNoteKey(uint32_t nVk, uint32_t nScan, bool bExt, bool bDown) {
    s_aKeyDown[nVk & 0xFF] = bDown ? 1 : 0;
    uint32_t nLeft = 0;
    if (nVk == VK_SHIFT) nLeft = VK_LSHIFT, bExt = nScan == 0x36;
    if (nVk == VK_CONTROL) nLeft = VK_LCONTROL;
    if (nVk == VK_MENU) nLeft = VK_LMENU;
    if (!nLeft) return;
    s_aKeyDown[nLeft + (bExt ? 1 : 0)] = bDown ? 1 : 0;
    s_aKeyDown[nVk] = s_aKeyDown[nLeft] || s_aKeyDown[nLeft + 1];
}

namespace {

}  // namespace

// The key message and its lParam: repeat count 1, scan code, extended bit, Alt held (context, system
// keys only), the key's previous state and the transition. A system key is F10, or a key with Alt held
// (Alt itself included) unless Ctrl is held too or the Alt is the layout's AltGr: such combinations are
// plain keys (which the game can bind), as on Windows. bAltGr: the key is AltGr or AltGr is held.
uint32_t P_PlatKeyMessage(uint32_t nVk, uint32_t nScan, bool bExt, bool bAlt, bool bAltGr, bool bDown, bool bWasDown,
                      PLAT_LPARAM* pLParam) {
    const bool bCtrl = s_aKeyDown[VK_CONTROL] != 0;
    const bool bAltSys = (bAlt || nVk == VK_MENU) && !bCtrl && !bAltGr;
    const bool bSys = bAltSys || nVk == VK_F10;
    uint32_t l = 1u | (nScan << 16) | (bExt ? static_cast<uint32_t>(PLAT_KEY_EXTENDED) : 0u);
    if (bAltSys && bAlt) l |= 1u << 29;
    if (!bDown || bWasDown) l |= 1u << 30;
    if (!bDown) l |= 1u << 31;
    *pLParam = static_cast<PLAT_LPARAM>(static_cast<int32_t>(l));
    return bSys ? (bDown ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (bDown ? WM_KEYDOWN : WM_KEYUP);
}

namespace {

// The key event last handed to a control: GTK passes a key its control leaves alone on to the top-level
// window, which must not give the dialog procedure a copy of it.
const GdkEventKey* s_pControlKeyEvent = nullptr;

// The dialog keys of a modal dialog, as the dialog-message handling of its loop gives them: Escape
// answers IDCANCEL, Enter the default button IDOK (a focused push button takes Enter itself, a multi-line
// edit keeps it). Modeless dialogs are not given that handling: there both keys stay plain keys of the
// focused control, unless the dialog asked for Escape to close it (G_PlatSetEscapeCloses). True when the
// key was taken.
bool P_DialogKey(PLAT_HWND h, uint32_t nVk) {
    PLAT_HWND hTop = P_Top(h);
    if (hTop && hTop->bEscapeCloses && !hTop->bModal && nVk == VK_ESCAPE) {
        G_PlatSendMessage(hTop, WM_CLOSE, 0, 0);
        return true;
    }
    if (!hTop || !hTop->pfnDlgProc || !hTop->bModal || hTop->bDialogEnded) return false;
    int nId = 0;
    if (nVk == VK_ESCAPE) {
        nId = IDCANCEL;
    } else if (nVk == VK_RETURN) {
        if (h->nControl == PLAT_CONTROL_BUTTON) return false;
        if (h->nControl == PLAT_CONTROL_EDIT && (h->nStyle & ES_MULTILINE)) return false;
        nId = IDOK;
    } else {
        return false;
    }
    PLAT_HWND hButton = G_PlatGetDlgItem(hTop, nId);
    G_PlatSendMessage(hTop, WM_COMMAND, static_cast<PLAT_WPARAM>(PLAT_MAKELONG(nId, BN_CLICKED)),
                      reinterpret_cast<PLAT_LPARAM>(hButton));
    return true;
}

gboolean P_OnKey(GtkWidget*, GdkEventKey* ev, gpointer p) {
    PLAT_HWND h = P_Data(p);
    if (!h) return FALSE;
    if (h->nHost == PLAT_HOST_GTK_CHILD) {
        s_pControlKeyEvent = ev;
    } else if (ev == s_pControlKeyEvent) {
        return FALSE;  // its control had it already
    }
    uint32_t nVk = 0, nScan = 0;
    bool bExt = false;
    bool bNumLock = (ev->state & GDK_MOD2_MASK) != 0;
    if (!P_PlatKeyFromEvdev(ev->hardware_keycode >= 8 ? ev->hardware_keycode - 8u : 0u, bNumLock, &nVk, &nScan, &bExt))
        return FALSE;
    if (!bExt && nScan >= 0x10 && nScan <= 0x35) {
        guint nKeyval = 0;
        GdkKeymap* pKeymap =
            gdk_keymap_get_for_display(ev->window ? gdk_window_get_display(ev->window) : gdk_display_get_default());
        if (gdk_keymap_translate_keyboard_state(pKeymap, ev->hardware_keycode, static_cast<GdkModifierType>(0), ev->group,
                                                &nKeyval, nullptr, nullptr, nullptr))
            nVk = P_PlatLayoutVk(nVk, gdk_keyval_to_unicode(gdk_keyval_to_lower(nKeyval)));
    }
    bool bDown = ev->type == GDK_KEY_PRESS;
    bool bWasDown = s_aKeyDown[nVk] != 0;
    P_PlatNoteKey(nVk, nScan, bExt, bDown);
    PLAT_LPARAM l = 0;
    const bool bAltGr = (ev->state & GDK_MOD5_MASK) != 0 || ev->keyval == GDK_KEY_ISO_Level3_Shift;
    uint32_t nMsg = P_PlatKeyMessage(nVk, nScan, bExt, (ev->state & GDK_MOD1_MASK) != 0, bAltGr, bDown, bWasDown, &l);
    h->bNativePass = false;
    G_PlatSendMessage(h, nMsg, nVk, l);
    if (!P_PlatIsLive(h)) return TRUE;
    bool bPass = h->bNativePass;
    if (bPass && bDown && P_DialogKey(h, nVk)) return TRUE;
    return bPass ? FALSE : TRUE;
}


uint32_t P_MouseFlags(guint nState) {
    uint32_t n = 0;
    if (nState & GDK_BUTTON1_MASK) n |= MK_LBUTTON;
    if (nState & GDK_BUTTON3_MASK) n |= MK_RBUTTON;
    if (nState & GDK_BUTTON2_MASK) n |= MK_MBUTTON;
    if (nState & GDK_SHIFT_MASK) n |= MK_SHIFT;
    if (nState & GDK_CONTROL_MASK) n |= MK_CONTROL;
    return n;
}

PLAT_LPARAM P_ClientPos(PLAT_HWND h, double xRoot, double yRoot) {
    int ox = 0, oy = 0;
    P_ClientOrigin(h, &ox, &oy);
    return PLAT_MAKELONG(static_cast<int>(xRoot) - ox, static_cast<int>(yRoot) - oy);
}

gboolean P_OnMotion(GtkWidget*, GdkEventMotion* ev, gpointer p) {
    if (PLAT_HWND h = P_Data(p)) G_PlatSendMessage(h, WM_MOUSEMOVE, P_MouseFlags(ev->state), P_ClientPos(h, ev->x_root, ev->y_root));
    return FALSE;
}

gboolean P_OnButton(GtkWidget*, GdkEventButton* ev, gpointer p) {
    PLAT_HWND h = P_Data(p);
    if (!h || (ev->type != GDK_BUTTON_PRESS && ev->type != GDK_BUTTON_RELEASE)) return FALSE;
    bool bDown = ev->type == GDK_BUTTON_PRESS;
    uint32_t nMsg = 0;
    PLAT_WPARAM w = P_MouseFlags(ev->state);
    switch (ev->button) {
        case 1: nMsg = bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case 2: nMsg = bDown ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        case 3: nMsg = bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case 8: nMsg = bDown ? WM_XBUTTONDOWN : WM_XBUTTONUP; w |= XBUTTON1 << 16; break;
        case 9: nMsg = bDown ? WM_XBUTTONDOWN : WM_XBUTTONUP; w |= XBUTTON2 << 16; break;
        default: return FALSE;
    }
    G_PlatSendMessage(h, nMsg, w, P_ClientPos(h, ev->x_root, ev->y_root));
    return FALSE;
}

gboolean P_OnFocusIn(GtkWidget*, GdkEvent*, gpointer p) {
    PLAT_HWND h = P_Data(p);
    if (h && s_hFocus != h) {
        PLAT_HWND hOld = s_hFocus;
        s_hFocus = h;
        if (P_PlatIsLive(hOld)) G_PlatSendMessage(hOld, WM_KILLFOCUS, reinterpret_cast<PLAT_WPARAM>(h), 0);
        if (P_PlatIsLive(h)) G_PlatSendMessage(h, WM_SETFOCUS, reinterpret_cast<PLAT_WPARAM>(hOld), 0);
    }
    return FALSE;
}

PLAT_LRESULT P_DialogClassProc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (h->pfnDlgProc) {
        h->aDlgWords[0] = 0;
        intptr_t n = h->pfnDlgProc(h, nMessage, wParam, lParam);
        if (!P_PlatIsLive(h)) return n;
        // These messages take the procedure's own result; the others the one it left in DWLP_MSGRESULT.
        bool bDirect = nMessage == WM_INITDIALOG || (nMessage >= 0x0132 && nMessage <= 0x0138);
        if (n) return bDirect ? n : h->aDlgWords[0];
    }
    if (nMessage == WM_CLOSE) {
        G_PlatSendMessage(h, WM_COMMAND, 2, 0);  // IDCANCEL, as a dialog's close button gives
        return 0;
    }
    return G_PlatDefWindowProc(h, nMessage, wParam, lParam);
}

// ----- Creation -----

void P_ConnectWidgetEvents(PLAT_HWND h) {
    GtkWidget* pKeys = h->pInner ? h->pInner : h->pWidget;
    if (h->nControl == PLAT_CONTROL_COMBO && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(h->pInner)))
        pKeys = gtk_bin_get_child(GTK_BIN(h->pInner));
    if (pKeys) {
        g_signal_connect(pKeys, "key-press-event", G_CALLBACK(P_OnKey), h);
        g_signal_connect(pKeys, "key-release-event", G_CALLBACK(P_OnKey), h);
        g_signal_connect(pKeys, "focus-in-event", G_CALLBACK(P_OnFocusIn), h);
    }
}

// Tab walks a window's controls in the order they were made, as on Windows, where the tables that make
// dialogs list their fields in reading order, group by group; GTK's own order goes by position, row by row
// across the whole window, so in a dialog of columns it jumped from one column into the next. Set anew
// whenever a control comes in (a control that left drops out of the chain by itself).
void P_FocusInCreationOrder(GtkWidget* pFixed) {
    GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pFixed));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(pFixed), pChildren);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(pChildren);
}

void P_DisconnectAll(PLAT_HWND h) {
    GtkWidget* aWidgets[] = {h->pGtkWindow, h->pWidget, h->pInner};
    for (GtkWidget* w : aWidgets)
        if (w && G_IS_OBJECT(w)) g_signal_handlers_disconnect_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, h);
    if (h->pInner && GTK_IS_TEXT_VIEW(h->pInner))
        g_signal_handlers_disconnect_matched(gtk_text_view_get_buffer(GTK_TEXT_VIEW(h->pInner)), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, h);
    if (h->pInner && GTK_IS_TREE_VIEW(h->pInner))
        g_signal_handlers_disconnect_matched(gtk_tree_view_get_selection(GTK_TREE_VIEW(h->pInner)), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, h);
    if (h->nControl == PLAT_CONTROL_COMBO && h->pInner && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(h->pInner)))
        g_signal_handlers_disconnect_matched(gtk_bin_get_child(GTK_BIN(h->pInner)), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, h);
}

// Height of a control's widget. A combo box's height counts its dropped list, as the system's does; the
// closed widget keeps at most a line's height.
int P_WidgetHeight(PLAT_HWND h) {
    constexpr int kComboLine = 26;
    return std::max(1, h->nControl == PLAT_CONTROL_COMBO ? std::min(h->ch, kComboLine) : h->ch);
}

}  // namespace

void P_PlatMarkGeometry(PLAT_HWND h, bool bPlace, bool bSize) {
    h->bPlacePending = h->bPlacePending || bPlace;
    h->bSizePending = h->bSizePending || bSize;
    // The report the answer must differ from: the last one seen, else the window as the server has it now
    // (a window on the screen before its first report).
    GdkWindow* pGdk = h->nHost == PLAT_HOST_GTK_TOP && h->pGtkWindow ? gtk_widget_get_window(h->pGtkWindow) : nullptr;
    if (h->nSeenX == INT_MIN && pGdk && gdk_window_is_viewable(pGdk)) {
        gdk_window_get_origin(pGdk, &h->nSeenX, &h->nSeenY);
        h->nSeenW = gdk_window_get_width(pGdk), h->nSeenH = gdk_window_get_height(pGdk);
    }
    const uint64_t nNow = P_PlatNow();
    h->nGeomPendingUntil = nNow + kGeometryEchoLimitMs;
    h->nGeomRepeatFrom = nNow + kEchoWindowMs;
}

namespace {

void P_NativePlace(PLAT_HWND h, bool bMove, bool bSize) {
    if (h->bMemory) return;
    switch (h->nHost) {
        case PLAT_HOST_SDL:
            if (bSize) SDL_SetWindowSize(h->pSdl, std::max(1, h->cw), std::max(1, h->ch));
            if (bMove) SDL_SetWindowPosition(h->pSdl, h->x + h->fl, h->y + h->ft);
            P_PlatMarkGeometry(h, bMove, bSize);
            if (bMove) {
                // SDL waits a moment for the window manager's answer to a move and keeps the place it saw
                // (a size it reports as an echo): another place than the one asked is that answer, and no
                // echo of it follows.
                int x = 0, y = 0;
                SDL_GetWindowPosition(h->pSdl, &x, &y);
                if (x != h->x + h->fl || y != h->y + h->ft) {
                    h->x = x - h->fl, h->y = y - h->ft;
                    h->bPlacePending = false;
                }
                P_PlatTellPointer(h);  // moved under a pointer that stood still
            }
            break;
        case PLAT_HOST_GTK_TOP:
            if (bSize) {
                if (h->pScroll) {
                    gtk_widget_set_size_request(h->pFixed, std::max(1, h->cw), std::max(1, h->ch));
                    P_PlatFitView(h, true);
                } else {
                    P_PlatResizeTop(h);
                }
            }
            if (bMove) gtk_window_move(GTK_WINDOW(h->pGtkWindow), h->x, h->y);
            P_PlatMarkGeometry(h);
            break;
        default:
            if (bMove && h->hParent && h->hParent->pFixed) gtk_fixed_move(GTK_FIXED(h->hParent->pFixed), h->pWidget, h->x, h->y);
            if (bSize) gtk_widget_set_size_request(h->pWidget, std::max(1, h->cw), P_WidgetHeight(h));
            break;
    }
}

// What the window manager's frame offers a top-level window, as its style says: a window without the
// minimise or maximise box (a dialog of fixed size, for one) offers neither, one without a system menu
// no close box. Told through the Motif hints, which the window's native window must exist to carry.
void P_ApplyFrameFunctions(PLAT_HWND h) {
    GdkWindow* pGdk = h->pGtkWindow ? gtk_widget_get_window(h->pGtkWindow) : nullptr;
    if (!pGdk) return;
    int nFunctions = GDK_FUNC_MOVE;
    if (h->nStyle & WS_THICKFRAME) nFunctions |= GDK_FUNC_RESIZE;
    if (h->nStyle & WS_MINIMIZEBOX) nFunctions |= GDK_FUNC_MINIMIZE;
    if (h->nStyle & WS_MAXIMIZEBOX) nFunctions |= GDK_FUNC_MAXIMIZE;
    if (h->nStyle & WS_SYSMENU) nFunctions |= GDK_FUNC_CLOSE;
    gdk_window_set_functions(pGdk, static_cast<GdkWMFunction>(nFunctions));
    if (!gtk_window_get_decorated(GTK_WINDOW(h->pGtkWindow))) return;  // GTK keeps it without decorations
    int nDecorations = GDK_DECOR_BORDER;
    if ((h->nStyle & WS_CAPTION) == WS_CAPTION) nDecorations |= GDK_DECOR_TITLE;
    if (h->nStyle & WS_SYSMENU) nDecorations |= GDK_DECOR_MENU;
    if (h->nStyle & WS_THICKFRAME) nDecorations |= GDK_DECOR_RESIZEH;
    if (h->nStyle & WS_MINIMIZEBOX) nDecorations |= GDK_DECOR_MINIMIZE;
    if (h->nStyle & WS_MAXIMIZEBOX) nDecorations |= GDK_DECOR_MAXIMIZE;
    gdk_window_set_decorations(pGdk, static_cast<GdkWMDecoration>(nDecorations));
}

void P_OnRealizeTop(GtkWidget*, gpointer p) {
    PLAT_HWND h = static_cast<PLAT_HWND>(p);
    if (P_PlatIsLive(h)) P_ApplyFrameFunctions(h);
}

void P_ApplyStyle(PLAT_HWND h) {
    bool bCaption = (h->nStyle & WS_CAPTION) == WS_CAPTION;
    bool bFrame = bCaption || (h->nStyle & (WS_THICKFRAME | WS_BORDER | WS_DLGFRAME));
    if (h->bMemory) return;
    if (h->nHost == PLAT_HOST_SDL) {
        SDL_SetWindowBordered(h->pSdl, bFrame ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(h->pSdl, (h->nStyle & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    } else if (h->nHost == PLAT_HOST_GTK_TOP) {
        gtk_window_set_decorated(GTK_WINDOW(h->pGtkWindow), bFrame);
        gtk_window_set_resizable(GTK_WINDOW(h->pGtkWindow), (h->nStyle & WS_THICKFRAME) != 0);
        gtk_window_set_keep_above(GTK_WINDOW(h->pGtkWindow), (h->nExStyle & WS_EX_TOPMOST) != 0);
        P_ApplyFrameFunctions(h);
    } else if (h->pWidget) {
        gtk_widget_set_sensitive(h->pWidget, !(h->nStyle & WS_DISABLED));
    }
    P_PlatRefreshFrame(h);
}

void P_NativeShow(PLAT_HWND h, bool bShow) {
    h->bVisible = bShow;
    if (h->bMemory) {
        // Nothing to show.
    } else if (h->nHost == PLAT_HOST_SDL) {
        if (bShow)
            SDL_ShowWindow(h->pSdl);
        else
            SDL_HideWindow(h->pSdl);
    } else if (h->nHost == PLAT_HOST_GTK_TOP) {
        if (bShow) {
            gtk_widget_show(h->pGtkWindow);
            gtk_window_move(GTK_WINDOW(h->pGtkWindow), h->x, h->y);
            if (h->pScroll) {
                // A scrolled client area opens at its top-left corner, where the dialog begins.
                GtkScrolledWindow* pScroll = GTK_SCROLLED_WINDOW(h->pScroll);
                for (GtkAdjustment* a : {gtk_scrolled_window_get_hadjustment(pScroll), gtk_scrolled_window_get_vadjustment(pScroll)})
                    gtk_adjustment_set_value(a, gtk_adjustment_get_lower(a));
            }
        } else {
            gtk_widget_hide(h->pGtkWindow);
        }
    } else if (h->pWidget) {
        gtk_widget_set_visible(h->pWidget, bShow);
    }
    if (bShow)
        h->nStyle |= WS_VISIBLE;
    else
        h->nStyle &= ~WS_VISIBLE;
}

// Puts a top-level window above the others without activating it (under a window manager, a request the
// window manager carries out).
void P_NativeRaise(PLAT_HWND h) {
    if (h->bMemory) return;
    if (h->nHost == PLAT_HOST_GTK_TOP) {
        if (GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow)) {
            gdk_window_raise(pGdk);
            gdk_display_flush(gdk_window_get_display(pGdk));
        }
    } else if (h->nHost == PLAT_HOST_SDL) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(h->pSdl, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
            XRaiseWindow(info.info.x11.display, info.info.x11.window);
            XFlush(info.info.x11.display);
        }
    }
}

void P_FreeWindow(PLAT_HWND h) {
    if (h->pCss) g_object_unref(h->pCss);
    s_Live.erase(h);
    s_aTopLevels.erase(std::remove(s_aTopLevels.begin(), s_aTopLevels.end(), h), s_aTopLevels.end());
    P_PlatQueueDropWindow(h);
    if (s_hActive == h) s_hActive = nullptr;
    if (s_hFocus == h) s_hFocus = nullptr;
    if (s_hCapture == h) s_hCapture = nullptr;
    if (s_hActivateTarget == h) s_hActivateTarget = nullptr;
    // The record's address is the handle, so it is never given back to the allocator: a handle kept by
    // a caller past the window's end must not come to name a later window. The record keeps only its
    // own bytes (its texts and lists are released) and stays a dead handle for the rest of the run.
    h->~PLAT_WINDOW();
    new (h) PLAT_WINDOW();
    s_pDeadWindows->push_back(h);
}

// Sends WM_DESTROY to a window and then to its children, and WM_NCDESTROY children first.
void P_DestroyTree(PLAT_HWND h) {
    h->bDestroying = true;
    P_DisconnectAll(h);
    G_PlatSendMessage(h, WM_DESTROY, 0, 0);
    std::vector<PLAT_HWND> aChildren = h->aChildren;
    for (PLAT_HWND c : aChildren)
        if (P_PlatIsLive(c)) P_DestroyTree(c);
    if (P_PlatIsLive(h)) G_PlatSendMessage(h, WM_NCDESTROY, 0, 0);
}

}  // namespace

// ----- Shared helpers -----

int P_PlatControlKindOf(int nControl, uint32_t nStyle) {
    if (nControl < PLAT_CONTROL_BUTTON || nControl > PLAT_CONTROL_GROUP) return nControl;
    uint32_t nType = nStyle & BS_TYPEMASK;
    if (nType == BS_GROUPBOX) return PLAT_CONTROL_GROUP;
    if (nType == BS_CHECKBOX || nType == BS_AUTOCHECKBOX || nType == 5 || nType == 6) return PLAT_CONTROL_CHECK;
    if (nType == BS_RADIOBUTTON || nType == BS_AUTORADIOBUTTON) return PLAT_CONTROL_RADIO;
    return PLAT_CONTROL_BUTTON;
}

void P_PlatNotify(PLAT_HWND h, uint32_t nCode) {
    if (!P_PlatIsLive(h) || h->nBlock > 0 || !P_PlatIsLive(h->hParent)) return;
    const PLAT_WPARAM w = static_cast<PLAT_WPARAM>(PLAT_MAKELONG(static_cast<int>(h->nId), nCode));
    if (h->nControl == PLAT_CONTROL_COMBO && nCode == CBN_SELCHANGE) {
        // The list part tells its combo box first (a subclassing procedure sees the change there).
        G_PlatSendMessage(h, WM_COMMAND, w, reinterpret_cast<PLAT_LPARAM>(h));
        if (!P_PlatIsLive(h) || !P_PlatIsLive(h->hParent)) return;
    }
    G_PlatSendMessage(h->hParent, WM_COMMAND, w, reinterpret_cast<PLAT_LPARAM>(h));
}

uint64_t P_PlatNow() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void P_PlatPostToDisplayWindows(uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    for (PLAT_HWND h : s_Live)
        if (h->pSdl) P_PlatQueuePost(h, nMessage, wParam, lParam);
}

uint8_t* P_PlatKeyStates() { return s_aKeyDown; }
bool P_PlatSdlVideoOn() { return s_bSdlVideo; }

bool P_PlatIsLive(PLAT_HWND hWnd) { return hWnd && s_Live.count(hWnd) && hWnd->nMagic == PLAT_WINDOW_MAGIC; }

bool P_PlatEnsureSdlVideo() {
    if (s_bSdlVideo) return true;
    if (s_bSdlTried) return false;
    s_bSdlTried = true;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    s_bSdlVideo = true;
    // The window system's own events too: SDL does not tell of a window another client destroyed.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    P_PlatInstallXIOErrorHandler();
    P_PlatInstallXErrorHandler();
    return true;
}

bool P_PlatEnsureGtk() {
    if (s_bGtk) return true;
    if (s_bGtkTried) return false;
    s_bGtkTried = true;
    gtk_disable_setlocale();
    gdk_set_allowed_backends("x11,*");
    s_bGtk = gtk_init_check(nullptr, nullptr);
    // No animations: a window the window system destroys from outside in the middle of one (a control's
    // state change fading in) would leave GTK to stop it on a window that is gone, with criticals.
    if (s_bGtk) g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    if (s_bGtk) P_PlatInstallXErrorHandler();
    if (s_bGtk) P_PlatInstallXIOErrorHandler();
    return s_bGtk;
}

int P_PlatSdlXFd() {
    for (PLAT_HWND h : s_aTopLevels) {
        if (h->nHost != PLAT_HOST_SDL || !h->pSdl) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(h->pSdl, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
            return ConnectionNumber(info.info.x11.display);
    }
    return -1;
}

PLAT_HWND P_PlatFromSdlId(uint32_t nId) {
    for (PLAT_HWND h : s_aTopLevels)
        if (h->nHost == PLAT_HOST_SDL && h->nSdlId == nId) return h;
    return nullptr;
}

PLAT_HWND P_PlatFromSdlXWindow(unsigned long nXWindow) {
    for (PLAT_HWND h : s_aTopLevels) {
        if (h->nHost != PLAT_HOST_SDL || !h->pSdl) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(h->pSdl, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.window == nXWindow)
            return h;
    }
    return nullptr;
}

namespace {

// Code page 1252 in 0x80..0x9F (the rest of its upper half is Latin-1); the five unassigned bytes stand
// for the control characters of their own value, as the system's conversions treat them.
const uint16_t s_a1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void P_AppendUtf8(std::string* p, uint32_t c) {
    if (c < 0x80) {
        *p += static_cast<char>(c);
    } else if (c < 0x800) {
        *p += static_cast<char>(0xC0 | (c >> 6));
        *p += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p += static_cast<char>(0xE0 | (c >> 12));
        *p += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code page 1252 byte of a character; '?' when it has none.
char P_To1252(uint32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<char>(c);
    for (uint32_t i = 0; i < 32; ++i)
        if (s_a1252[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string P_PlatToUtf8(const char* szText) {
    std::string s;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szText ? szText : ""); *p; ++p)
        P_AppendUtf8(&s, *p >= 0x80 && *p < 0xA0 ? s_a1252[*p - 0x80] : *p);
    return s;
}

std::string P_PlatFromUtf8(const char* szText) {
    std::string s;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szText ? szText : "");
    while (*p) {
        uint32_t c = *p;
        int nMore = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0) {
            s += '?';
            ++p;
            continue;
        }
        c &= nMore == 3 ? 0x07 : nMore == 2 ? 0x0F : nMore == 1 ? 0x1F : 0x7F;
        ++p;
        for (int i = 0; i < nMore && (*p & 0xC0) == 0x80; ++i, ++p) c = (c << 6) | (*p & 0x3F);
        s += P_To1252(c);
    }
    return s;
}

int G_PlatTextFromUtf8(const char* szUtf8, char* szBuffer, int nSize) {
    if (!szBuffer || nSize < 1) return 0;
    const std::string s = P_PlatFromUtf8(szUtf8);
    const size_t n = std::min(s.size(), static_cast<size_t>(nSize) - 1);
    memcpy(szBuffer, s.data(), n);
    szBuffer[n] = '\0';
    return static_cast<int>(n);
}

namespace {

// The active window changes as the window systems reported it: WM_ACTIVATE to the window left and the
// window reached. A display window learns of the change through its queue, behind the input that came
// before it; a GTK window at once (its input does not wait in the queue).
void P_ChangeActive(PLAT_HWND hTop, bool bActive) {
    auto tell = [](PLAT_HWND h, PLAT_WPARAM w, PLAT_HWND hOther) {
        if (!P_PlatIsLive(h)) return;
        if (h->nHost == PLAT_HOST_SDL) {
            P_PlatQueuePost(h, WM_ACTIVATE, w, reinterpret_cast<PLAT_LPARAM>(hOther));
            if (w != WA_INACTIVE) P_PlatTellPointer(h);
            return;
        }
        G_PlatSendMessage(h, WM_ACTIVATE, w, reinterpret_cast<PLAT_LPARAM>(hOther));
        // A loop waiting for its next message must look at its windows again (a console that took the
        // focus keeps the game's frames running), as the system's own activation would wake it.
        if (w != WA_INACTIVE) P_PlatQueuePost(h, WM_NULL, 0, 0);
    };
    if (bActive) {
        if (s_hActive == hTop) return;
        PLAT_HWND hOld = s_hActive;
        s_hActive = hTop;
        tell(hOld, WA_INACTIVE, hTop);
        tell(hTop, WA_CLICKACTIVE, hOld);
    } else if (s_hActive == hTop) {
        s_hActive = nullptr;
        tell(hTop, WA_INACTIVE, nullptr);
    }
}

// The echoes of an activation made by code were taken as echoes, but the focus may have moved on among
// them (a user's click on another of the program's windows, a window manager that gave the focus back):
// the active window becomes the one the window systems hold focused now, by the state they keep from
// the events read. Only a window of this program that exactly one of them names counts: none named is
// the focus elsewhere (another program) or not known yet, and two named is one of the two streams still
// behind the other. True when the state is settled (nothing more to follow).
bool P_FollowRealFocus() {
    if (s_hActive && s_hActive->bMemory) return true;
    PLAT_HWND hFocused = nullptr;
    int nFocused = 0;
    if (s_bSdlVideo && SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* pWindow = SDL_GetKeyboardFocus()) {
            PLAT_HWND h = P_PlatFromSdlId(SDL_GetWindowID(pWindow));
            if (h && h->bVisible) {
                hFocused = h;
                ++nFocused;
            }
        }
    }
    if (s_bGtk) {
        for (PLAT_HWND h : s_aTopLevels) {
            if (h->nHost != PLAT_HOST_GTK_TOP || h->bMemory || !h->bVisible || !h->pGtkWindow) continue;
            if (!gtk_window_is_active(GTK_WINDOW(h->pGtkWindow))) continue;
            hFocused = h;
            ++nFocused;
        }
    }
    if (nFocused != 1) return false;
    if (hFocused != s_hActive) P_ChangeActive(hFocused, true);
    return true;
}

}  // namespace

void P_PlatNativeActivate(PLAT_HWND hWnd, bool bActive) {
    PLAT_HWND hTop = P_Top(hWnd);
    if (!P_PlatIsLive(hTop)) return;
    uint64_t nNow = P_PlatNow();
    if (!P_PlatIsLive(s_hActivateTarget)) s_hActivateTarget = nullptr;  // destroyed before its echo came
    if (s_hActivateTarget && (s_nActivatePendingUntil == 0 || nNow < s_nActivatePendingUntil)) {
        // Echoes of an activation made by code: only the arrival at its target counts. The window
        // systems report in two streams (SDL's and GTK's), so the other echoes read in the same pass
        // as the arrival may come after it; they are echoes too (P_PlatActivationEchoes), and the
        // focus they may have moved is looked at once the pass is over.
        if (bActive && hTop == s_hActivateTarget) {
            if (hTop->bMemory) s_hActivateTarget = nullptr;
            else s_bActivateArrived = true;
        }
        return;
    }
    if (s_hActivateTarget) {
        // The target never reported its focus in time: what was taken as echoes may have been real.
        s_hActivateTarget = nullptr;
        s_bActivateArrived = false;
        s_nFollowFocusUntil = nNow + kEchoWindowMs;
    }
    P_ChangeActive(hTop, bActive);
}

void P_PlatActivationEchoes(bool bBeforeReading, uint64_t nNow) {
    if (s_hActivateTarget && !P_PlatIsLive(s_hActivateTarget)) {
        s_hActivateTarget = nullptr;
        s_bActivateArrived = false;
    }
    if (bBeforeReading) {
        if (s_hActivateTarget && s_nActivatePendingUntil == 0) s_nActivatePendingUntil = nNow + kEchoWindowMs;
        return;
    }
    // The echoes end with the pass that reached the target, or when their time is up; the events read
    // meanwhile were not looked at, so the active window follows the real focus for a while.
    if (s_hActivateTarget && (s_bActivateArrived || (s_nActivatePendingUntil != 0 && nNow >= s_nActivatePendingUntil))) {
        const bool bMemory = s_hActivateTarget->bMemory;
        s_hActivateTarget = nullptr;
        s_bActivateArrived = false;
        if (!bMemory) s_nFollowFocusUntil = nNow + kEchoWindowMs;
    }
    if (s_nFollowFocusUntil != 0 && (P_FollowRealFocus() || nNow >= s_nFollowFocusUntil)) s_nFollowFocusUntil = 0;
}

void P_PlatCheckSizeMoveEnd(uint64_t nNow) {
    std::vector<PLAT_HWND> aEnded;
    for (PLAT_HWND h : s_aTopLevels)
        if (h->bUserSizing && nNow >= h->nUserSizingLast + kSizeMoveSettleMs) aEnded.push_back(h);
    for (PLAT_HWND h : aEnded) {
        if (!P_PlatIsLive(h)) continue;
        h->bUserSizing = false;
        G_PlatSendMessage(h, WM_EXITSIZEMOVE, 0, 0);
    }
    // A window of fixed size that the server still shows at another size once the answer's time is over.
    for (PLAT_HWND h : s_aTopLevels) {
        if (h->nSizeRepeats <= 0 || h->nHost != PLAT_HOST_GTK_TOP || !h->pGtkWindow ||
            nNow < h->nGeomRepeatFrom || !gtk_widget_get_mapped(h->pGtkWindow))
            continue;
        GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow);
        if (pGdk && (gdk_window_get_width(pGdk) != h->cw || gdk_window_get_height(pGdk) != h->ch)) P_RepeatFixedSize(h);
    }
}

// ----- Classes and windows -----

uint16_t G_PlatRegisterClass(const PLAT_WNDCLASS_TYPE* pClass) {
    if (!pClass || !pClass->szClassName || !pClass->szClassName[0] || !pClass->pfnWndProc) return 0;
    if (P_FindClass(pClass->szClassName)) return 0;
    CLASS_ENTRY e;
    e.sName = pClass->szClassName;
    e.cls = *pClass;
    e.cls.szClassName = nullptr;
    e.nControl = PLAT_CONTROL_NONE;
    s_aClasses.push_back(e);
    return static_cast<uint16_t>(0xC000 + s_aClasses.size());
}

bool P_PlatClassExists(const char* szClassName) { return P_FindClass(szClassName) != nullptr; }

bool G_PlatUnregisterClass(const char* szClassName) {
    if (!P_FindClass(szClassName)) return false;
    for (PLAT_HWND h : s_Live)
        if (strcasecmp(h->sClass.c_str(), szClassName) == 0) return false;
    for (auto it = s_aClasses.begin(); it != s_aClasses.end(); ++it) {
        if (strcasecmp(it->sName.c_str(), szClassName) == 0 && it->nControl == PLAT_CONTROL_NONE &&
            it->cls.pfnWndProc != P_DialogClassProc) {
            P_PlatForgetClassImages(szClassName);
            s_aClasses.erase(it);
            return true;
        }
    }
    return false;
}

PLAT_HWND G_PlatCreateWindow(uint32_t nExStyle, const char* szClass, const char* szTitle, uint32_t nStyle, int x,
                             int y, int nWidth, int nHeight, PLAT_HWND hParent, intptr_t nId, void* pParam) {
    CLASS_ENTRY* pClass = P_FindClass(szClass);
    if (!pClass) return nullptr;
    if (hParent == &s_Desktop) hParent = nullptr;
    if (hParent && !P_PlatIsLive(hParent)) return nullptr;
    bool bChild = (nStyle & WS_CHILD) && hParent;
    // An overlapped window (neither child nor popup) always has a title bar, as on the system.
    if (!(nStyle & (WS_CHILD | WS_POPUP))) nStyle |= WS_CAPTION | WS_CLIPSIBLINGS;
    // Children of memory windows, and GTK windows while the memory host is selected, live in memory.
    const bool bMemory = bChild ? hParent->bMemory : (P_PlatMemoryHostOn() && pClass->cls.nKind != PLAT_WINDOW_KIND_DISPLAY);
    if (bChild && (hParent->nHost == PLAT_HOST_SDL || (!hParent->pFixed && !bMemory))) return nullptr;

    PLAT_HWND h = new PLAT_WINDOW;
    h->nMagic = PLAT_WINDOW_MAGIC;
    h->sClass = pClass->sName;
    h->nControl = pClass->nControl;
    h->sTitle = szTitle ? szTitle : "";
    h->nStyle = nStyle;
    h->nExStyle = nExStyle;
    h->pfnProc = pClass->cls.pfnWndProc;
    h->nBackground = pClass->cls.nBackground;
    h->nId = bChild ? nId : 0;
    h->hParent = hParent;
    h->bEnabled = !(nStyle & WS_DISABLED);

    int nScreenW = 0, nScreenH = 0;
    if (!bChild) {
        nScreenW = G_PlatGetSystemMetrics(SM_CXSCREEN);
        nScreenH = G_PlatGetSystemMetrics(SM_CYSCREEN);
    }
    if (nWidth == CW_USEDEFAULT) nWidth = bChild ? 0 : std::max(1, nScreenW / 2);
    if (nHeight == CW_USEDEFAULT) nHeight = bChild ? 0 : std::max(1, nScreenH / 2);
    if (x == CW_USEDEFAULT) x = bChild ? 0 : (nScreenW - nWidth) / 2;
    if (y == CW_USEDEFAULT) y = bChild ? 0 : (nScreenH - nHeight) / 2;
    h->x = x, h->y = y;
    h->cw = std::max(0, nWidth), h->ch = std::max(0, nHeight);

    if (bMemory) {
        h->bMemory = true;
        h->nHost = bChild ? PLAT_HOST_GTK_CHILD : PLAT_HOST_GTK_TOP;
        h->nControl = P_PlatControlKindOf(h->nControl, nStyle);
        if (bChild) hParent->aChildren.push_back(h);
    } else if (bChild) {
        if (!P_PlatEnsureGtk()) {
            delete h;
            return nullptr;
        }
        h->nHost = PLAT_HOST_GTK_CHILD;
        if (h->nControl == PLAT_CONTROL_NONE && pClass->cls.pfnWndProc == P_DialogClassProc) h->nControl = PLAT_CONTROL_NONE;
        h->pWidget = P_PlatMakeControl(h, hParent, szTitle);
        if (h->nControl == PLAT_CONTROL_NONE && !h->pFixed) {
            delete h;
            return nullptr;
        }
        gtk_fixed_put(GTK_FIXED(hParent->pFixed), h->pWidget, x, y);
        gtk_widget_set_size_request(h->pWidget, std::max(1, h->cw), P_WidgetHeight(h));
        if (h->pInner && h->pInner != h->pWidget) gtk_widget_show(h->pInner);
        g_object_set_data(G_OBJECT(h->pWidget), "plat-window", h);
        P_ConnectWidgetEvents(h);
        P_FocusInCreationOrder(hParent->pFixed);
        hParent->aChildren.push_back(h);
    } else if (pClass->cls.nKind == PLAT_WINDOW_KIND_DISPLAY) {
        if (!P_PlatEnsureSdlVideo()) {
            delete h;
            return nullptr;
        }
        h->nHost = PLAT_HOST_SDL;
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, P_PlatGLFormat().nColorBits >= 24 ? 8 : 5);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, P_PlatGLFormat().nColorBits >= 24 ? 8 : 6);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, P_PlatGLFormat().nColorBits >= 24 ? 8 : 5);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, P_PlatGLFormat().nAlphaBits);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, P_PlatGLFormat().nDepthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, P_PlatGLFormat().nStencilBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, P_PlatGLFormat().bDoubleBuffer ? 1 : 0);
        uint32_t nFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (nStyle & WS_THICKFRAME) nFlags |= SDL_WINDOW_RESIZABLE;
        if ((nStyle & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)) == 0) nFlags |= SDL_WINDOW_BORDERLESS;
        h->pSdl = SDL_CreateWindow(P_PlatToUtf8(h->sTitle.c_str()).c_str(), x, y, std::max(1, h->cw), std::max(1, h->ch), nFlags);
        if (!h->pSdl) {
            delete h;
            return nullptr;
        }
        h->nSdlId = SDL_GetWindowID(h->pSdl);
        P_PlatMarkGeometry(h);
    } else {
        if (!P_PlatEnsureGtk()) {
            delete h;
            return nullptr;
        }
        h->nHost = PLAT_HOST_GTK_TOP;
        h->pGtkWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        h->pFixed = P_PlatNewClientFixed();
        h->pWidget = h->pGtkWindow;
        gtk_container_add(GTK_CONTAINER(h->pGtkWindow), h->pFixed);
        gtk_widget_show(h->pFixed);
        gtk_window_set_title(GTK_WINDOW(h->pGtkWindow), P_PlatToUtf8(h->sTitle.c_str()).c_str());
        gtk_window_set_gravity(GTK_WINDOW(h->pGtkWindow), GDK_GRAVITY_NORTH_WEST);
        gtk_widget_set_size_request(h->pFixed, std::max(1, h->cw), std::max(1, h->ch));
        gtk_window_set_default_size(GTK_WINDOW(h->pGtkWindow), std::max(1, h->cw), std::max(1, h->ch));
        gtk_window_move(GTK_WINDOW(h->pGtkWindow), x, y);
        if (hParent) {
            PLAT_HWND hOwner = P_Top(hParent);
            if (hOwner && hOwner->pGtkWindow) gtk_window_set_transient_for(GTK_WINDOW(h->pGtkWindow), GTK_WINDOW(hOwner->pGtkWindow));
        }
        gtk_widget_add_events(h->pGtkWindow, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
        g_object_set_data(G_OBJECT(h->pGtkWindow), "plat-window", h);
        g_signal_connect(h->pGtkWindow, "delete-event", G_CALLBACK(P_OnDelete), h);
        g_signal_connect(h->pGtkWindow, "destroy", G_CALLBACK(P_OnNativeDestroy), h);
        g_signal_connect(h->pGtkWindow, "notify::is-active", G_CALLBACK(P_OnActiveChanged), h);
        g_signal_connect(h->pGtkWindow, "configure-event", G_CALLBACK(P_OnConfigure), h);
        g_signal_connect(h->pGtkWindow, "window-state-event", G_CALLBACK(P_OnWindowState), h);
        g_signal_connect_after(h->pGtkWindow, "realize", G_CALLBACK(P_OnRealizeTop), h);
        g_signal_connect_after(h->pGtkWindow, "key-press-event", G_CALLBACK(P_OnKey), h);
        g_signal_connect_after(h->pGtkWindow, "key-release-event", G_CALLBACK(P_OnKey), h);
        g_signal_connect(h->pGtkWindow, "motion-notify-event", G_CALLBACK(P_OnMotion), h);
        g_signal_connect(h->pGtkWindow, "button-press-event", G_CALLBACK(P_OnButton), h);
        g_signal_connect(h->pGtkWindow, "button-release-event", G_CALLBACK(P_OnButton), h);
        P_PlatMarkGeometry(h);
    }
    s_Live.insert(h);
    if (!bChild) s_aTopLevels.push_back(h);
    if (!bChild && !bMemory) P_PlatApplyClassImages(h);
    P_ApplyStyle(h);
    P_ApplyCss(h);

    PLAT_CREATESTRUCT_TYPE cs = {pParam, hParent, nId, h->ch, h->cw, y, x, nStyle, szTitle, szClass, nExStyle};
    if (G_PlatSendMessage(h, WM_CREATE, 0, reinterpret_cast<PLAT_LPARAM>(&cs)) == -1) {
        G_PlatDestroyWindow(h);
        return nullptr;
    }
    if (!P_PlatIsLive(h)) return nullptr;
    if (bChild) P_AskColors(h);
    if (!P_PlatIsLive(h)) return nullptr;
    if (nStyle & WS_VISIBLE) {
        P_NativeShow(h, true);
        if (nStyle & WS_MINIMIZE) G_PlatShowWindow(h, SW_SHOWMINNOACTIVE);
    }
    return h;
}

bool G_PlatDestroyWindow(PLAT_HWND hWnd) {
    if (!P_PlatIsLive(hWnd)) return false;
    if (hWnd->bDestroying) return true;
    PLAT_HWND hParent = hWnd->hParent;
    bool bWasActive = s_hActive == hWnd;
    // Owned top-level windows go first.
    std::vector<PLAT_HWND> aOwned;
    for (PLAT_HWND h : s_aTopLevels)
        if (h->hParent == hWnd) aOwned.push_back(h);
    for (PLAT_HWND h : aOwned) G_PlatDestroyWindow(h);
    if (!P_PlatIsLive(hWnd)) return true;
    if (bWasActive) {
        s_hActive = nullptr;
        G_PlatSendMessage(hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
        if (!P_PlatIsLive(hWnd)) return true;
    }
    P_DestroyTree(hWnd);
    // Collect the tree bottom-up, then free the native objects and the records.
    std::vector<PLAT_HWND> aTree;
    std::vector<PLAT_HWND> aStack = {hWnd};
    while (!aStack.empty()) {
        PLAT_HWND h = aStack.back();
        aStack.pop_back();
        if (!P_PlatIsLive(h)) continue;
        aTree.push_back(h);
        for (PLAT_HWND c : h->aChildren) aStack.push_back(c);
    }
    if (P_PlatIsLive(hParent))
        hParent->aChildren.erase(std::remove(hParent->aChildren.begin(), hParent->aChildren.end(), hWnd), hParent->aChildren.end());
    for (PLAT_HWND h : aTree) P_DisconnectAll(h);
    if (hWnd->nHost == PLAT_HOST_SDL && hWnd->pSdl) {
        if (hWnd->bNativeGone) P_PlatReleaseGoneDisplayWindow(hWnd);
        SDL_DestroyWindow(hWnd->pSdl);
    } else if (hWnd->pWidget && !hWnd->bNativeGone) {
        gtk_widget_destroy(hWnd->pWidget);
    }
    for (auto it = aTree.rbegin(); it != aTree.rend(); ++it) P_FreeWindow(*it);
    return true;
}

bool G_PlatIsWindow(PLAT_HWND hWnd) { return P_PlatIsLive(hWnd); }

PLAT_LRESULT G_PlatDefWindowProc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (!P_PlatIsLive(h)) return 0;
    switch (nMessage) {
        case WM_CLOSE: G_PlatDestroyWindow(h); return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: G_PlatSendMessage(h, WM_CLOSE, 0, 0); return 0;
                case SC_MINIMIZE: G_PlatShowWindow(h, SW_MINIMIZE); return 0;
                case SC_MAXIMIZE: G_PlatShowWindow(h, SW_SHOWMAXIMIZED); return 0;
                case SC_RESTORE: G_PlatShowWindow(h, SW_RESTORE); return 0;
                default: return 0;
            }
        case WM_SETTEXT: P_PlatSetText(h, reinterpret_cast<const char*>(lParam)); return 1;
        case WM_GETTEXT: {
            if (!lParam || wParam == 0) return 0;
            std::string s = P_PlatGetText(h);
            size_t n = std::min(s.size(), static_cast<size_t>(wParam) - 1);
            memcpy(reinterpret_cast<char*>(lParam), s.data(), n);
            reinterpret_cast<char*>(lParam)[n] = '\0';
            return static_cast<PLAT_LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return static_cast<PLAT_LRESULT>(P_PlatGetText(h).size());
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the window, as the system's default handling does where no window manager
            // takes the key first.
            if (wParam == VK_F4 && (static_cast<uint32_t>(lParam) & (1u << 29))) {
                G_PlatSendMessage(P_Top(h), WM_SYSCOMMAND, SC_CLOSE, 0);
                return 0;
            }
            h->bNativePass = true;
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR: h->bNativePass = true; return 0;
        case WM_POWERBROADCAST: return 1;
        case WM_SETFONT:
            h->hFont = P_IsGdi(reinterpret_cast<PLAT_HGDIOBJ>(wParam)) ? reinterpret_cast<PLAT_HGDIOBJ>(wParam) : nullptr;
            P_ApplyCss(h);
            if (lParam) P_AskColors(h);
            return 0;
        case WM_GETFONT: return reinterpret_cast<PLAT_LRESULT>(P_IsGdi(h->hFont) ? h->hFont : nullptr);
        default: return 0;
    }
}

PLAT_LRESULT G_PlatCallWindowProc(PLAT_WNDPROC pfnProc, PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam,
                                  PLAT_LPARAM lParam) {
    if (!pfnProc || !P_PlatIsLive(hWnd)) return 0;
    return pfnProc(hWnd, nMessage, wParam, lParam);
}

intptr_t G_PlatGetWindowLongPtr(PLAT_HWND h, int nIndex) {
    if (!P_PlatIsLive(h)) return 0;
    switch (nIndex) {
        case GWLP_WNDPROC: return reinterpret_cast<intptr_t>(h->pfnProc);
        case GWLP_ID: return h->nId;
        case GWL_STYLE: return static_cast<intptr_t>(h->nStyle);
        case GWL_EXSTYLE: return static_cast<intptr_t>(h->nExStyle);
        case GWLP_USERDATA: return h->nUserData;
        case DWLP_MSGRESULT: return h->aDlgWords[0];
        case DWLP_USER: return h->aDlgWords[2];
        default: return 0;
    }
}

intptr_t G_PlatSetWindowLongPtr(PLAT_HWND h, int nIndex, intptr_t nValue) {
    if (!P_PlatIsLive(h)) return 0;
    intptr_t nOld = G_PlatGetWindowLongPtr(h, nIndex);
    switch (nIndex) {
        case GWLP_WNDPROC:
            if (!nValue) return 0;
            h->pfnProc = reinterpret_cast<PLAT_WNDPROC>(nValue);
            break;
        case GWLP_ID: h->nId = nValue; break;
        case GWL_STYLE: h->nStyle = static_cast<uint32_t>(nValue); break;
        case GWL_EXSTYLE: h->nExStyle = static_cast<uint32_t>(nValue); break;
        case GWLP_USERDATA: h->nUserData = nValue; break;
        case DWLP_MSGRESULT: h->aDlgWords[0] = nValue; break;
        case DWLP_USER: h->aDlgWords[2] = nValue; break;
        default: return 0;
    }
    return nOld;
}

bool G_PlatGetClassName(PLAT_HWND h, char* szBuffer, int nSize) {
    if (!P_PlatIsLive(h) || !szBuffer || nSize <= 0) return false;
    snprintf(szBuffer, static_cast<size_t>(nSize), "%s", h->sClass.c_str());
    return true;
}

PLAT_HWND G_PlatFindWindow(const char* szClass, const char* szTitle) {
    for (PLAT_HWND h : s_aTopLevels) {
        if (szClass && strcasecmp(h->sClass.c_str(), szClass) != 0) continue;
        if (szTitle && h->sTitle != szTitle) continue;
        return h;
    }
    return nullptr;
}

PLAT_HWND G_PlatGetParent(PLAT_HWND h) { return P_PlatIsLive(h) ? h->hParent : nullptr; }
PLAT_HWND G_PlatGetDesktopWindow() { return &s_Desktop; }

PLAT_HWND G_PlatGetDlgItem(PLAT_HWND hDlg, int nId) {
    if (!P_PlatIsLive(hDlg)) return nullptr;
    for (PLAT_HWND c : hDlg->aChildren)
        if (c->nId == nId) return c;
    return nullptr;
}

bool G_PlatIsWindowEnabled(PLAT_HWND h) { return P_PlatIsLive(h) && h->bEnabled; }

PLAT_HWND G_PlatGetWindow(PLAT_HWND h, uint32_t nCmd) {
    if (!P_PlatIsLive(h)) return nullptr;
    if (nCmd == GW_CHILD) return h->aChildren.empty() ? nullptr : h->aChildren.front();
    if (nCmd != GW_HWNDNEXT || !P_PlatIsLive(h->hParent)) return nullptr;
    const std::vector<PLAT_HWND>& a = h->hParent->aChildren;
    auto it = std::find(a.begin(), a.end(), h);
    return it == a.end() || it + 1 == a.end() ? nullptr : *(it + 1);
}

int G_PlatGetDlgCtrlID(PLAT_HWND h) { return P_PlatIsLive(h) ? static_cast<int>(h->nId) : 0; }

bool G_PlatSetWindowText(PLAT_HWND h, const char* szText) {
    return P_PlatIsLive(h) && G_PlatSendMessage(h, WM_SETTEXT, 0, reinterpret_cast<PLAT_LPARAM>(szText ? szText : "")) != 0;
}

int G_PlatGetWindowText(PLAT_HWND h, char* szBuffer, int nSize) {
    if (!szBuffer || nSize <= 0) return 0;
    szBuffer[0] = '\0';
    if (!P_PlatIsLive(h)) return 0;
    return static_cast<int>(G_PlatSendMessage(h, WM_GETTEXT, static_cast<PLAT_WPARAM>(nSize), reinterpret_cast<PLAT_LPARAM>(szBuffer)));
}

int G_PlatGetWindowTextLength(PLAT_HWND h) {
    return P_PlatIsLive(h) ? static_cast<int>(G_PlatSendMessage(h, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// ----- State and placement -----

bool G_PlatShowWindow(PLAT_HWND h, int nCmd) {
    if (!P_PlatIsLive(h)) return false;
    bool bWasVisible = h->bVisible;
    switch (nCmd) {
        case SW_HIDE:
            P_NativeShow(h, false);
            if (s_hActive == h) P_PlatNativeActivate(h, false);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            P_NativeShow(h, true);
            h->bIconic = true;
            h->nStyle |= WS_MINIMIZE;
            if (h->pSdl) SDL_MinimizeWindow(h->pSdl);
            if (h->pGtkWindow) gtk_window_iconify(GTK_WINDOW(h->pGtkWindow));
            break;
        case SW_SHOWMAXIMIZED:
            P_NativeShow(h, true);
            P_PlatMarkGeometry(h);
            if (h->pSdl) SDL_MaximizeWindow(h->pSdl);
            if (h->pGtkWindow) gtk_window_maximize(GTK_WINDOW(h->pGtkWindow));
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOW:
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
        default:
            if (h->bIconic && (nCmd == SW_SHOWNORMAL || nCmd == SW_RESTORE || nCmd == SW_SHOWNOACTIVATE)) {
                h->bIconic = false;
                h->nStyle &= ~WS_MINIMIZE;
                if (h->pSdl) SDL_RestoreWindow(h->pSdl);
                if (h->pGtkWindow) gtk_window_deiconify(GTK_WINDOW(h->pGtkWindow));
            }
            P_NativeShow(h, true);
            if (nCmd == SW_SHOWNORMAL || nCmd == SW_RESTORE || nCmd == SW_SHOW) {
                if (h->nHost != PLAT_HOST_GTK_CHILD && h->pGtkWindow) gtk_window_present(GTK_WINDOW(h->pGtkWindow));
            }
            break;
    }
    return bWasVisible;
}

bool G_PlatIsWindowVisible(PLAT_HWND h) {
    if (!P_PlatIsLive(h)) return false;
    for (PLAT_HWND p = h; p; p = p->nHost == PLAT_HOST_GTK_CHILD ? p->hParent : nullptr)
        if (!p->bVisible) return false;
    return true;
}

bool G_PlatIsIconic(PLAT_HWND h) { return P_PlatIsLive(h) && h->bIconic; }

bool G_PlatEnableWindow(PLAT_HWND h, bool bEnable) {
    if (!P_PlatIsLive(h)) return false;
    bool bWasDisabled = !h->bEnabled;
    h->bEnabled = bEnable;
    if (bEnable)
        h->nStyle &= ~WS_DISABLED;
    else
        h->nStyle |= WS_DISABLED;
    if (h->pWidget) gtk_widget_set_sensitive(h->pWidget, bEnable);
    G_PlatSendMessage(h, WM_ENABLE, bEnable ? 1 : 0, 0);
    return bWasDisabled;
}

bool G_PlatSetWindowPos(PLAT_HWND h, PLAT_HWND hAfter, int x, int y, int nWidth, int nHeight, uint32_t nFlags) {
    if (!P_PlatIsLive(h)) return false;
    // Without SWP_NOZORDER a null hAfter (HWND_TOP) puts the window above the others, not activating it:
    // the only place in the stacking order a window is given.
    if (!(nFlags & SWP_NOZORDER) && !hAfter) P_NativeRaise(h);
    if (nFlags & SWP_FRAMECHANGED) P_ApplyStyle(h);
    bool bMove = !(nFlags & SWP_NOMOVE) && (x != h->x || y != h->y);
    int cw = h->cw, ch = h->ch;
    if (!(nFlags & SWP_NOSIZE)) {
        cw = std::max(0, nWidth - h->fl - h->fr);
        ch = std::max(0, nHeight - h->ft - h->fb);
    }
    bool bSize = cw != h->cw || ch != h->ch;
    if (bMove) h->x = x, h->y = y;
    if (bSize) h->cw = cw, h->ch = ch;
    if (bMove || bSize) P_NativePlace(h, bMove, bSize);
    if (nFlags & SWP_SHOWWINDOW) P_NativeShow(h, true);
    if (nFlags & SWP_HIDEWINDOW) P_NativeShow(h, false);
    if (bSize) G_PlatSendMessage(h, WM_SIZE, SIZE_RESTORED, PLAT_MAKELONG(h->cw, h->ch));
    if (bMove && P_PlatIsLive(h)) {
        int ox = 0, oy = 0;
        if (h->nHost == PLAT_HOST_GTK_CHILD)
            ox = h->x, oy = h->y;
        else
            P_ClientOrigin(h, &ox, &oy);
        G_PlatSendMessage(h, WM_MOVE, 0, PLAT_MAKELONG(ox, oy));
    }
    return true;
}

bool G_PlatMoveWindow(PLAT_HWND h, int x, int y, int nWidth, int nHeight, bool) {
    return G_PlatSetWindowPos(h, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool G_PlatGetWindowRect(PLAT_HWND h, PLAT_RECT_TYPE* pRect) {
    if (!pRect) return false;
    if (h == &s_Desktop) {
        *pRect = {0, 0, G_PlatGetSystemMetrics(SM_CXSCREEN), G_PlatGetSystemMetrics(SM_CYSCREEN)};
        return true;
    }
    if (!P_PlatIsLive(h)) return false;
    if (h->nHost == PLAT_HOST_GTK_CHILD) {
        int ox = 0, oy = 0;
        P_ClientOrigin(h, &ox, &oy);
        *pRect = {ox, oy, ox + h->cw, oy + h->ch};
    } else {
        P_PlatRefreshFrame(h);
        int vw = 0, vh = 0;
        P_PlatViewSize(h, &vw, &vh);
        *pRect = {h->x, h->y, h->x + h->fl + vw + h->fr, h->y + h->ft + vh + h->fb};
    }
    return true;
}

bool G_PlatGetClientRect(PLAT_HWND h, PLAT_RECT_TYPE* pRect) {
    if (!pRect) return false;
    if (h == &s_Desktop) return G_PlatGetWindowRect(h, pRect);
    if (!P_PlatIsLive(h)) return false;
    *pRect = {0, 0, h->cw, h->ch};
    return true;
}

bool G_PlatClientToScreen(PLAT_HWND h, PLAT_POINT_TYPE* pPoint) {
    if (!pPoint || !P_PlatIsLive(h)) return false;
    int ox = 0, oy = 0;
    P_ClientOrigin(h, &ox, &oy);
    pPoint->x += ox;
    pPoint->y += oy;
    return true;
}

bool G_PlatScreenToClient(PLAT_HWND h, PLAT_POINT_TYPE* pPoint) {
    if (!pPoint || !P_PlatIsLive(h)) return false;
    int ox = 0, oy = 0;
    P_ClientOrigin(h, &ox, &oy);
    pPoint->x -= ox;
    pPoint->y -= oy;
    return true;
}

bool G_PlatGetTitleBarInfo(PLAT_HWND h, bool* pVisible, PLAT_RECT_TYPE* pRect) {
    if (!P_PlatIsLive(h)) return false;
    P_PlatRefreshFrame(h);
    bool bVisible = h->nHost != PLAT_HOST_GTK_CHILD && (h->nStyle & WS_CAPTION) == WS_CAPTION;
    int nCaption = bVisible ? std::max(0, h->ft - h->fb) : 0;
    if (pVisible) *pVisible = bVisible;
    if (pRect) *pRect = {h->x + h->fl, h->y + h->fb, h->x + h->fl + h->cw, h->y + h->fb + nCaption};
    return true;
}

bool G_PlatIsFrameKnown(PLAT_HWND h) {
    if (!P_PlatIsLive(h)) return false;
    if (h->bMemory || h->nHost == PLAT_HOST_GTK_CHILD) return true;
    // The window manager announces the frame while it takes the window in, before it has placed and
    // shown it: the frame counts once the window is on the screen, where requests to place it are the
    // window manager's to carry out rather than to overrule with its own first placing.
    bool bShown = false;
    if (h->nHost == PLAT_HOST_SDL && h->pSdl) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        XWindowAttributes a;
        bShown = SDL_GetWindowWMInfo(h->pSdl, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display &&
                 XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) && a.map_state == IsViewable;
    } else if (h->pGtkWindow) {
        GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow);
        bShown = pGdk && gdk_window_is_viewable(pGdk);
    }
    int aSides[4] = {0, 0, 0, 0};
    if (!bShown || !P_AnnouncedFrame(h, aSides)) return false;
    if (h->nHost != PLAT_HOST_SDL) return true;
    // SDL places the window by the frame it learns from its own reading of the events: known to SDL too.
    int aSdl[4] = {0, 0, 0, 0};
    P_SdlFrame(h, aSdl);
    return std::equal(aSides, aSides + 4, aSdl);
}

bool G_PlatGetWindowBorders(PLAT_HWND h, int* pBorderX, int* pBorderY) {
    if (!P_PlatIsLive(h)) return false;
    P_PlatRefreshFrame(h);
    if (pBorderX) *pBorderX = h->nHost == PLAT_HOST_GTK_CHILD ? 0 : h->fl;
    if (pBorderY) *pBorderY = h->nHost == PLAT_HOST_GTK_CHILD ? 0 : h->fb;
    return true;
}

int G_PlatGetSystemMetrics(int nIndex) {
    if (nIndex != SM_CXSCREEN && nIndex != SM_CYSCREEN) return 0;
    if (P_PlatEnsureSdlVideo()) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(0, &r) == 0) return nIndex == SM_CXSCREEN ? r.w : r.h;
    }
    if (P_PlatEnsureGtk()) {
        GdkMonitor* pMonitor = gdk_display_get_primary_monitor(gdk_display_get_default());
        if (!pMonitor) pMonitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
        if (pMonitor) {
            GdkRectangle r;
            gdk_monitor_get_geometry(pMonitor, &r);
            return nIndex == SM_CXSCREEN ? r.width : r.height;
        }
    }
    return 0;
}

// ----- Activation, focus, cursor, keyboard -----

PLAT_HWND G_PlatSetActiveWindow(PLAT_HWND hWnd) {
    PLAT_HWND hTop = P_Top(hWnd);
    PLAT_HWND hOld = s_hActive;
    if (!P_PlatIsLive(hTop)) return hOld;
    if (hTop != s_hActive) {
        s_hActive = hTop;
        if (P_PlatIsLive(hOld)) G_PlatSendMessage(hOld, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<PLAT_LPARAM>(hTop));
        if (P_PlatIsLive(hTop)) G_PlatSendMessage(hTop, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<PLAT_LPARAM>(hOld));
        P_PlatTellPointer(hTop);
    }
    if (!P_PlatIsLive(hTop)) return hOld;
    s_hActivateTarget = hTop;
    s_bActivateArrived = false;
    s_nFollowFocusUntil = 0;
    // The echoes come when the events are read, which may be long after this call (a start-up that
    // activates its windows and then loads for seconds): the window counts from that reading.
    s_nActivatePendingUntil = hTop->bMemory ? P_PlatNow() + kEchoWindowMs : 0;
    if (hTop->pSdl) {
        SDL_RaiseWindow(hTop->pSdl);
        SDL_SetWindowInputFocus(hTop->pSdl);
    } else if (hTop->pGtkWindow && hTop->bVisible) {
        gtk_window_present(GTK_WINDOW(hTop->pGtkWindow));
    }
    return hOld;
}

PLAT_HWND G_PlatGetActiveWindow() { return s_hActive; }
bool G_PlatSetForegroundWindow(PLAT_HWND hWnd) {
    if (!P_PlatIsLive(hWnd)) return false;
    G_PlatSetActiveWindow(hWnd);
    return true;
}
PLAT_HWND G_PlatGetForegroundWindow() { return s_hActive; }

PLAT_HWND G_PlatSetFocus(PLAT_HWND hWnd) {
    PLAT_HWND hOld = s_hFocus;
    if (!hWnd) {
        s_hFocus = nullptr;
        if (P_PlatIsLive(hOld)) G_PlatSendMessage(hOld, WM_KILLFOCUS, 0, 0);
        return hOld;
    }
    if (!P_PlatIsLive(hWnd)) return nullptr;
    if (P_Top(hWnd) != s_hActive) G_PlatSetActiveWindow(hWnd);
    if (!P_PlatIsLive(hWnd)) return hOld;
    if (s_hFocus != hWnd) {
        s_hFocus = hWnd;
        if (P_PlatIsLive(hOld)) G_PlatSendMessage(hOld, WM_KILLFOCUS, reinterpret_cast<PLAT_WPARAM>(hWnd), 0);
        if (P_PlatIsLive(hWnd)) G_PlatSendMessage(hWnd, WM_SETFOCUS, reinterpret_cast<PLAT_WPARAM>(hOld), 0);
    }
    if (P_PlatIsLive(hWnd) && hWnd->nHost == PLAT_HOST_GTK_CHILD && hWnd->pInner) gtk_widget_grab_focus(hWnd->pInner);
    return hOld;
}

PLAT_HWND G_PlatGetFocus() { return s_hFocus; }

PLAT_HWND G_PlatSetCapture(PLAT_HWND hWnd) {
    PLAT_HWND hOld = s_hCapture;
    if (!P_PlatIsLive(hWnd)) return hOld;
    s_hCapture = hWnd;
    if (hWnd->pSdl) SDL_CaptureMouse(SDL_TRUE);
    return hOld;
}

bool G_PlatReleaseCapture() {
    if (s_hCapture && P_PlatIsLive(s_hCapture) && s_hCapture->pSdl) SDL_CaptureMouse(SDL_FALSE);
    s_hCapture = nullptr;
    return true;
}

bool G_PlatGetCursorPos(PLAT_POINT_TYPE* pPoint) {
    if (!pPoint || !P_PlatEnsureSdlVideo()) return false;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    pPoint->x = x;
    pPoint->y = y;
    return true;
}

bool G_PlatSetCursorPos(int x, int y) {
    if (!P_PlatEnsureSdlVideo()) return false;
    return SDL_WarpMouseGlobal(x, y) == 0;
}

int G_PlatShowCursor(bool bShow) {
    s_nCursorCount += bShow ? 1 : -1;
    if (s_bSdlVideo) SDL_ShowCursor(s_nCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return s_nCursorCount;
}

int16_t G_PlatGetKeyState(int nVirtualKey) {
    if (nVirtualKey < 0 || nVirtualKey > 255) return 0;
    return s_aKeyDown[nVirtualKey] ? static_cast<int16_t>(-32768) : 0;
}

uint32_t G_PlatMapVirtualKey(uint32_t nCode, uint32_t nType) {
    if (nType == 0) return P_PlatVkToScan(nCode);
    if (nType == 1) return P_PlatScanToVk(nCode);
    return 0;
}

bool G_PlatRequestClose(PLAT_HWND h) {
    if (!P_PlatIsLive(h) || h->nHost == PLAT_HOST_GTK_CHILD) return false;
    if (h->bMemory) {
        G_PlatSendMessage(h, WM_CLOSE, 0, 0);
        return true;
    }
    if (h->pSdl) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = h->nSdlId;
        return SDL_PushEvent(&e) == 1;
    }
    gtk_window_close(GTK_WINDOW(h->pGtkWindow));
    return true;
}

bool G_PlatSendKeyInput(PLAT_HWND h, uint32_t nScan, bool bExtended, bool bUp, const char* szText) {
    if (!P_PlatIsLive(h)) return false;
    if (h->nHost == PLAT_HOST_SDL) {
        uint32_t nSdl = P_PlatScanToSdl(nScan, bExtended);
        if (!nSdl) return false;
        SDL_Event e = {};
        e.type = bUp ? SDL_KEYUP : SDL_KEYDOWN;
        e.key.windowID = h->nSdlId;
        e.key.state = bUp ? SDL_RELEASED : SDL_PRESSED;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(nSdl);
        e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
        uint16_t nMod = 0;
        if (s_aKeyDown[VK_MENU]) nMod |= KMOD_LALT;
        if (s_aKeyDown[VK_CONTROL]) nMod |= KMOD_LCTRL;
        if (s_aKeyDown[VK_SHIFT]) nMod |= KMOD_LSHIFT;
        e.key.keysym.mod = nMod;
        if (SDL_PushEvent(&e) != 1) return false;
        if (szText && szText[0] && !bUp) {
            SDL_Event t = {};
            t.type = SDL_TEXTINPUT;
            t.text.windowID = h->nSdlId;
            snprintf(t.text.text, sizeof(t.text.text), "%s", P_PlatToUtf8(szText).c_str());
            SDL_PushEvent(&t);
        }
        return true;
    }
    if (h->nHost != PLAT_HOST_GTK_CHILD || !h->pInner) return false;
    GtkWidget* pTarget = h->pInner;
    if (h->nControl == PLAT_CONTROL_COMBO && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(h->pInner)))
        pTarget = gtk_bin_get_child(GTK_BIN(h->pInner));
    GdkWindow* pGdk = gtk_widget_get_window(pTarget);
    uint32_t nEvdev = P_PlatScanToEvdev(nScan, bExtended);
    if (!pGdk || !nEvdev) return false;
    GdkDisplay* pDisplay = gdk_window_get_display(pGdk);
    GdkEvent* ev = gdk_event_new(bUp ? GDK_KEY_RELEASE : GDK_KEY_PRESS);
    ev->key.window = GDK_WINDOW(g_object_ref(pGdk));
    ev->key.send_event = TRUE;
    ev->key.time = GDK_CURRENT_TIME;
    ev->key.hardware_keycode = static_cast<guint16>(nEvdev + 8);
    ev->key.state = 0;
    if (s_aKeyDown[VK_SHIFT]) ev->key.state |= GDK_SHIFT_MASK;
    if (s_aKeyDown[VK_CONTROL]) ev->key.state |= GDK_CONTROL_MASK;
    if (s_aKeyDown[VK_MENU]) ev->key.state |= GDK_MOD1_MASK;
    guint nKeyval = 0;
    gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(pDisplay), ev->key.hardware_keycode,
                                        static_cast<GdkModifierType>(ev->key.state), 0, &nKeyval, nullptr, nullptr, nullptr);
    ev->key.keyval = nKeyval;
    ev->key.string = g_strdup("");
    gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(pDisplay)));
    gtk_widget_event(pTarget, ev);
    gdk_event_free(ev);
    return true;
}

// A button press or release on a GTK control, put into GDK's event queue as the window system's own
// event would arrive: it is handled by the main loop (a message wait included), not at once.
bool P_SendGtkButton(PLAT_HWND h, int nButton, bool bUp, int x, int y) {
    static const guint s_aGdkButtons[] = {0, 1, 2, 3, 8, 9};
    if (nButton < 1 || nButton > 5 || !h->pInner) return false;
    GdkWindow* pGdk = GTK_IS_BUTTON(h->pInner) ? gtk_button_get_event_window(GTK_BUTTON(h->pInner))
                                               : gtk_widget_get_window(h->pInner);
    if (!pGdk) return false;
    GdkDisplay* pDisplay = gdk_window_get_display(pGdk);
    GdkEvent* ev = gdk_event_new(bUp ? GDK_BUTTON_RELEASE : GDK_BUTTON_PRESS);
    ev->button.window = GDK_WINDOW(g_object_ref(pGdk));
    ev->button.send_event = TRUE;
    ev->button.time = GDK_CURRENT_TIME;
    ev->button.x = x;
    ev->button.y = y;
    int ox = 0, oy = 0;
    gdk_window_get_origin(pGdk, &ox, &oy);
    ev->button.x_root = ox + x;
    ev->button.y_root = oy + y;
    ev->button.button = s_aGdkButtons[nButton];
    ev->button.state = bUp ? (GDK_BUTTON1_MASK << (s_aGdkButtons[nButton] <= 3 ? s_aGdkButtons[nButton] - 1 : 0)) : 0;
    gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(pDisplay)));
    gdk_event_put(ev);
    gdk_event_free(ev);
    return true;
}

bool G_PlatSendMouseInput(PLAT_HWND h, int nButton, bool bUp, int x, int y, int nWheelSteps) {
    if (!P_PlatIsLive(h)) return false;
    if (h->nHost == PLAT_HOST_GTK_CHILD && nWheelSteps == 0) return P_SendGtkButton(h, nButton, bUp, x, y);
    if (h->nHost != PLAT_HOST_SDL) return false;
    SDL_Event e = {};
    if (nWheelSteps) {
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = h->nSdlId;
        e.wheel.y = nWheelSteps;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    } else if (nButton == 0) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = h->nSdlId;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        static const uint8_t s_aButtons[] = {0, SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_X1, SDL_BUTTON_X2};
        if (nButton < 0 || nButton > 5) return false;
        e.type = bUp ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
        e.button.windowID = h->nSdlId;
        e.button.button = s_aButtons[nButton];
        e.button.state = bUp ? SDL_RELEASED : SDL_PRESSED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    return SDL_PushEvent(&e) == 1;
}

bool G_PlatSendFocusInput(PLAT_HWND h, bool bIn) {
    if (!P_PlatIsLive(h) || h->nHost == PLAT_HOST_GTK_CHILD || !h->bVisible) return false;
    if (h->bMemory) {
        P_PlatNativeActivate(h, bIn);
        return true;
    }
    if (h->pSdl) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = bIn ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        e.window.windowID = h->nSdlId;
        return SDL_PushEvent(&e) == 1;
    }
    GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow);
    if (!pGdk) return false;
    GdkEvent* ev = gdk_event_new(GDK_FOCUS_CHANGE);
    ev->focus_change.window = GDK_WINDOW(g_object_ref(pGdk));
    ev->focus_change.send_event = TRUE;
    ev->focus_change.in = bIn ? TRUE : FALSE;
    gtk_widget_event(h->pGtkWindow, ev);
    gdk_event_free(ev);
    return true;
}

// ----- Drawing resources -----

PLAT_HBRUSH G_PlatCreateSolidBrush(uint32_t nColor) {
    PLAT_HGDIOBJ h = new PLAT_GDI_OBJECT{kGdiMagic, false, nColor & 0xFFFFFF, 0, 0, false, false, ""};
    s_GdiObjects.insert(h);
    return h;
}

PLAT_HFONT G_PlatCreateFont(int nHeight, int nWeight, bool bItalic, bool bUnderline, const char* szFace) {
    PLAT_HGDIOBJ h = new PLAT_GDI_OBJECT{kGdiMagic, true, 0, nHeight, nWeight, bItalic, bUnderline, szFace ? szFace : ""};
    s_GdiObjects.insert(h);
    return h;
}

bool G_PlatDeleteObject(PLAT_HGDIOBJ hObject) {
    if (!P_IsGdi(hObject)) return false;
    // Windows still using the font keep their look; they no longer name it.
    for (PLAT_HWND h : s_Live)
        if (h->hFont == hObject) h->hFont = nullptr;
    s_GdiObjects.erase(hObject);
    hObject->nMagic = 0;
    delete hObject;
    return true;
}

uint32_t G_PlatSetTextColor(PLAT_HDC hDC, uint32_t nColor) {
    if (!hDC) return PLAT_CLR_INVALID;
    uint32_t nOld = hDC->nText;
    hDC->nText = nColor & 0xFFFFFF;
    return nOld;
}

uint32_t G_PlatSetBkColor(PLAT_HDC hDC, uint32_t nColor) {
    if (!hDC) return PLAT_CLR_INVALID;
    uint32_t nOld = hDC->nBack;
    hDC->nBack = nColor & 0xFFFFFF;
    return nOld;
}

int G_PlatSetBkMode(PLAT_HDC hDC, int nMode) {
    if (!hDC || (nMode != OPAQUE && nMode != TRANSPARENT)) return 0;
    int nOld = hDC->nMode;
    hDC->nMode = nMode;
    return nOld;
}

bool G_PlatRedrawWindow(PLAT_HWND hWnd) {
    if (!P_PlatIsLive(hWnd)) return false;
    P_AskColors(hWnd);
    if (P_PlatIsLive(hWnd)) P_AskColorsOfChildren(hWnd);
    if (P_PlatIsLive(hWnd) && hWnd->pWidget) gtk_widget_queue_draw(hWnd->pWidget);
    return true;
}

bool G_PlatGetControlColors(PLAT_HWND hWnd, uint32_t* pText, uint32_t* pBack) {
    if (!P_PlatIsLive(hWnd)) return false;
    if (pText) *pText = hWnd->nTextColor;
    if (pBack) *pBack = hWnd->nBackColor;
    return true;
}

// ----- Dialogs from tables -----

bool G_PlatCreateControls(PLAT_HWND hParent, const PLAT_CONTROL_TEMPLATE_TYPE* pControls, int nControls) {
    if (!P_PlatIsLive(hParent) || (nControls > 0 && !pControls)) return false;
    for (int i = 0; i < nControls; ++i) {
        const PLAT_CONTROL_TEMPLATE_TYPE& c = pControls[i];
        if (!G_PlatCreateWindow(c.nExStyle, c.szClass, c.szText, c.nStyle | WS_CHILD | WS_VISIBLE, c.x, c.y, c.cx, c.cy,
                                hParent, c.nId, nullptr))
            return false;
    }
    // Controls made later inside a panel of a shown dialog get their room as the dialog's own did.
    if (nControls > 0 && hParent->nHost == PLAT_HOST_GTK_CHILD) P_PlatFitControls(hParent);
    return true;
}

PLAT_HWND G_PlatCreateDialog(const PLAT_DIALOG_TEMPLATE_TYPE* pTemplate, PLAT_HWND hOwner, PLAT_DLGPROC pfnProc,
                             PLAT_LPARAM lParam) {
    if (!pTemplate || !pfnProc) return nullptr;
    uint32_t nStyle = (pTemplate->nStyle & ~(WS_VISIBLE | WS_CHILD)) | WS_CAPTION;
    PLAT_HWND h = G_PlatCreateWindow(0, PLAT_CLASS_DIALOG, pTemplate->szTitle, nStyle, pTemplate->x, pTemplate->y,
                                     pTemplate->cx, pTemplate->cy, hOwner == &s_Desktop ? nullptr : hOwner, 0, nullptr);
    if (!h) return nullptr;
    if (!G_PlatCreateControls(h, pTemplate->pControls, pTemplate->nControls)) {
        G_PlatDestroyWindow(h);
        return nullptr;
    }
    P_PlatFitControls(h);
    const bool bDefaultPlace = !h->bMemory && (pTemplate->x == CW_USEDEFAULT || pTemplate->y == CW_USEDEFAULT);
    // Centred in the work area with the frame it will have, and never beyond its top-left corner, so that
    // the title bar and the controls open on the screen.
    auto centre = [&] {
        const PLAT_RECT_TYPE wa = P_PlatWorkArea(h);
        int vw = 0, vh = 0;
        P_PlatViewSize(h, &vw, &vh);
        const bool bFrameKnown = h->fl + h->fr + h->ft + h->fb > 0;
        const int nOuterW = vw + (bFrameKnown ? h->fl + h->fr : PLAT_ASSUMED_FRAME_X);
        const int nOuterH = vh + (bFrameKnown ? h->ft + h->fb : PLAT_ASSUMED_FRAME_Y);
        const int x = pTemplate->x == CW_USEDEFAULT ? std::max(wa.left, wa.left + (wa.right - wa.left - nOuterW) / 2) : h->x;
        const int y = pTemplate->y == CW_USEDEFAULT ? std::max(wa.top, wa.top + (wa.bottom - wa.top - nOuterH) / 2) : h->y;
        G_PlatSetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    if (bDefaultPlace) centre();
    h->pfnDlgProc = pfnProc;
    PLAT_HWND hFirst = h->aChildren.empty() ? nullptr : h->aChildren.front();
    const int nPlacedX = h->x, nPlacedY = h->y, nPlacedW = h->cw, nPlacedH = h->ch;
    intptr_t nFocus = G_PlatSendMessage(h, WM_INITDIALOG, reinterpret_cast<PLAT_WPARAM>(hFirst), lParam);
    if (!P_PlatIsLive(h)) return nullptr;
    // A dialog its initialisation sized anew (and did not move) is centred with the size it opens with.
    if (bDefaultPlace && h->x == nPlacedX && h->y == nPlacedY && (h->cw != nPlacedW || h->ch != nPlacedH)) centre();
    P_AskColorsOfChildren(h);
    if (!P_PlatIsLive(h)) return nullptr;
    if (pTemplate->nStyle & WS_VISIBLE) {
        G_PlatShowWindow(h, SW_SHOW);
        if (nFocus && hFirst && P_PlatIsLive(hFirst)) G_PlatSetFocus(hFirst);
    }
    return h;
}

intptr_t G_PlatDialogBox(const PLAT_DIALOG_TEMPLATE_TYPE* pTemplate, PLAT_HWND hOwner, PLAT_DLGPROC pfnProc,
                         PLAT_LPARAM lParam) {
    PLAT_DIALOG_TEMPLATE_TYPE t = pTemplate ? *pTemplate : PLAT_DIALOG_TEMPLATE_TYPE{};
    if (!pTemplate) return -1;
    t.nStyle |= WS_VISIBLE;
    PLAT_HWND hOwnerTop = P_PlatIsLive(hOwner) ? P_Top(hOwner) : nullptr;
    PLAT_HWND h = G_PlatCreateDialog(&t, hOwnerTop, pfnProc, lParam);
    if (!h) return -1;
    if (h->pGtkWindow) gtk_window_set_modal(GTK_WINDOW(h->pGtkWindow), TRUE);
    bool bOwnerWasEnabled = hOwnerTop && hOwnerTop->bEnabled;
    if (bOwnerWasEnabled) G_PlatEnableWindow(hOwnerTop, false);
    h->bModal = true;
    bool bQuit = false;
    int nQuitCode = 0;
    while (P_PlatIsLive(h) && !h->bDialogEnded) {
        PLAT_MSG_TYPE msg;
        if (!G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // GTK's own events are handled while the loop waits: a click on one of the dialog's buttons
            // reaches the procedure directly, and it may end the dialog without any message being queued.
            if (P_PlatIsLive(h) && !h->bDialogEnded) G_PlatWaitMessage(100);
            continue;
        }
        if (msg.nMessage == WM_QUIT) {
            bQuit = true;
            nQuitCode = static_cast<int>(msg.wParam);
            break;
        }
        G_PlatTranslateMessage(&msg);
        G_PlatDispatchMessage(&msg);
    }
    intptr_t nResult = P_PlatIsLive(h) ? h->nDialogResult : 0;
    if (bOwnerWasEnabled && P_PlatIsLive(hOwnerTop)) G_PlatEnableWindow(hOwnerTop, true);
    if (P_PlatIsLive(h)) G_PlatDestroyWindow(h);
    if (bQuit) G_PlatPostQuitMessage(nQuitCode);
    return nResult;
}

bool G_PlatSetEscapeCloses(PLAT_HWND hDlg, bool bCloses) {
    if (!P_PlatIsLive(hDlg) || !hDlg->pfnDlgProc) return false;
    hDlg->bEscapeCloses = bCloses;
    return true;
}

bool G_PlatEndDialog(PLAT_HWND hDlg, intptr_t nResult) {
    if (!P_PlatIsLive(hDlg) || !hDlg->pfnDlgProc) return false;
    hDlg->bDialogEnded = true;
    hDlg->nDialogResult = nResult;
    P_NativeShow(hDlg, false);
    P_PlatQueueWake();  // a modal loop waiting for messages looks at the dialog again
    return true;
}

void G_PlatMapDialogRect(PLAT_RECT_TYPE* pRect) {
    if (!pRect) return;
    int nBaseX = 0, nBaseY = 0;
    P_PlatDialogBaseUnits(&nBaseX, &nBaseY);
    auto mapX = [nBaseX](int n) { return (n * nBaseX + (n >= 0 ? 2 : -2)) / 4; };
    auto mapY = [nBaseY](int n) { return (n * nBaseY + (n >= 0 ? 4 : -4)) / 8; };
    pRect->left = mapX(pRect->left);
    pRect->right = mapX(pRect->right);
    pRect->top = mapY(pRect->top);
    pRect->bottom = mapY(pRect->bottom);
}

void G_PlatGetDialogBaseUnits(int* pBaseX, int* pBaseY) {
    int x = 0, y = 0;
    P_PlatDialogBaseUnits(&x, &y);
    if (pBaseX) *pBaseX = x;
    if (pBaseY) *pBaseY = y;
}

void G_PlatMessageBeep() {
    if (P_PlatEnsureGtk()) gdk_display_beep(gdk_display_get_default());
}

void G_PlatWindowShutdown() {
    while (!s_aTopLevels.empty()) {
        PLAT_HWND h = s_aTopLevels.back();
        if (!G_PlatDestroyWindow(h)) s_aTopLevels.pop_back();
    }
    if (s_bGtk) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    }
    if (s_bSdlVideo) {
        P_PlatDropSdlCursors();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        s_bSdlVideo = false;
        s_bSdlTried = false;
    }
}
