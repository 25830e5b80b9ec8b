// The message queue: posted messages in order, SDL events turned into messages, GTK's events handled in
// the same pump, and a blocking wait that sleeps on the window systems' connections.
#include "platform/plat_window_impl.h"

#include <glib-unix.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>

namespace {

std::mutex s_Lock;
std::deque<PLAT_MSG_TYPE> s_Queue;
bool s_bQuit = false;
int s_nQuitCode = 0;
// Messages queued so far, and how many of them the last look at the queue saw: a wait returns at once
// only for arrivals since then, so messages a filtered look left behind do not keep waking it.
uint64_t s_nArrivals = 0;
uint64_t s_nSeenArrivals = 0;
int s_nWakeFd = -1;
guint s_nWakeSource = 0;
int s_nSdlFd = -1;
guint s_nSdlSource = 0;

struct WATCH {
    guint nSource;
    PLAT_FD_CALLBACK pfn;
    void* pData;
};
std::map<int, WATCH> s_Watches;

gboolean P_OnWake(gint nFd, GIOCondition, gpointer) {
    uint64_t n = 0;
    if (read(nFd, &n, sizeof(n)) < 0) {
        // Nothing to drain: another reader took it.
    }
    return G_SOURCE_CONTINUE;
}

// SDL's connection has data: SDL reads it now (the pump handles the events), so the connection is not
// ready again at once and the watch cannot hold GLib's loop.
gboolean P_OnSdlFd(gint, GIOCondition, gpointer) {
    SDL_PumpEvents();
    return G_SOURCE_CONTINUE;
}

gboolean P_OnWatch(gint nFd, GIOCondition, gpointer) {
    auto it = s_Watches.find(nFd);
    if (it != s_Watches.end() && it->second.pfn) it->second.pfn(nFd, it->second.pData);
    return G_SOURCE_CONTINUE;
}

gboolean P_OnTimeout(gpointer pFlag) {
    *static_cast<bool*>(pFlag) = true;
    return G_SOURCE_REMOVE;
}

void P_EnsureWake() {
    if (s_nWakeFd >= 0) return;
    s_nWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s_nWakeFd >= 0) s_nWakeSource = g_unix_fd_add(s_nWakeFd, G_IO_IN, P_OnWake, nullptr);
}

// Keeps the GLib context watching the X connection SDL reads its events from.
void P_EnsureSdlWatch() {
    int nFd = P_PlatSdlXFd();
    if (nFd == s_nSdlFd) return;
    if (s_nSdlSource) g_source_remove(s_nSdlSource);
    s_nSdlSource = 0;
    s_nSdlFd = nFd;
    // Below GTK's drawing and layout, which would otherwise wait while the display keeps the connection busy
    // (a console pane that no longer repaints or follows its text).
    if (nFd >= 0) s_nSdlSource = g_unix_fd_add_full(G_PRIORITY_LOW, nFd, G_IO_IN, P_OnSdlFd, nullptr, nullptr);
}

bool P_Matches(const PLAT_MSG_TYPE& m, PLAT_HWND hWnd, uint32_t nMin, uint32_t nMax) {
    if (hWnd == reinterpret_cast<PLAT_HWND>(-1)) {
        if (m.hWnd) return false;
    } else if (hWnd && m.hWnd != hWnd) {
        return false;
    }
    if (nMin == 0 && nMax == 0) return true;
    return m.nMessage >= nMin && m.nMessage <= nMax;
}

PLAT_MSG_TYPE P_Make(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    PLAT_MSG_TYPE m = {hWnd, nMessage, wParam, lParam, P_PlatNow(), {0, 0}};
    return m;
}

