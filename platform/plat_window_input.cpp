// Input as the window systems deliver it to GTK windows (keys, pointer motion and buttons), the pointer's
// place and visibility, and input made by code as though the window systems had delivered it (keys,
// buttons, focus changes and close requests).
#include <SDL.h>

#include <cstdio>

#include "platform/plat_window_impl.h"

uint32_t P_PlatMouseFlags(unsigned int nState) {
    uint32_t n = 0;
    if (nState & GDK_BUTTON1_MASK) n |= MK_LBUTTON;
    if (nState & GDK_BUTTON3_MASK) n |= MK_RBUTTON;
    if (nState & GDK_BUTTON2_MASK) n |= MK_MBUTTON;
    if (nState & GDK_SHIFT_MASK) n |= MK_SHIFT;
    if (nState & GDK_CONTROL_MASK) n |= MK_CONTROL;
    return n;
}

namespace {

// The key event last handed to a control: GTK passes a key its control leaves alone on to the top-level
// window, which must not give the dialog procedure a copy of it.
const GdkEventKey* s_pControlKeyEvent = nullptr;
int s_nCursorCount = 0;

PLAT_LPARAM P_ClientPos(PLAT_HWND h, double xRoot, double yRoot) {
    int ox = 0, oy = 0;
    P_PlatClientOrigin(h, &ox, &oy);
    return PLAT_MAKELONG(static_cast<int>(xRoot) - ox, static_cast<int>(yRoot) - oy);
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

// Whether a pointer event that reached a top-level window is the window's own: one on its client area or
// on a control without a window of its own (a static, a group box), as against one on a control that has
// its own (a button, an edit, a list), which the control takes, as a child window does on Windows.
// GTK hands a top-level window each pointer event twice: once before anything else (for the moves and
// sizes of a frame the toolkit would draw itself) and again on the way up from the widget under the
// pointer, unless a handler stopped it the first time. The window's own events are therefore stopped
// once their message is sent: otherwise each click released twice, and a message box that a window
// opened on the release of a click (a link of the bug dialog) opened again once it was closed.
// A window whose client area is scrolled gets some events of its client area (the pointer's moves) from
// the scrolled view or its viewport, which have windows of their own; those of the view's scroll bars are
// the scroll bars'.
bool P_OwnPointerEvent(PLAT_HWND h, GtkWidget* pWindow, GdkEvent* ev) {
    GtkWidget* pFrom = gtk_get_event_widget(ev);
    if (pFrom == pWindow) return true;
    return h->pScroll && pFrom && (pFrom == h->pScroll || pFrom == gtk_bin_get_child(GTK_BIN(h->pScroll)));
}

}  // namespace

gboolean P_PlatOnGtkKey(GtkWidget*, GdkEventKey* ev, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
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
    bool bWasDown = P_PlatKeyStates()[nVk] != 0;
    P_PlatNoteKey(nVk, nScan, bExt, bDown);
    PLAT_LPARAM l = 0;
    const bool bAltGr = (ev->state & GDK_MOD5_MASK) != 0 || ev->keyval == GDK_KEY_ISO_Level3_Shift;
    uint32_t nMsg = P_PlatKeyMessage(nVk, nScan, bExt, (ev->state & GDK_MOD1_MASK) != 0, bAltGr, bDown, bWasDown, &l);
    h->bNativePass = false;
    G_PlatSendMessage(h, nMsg, nVk, l);
    if (!P_PlatIsLive(h)) return TRUE;
    bool bPass = h->bNativePass;
    if (bPass && bDown && P_PlatDialogKey(h, nVk)) return TRUE;
    return bPass ? FALSE : TRUE;
}

gboolean P_PlatOnGtkMotion(GtkWidget* pWindow, GdkEventMotion* ev, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    if (!h || !P_OwnPointerEvent(h, pWindow, reinterpret_cast<GdkEvent*>(ev))) return FALSE;
    G_PlatSendMessage(h, WM_MOUSEMOVE, P_PlatMouseFlags(ev->state), P_ClientPos(h, ev->x_root, ev->y_root));
    return TRUE;
}

gboolean P_PlatOnGtkButton(GtkWidget* pWindow, GdkEventButton* ev, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    if (!h || !P_OwnPointerEvent(h, pWindow, reinterpret_cast<GdkEvent*>(ev))) return FALSE;
    if (ev->type != GDK_BUTTON_PRESS && ev->type != GDK_BUTTON_RELEASE) return FALSE;
    bool bDown = ev->type == GDK_BUTTON_PRESS;
    uint32_t nMsg = 0;
    PLAT_WPARAM w = P_PlatMouseFlags(ev->state);
    switch (ev->button) {
        case 1: nMsg = bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case 2: nMsg = bDown ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        case 3: nMsg = bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case 8: nMsg = bDown ? WM_XBUTTONDOWN : WM_XBUTTONUP; w |= XBUTTON1 << 16; break;
        case 9: nMsg = bDown ? WM_XBUTTONDOWN : WM_XBUTTONUP; w |= XBUTTON2 << 16; break;
        default: return FALSE;
    }
    G_PlatSendMessage(h, nMsg, w, P_ClientPos(h, ev->x_root, ev->y_root));
    return TRUE;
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
    if (P_PlatSdlVideoOn()) SDL_ShowCursor(s_nCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return s_nCursorCount;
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
        if (P_PlatKeyStates()[VK_MENU]) nMod |= KMOD_LALT;
        if (P_PlatKeyStates()[VK_CONTROL]) nMod |= KMOD_LCTRL;
        if (P_PlatKeyStates()[VK_SHIFT]) nMod |= KMOD_LSHIFT;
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
    if (P_PlatKeyStates()[VK_SHIFT]) ev->key.state |= GDK_SHIFT_MASK;
    if (P_PlatKeyStates()[VK_CONTROL]) ev->key.state |= GDK_CONTROL_MASK;
    if (P_PlatKeyStates()[VK_MENU]) ev->key.state |= GDK_MOD1_MASK;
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
