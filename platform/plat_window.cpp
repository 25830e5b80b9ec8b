// Windows of both window systems: classes, creation and destruction, and the signals of GTK top-level
// windows. Display windows (their making, events and GL) are in plat_window_display.cpp, controls in
// plat_window_controls.cpp, the memory host in plat_window_memory.cpp, key states in plat_window_keys.cpp,
// input in plat_window_input.cpp, activation and focus in plat_window_focus.cpp, state, placement and
// frames in plat_window_geometry.cpp, dialogs in // plat_window_dialogs.cpp, brushes, fonts and control colours in plat_window_drawing.cpp, the conversion of
// texts between the system's code page and UTF-8 in plat_window_text.cpp.
#include "platform/plat_window_impl.h"

#include <SDL_syswm.h>
#include <gdk/gdkx.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <unordered_set>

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
PLAT_WINDOW s_Desktop;  // stands for the desktop window as a parent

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
        {PLAT_CLASS_DIALOG, PLAT_CONTROL_NONE, P_PlatDialogClassProc},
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

}  // namespace

PLAT_WINDOW* P_PlatTop(PLAT_HWND h) {
    while (h && h->nHost == PLAT_HOST_GTK_CHILD) h = h->hParent;
    return h;
}

PLAT_HWND P_PlatFromSignalData(gpointer p) {
    PLAT_HWND h = static_cast<PLAT_HWND>(p);
    return P_PlatIsLive(h) ? h : nullptr;
}

