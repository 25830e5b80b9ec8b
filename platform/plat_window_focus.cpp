// The active window, the focus and the mouse capture: activation by code and its echoes from the window
// systems, activation as the window systems report it, and the focus of GTK controls.
#include <SDL.h>

#include "platform/plat_window_impl.h"

namespace {

PLAT_HWND s_hActive = nullptr;
PLAT_HWND s_hFocus = nullptr;
PLAT_HWND s_hCapture = nullptr;
PLAT_HWND s_hActivateTarget = nullptr;
uint64_t s_nActivatePendingUntil = 0;  // 0: starts when the window systems' events are next read
bool s_bActivateArrived = false;
// After the echoes of an activation made by code, until then (0: not), the active window follows the
// window the window systems hold focused (P_FollowRealFocus).
uint64_t s_nFollowFocusUntil = 0;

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
    if (P_PlatSdlVideoOn() && SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* pWindow = SDL_GetKeyboardFocus()) {
            PLAT_HWND h = P_PlatFromSdlId(SDL_GetWindowID(pWindow));
            if (h && h->bVisible) {
                hFocused = h;
                ++nFocused;
            }
        }
    }
    if (P_PlatGtkOn()) {
        for (PLAT_HWND h : P_PlatTopLevels()) {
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
    PLAT_HWND hTop = P_PlatTop(hWnd);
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
        s_nFollowFocusUntil = nNow + PLAT_ECHO_WINDOW_MS;
    }
    P_ChangeActive(hTop, bActive);
}

void P_PlatActivationEchoes(bool bBeforeReading, uint64_t nNow) {
    if (s_hActivateTarget && !P_PlatIsLive(s_hActivateTarget)) {
        s_hActivateTarget = nullptr;
        s_bActivateArrived = false;
    }
    if (bBeforeReading) {
        if (s_hActivateTarget && s_nActivatePendingUntil == 0) s_nActivatePendingUntil = nNow + PLAT_ECHO_WINDOW_MS;
        return;
    }
    // The echoes end with the pass that reached the target, or when their time is up; the events read
    // meanwhile were not looked at, so the active window follows the real focus for a while.
    if (s_hActivateTarget && (s_bActivateArrived || (s_nActivatePendingUntil != 0 && nNow >= s_nActivatePendingUntil))) {
        const bool bMemory = s_hActivateTarget->bMemory;
        s_hActivateTarget = nullptr;
        s_bActivateArrived = false;
        if (!bMemory) s_nFollowFocusUntil = nNow + PLAT_ECHO_WINDOW_MS;
    }
    if (s_nFollowFocusUntil != 0 && (P_FollowRealFocus() || nNow >= s_nFollowFocusUntil)) s_nFollowFocusUntil = 0;
}

gboolean P_PlatOnGtkFocusIn(GtkWidget*, GdkEvent*, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    if (h && s_hFocus != h) {
        PLAT_HWND hOld = s_hFocus;
        s_hFocus = h;
        if (P_PlatIsLive(hOld)) G_PlatSendMessage(hOld, WM_KILLFOCUS, reinterpret_cast<PLAT_WPARAM>(h), 0);
        if (P_PlatIsLive(h)) G_PlatSendMessage(h, WM_SETFOCUS, reinterpret_cast<PLAT_WPARAM>(hOld), 0);
    }
    return FALSE;
}

void P_PlatDeactivateGoing(PLAT_HWND h) {
    s_hActive = nullptr;
    G_PlatSendMessage(h, WM_ACTIVATE, WA_INACTIVE, 0);
}

void P_PlatForgetFocus(PLAT_HWND h) {
    if (s_hActive == h) s_hActive = nullptr;
    if (s_hFocus == h) s_hFocus = nullptr;
    if (s_hCapture == h) s_hCapture = nullptr;
    if (s_hActivateTarget == h) s_hActivateTarget = nullptr;
}

PLAT_HWND G_PlatSetActiveWindow(PLAT_HWND hWnd) {
    PLAT_HWND hTop = P_PlatTop(hWnd);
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
    s_nActivatePendingUntil = hTop->bMemory ? P_PlatNow() + PLAT_ECHO_WINDOW_MS : 0;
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
    if (P_PlatTop(hWnd) != s_hActive) G_PlatSetActiveWindow(hWnd);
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
