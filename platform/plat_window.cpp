// Windows: the classes, the records of windows and their life from creation to destruction, the tree of
// parents and children, the window procedure's defaults, and the start of the two window systems. The rest
// is by concern: GTK top-level windows and their signals (plat_window_gtk.cpp), display windows
// (plat_window_display.cpp), state, placement and frames (plat_window_geometry.cpp), activation and focus
// (plat_window_focus.cpp), key states (plat_window_keys.cpp), input (plat_window_input.cpp), controls
// (plat_window_controls.cpp), dialogs (plat_window_dialogs.cpp) and their layout (plat_window_layout.cpp),
// brushes, fonts and control colours (plat_window_drawing.cpp), class images (plat_window_images.cpp), the
// memory host (plat_window_memory.cpp) and the conversion of texts (plat_window_text.cpp).
#include "platform/plat_window_impl.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
    P_PlatDisconnectAll(h);
    G_PlatSendMessage(h, WM_DESTROY, 0, 0);
    std::vector<PLAT_HWND> aChildren = h->aChildren;
    for (PLAT_HWND c : aChildren)
        if (P_PlatIsLive(c)) P_DestroyTree(c);
    if (P_PlatIsLive(h)) G_PlatSendMessage(h, WM_NCDESTROY, 0, 0);
}

}  // namespace

PLAT_WINDOW* P_PlatTop(PLAT_HWND h) {
    while (h && h->nHost == PLAT_HOST_GTK_CHILD) h = h->hParent;
    return h;
}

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
    // A click that gives a display window the focus counts as a click: SDL would drop a press that comes
    // just after the focus (a window manager that focuses on a click tells of the focus first) and with
    // it the release.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Only the X11 driver shows windows to the user, and the layer reads the X11 windows under SDL's: without
    // an X display SDL would go on with one that draws into memory (its "offscreen" driver), and the program
    // would run unseen. Whatever SDL_VIDEODRIVER names, no other driver is taken.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* szDriver = SDL_GetCurrentVideoDriver();
    if (!szDriver || strcmp(szDriver, "x11") != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s_bSdlVideo = true;
    // The window system's own events too: SDL does not tell of a window another client destroyed.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    P_PlatInstallXIOErrorHandler();
    P_PlatInstallXErrorHandler();
    return true;
}

bool G_PlatDescribeMissingDisplay(char* szBuffer, int nSize) {
    std::string sWhy;
    const char* szName = getenv("DISPLAY");
    if (!szName || !*szName) {
        sWhy = "no display is named (DISPLAY is not set)";
    } else if (Display* pDisplay = XOpenDisplay(nullptr)) {
        XCloseDisplay(pDisplay);
        return false;
    } else {
        sWhy = std::string("the display \"") + szName + "\" cannot be opened (no X server serves it, or it refused the connection)";
    }
    if (szBuffer && nSize > 0) {
        const size_t n = std::min(sWhy.size(), static_cast<size_t>(nSize - 1));
        memcpy(szBuffer, sWhy.data(), n);
        szBuffer[n] = '\0';
    }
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
    if (s_bGtk && GDK_IS_X11_DISPLAY(gdk_display_get_default()))
        P_PlatAnswerGoneWindowErrors(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()));
    if (s_bGtk) P_PlatWatchOutsideDestruction();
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
        if (!P_PlatMakeGtkControl(h, hParent, szTitle, x, y)) {
            delete h;
            return nullptr;
        }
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
        // SDL tells its connection only through a window of its own.
        Display* pDisplay = nullptr;
        Window nWindow = 0;
        if (P_PlatXWindowOf(h->pSdl, &pDisplay, &nWindow)) P_PlatAnswerGoneWindowErrors(pDisplay);
    } else {
        if (!P_PlatEnsureGtk()) {
            delete h;
            return nullptr;
        }
        P_PlatMakeGtkTop(h, hParent, x, y);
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
    for (PLAT_HWND h : aTree) P_PlatDisconnectAll(h);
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
