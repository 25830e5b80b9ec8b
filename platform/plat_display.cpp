// The monitor through SDL: display modes, full screen, gamma ramps, the granted pixel format and the swap
// interval.
#include "platform/plat_display.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/plat_window_impl.h"

namespace {

// Test stand-ins for the system's modes.
bool s_bTestModes = false;
std::vector<PLAT_DISPLAY_MODE_TYPE> s_aTestModes;
bool s_bTestCurrent = false;
PLAT_DISPLAY_MODE_TYPE s_TestCurrent = {};

// Client size of each full-screen window before it went full screen, by SDL window id.
std::map<uint32_t, std::pair<int, int>> s_SavedSizes;

PLAT_DISPLAY_MODE_TYPE P_FromSdl(const SDL_DisplayMode& m) {
    PLAT_DISPLAY_MODE_TYPE r;
    r.nWidth = m.w;
    r.nHeight = m.h;
    r.nBitsPerPixel = SDL_BYTESPERPIXEL(m.format) == 4 ? 32u : static_cast<uint32_t>(SDL_BITSPERPIXEL(m.format));
    r.nRefreshRate = m.refresh_rate > 0 ? static_cast<uint32_t>(m.refresh_rate) : 60u;
    return r;
}

bool P_SameMode(const PLAT_DISPLAY_MODE_TYPE& a, const PLAT_DISPLAY_MODE_TYPE& b) {
    return a.nWidth == b.nWidth && a.nHeight == b.nHeight && a.nBitsPerPixel == b.nBitsPerPixel &&
           a.nRefreshRate == b.nRefreshRate;
}

SDL_Window* P_DisplayWindow(PLAT_HWND hWnd) {
    if (!P_PlatIsLive(hWnd) || hWnd->nHost != PLAT_HOST_SDL) return nullptr;
    return hWnd->pSdl;
}

// Whether a window manager runs on the display (it announces itself on the root window).
bool P_HasWindowManager(Display* pDisplay) {
    const Atom nCheck = XInternAtom(pDisplay, "_NET_SUPPORTING_WM_CHECK", True);
    if (nCheck == None) return false;
    Atom nType = None;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    const bool bRead = XGetWindowProperty(pDisplay, DefaultRootWindow(pDisplay), nCheck, 0, 1, False, XA_WINDOW, &nType,
                                          &nFormat, &nItems, &nAfter, &pData) == Success;
    const bool bFound = bRead && nType == XA_WINDOW && nItems > 0;
    if (pData) XFree(pData);
    return bFound;
}

// The size the X server really gives the window now.
bool P_RealSize(Display* pDisplay, Window nWindow, int* pWidth, int* pHeight) {
    XSync(pDisplay, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(pDisplay, nWindow, &a)) return false;
    *pWidth = a.width;
    *pHeight = a.height;
    return true;
}

// After SDL has asked for full screen: makes sure the window really covers the mode. A window manager
// does it on request, which may take a moment (longer on a busy machine: the wait ends when the window has
// the size, the limit only stops it for a window manager that never grants it); without one, nobody would,
// so the window is moved and sized here. False when the window does not get the mode's size.
bool P_FullscreenGranted(SDL_Window* pWin, const PLAT_DISPLAY_MODE_TYPE& mode) {
    constexpr uint64_t kWindowManagerWaitMs = 5000;
    Display* pDisplay = nullptr;
    Window nWindow = 0;
    if (!P_PlatXWindowOf(pWin, &pDisplay, &nWindow)) return true;  // not X: SDL's word is all there is
    const bool bManaged = P_HasWindowManager(pDisplay);
    if (!bManaged) {
        XMoveResizeWindow(pDisplay, nWindow, 0, 0, static_cast<unsigned>(mode.nWidth), static_cast<unsigned>(mode.nHeight));
        XRaiseWindow(pDisplay, nWindow);
    }
    const uint64_t nUntil = P_PlatNow() + (bManaged ? kWindowManagerWaitMs : 0);
    for (;;) {
        int w = 0, h = 0;
        if (!P_RealSize(pDisplay, nWindow, &w, &h)) return false;
        if (w == mode.nWidth && h == mode.nHeight) return true;
        if (P_PlatNow() >= nUntil) return false;
        SDL_Delay(10);
    }
}

}  // namespace

int G_PlatDisplayModeCount() {
    if (s_bTestModes) return static_cast<int>(s_aTestModes.size());
    if (!P_PlatEnsureSdlVideo() || SDL_GetNumVideoDisplays() < 1) return 0;
    int n = SDL_GetNumDisplayModes(0);
    return n > 0 ? n : 0;
}