bool P_Take(PLAT_MSG_TYPE* pMsg, PLAT_HWND hWnd, uint32_t nMin, uint32_t nMax, bool bRemove) {
    std::lock_guard<std::mutex> guard(s_Lock);
    s_nSeenArrivals = s_nArrivals;
    for (auto it = s_Queue.begin(); it != s_Queue.end(); ++it) {
        if (!P_Matches(*it, hWnd, nMin, nMax)) continue;
        *pMsg = *it;
        if (bRemove) s_Queue.erase(it);
        return true;
    }
    // The quit message comes when nothing else waits, and only to a filter that takes thread messages.
    if (s_bQuit && (!hWnd || hWnd == reinterpret_cast<PLAT_HWND>(-1)) &&
        ((nMin == 0 && nMax == 0) || (WM_QUIT >= nMin && WM_QUIT <= nMax))) {
        *pMsg = P_Make(nullptr, WM_QUIT, static_cast<PLAT_WPARAM>(s_nQuitCode), 0);
        if (bRemove) s_bQuit = false;
        return true;
    }
    return false;
}

// Queues a message; the caller holds the lock.
void P_Push(const PLAT_MSG_TYPE& m) {
    s_Queue.push_back(m);
    ++s_nArrivals;
}

// True when something arrived since the queue was last looked at.
bool P_NewArrivals() {
    std::lock_guard<std::mutex> guard(s_Lock);
    return s_nArrivals != s_nSeenArrivals;
}

}  // namespace

void P_PlatQueuePost(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    PLAT_MSG_TYPE m = P_Make(hWnd, nMessage, wParam, lParam);
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        m.pt = {x, y};
    }
    std::lock_guard<std::mutex> guard(s_Lock);
    P_Push(m);
}

void P_PlatQueueWake() {
    P_EnsureWake();
    if (s_nWakeFd >= 0) {
        uint64_t n = 1;
        if (write(s_nWakeFd, &n, sizeof(n)) < 0) {
            // The counter is full: a wake-up is pending anyway.
        }
    }
}

void P_PlatQueueDropWindow(PLAT_HWND hWnd) {
    std::lock_guard<std::mutex> guard(s_Lock);
    for (auto it = s_Queue.begin(); it != s_Queue.end();) {
        if (it->hWnd == hWnd)
            it = s_Queue.erase(it);
        else
            ++it;
    }
}

void G_PlatPumpEvents() {
    P_EnsureWake();
    P_PlatActivationEchoes(true, P_PlatNow());
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        P_EnsureSdlWatch();
        SDL_Event e;
        while (SDL_PollEvent(&e)) P_PlatHandleSdlEvent(e);
    }
    // GTK's events and every other GLib source (watched sockets included); bounded so that a source that
    // is always ready cannot hold the pump.
    for (int i = 0; i < 256 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    P_PlatActivationEchoes(false, P_PlatNow());
    P_PlatCheckSizeMoveEnd(P_PlatNow());
}

bool G_PlatPeekMessage(PLAT_MSG_TYPE* pMsg, PLAT_HWND hWnd, uint32_t nMin, uint32_t nMax, uint32_t nRemove) {
    if (!pMsg) return false;
    G_PlatPumpEvents();
    return P_Take(pMsg, hWnd, nMin, nMax, (nRemove & PM_REMOVE) != 0);
}

bool G_PlatWaitMessage(uint64_t nTimeoutMs) {
    G_PlatPumpEvents();
    if (P_NewArrivals()) return true;
    if (nTimeoutMs == 0) return false;
    // SDL may hold events that did not come through its X connection (joysticks, pushed events): never
    // sleep longer than a short slice at a time.
    constexpr uint64_t kSliceMs = 50;
    uint64_t nEnd = P_PlatNow() + nTimeoutMs;
    for (;;) {
        uint64_t nNow = P_PlatNow();
        if (nNow >= nEnd) return false;
        uint64_t nSlice = std::min<uint64_t>(nEnd - nNow, kSliceMs);
        bool bFired = false;
        guint nTimer = g_timeout_add(static_cast<guint>(nSlice), P_OnTimeout, &bFired);
        g_main_context_iteration(nullptr, TRUE);
        if (!bFired) g_source_remove(nTimer);
        G_PlatPumpEvents();
        if (P_NewArrivals()) return true;
        if (!bFired) return false;  // something happened without a message: let the caller look again
    }
}