namespace {

// ----- GTK signal handlers -----

gboolean P_OnDelete(GtkWidget*, GdkEvent*, gpointer p) {
    if (PLAT_HWND h = P_PlatFromSignalData(p)) G_PlatSendMessage(h, WM_CLOSE, 0, 0);
    return TRUE;  // destruction is the window procedure's decision
}

// The GTK window goes while the record still names it: the window system destroyed it (another program,
// a window manager's force-close), and GTK destroys the widget after it. The window ends as though the
// program had destroyed it, while the widgets still exist; no later call reaches them.
void P_OnNativeDestroy(GtkWidget*, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    if (!h || h->bDestroying) return;
    h->bNativeGone = true;
    G_PlatDestroyWindow(h);
}

void P_OnActiveChanged(GObject* pObject, GParamSpec*, gpointer p) {
    if (PLAT_HWND h = P_PlatFromSignalData(p)) P_PlatNativeActivate(h, gtk_window_is_active(GTK_WINDOW(pObject)));
}

gboolean P_OnConfigure(GtkWidget* pWidget, GdkEventConfigure* ev, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    if (!h) return FALSE;
    // A hidden window keeps the place it had on the screen. The window manager lets go of it with the
    // client area where its frame was (the frame's reference point), which is no place of the window.
    if (!gtk_widget_get_mapped(pWidget)) return FALSE;
    P_PlatRefreshFrame(h);
    uint64_t nNow = P_PlatNow();
    int vw = 0, vh = 0;
    P_PlatViewSize(h, &vw, &vh);
    if (h->bGeomPending) {
        // The echo carries the size and the place code gave; what comes before it is on its way there.
        if (ev->width == vw && ev->height == vh && (h->pScroll || (ev->x - h->fl == h->x && ev->y - h->ft == h->y)))
            h->bGeomPending = false;
        if (nNow < h->nGeomPendingUntil) return FALSE;
        h->bGeomPending = false;
    }
    int x = ev->x - h->fl, y = ev->y - h->ft;
    // A scrolled view keeps its client area: only the view changes with the window.
    if (h->pScroll) {
        h->vw = ev->width, h->vh = ev->height;
        vw = ev->width, vh = ev->height;
    }
    bool bSize = !h->pScroll && (ev->width != h->cw || ev->height != h->ch);
    if (bSize && P_PlatRepeatFixedSize(h)) return FALSE;
    bool bMove = x != h->x || y != h->y;
    if (!bSize && !bMove) return FALSE;
    if (!h->bUserSizing) {
        h->bUserSizing = true;
        G_PlatSendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
    }
    h->nUserSizingLast = nNow;
    h->x = x, h->y = y;
    if (bSize) {
        h->cw = ev->width, h->ch = ev->height;
        if (h->pFixed) gtk_widget_set_size_request(h->pFixed, h->cw, h->ch);
        G_PlatSendMessage(h, WM_SIZE, SIZE_RESTORED, PLAT_MAKELONG(h->cw, h->ch));
    }
    if (bMove) G_PlatSendMessage(h, WM_MOVE, 0, PLAT_MAKELONG(h->x + h->fl, h->y + h->ft));
    return FALSE;
}

gboolean P_OnWindowState(GtkWidget*, GdkEventWindowState* ev, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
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

// ----- Creation -----

void P_ConnectWidgetEvents(PLAT_HWND h) {
    GtkWidget* pKeys = h->pInner ? h->pInner : h->pWidget;
    if (h->nControl == PLAT_CONTROL_COMBO && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(h->pInner)))
        pKeys = gtk_bin_get_child(GTK_BIN(h->pInner));
    if (pKeys) {
        g_signal_connect(pKeys, "key-press-event", G_CALLBACK(P_PlatOnGtkKey), h);
        g_signal_connect(pKeys, "key-release-event", G_CALLBACK(P_PlatOnGtkKey), h);
        g_signal_connect(pKeys, "focus-in-event", G_CALLBACK(P_PlatOnGtkFocusIn), h);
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

void P_OnRealizeTop(GtkWidget*, gpointer p) {
    PLAT_HWND h = static_cast<PLAT_HWND>(p);
    if (P_PlatIsLive(h)) P_PlatApplyFrameFunctions(h);
}

void P_FreeWindow(PLAT_HWND h) {
    if (h->pCss) g_object_unref(h->pCss);
    s_Live.erase(h);
    s_aTopLevels.erase(std::remove(s_aTopLevels.begin(), s_aTopLevels.end(), h), s_aTopLevels.end());
    P_PlatQueueDropWindow(h);
    P_PlatForgetFocus(h);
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

bool P_PlatSdlVideoOn() { return s_bSdlVideo; }
bool P_PlatGtkOn() { return s_bGtk; }

bool P_PlatIsLive(PLAT_HWND hWnd) { return hWnd && s_Live.count(hWnd) && hWnd->nMagic == PLAT_WINDOW_MAGIC; }
const std::unordered_set<PLAT_HWND>& P_PlatLiveWindows() { return s_Live; }
const std::vector<PLAT_HWND>& P_PlatTopLevels() { return s_aTopLevels; }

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
            it->cls.pfnWndProc != P_PlatDialogClassProc) {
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
        if (h->nControl == PLAT_CONTROL_NONE && pClass->cls.pfnWndProc == P_PlatDialogClassProc) h->nControl = PLAT_CONTROL_NONE;
        h->pWidget = P_PlatMakeControl(h, hParent, szTitle);
        if (h->nControl == PLAT_CONTROL_NONE && !h->pFixed) {
            delete h;
            return nullptr;
        }
        gtk_fixed_put(GTK_FIXED(hParent->pFixed), h->pWidget, x, y);
        gtk_widget_set_size_request(h->pWidget, std::max(1, h->cw), P_PlatWidgetHeight(h));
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
        if (!P_PlatMakeDisplayWindow(h, x, y, nStyle)) {
            delete h;
            return nullptr;
        }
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
            PLAT_HWND hOwner = P_PlatTop(hParent);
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
        g_signal_connect_after(h->pGtkWindow, "key-press-event", G_CALLBACK(P_PlatOnGtkKey), h);
        g_signal_connect_after(h->pGtkWindow, "key-release-event", G_CALLBACK(P_PlatOnGtkKey), h);
        g_signal_connect(h->pGtkWindow, "motion-notify-event", G_CALLBACK(P_PlatOnGtkMotion), h);
        g_signal_connect(h->pGtkWindow, "button-press-event", G_CALLBACK(P_PlatOnGtkButton), h);
        g_signal_connect(h->pGtkWindow, "button-release-event", G_CALLBACK(P_PlatOnGtkButton), h);
        P_PlatMarkGeometry(h);
    }
    s_Live.insert(h);
    if (!bChild) s_aTopLevels.push_back(h);
    if (!bChild && !bMemory) P_PlatApplyClassImages(h);
    P_PlatApplyStyle(h);
    P_PlatApplyCss(h);

    PLAT_CREATESTRUCT_TYPE cs = {pParam, hParent, nId, h->ch, h->cw, y, x, nStyle, szTitle, szClass, nExStyle};
    if (G_PlatSendMessage(h, WM_CREATE, 0, reinterpret_cast<PLAT_LPARAM>(&cs)) == -1) {
        G_PlatDestroyWindow(h);
        return nullptr;
    }
    if (!P_PlatIsLive(h)) return nullptr;
    if (bChild) P_PlatAskColors(h);
    if (!P_PlatIsLive(h)) return nullptr;
    if (nStyle & WS_VISIBLE) {
        P_PlatNativeShow(h, true);
        if (nStyle & WS_MINIMIZE) G_PlatShowWindow(h, SW_SHOWMINNOACTIVE);
    }
    return h;
}

bool G_PlatDestroyWindow(PLAT_HWND hWnd) {
    if (!P_PlatIsLive(hWnd)) return false;
    if (hWnd->bDestroying) return true;
    PLAT_HWND hParent = hWnd->hParent;
    bool bWasActive = G_PlatGetActiveWindow() == hWnd;
    // Owned top-level windows go first.
    std::vector<PLAT_HWND> aOwned;
    for (PLAT_HWND h : s_aTopLevels)
        if (h->hParent == hWnd) aOwned.push_back(h);
    for (PLAT_HWND h : aOwned) G_PlatDestroyWindow(h);
    if (!P_PlatIsLive(hWnd)) return true;
    if (bWasActive) {
        P_PlatDeactivateGoing(hWnd);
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
                G_PlatSendMessage(P_PlatTop(h), WM_SYSCOMMAND, SC_CLOSE, 0);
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
            h->hFont = P_PlatIsGdi(reinterpret_cast<PLAT_HGDIOBJ>(wParam)) ? reinterpret_cast<PLAT_HGDIOBJ>(wParam) : nullptr;
            P_PlatApplyCss(h);
            if (lParam) P_PlatAskColors(h);
            return 0;
        case WM_GETFONT: return reinterpret_cast<PLAT_LRESULT>(P_PlatIsGdi(h->hFont) ? h->hFont : nullptr);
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
