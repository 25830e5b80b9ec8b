// Display windows: their making and finding, the SDL events that become their messages, and the OpenGL
// display they carry.
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/plat_display.h"
#include "platform/plat_window_impl.h"

namespace {

// The message and lParam of the last key pressed in a display window, for the characters it types.
uint32_t s_nTextKeyMessage = 0;
PLAT_LPARAM s_nTextKeyLParam = 1;
PLAT_GL_FORMAT_TYPE s_GLFormat = {32, 8, 24, 8, true};

// A display window another client destroyed (a window manager's force-close, xkill's window mode): SDL
// reports nothing, so its X window's destruction is read from the window system's own events. The window
// ends as though the program had destroyed it: its procedure gets WM_DESTROY, and nothing draws into it
// any more (what SDL still asks the server about it is answered as for any window that is gone).
void P_OnWindowSystemEvent(const SDL_SysWMmsg* pMsg) {
    if (!pMsg || pMsg->subsystem != SDL_SYSWM_X11 || pMsg->msg.x11.event.type != DestroyNotify) return;
    PLAT_HWND h = P_PlatFromSdlXWindow(pMsg->msg.x11.event.xdestroywindow.window);
    if (!h || h->bDestroying) return;
    h->bNativeGone = true;
    G_PlatDestroyWindow(h);
}

}  // namespace

const PLAT_GL_FORMAT_TYPE& P_PlatGLFormat() { return s_GLFormat; }