bool G_PlatDisplayGetMode(int nIndex, PLAT_DISPLAY_MODE_TYPE* pMode) {
    if (!pMode || nIndex < 0) return false;
    if (s_bTestModes) {
        if (nIndex >= static_cast<int>(s_aTestModes.size())) return false;
        *pMode = s_aTestModes[static_cast<size_t>(nIndex)];
        return true;
    }
    if (nIndex >= G_PlatDisplayModeCount()) return false;
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, nIndex, &m) != 0) return false;
    *pMode = P_FromSdl(m);
    return true;
}

bool G_PlatDisplayGetCurrentMode(PLAT_DISPLAY_MODE_TYPE* pMode) {
    if (!pMode) return false;
    if (s_bTestCurrent) {
        *pMode = s_TestCurrent;
        return true;
    }
    if (!P_PlatEnsureSdlVideo() || SDL_GetNumVideoDisplays() < 1) return false;
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(0, &m) != 0) return false;
    *pMode = P_FromSdl(m);
    return true;
}

int G_PlatDisplayEnterFullscreen(PLAT_HWND hWnd, const PLAT_DISPLAY_MODE_TYPE* pMode) {
    SDL_Window* pWin = P_DisplayWindow(hWnd);
    if (!pWin || !pMode) return PLAT_DISP_CHANGE_FAILED;
    if (SDL_GetNumVideoDisplays() < 1) return PLAT_DISP_CHANGE_FAILED;
    int nCount = SDL_GetNumDisplayModes(0);
    SDL_DisplayMode chosen;
    bool bFound = false;
    for (int i = 0; i < nCount && !bFound; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0 && P_SameMode(P_FromSdl(m), *pMode)) {
            chosen = m;
            bFound = true;
        }
    }
    if (!bFound) return PLAT_DISP_CHANGE_BADMODE;
    bool bWasFull = (SDL_GetWindowFlags(pWin) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!bWasFull) s_SavedSizes[hWnd->nSdlId] = {hWnd->cw, hWnd->ch};
    // A full-screen display stays on the screen when another window of the program takes the focus (the
    // console brought over the game): SDL would minimise it, leaving the screen black around that window.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_SetWindowDisplayMode(pWin, &chosen) != 0 || SDL_SetWindowFullscreen(pWin, SDL_WINDOW_FULLSCREEN) != 0) {
        if (!bWasFull) {
            SDL_SetWindowFullscreen(pWin, 0);
            s_SavedSizes.erase(hWnd->nSdlId);
        }
        return PLAT_DISP_CHANGE_FAILED;
    }
    if (!P_FullscreenGranted(pWin, *pMode)) {
        // The window system kept the window's size: back to a window rather than drawing for a size the
        // window does not have.
        G_PlatDisplayLeaveFullscreen(hWnd);
        return PLAT_DISP_CHANGE_FAILED;
    }
    G_PlatNoteDisplayChange(hWnd, pMode->nWidth, pMode->nHeight);
    // The screen's new mode, told inside the switch (the caller's mode-change guard is still set).
    G_PlatSendMessage(hWnd, WM_DISPLAYCHANGE, pMode->nBitsPerPixel, PLAT_MAKELONG(pMode->nWidth, pMode->nHeight));
    return PLAT_DISP_CHANGE_SUCCESSFUL;
}

bool G_PlatDisplayLeaveFullscreen(PLAT_HWND hWnd) {
    SDL_Window* pWin = P_DisplayWindow(hWnd);
    if (!pWin || (SDL_GetWindowFlags(pWin) & SDL_WINDOW_FULLSCREEN) == 0) return false;
    SDL_SetWindowFullscreen(pWin, 0);
    int cw = hWnd->cw, ch = hWnd->ch;
    auto it = s_SavedSizes.find(hWnd->nSdlId);
    if (it != s_SavedSizes.end()) {
        cw = it->second.first;
        ch = it->second.second;
        s_SavedSizes.erase(it);
    }
    // The window system does not always give the window its size back: set it again.
    SDL_SetWindowSize(pWin, cw > 0 ? cw : 1, ch > 0 ? ch : 1);
    G_PlatNoteDisplayChange(hWnd, cw, ch);
    PLAT_DISPLAY_MODE_TYPE desktop = {};
    if (G_PlatDisplayGetCurrentMode(&desktop))
        G_PlatSendMessage(hWnd, WM_DISPLAYCHANGE, desktop.nBitsPerPixel, PLAT_MAKELONG(desktop.nWidth, desktop.nHeight));
    return true;
}

bool G_PlatDisplayHasWindowManager(PLAT_HWND hWnd) {
    SDL_Window* pWin = P_DisplayWindow(hWnd);
    Display* pDisplay = nullptr;
    Window nWindow = 0;
    return pWin && P_PlatXWindowOf(pWin, &pDisplay, &nWindow) && P_HasWindowManager(pDisplay);
}