int G_PlatGetMessage(PLAT_MSG_TYPE* pMsg, PLAT_HWND hWnd, uint32_t nMin, uint32_t nMax) {
    if (!pMsg) return -1;
    if (hWnd && hWnd != reinterpret_cast<PLAT_HWND>(-1) && !G_PlatIsWindow(hWnd)) return -1;
    for (;;) {
        if (G_PlatPeekMessage(pMsg, hWnd, nMin, nMax, PM_REMOVE)) return pMsg->nMessage == WM_QUIT ? 0 : 1;
        if (hWnd && hWnd != reinterpret_cast<PLAT_HWND>(-1) && !G_PlatIsWindow(hWnd)) return -1;
        G_PlatWaitMessage(1000);
    }
}

bool G_PlatTranslateMessage(const PLAT_MSG_TYPE* pMsg) {
    if (!pMsg || (pMsg->nMessage != WM_KEYDOWN && pMsg->nMessage != WM_SYSKEYDOWN)) return false;
    if (!G_PlatIsWindow(pMsg->hWnd) || pMsg->hWnd->nHost != PLAT_HOST_SDL) return false;
    // Printable characters arrive as text from SDL; the control characters come from the keys.
    uint32_t nChar = 0;
    switch (pMsg->wParam) {
        case VK_BACK: nChar = 8; break;
        case VK_TAB: nChar = 9; break;
        case VK_RETURN: nChar = 13; break;
        case VK_ESCAPE: nChar = 27; break;
        default:
            if (pMsg->wParam >= 'A' && pMsg->wParam <= 'Z' && (G_PlatGetKeyState(VK_CONTROL) & 0x8000) &&
                !(G_PlatGetKeyState(VK_MENU) & 0x8000))
                nChar = static_cast<uint32_t>(pMsg->wParam - 'A' + 1);
            break;
    }
    if (!nChar || pMsg->nMessage == WM_SYSKEYDOWN) return false;
    P_PlatQueuePost(pMsg->hWnd, WM_CHAR, nChar, pMsg->lParam);
    return true;
}

PLAT_LRESULT G_PlatDispatchMessage(const PLAT_MSG_TYPE* pMsg) {
    if (!pMsg || !G_PlatIsWindow(pMsg->hWnd) || !pMsg->hWnd->pfnProc) return 0;
    return pMsg->hWnd->pfnProc(pMsg->hWnd, pMsg->nMessage, pMsg->wParam, pMsg->lParam);
}

bool G_PlatPostMessage(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    P_EnsureWake();
    {
        std::lock_guard<std::mutex> guard(s_Lock);
        P_Push(P_Make(hWnd, nMessage, wParam, lParam));
    }
    if (s_nWakeFd >= 0) {
        uint64_t n = 1;
        if (write(s_nWakeFd, &n, sizeof(n)) < 0) {
            // The counter is full: a wake-up is pending anyway.
        }
    }
    return true;
}

PLAT_LRESULT G_PlatSendMessage(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (!G_PlatIsWindow(hWnd) || !hWnd->pfnProc) return 0;
    return hWnd->pfnProc(hWnd, nMessage, wParam, lParam);
}

void G_PlatPostQuitMessage(int nExitCode) {
    P_EnsureWake();
    {
        std::lock_guard<std::mutex> guard(s_Lock);
        s_bQuit = true;
        s_nQuitCode = nExitCode;
        ++s_nArrivals;
    }
    if (s_nWakeFd >= 0) {
        uint64_t n = 1;
        if (write(s_nWakeFd, &n, sizeof(n)) < 0) {
            // As above.
        }
    }
}

uint64_t G_PlatGetMessageTime() { return P_PlatNow(); }

bool G_PlatAddWatchedFd(int nFd, PLAT_FD_CALLBACK pfnReady, void* pData) {
    if (nFd < 0 || !pfnReady || s_Watches.count(nFd)) return false;
    guint nSource = g_unix_fd_add(nFd, G_IO_IN, P_OnWatch, nullptr);
    if (!nSource) return false;
    s_Watches[nFd] = {nSource, pfnReady, pData};
    return true;
}

void G_PlatRemoveWatchedFd(int nFd) {
    auto it = s_Watches.find(nFd);
    if (it == s_Watches.end()) return;
    g_source_remove(it->second.nSource);
    s_Watches.erase(it);
}