bool P_PlatXWindowOf(SDL_Window* pWin, Display** ppDisplay, Window* pWindow) {
    if (!pWin) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(pWin, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return false;
    *ppDisplay = info.info.x11.display;
    *pWindow = info.info.x11.window;
    return true;
}

void P_PlatTellPointer(PLAT_HWND h) {
    // What the pointer did while another window was active went to that window (or was dropped by the
    // program's input, which starts afresh on activation), and a window that moves under a pointer that
    // stands still has it at another place of its client area without a report of the pointer: the
    // window learns where the pointer is now, as a move to that place, when it lies over its client area.
    // The server is asked (SDL's own idea of the pointer may be older).
    Display* pDisplay = nullptr;
    Window nWindow = 0;
    if (!P_PlatIsLive(h) || h->bMemory || !P_PlatXWindowOf(h->pSdl, &pDisplay, &nWindow)) return;
    Window nRoot = 0, nChild = 0;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned int nMask = 0;
    if (!XQueryPointer(pDisplay, nWindow, &nRoot, &nChild, &rx, &ry, &x, &y, &nMask)) return;
    if (x < 0 || y < 0 || x >= h->cw || y >= h->ch) return;
    // X's key and button masks are GDK's.
    P_PlatQueuePost(h, WM_MOUSEMOVE, P_PlatMouseFlags(nMask), PLAT_MAKELONG(x, y));
}

void P_PlatReleaseGoneDisplayWindow(PLAT_HWND h) {
    // SDL hides a window it still takes for shown before it destroys it, and waits for the server's word
    // that the window is unmapped. For a window that is gone that word was read long ago (a full-screen
    // window, which the window manager's leaving state makes SDL take for shown again), so the wait would
    // never end: the word is put in front of the window system's events. Should SDL not wait, SDL's pump
    // reads it later and drops it, as it names no window of its own any more.
    Display* pDisplay = nullptr;
    Window nWindow = 0;
    if (!P_PlatXWindowOf(h->pSdl, &pDisplay, &nWindow)) return;
    XEvent event = {};
    event.xunmap.type = UnmapNotify;
    event.xunmap.display = pDisplay;
    event.xunmap.event = nWindow;
    event.xunmap.window = nWindow;
    XPutBackEvent(pDisplay, &event);
}

bool P_PlatMakeDisplayWindow(PLAT_HWND h, int x, int y, uint32_t nStyle) {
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
    if (!h->pSdl) return false;
    h->nSdlId = SDL_GetWindowID(h->pSdl);
    P_PlatMarkGeometry(h);
    return true;
}

void P_PlatPostToDisplayWindows(uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    for (PLAT_HWND h : P_PlatLiveWindows())
        if (h->pSdl) P_PlatQueuePost(h, nMessage, wParam, lParam);
}

int P_PlatSdlXFd() {
    for (PLAT_HWND h : P_PlatTopLevels()) {
        Display* pDisplay = nullptr;
        Window nWindow = 0;
        if (h->nHost == PLAT_HOST_SDL && P_PlatXWindowOf(h->pSdl, &pDisplay, &nWindow)) return ConnectionNumber(pDisplay);
    }
    return -1;
}

PLAT_HWND P_PlatFromSdlId(uint32_t nId) {
    for (PLAT_HWND h : P_PlatTopLevels())
        if (h->nHost == PLAT_HOST_SDL && h->nSdlId == nId) return h;
    return nullptr;
}

PLAT_HWND P_PlatFromSdlXWindow(unsigned long nXWindow) {
    for (PLAT_HWND h : P_PlatTopLevels()) {
        Display* pDisplay = nullptr;
        Window nWindow = 0;
        if (h->nHost == PLAT_HOST_SDL && P_PlatXWindowOf(h->pSdl, &pDisplay, &nWindow) && nWindow == nXWindow) return h;
    }
    return nullptr;
}

void P_PlatHandleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: {
            PLAT_HWND h = P_PlatFromSdlId(e.window.windowID);
            if (!h) return;
            uint64_t nNow = P_PlatNow();
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: P_PlatQueuePost(h, WM_CLOSE, 0, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: P_PlatNativeActivate(h, true); break;
                case SDL_WINDOWEVENT_ENTER: P_PlatShowClassCursor(h); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: P_PlatNativeActivate(h, false); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    h->bIconic = true;
                    P_PlatQueuePost(h, WM_SIZE, SIZE_MINIMIZED, 0);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    if (h->bIconic) {
                        h->bIconic = false;
                        P_PlatQueuePost(h, WM_SIZE, SIZE_RESTORED, PLAT_MAKELONG(h->cw, h->ch));
                    }
                    break;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // Stands in for the caption double click: the program decides what maximising means.
                    if (!h->bSizePending || nNow >= h->nGeomPendingUntil) P_PlatQueuePost(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MOVED: {
                    bool bSize = e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
                    P_PlatRefreshFrame(h);
                    // The first echo of a size or a place code gave answers it: the record takes what it
                    // carries, as the program's own geometry rather than a user's size or move.
                    bool& bPending = bSize ? h->bSizePending : h->bPlacePending;
                    const bool bAnswer = bPending && nNow < h->nGeomPendingUntil;
                    bPending = false;
                    if (bSize ? (e.window.data1 == h->cw && e.window.data2 == h->ch)
                              : (e.window.data1 == h->x + h->fl && e.window.data2 == h->y + h->ft))
                        break;
                    if (!bAnswer) {
                        if (!h->bUserSizing) {
                            h->bUserSizing = true;
                            P_PlatQueuePost(h, WM_ENTERSIZEMOVE, 0, 0);
                        }
                        h->nUserSizingLast = nNow;
                    }
                    if (bSize) {
                        h->cw = e.window.data1, h->ch = e.window.data2;
                        P_PlatQueuePost(h, WM_SIZE, SIZE_RESTORED, PLAT_MAKELONG(h->cw, h->ch));
                    } else {
                        h->x = e.window.data1 - h->fl, h->y = e.window.data2 - h->ft;
                        P_PlatQueuePost(h, WM_MOVE, 0, PLAT_MAKELONG(e.window.data1, e.window.data2));
                    }
                    P_PlatTellPointer(h);  // the window moved under a pointer that stood still
                    break;
                }
                default: break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            PLAT_HWND h = P_PlatFromSdlId(e.key.windowID);
            if (!h) h = G_PlatGetActiveWindow() && G_PlatGetActiveWindow()->nHost == PLAT_HOST_SDL ? G_PlatGetActiveWindow() : nullptr;
            uint32_t nVk = 0, nScan = 0;
            bool bExt = false;
            if (!h || !P_PlatKeyFromSdl(e.key.keysym, &nVk, &nScan, &bExt)) return;
            bool bDown = e.type == SDL_KEYDOWN;
            P_PlatNoteKey(nVk, nScan, bExt, bDown);
            PLAT_LPARAM l = 0;
            const bool bAltGr = (e.key.keysym.mod & KMOD_MODE) != 0 || e.key.keysym.sym == SDLK_MODE;
            uint32_t nMsg =
                P_PlatKeyMessage(nVk, nScan, bExt, (e.key.keysym.mod & KMOD_ALT) != 0, bAltGr, bDown, e.key.repeat != 0, &l);
            if (bDown) {
                s_nTextKeyMessage = nMsg;
                s_nTextKeyLParam = l;
            }
            P_PlatQueuePost(h, nMsg, nVk, l);
            break;
        }
        case SDL_TEXTINPUT: {
            PLAT_HWND h = P_PlatFromSdlId(e.text.windowID);
            if (!h) return;
            // The text a key typed follows its key: the characters carry that key's lParam (scan code
            // included) and, typed with Alt as a system key, come as WM_SYSCHAR.
            const uint32_t nCharMsg = s_nTextKeyMessage == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
            std::string s = P_PlatFromUtf8(e.text.text);
            for (unsigned char c : s) P_PlatQueuePost(h, nCharMsg, c, s_nTextKeyLParam);
            break;
        }
        case SDL_MOUSEMOTION: {
            PLAT_HWND h = P_PlatFromSdlId(e.motion.windowID);
            if (!h) return;
            uint32_t n = 0;
            if (e.motion.state & SDL_BUTTON_LMASK) n |= MK_LBUTTON;
            if (e.motion.state & SDL_BUTTON_RMASK) n |= MK_RBUTTON;
            if (e.motion.state & SDL_BUTTON_MMASK) n |= MK_MBUTTON;
            if (e.motion.state & SDL_BUTTON_X1MASK) n |= MK_XBUTTON1;
            if (e.motion.state & SDL_BUTTON_X2MASK) n |= MK_XBUTTON2;
            P_PlatQueuePost(h, WM_MOUSEMOVE, n, PLAT_MAKELONG(e.motion.x, e.motion.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PLAT_HWND h = P_PlatFromSdlId(e.button.windowID);
            if (!h) return;
            bool bDown = e.type == SDL_MOUSEBUTTONDOWN;
            uint32_t nMsg = 0;
            PLAT_WPARAM w = 0;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: nMsg = bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP; P_PlatKeyStates()[VK_LBUTTON] = bDown; break;
                case SDL_BUTTON_RIGHT: nMsg = bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP; P_PlatKeyStates()[VK_RBUTTON] = bDown; break;
                case SDL_BUTTON_MIDDLE: nMsg = bDown ? WM_MBUTTONDOWN : WM_MBUTTONUP; P_PlatKeyStates()[VK_MBUTTON] = bDown; break;
                case SDL_BUTTON_X1: nMsg = bDown ? WM_XBUTTONDOWN : WM_XBUTTONUP; w = XBUTTON1 << 16; P_PlatKeyStates()[VK_XBUTTON1] = bDown; break;
                case SDL_BUTTON_X2: nMsg = bDown ? WM_XBUTTONDOWN : WM_XBUTTONUP; w = XBUTTON2 << 16; P_PlatKeyStates()[VK_XBUTTON2] = bDown; break;
                default: return;
            }
            if (P_PlatKeyStates()[VK_LBUTTON]) w |= MK_LBUTTON;
            if (P_PlatKeyStates()[VK_RBUTTON]) w |= MK_RBUTTON;
            if (P_PlatKeyStates()[VK_MBUTTON]) w |= MK_MBUTTON;
            if (P_PlatKeyStates()[VK_XBUTTON1]) w |= MK_XBUTTON1;
            if (P_PlatKeyStates()[VK_XBUTTON2]) w |= MK_XBUTTON2;
            if (P_PlatKeyStates()[VK_SHIFT]) w |= MK_SHIFT;
            if (P_PlatKeyStates()[VK_CONTROL]) w |= MK_CONTROL;
            P_PlatQueuePost(h, nMsg, w, PLAT_MAKELONG(e.button.x, e.button.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            PLAT_HWND h = P_PlatFromSdlId(e.wheel.windowID);
            if (!h || e.wheel.y == 0) return;
            int nDelta = e.wheel.y * static_cast<int>(WHEEL_DELTA);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) nDelta = -nDelta;
            int gx = 0, gy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            P_PlatQueuePost(h, WM_MOUSEWHEEL, static_cast<PLAT_WPARAM>(static_cast<uint32_t>(PLAT_MAKELONG(0, nDelta))),
                            PLAT_MAKELONG(gx, gy));
            break;
        }
        case SDL_SYSWMEVENT: P_OnWindowSystemEvent(e.syswm.msg); break;
        // A joypad coming or going is a device change (DBT_DEVNODES_CHANGED).
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED: P_PlatPostToDisplayWindows(WM_DEVICECHANGE, 7, 0); break;
        default: break;
    }
}

// ----- OpenGL -----

void G_PlatGLSetFormatRequest(const PLAT_GL_FORMAT_TYPE* pFormat) {
    if (pFormat) s_GLFormat = *pFormat;
}

void* G_PlatGLCreateContext(PLAT_HWND h) {
    if (!P_PlatIsLive(h) || !h->pSdl) return nullptr;
    return SDL_GL_CreateContext(h->pSdl);
}

bool G_PlatGLMakeCurrent(PLAT_HWND h, void* pContext) {
    if (!pContext) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    if (!P_PlatIsLive(h) || !h->pSdl) return false;
    return SDL_GL_MakeCurrent(h->pSdl, static_cast<SDL_GLContext>(pContext)) == 0;
}

bool G_PlatGLGetFormat(PLAT_GL_FORMAT_TYPE* pFormat) {
    if (!pFormat || !SDL_GL_GetCurrentContext()) return false;
    int r = 0, g = 0, b = 0, a = 0, d = 0, s = 0, db = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &a);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &d);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &s);
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &db);
    *pFormat = {r + g + b + a, a, d, s, db != 0};
    return true;
}