bool G_PlatDisplayGetAdapterName(char* szBuffer, int nSize) {
    if (!szBuffer || nSize < 1) return false;
    szBuffer[0] = '\0';
    if (!P_PlatEnsureSdlVideo() || SDL_GetNumVideoDisplays() < 1) return false;
    const char* szName = SDL_GetDisplayName(0);
    if (!szName || !*szName) szName = SDL_GetCurrentVideoDriver();
    if (!szName || !*szName) return false;
    size_t n = std::min(std::strlen(szName), static_cast<size_t>(nSize - 1));
    std::memcpy(szBuffer, szName, n);
    szBuffer[n] = '\0';
    return true;
}

bool G_PlatDisplayGetGammaRamp(PLAT_HWND hWnd, uint16_t* pRed, uint16_t* pGreen, uint16_t* pBlue) {
    SDL_Window* pWin = P_DisplayWindow(hWnd);
    if (!pWin || !pRed || !pGreen || !pBlue) return false;
    return SDL_GetWindowGammaRamp(pWin, pRed, pGreen, pBlue) == 0;
}

bool G_PlatDisplaySetGammaRamp(PLAT_HWND hWnd, const uint16_t* pRed, const uint16_t* pGreen, const uint16_t* pBlue) {
    SDL_Window* pWin = P_DisplayWindow(hWnd);
    if (!pWin || !pRed || !pGreen || !pBlue) return false;
    return SDL_SetWindowGammaRamp(pWin, pRed, pGreen, pBlue) == 0;
}

bool G_PlatGLIsDisplayWindow(PLAT_HWND hWnd) {
    SDL_Window* pWin = P_DisplayWindow(hWnd);
    return pWin && (SDL_GetWindowFlags(pWin) & SDL_WINDOW_OPENGL) != 0;
}

bool G_PlatGLDescribeWindow(PLAT_HWND hWnd, PLAT_GL_FORMAT_TYPE* pFormat, int* pAccumBits) {
    SDL_Window* pWin = P_DisplayWindow(hWnd);
    if (!pWin || !pFormat) return false;
    SDL_Window* pPrevWin = SDL_GL_GetCurrentWindow();
    SDL_GLContext pPrev = SDL_GL_GetCurrentContext();
    SDL_GLContext pTemp = SDL_GL_CreateContext(pWin);
    if (!pTemp) {
        if (pPrev) SDL_GL_MakeCurrent(pPrevWin, pPrev);
        return false;
    }
    bool bOk = G_PlatGLGetFormat(pFormat);
    int ar = 0, ag = 0, ab = 0, aa = 0;
    SDL_GL_GetAttribute(SDL_GL_ACCUM_RED_SIZE, &ar);
    SDL_GL_GetAttribute(SDL_GL_ACCUM_GREEN_SIZE, &ag);
    SDL_GL_GetAttribute(SDL_GL_ACCUM_BLUE_SIZE, &ab);
    SDL_GL_GetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, &aa);
    if (pAccumBits) *pAccumBits = ar + ag + ab + aa;
    SDL_GL_MakeCurrent(pPrevWin, pPrev);
    SDL_GL_DeleteContext(pTemp);
    return bOk;
}

bool G_PlatGLSetSwapInterval(int nInterval) {
    if (!SDL_GL_GetCurrentContext()) return false;
    return SDL_GL_SetSwapInterval(nInterval) == 0;
}

void G_PlatDisplaySetTestModes(const PLAT_DISPLAY_MODE_TYPE* pModes, int nCount, const PLAT_DISPLAY_MODE_TYPE* pCurrent) {
    s_bTestModes = pModes != nullptr;
    s_aTestModes.clear();
    if (pModes && nCount > 0) s_aTestModes.assign(pModes, pModes + nCount);
    const bool bChanged = pCurrent && (!s_bTestCurrent || s_TestCurrent.nWidth != pCurrent->nWidth ||
                                       s_TestCurrent.nHeight != pCurrent->nHeight ||
                                       s_TestCurrent.nBitsPerPixel != pCurrent->nBitsPerPixel);
    const bool bHadCurrent = s_bTestCurrent;
    s_bTestCurrent = pCurrent != nullptr;
    if (pCurrent) s_TestCurrent = *pCurrent;
    // A change of the desktop's mode from outside the program reaches the display windows.
    if (bChanged && bHadCurrent)
        P_PlatPostToDisplayWindows(WM_DISPLAYCHANGE, pCurrent->nBitsPerPixel,
                                   PLAT_MAKELONG(pCurrent->nWidth, pCurrent->nHeight));
}