namespace {

// True when the display window is gone from the server. A destruction by another client can come at any
// moment, and the GL driver faults when a frame starts in a window the server no longer has (it reads the
// window's size) or is swapped into one: so at both, after a round trip, the destruction's event is looked
// for. It is left where it was for the event pump, which ends the window.
bool P_GoneFromServer(PLAT_HWND h) {
    if (h->bNativeGone) return true;
    Display* pDisplay = nullptr;
    Window nWindow = 0;
    if (!P_PlatXWindowOf(h->pSdl, &pDisplay, &nWindow)) return false;
    XSync(pDisplay, False);
    XEvent event;
    if (!XCheckTypedWindowEvent(pDisplay, nWindow, DestroyNotify, &event)) return false;
    XPutBackEvent(pDisplay, &event);
    h->bNativeGone = true;
    return true;
}

}  // namespace

void G_PlatGLSwapBuffers(PLAT_HWND h) {
    if (P_PlatIsLive(h) && h->pSdl && !P_GoneFromServer(h)) SDL_GL_SwapWindow(h->pSdl);
}

bool G_PlatGLWindowGone(PLAT_HWND h) {
    if (!h) return false;
    if (!P_PlatIsLive(h)) return true;
    return h->nHost == PLAT_HOST_SDL && h->pSdl && P_GoneFromServer(h);
}

bool G_PlatGLGetDrawableSize(PLAT_HWND h, int* pWidth, int* pHeight) {
    if (!pWidth || !pHeight || !P_PlatIsLive(h) || h->nHost != PLAT_HOST_SDL || !h->pSdl || h->bNativeGone) return false;
    Display* pDisplay = nullptr;
    Window nWindow = 0;
    if (P_PlatXWindowOf(h->pSdl, &pDisplay, &nWindow)) {
        Window nRoot = 0;
        int x = 0, y = 0;
        unsigned int w = 0, hh = 0, nBorder = 0, nDepth = 0;
        if (!XGetGeometry(pDisplay, nWindow, &nRoot, &x, &y, &w, &hh, &nBorder, &nDepth)) return false;
        *pWidth = static_cast<int>(w);
        *pHeight = static_cast<int>(hh);
        return true;
    }
    SDL_GL_GetDrawableSize(h->pSdl, pWidth, pHeight);
    return true;
}

void G_PlatGLDeleteContext(void* pContext) {
    if (pContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(pContext));
}

void* G_PlatGLGetProcAddress(const char* szName) {
    return szName && P_PlatSdlVideoOn() ? SDL_GL_GetProcAddress(szName) : nullptr;
}

bool G_PlatNoteDisplayChange(PLAT_HWND h, int nClientWidth, int nClientHeight) {
    if (!P_PlatIsLive(h) || h->nHost != PLAT_HOST_SDL || nClientWidth < 0 || nClientHeight < 0) return false;
    P_PlatMarkGeometry(h);
    h->bUserSizing = false;
    if (nClientWidth == h->cw && nClientHeight == h->ch) return true;
    h->cw = nClientWidth;
    h->ch = nClientHeight;
    G_PlatSendMessage(h, WM_SIZE, SIZE_RESTORED, PLAT_MAKELONG(h->cw, h->ch));
    return true;
}

